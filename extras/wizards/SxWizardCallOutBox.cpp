/*
 * Places and draws a bubble around its content, with an arrow towards the target. The axis is
 * fixed at construction: a vertical box offers below and above as its places, any other right and
 * left. Painting rebuilds the outline each time from the current bounds and arrow target.
 */
#include "extras/wizards/SxWizardCallOutBox.h"

const juce::Colour SxWizardCallOutBox::fillColour(58, 70, 184);
const juce::Colour SxWizardCallOutBox::edgeColour(84, 197, 213);

SxWizardCallOutBox::SxWizardCallOutBox(juce::Component* contentComponent, juce::Rectangle<int> target,
                                       juce::Component* parent, bool placeVertically)
    : SxCallOutBox(contentComponent, target, parent, placeVertically), vertical(placeVertically)
{
    // The base placed the box by its own rule before this one was in force.
    if (parent != nullptr)
        updatePosition(target, parent->getLocalBounds());
}

void SxWizardCallOutBox::updatePosition(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn)
{
    if (vertical)
        placeByCandidates(newTargetArea, newAreaToFitIn, { below, above });
    else
        placeByCandidates(newTargetArea, newAreaToFitIn, { right, left });
}

juce::Path SxWizardCallOutBox::makeOutline() const
{
    juce::Path path;
    auto* c = getContent();
    const auto contentArea = c != nullptr ? c->getBounds().toFloat()
                                          : juce::Rectangle<float>((float) borderSpace, (float) borderSpace, 0.0f, 0.0f);
    // The arrow target is made local by subtracting the box's position: a target at (300, 200) and
    // a box at (250, 220) give (50, -20). The body reaches 4.5 beyond the content on each side.
    path.addBubble(contentArea.expanded(4.5f, 4.5f), getLocalBounds().toFloat(),
                   getArrowTarget() - getPosition().toFloat(), 9.0f, arrowSize * 0.7f);
    return path;
}

void SxWizardCallOutBox::paint(juce::Graphics& g)
{
    const auto path = makeOutline();
    // The opacity is limited to 0 to 1 and affects the fill only, not the two strokes.
    g.setColour(fillColour.withAlpha(juce::jlimit(0.0f, 1.0f, opacity)));
    g.fillPath(path);
    g.setColour(edgeColour);
    // The wide stroke comes first, so the 2 pixel white line drawn over it leaves 1 pixel of edge
    // colour on either side.
    g.strokePath(path, juce::PathStrokeType(4.0f));
    g.setColour(juce::Colours::white);
    g.strokePath(path, juce::PathStrokeType(2.0f));
}
