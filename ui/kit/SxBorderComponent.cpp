/*
 * Paints two nested one-pixel outlines inside the bounds, so children reaching within two pixels
 * of an edge cover them.
 */
#include "ui/kit/SxBorderComponent.h"

SxBorderComponent::SxBorderComponent(juce::Colour colour) : borderColour(colour) {}

void SxBorderComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black);
    g.drawRect(1, 1, getWidth() - 2, getHeight() - 2, 1);
    g.setColour(borderColour);
    g.drawRect(0, 0, getWidth(), getHeight(), 1);
}
