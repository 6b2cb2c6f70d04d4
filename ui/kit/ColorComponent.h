#pragma once

#include "ui/kit/SxComponent.h"

// A component filled with one colour (transparent black until the owner sets
// it and repaints).
class ColorComponent : public SxComponent
{
public:
    ColorComponent();

    juce::Colour colour { juce::Colours::transparentBlack };

    void paint(juce::Graphics& g) override;
};

// A white outer and a turquoise inner outline of one pixel each, laid over an
// item as its selection frame; the inside is left alone.
class WhiteTurquoiseBorderComponent : public SxComponent
{
public:
    WhiteTurquoiseBorderComponent();

    void paint(juce::Graphics& g) override;
};

// The same frame with two-pixel outlines.
class WhiteTurquoiseThickBorderComponent : public SxComponent
{
public:
    WhiteTurquoiseThickBorderComponent();

    void paint(juce::Graphics& g) override;
};
