/*
 * Turns a press and release on a tile into a lasting selection. The mouse handlers keep a passing
 * pressed state for paint() to show, and mouseUp() replaces it with the selected state before
 * telling the callback. Only a call to setSelected() can deselect the tile again, and that call
 * notifies nobody.
 */
#include "extras/wizards/SxNewProjectImageSizeButton.h"

#include "ui/kit/SxBoundsExpression.h"

SxNewProjectImageSizeButton::SxNewProjectImageSizeButton(const juce::String& caption, SxControlChangedCallback* owner)
    : callback(owner)
{
    captionLabel = new juce::Label("sxNewProjectImageSizeButtonLabel", caption);
    captionLabel->setFont(juce::Font(12.0f));
    captionLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    captionLabel->setJustificationType(juce::Justification::centred);
    // The label covers the whole tile, so it must let clicks through for the mouse handlers here
    // to get them.
    captionLabel->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(captionLabel);
    setBoundsFromExpression(captionLabel, "0, 0, left + parent.width, top + parent.height");
}

void SxNewProjectImageSizeButton::setSelected(bool shouldBeSelected, bool repaintNow)
{
    selected = shouldBeSelected;
    if (repaintNow)
        repaint();
}

void SxNewProjectImageSizeButton::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (pressed)
    {
        g.setColour(pressedColour);
        g.fillRect(area);
    }
    // Painted after the pressed fill, so the selected colour wins if both flags are set.
    if (selected)
    {
        g.setColour(selectedColour);
        g.fillRect(area);
    }
    g.setColour(selectedColour);
    g.drawRect(area, outlineThickness);
}

bool SxNewProjectImageSizeButton::liesInside(juce::Point<int> position) const
{
    return position.x >= 0 && position.x <= getWidth() && position.y >= 0 && position.y <= getHeight();
}

void SxNewProjectImageSizeButton::mouseDown(const juce::MouseEvent&)
{
    if (selected)
        return;
    pressed = true;
    repaint();
}

void SxNewProjectImageSizeButton::mouseDrag(const juce::MouseEvent& event)
{
    if (selected)
        return;
    pressed = liesInside(event.getPosition());
    repaint();
}

void SxNewProjectImageSizeButton::mouseUp(const juce::MouseEvent& event)
{
    if (selected || !pressed || !liesInside(event.getPosition()))
        return;
    // No repaint yet: the one below covers both flags, and the callback runs last so that it finds
    // the tile selected and no longer pressed.
    setSelected(true, false);
    pressed = false;
    repaint();
    if (callback != nullptr)
        callback->controlChanged(this);
}
