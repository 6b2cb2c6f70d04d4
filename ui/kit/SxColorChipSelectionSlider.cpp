/*
 * Builds three kinds of slider row with one or two colour pickers at the right, each picker tied
 * to a packed colour that the caller supplies by pointer. A pick arrives at colourChanged, which
 * writes the bound colour, tells the row's callback and then refreshes the row through
 * updateComponent. That order lets the callback read the new value at the bound address, and the
 * refresh then picks up a colour the callback has changed there.
 */
#include "ui/kit/SxColorChipSelectionSlider.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorPicker.h"

namespace
{
    // A null pointer means no bound colour; the report still goes on to the callback.
    void store(uint32_t* colour, uint32_t packedColour)
    {
        if (colour != nullptr)
            *colour = packedColour;
    }
}

SxColorChipSelectionSlider::SxColorChipSelectionSlider(const juce::String& componentName, juce::Component* popupParent,
                                                       const juce::String& caption, uint32_t* colour, bool inWindow,
                                                       bool compact)
    : SxSlider(componentName, popupParent), boundColour(colour)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 44");
    auto* label = SxSliderRowParts::addCaption(*this, "SxLabelSliderLabel", caption);
    if (compact)
    {
        label->setTopLeftPosition(0, 5);
        // In a 300 px row the compact slider runs from 60 to 240 and the picker from 255 to 299.
        // The other layout runs the slider from 5 to 250, under the caption.
        setBoundsFromExpression(slider, "60, 0, parent.width - 5 - 55, top + 34");
    }
    else
        setBoundsFromExpression(slider, "5, 10, left + parent.width - 5 - 50, top + 34");
    picker = SxSliderRowParts::addPicker(*this, componentName + "Color", inWindow, *this);
    setBoundsFromExpression(picker, compact ? "parent.width - 1 - 44, 6, left + 44, top + 23"
                                            : "parent.width - 1 - 44, 16, left + 44, top + 23");
}

void SxColorChipSelectionSlider::colourChanged(juce::Component*, uint32_t packedColour)
{
    store(boundColour, packedColour);
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(this);
    // Runs after the callback, so the callback must not delete this row.
    updateComponent();
}

// Both calls are needed: the base call refreshes the slider part, and the picker is then shown
// from the bound pointer, so a colour changed elsewhere appears at the next call.
void SxColorChipSelectionSlider::updateComponent()
{
    SxSlider::updateComponent();
    SxSliderRowParts::showBoundColour(*picker, boundColour);
}

SxColorChipDualSelectionSlider::SxColorChipDualSelectionSlider(const juce::String& componentName,
                                                               juce::Component* popupParent, const juce::String& caption,
                                                               const juce::String& secondCaption, uint32_t* colour,
                                                               bool inWindow)
    : SxMultiSlider(componentName, popupParent), boundColour(colour)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 44");
    SxSliderRowParts::addCaption(*this, "SxLabelSliderLabel", caption);
    setBoundsFromExpression(SxSliderRowParts::addCaption(*this, "SxLabelTwoSlidersLabelSecondary", secondCaption),
                            "((parent.width - 5 - 45) / 2), 0, left + 190, top + 23");
    // At a width of 300, half the space left of the picker is (300 - 50) / 2 = 125: the sliders
    // span 5 to 125 and 130 to 245, and the picker starts at 250.
    setBoundsFromExpression(slider, "5, 10, left + ((parent.width - 5 - 45) / 2) - 5, top + 34");
    setBoundsFromExpression(addSlider(componentName, popupParent),
                            "((parent.width - 5 - 45) / 2) + 5, 10, left + ((parent.width - 5 - 45) / 2) - 10, top + 34");
    picker = SxSliderRowParts::addPicker(*this, componentName + "Color", inWindow, *this);
    setBoundsFromExpression(picker, "parent.width - 5 - 45, 16, left + 44, top + 23");
}

void SxColorChipDualSelectionSlider::colourChanged(juce::Component*, uint32_t packedColour)
{
    store(boundColour, packedColour);
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(this);
    updateComponent();
}

void SxColorChipDualSelectionSlider::updateComponent()
{
    SxMultiSlider::updateComponent();
    SxSliderRowParts::showBoundColour(*picker, boundColour);
}

SxTwoColorChipSelectionSlider::SxTwoColorChipSelectionSlider(const juce::String& componentName,
                                                             juce::Component* popupParent, const juce::String& caption,
                                                             uint32_t* colour, uint32_t* colour2, bool inWindow)
    : SxSlider(componentName, popupParent), firstColour(colour), secondColour(colour2)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width - 5, top + 44");
    SxSliderRowParts::addCaption(*this, "SxLabelSliderLabel", caption);
    // In a 300 px row the slider ends at 190 and the pickers span 197 to 241 and 251 to 295.
    setBoundsFromExpression(slider, "5, 10, left + parent.width - 5 - 110, top + 34");
    firstPicker = SxSliderRowParts::addPicker(*this, componentName + "Color", inWindow, *this);
    setBoundsFromExpression(firstPicker, "parent.width - 5 - 98, 12, left + 44, top + 23");
    secondPicker = SxSliderRowParts::addPicker(*this, componentName + "Color2", inWindow, *this);
    setBoundsFromExpression(secondPicker, "parent.width - 5 - 44, 12, left + 44, top + 23");
}

void SxTwoColorChipSelectionSlider::colourChanged(juce::Component* reportingPicker, uint32_t packedColour)
{
    // The pickers are told apart by address; a report from another component writes neither colour
    // but still reaches the callback.
    if (reportingPicker == firstPicker)
        store(firstColour, packedColour);
    else if (reportingPicker == secondPicker)
        store(secondColour, packedColour);
    // The callback receives the row, not the picker, so it has to look at both colours to learn
    // which one changed.
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(this);
    updateComponent();
}

void SxTwoColorChipSelectionSlider::updateComponent()
{
    SxSlider::updateComponent();
    SxSliderRowParts::showBoundColour(*firstPicker, firstColour);
    SxSliderRowParts::showBoundColour(*secondPicker, secondColour);
}
