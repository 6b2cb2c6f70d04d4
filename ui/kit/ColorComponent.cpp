/*
 * Paints a plain colour fill and two weights of a double selection outline; both frame classes
 * share one helper and differ only in the thickness they pass.
 */
#include "ui/kit/ColorComponent.h"

namespace
{
const juce::Colour frameTurquoise(78, 191, 208);

void paintTwoOutlines(juce::Graphics& g, juce::Rectangle<int> area, int thickness)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(juce::Colours::white);
    g.drawRect(area, thickness);
    g.setColour(frameTurquoise);
    // Shrinking by the thickness puts the turquoise line directly inside the white one: at
    // thickness 2, white covers pixels 0 and 1 from the edge and turquoise 2 and 3.
    g.drawRect(area.reduced(thickness), thickness);
}
}

ColorComponent::ColorComponent() : SxComponent(juce::String()) {}

void ColorComponent::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.fillAll();
}

WhiteTurquoiseBorderComponent::WhiteTurquoiseBorderComponent() : SxComponent(juce::String()) {}

void WhiteTurquoiseBorderComponent::paint(juce::Graphics& g) { paintTwoOutlines(g, getLocalBounds(), 1); }

WhiteTurquoiseThickBorderComponent::WhiteTurquoiseThickBorderComponent() : SxComponent(juce::String()) {}

void WhiteTurquoiseThickBorderComponent::paint(juce::Graphics& g) { paintTwoOutlines(g, getLocalBounds(), 2); }
