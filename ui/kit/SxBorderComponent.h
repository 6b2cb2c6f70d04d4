#pragma once

#include "ui/kit/SxComponent.h"

// A two-line frame: an inner black outline and an outer outline in the
// border colour.
class SxBorderComponent : public SxComponent
{
public:
    explicit SxBorderComponent(juce::Colour borderColour);

    void paint(juce::Graphics& g) override;

protected:
    juce::Colour borderColour;
};
