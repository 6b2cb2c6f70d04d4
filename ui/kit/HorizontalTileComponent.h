#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A bar drawn from three half-resolution images: the left cap, the centre
// stretched between the caps, and the right cap. Users assign the images and
// mark the bar opaque where it is.
class HorizontalTileComponent : public juce::Component
{
public:
    HorizontalTileComponent() = default;

    juce::Image leftImage, centreImage, rightImage;

    void paint(juce::Graphics& g) override;
};
