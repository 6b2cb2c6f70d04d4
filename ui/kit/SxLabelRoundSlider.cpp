/*
 * Assembles slider rows by adding a caption, a direction pad and colour chips to the basic slider
 * row and placing them with bounds expressions relative to the row or to each other. A chip's
 * report is written to the bound colour, then the owner is told, then the whole row re-reads its
 * values. The one-chip row names itself to the owner, while the two-chip row names the reporting
 * chip so that the owner can tell the colours apart.
 */
#include "ui/kit/SxLabelRoundSlider.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxOffsetControl.h"

namespace
{
    SxOffsetControl* addOffsetControl(SxSlider& row, const juce::String& rowName, juce::Component* popupParent,
                                      const juce::String& boundsText)
    {
        auto* pad = new SxOffsetControl(rowName + "Blue");
        // The ID lets a sibling's bounds expression refer to the pad, as "rotarySlider.right + 5"
        // does for the first chip of the two-chip row.
        pad->setComponentID("rotarySlider");
        row.addAndMakeVisible(pad);
        pad->setSize(row.getWidth(), row.getHeight());
        pad->showPopup = true;
        pad->popupParent = popupParent;
        setBoundsFromExpression(pad, boundsText);
        return pad;
    }
}

SxLabelRoundSlider::SxLabelRoundSlider(const juce::String& componentName, juce::Component* popupParent,
                                       const juce::String& caption)
    : SxSlider(componentName, popupParent)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width - 5, top + 37");
    SxSliderRowParts::addCaption(*this, "SxLabelSliderLabel", caption);
    slider->setRange(0.0, 1.0, 0.01);
    // The starting value is set without notification, so no listener takes it for a user's change.
    slider->setValue(0.5, juce::dontSendNotification);
    slider->setPopupDisplayEnabled(true, false, popupParent);
    slider->setSliderStyle(juce::Slider::Rotary);
    setBoundsFromExpression(slider, "5, 0, left + parent.width - 5, top + 40");
}

SxLabelSliderColorPickerRoundSlider::SxLabelSliderColorPickerRoundSlider(const juce::String& componentName,
                                                                         juce::Component* popupParent,
                                                                         const juce::String& caption,
                                                                         uint32_t* colour, bool inWindow)
    : SxSlider(componentName, popupParent), boundColour(colour)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width - 5, top + 51");
    SxSliderRowParts::addCaption(*this, "SxLabelSliderLabel", caption);
    // In a row 300 wide the slider runs from 5 to 190, the pad from 191 to 245 and the chip from
    // 250 to 294.
    setBoundsFromExpression(slider, "5, 21, left + parent.width - 10 - 50 - 55, top + 20");
    offsetControl = addOffsetControl(*this, componentName, popupParent, "parent.width - 54 - 55, 0, left + 54, top + 54");
    picker = SxSliderRowParts::addPicker(*this, componentName + "Color", inWindow, *this);
    setBoundsFromExpression(picker, "parent.width - 50, 17, left + 44, top + 23");
}

void SxLabelSliderColorPickerRoundSlider::colourChanged(juce::Component*, uint32_t packedColour)
{
    // There is no test for an unchanged colour here, so each report is stored and passed on, even
    // a repeated one.
    if (boundColour != nullptr)
        *boundColour = packedColour;
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(this);
    updateComponent();
}

// The slider, the chip and the pad each show a value of their own, so all three are refreshed.
void SxLabelSliderColorPickerRoundSlider::updateComponent()
{
    SxSlider::updateComponent();
    SxSliderRowParts::showBoundColour(*picker, boundColour);
    offsetControl->updateComponent();
}

SxLabelSliderDualColorPickerRoundSlider::SxLabelSliderDualColorPickerRoundSlider(
    const juce::String& componentName, juce::Component* popupParent, const juce::String& caption,
    uint32_t* colour, uint32_t* colour2, bool inWindow)
    : SxSlider(componentName, popupParent), firstColour(colour), secondColour(colour2)
{
    setBoundsFromExpression(this, "0, 0, left + parent.width - 5, top + 51");
    SxSliderRowParts::addCaption(*this, "SxLabelSliderLabel", caption);
    // Each part is placed from the right edge of the one before it, so a part gets its ID before
    // the next expression names it. In a row 300 wide the slider ends at 142, the pad covers 147
    // to 201, and the chips cover 206 to 250 and 255 to 299.
    setBoundsFromExpression(slider, "5, 21, left + parent.width - 163, top + 20");
    slider->setComponentID("slider");
    offsetControl = addOffsetControl(*this, componentName, popupParent, "slider.right + 5, 0, left + 54, top + 54");
    firstPicker = SxSliderRowParts::addPicker(*this, componentName + "Color", inWindow, *this);
    firstPicker->setComponentID("colorPicker");
    setBoundsFromExpression(firstPicker, "rotarySlider.right + 5, 17, left + 44, top + 23");
    secondPicker = SxSliderRowParts::addPicker(*this, componentName + "Color2", inWindow, *this);
    setBoundsFromExpression(secondPicker, "colorPicker.right + 5, 17, left + 44, top + 23");
}

void SxLabelSliderDualColorPickerRoundSlider::colourChanged(juce::Component* reportingPicker, uint32_t packedColour)
{
    // Routed by which chip reports, not by its name: a row named "color2Ring"
    // must still fill its first colour from its first chip.
    uint32_t* target = reportingPicker == secondPicker ? secondColour
                       : reportingPicker == firstPicker ? firstColour
                                                        : nullptr;
    // A reporter that is neither chip, or a chip without a bound colour, stores nothing, yet the
    // owner is still told.
    if (target != nullptr)
        *target = packedColour;
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(reportingPicker);
    updateComponent();
}

void SxLabelSliderDualColorPickerRoundSlider::updateComponent()
{
    SxSlider::updateComponent();
    SxSliderRowParts::showBoundColour(*firstPicker, firstColour);
    SxSliderRowParts::showBoundColour(*secondPicker, secondColour);
    offsetControl->updateComponent();
}
