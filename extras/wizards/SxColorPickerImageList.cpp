/*
 * Adds a colour picker to the generic image list and makes cancelling report as well. buildList
 * lets the base class build the thumbnails, then moves the scroller down and puts the picker above
 * it. destroyContent forgets the picker so that the next build makes a new one.
 */
#include "extras/wizards/SxColorPickerImageList.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxScroller.h"

SxColorPickerImageList::SxColorPickerImageList(const juce::String&, const juce::String& caption, uint32_t* colour,
                                               bool isFullWindow, bool isInCallOut, const juce::String& bounds)
    : GenericImageList(isFullWindow, isInCallOut, bounds, false), colourCaption(caption), colourValue(colour)
{
}

void SxColorPickerImageList::buildList(bool)
{
    buildOnOpen = false;
    GenericImageList::buildList(false);
    // A picker that exists means the content was already laid out, so neither the bounds nor the
    // picker are set again.
    if (colorPicker != nullptr)
        return;
    juce::Component* host = nullptr;
    juce::String pickerBounds = "10, 35, left + parent.width-25, top + 35";
    if (inCallOut)
    {
        setBoundsFromExpression(scroller, "0, 62, left + parent.width, top + parent.height - 76");
        host = callOutContent.get();
    }
    else
    {
        setBoundsFromExpression(scroller, fullWindow ? "2, 70, left + parent.width - 0, parent.height - 71"
                                                     : "2, 70, left + parent.width - 52, parent.height - 71");
        // In a slide beside the frame the picker is 50 narrower: 225 instead of 275 in a container
        // 300 wide.
        if (!fullWindow)
            pickerBounds = "10, 35, left + parent.width-25 - 50, top + 35";
        host = slideContainer.get();
    }
    if (host == nullptr)
        return;
    colorPicker = new SxLabelColorPicker("colorPicker", colourCaption, colourValue, false, false);
    host->addAndMakeVisible(colorPicker);
    setBoundsFromExpression(colorPicker, pickerBounds);
    colorPicker->updateComponent();
}

void SxColorPickerImageList::buttonClicked(juce::Button* button)
{
    // Both tests come before the base class handles the click, so they see the button's name and
    // the pointers as they were when it arrived.
    const bool opening = button != nullptr && button == opener && button->getName() == "ImageButtonClosed";
    const bool cancelling = button != nullptr && button == closeButton;
    if (opening && colorPicker != nullptr)
        colorPicker->updateComponent();
    GenericImageList::buttonClicked(button);
    // The asynchronous update runs after this click has been handled, and triggers still pending
    // merge into one.
    if (cancelling)
        triggerAsyncUpdate();
}

void SxColorPickerImageList::controlChanged(juce::Component* control)
{
    if (control != nullptr && control == callOutBox.get())
        triggerAsyncUpdate();
    GenericImageList::controlChanged(control);
}

void SxColorPickerImageList::cancelList()
{
    closeList();
    calls.report.start(reportDelayMs);
}

void SxColorPickerImageList::destroyContent()
{
    // Deleted with the content it lives in.
    colorPicker = nullptr;
    GenericImageList::destroyContent();
}
