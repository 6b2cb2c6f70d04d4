/*
 * Builds slider rows that add a caption and one or two thumbnail openers, and in some rows a
 * colour chip or a second slider, to the slider supplied by SxSlider. The constructors place these
 * parts in fixed strips and pass each list to sxSetUpRowList. Four of the classes stop at once
 * when the caption text is empty and create no children of their own, so their later methods test
 * pointers before use. The updateComponent methods pull bound values into the controls; in the
 * colour chip row colourChanged carries an edit the other way and then refreshes.
 */
#include "extras/wizards/SxLabelImageListSlider.h"

#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/MultiSelectionImageList.h"
#include "extras/wizards/SxColorPickerImageList.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxPackedColour.h"

namespace
{
// The values are left, top, right and bottom, and left and top name the first two. The result is a
// row as wide as its parent and 60 high.
const char* const fullRowBounds = "0, 0, left + parent.width, top + 60";
// Covers the whole parent: one of 400 by 700 gives the right edge 400 and the bottom edge 700.
// Rows built from a styleFlag give this to their lists and so take no panelBounds from the caller.
const char* const styleFlagPanelBounds = "0, 0, left + parent.width, top + parent.height";

// Position and width are plain pixels, so a caption does not follow the row's width. A caller that
// needs this sets an expression afterwards, as the two-slider row does for its second caption.
juce::Label* addRowCaption(juce::Component& row, const juce::String& name, const juce::String& text, int x, int y,
                           int width = 190)
{
    auto* caption = new juce::Label(name, text);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    caption->setJustificationType(juce::Justification::centredLeft);
    // Lets the mouse reach the slider where the two overlap: a caption at y 5 is 23 high and
    // reaches y 28, while the slider of such a row starts at y 18 or 22.
    caption->setInterceptsMouseClicks(false, false);
    caption->setBounds(x, y, width, 23);
    row.addAndMakeVisible(caption);
    return caption;
}

// The flag takes the place that other rows fill with slideOverFrame, and the argument they fill
// with openInPanel is fixed at false. The colour chip, dual and two-slider rows get their lists
// from here, so a change affects all three.
GenericImageList* makeStyleFlagList(bool styleFlag)
{
    return new GenericImageList(styleFlag, false, styleFlagPanelBounds, false);
}

// The braces fill the settings by position, so the order here must match SxImageListRowSettings.
// Rows without their own flags get numbers and selection frame through the defaults.
SxImageListRowSettings sliderRowSettingsFor(const juce::String& componentName, const juce::String& title,
                                   bool showNumbers = true, bool showSelectionFrame = true)
{
    return { componentName, title, showNumbers, showSelectionFrame };
}
} // namespace

// --- SxColorChipImageListSlider ---

SxColorChipImageListSlider::SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText, uint32_t* colour,
                                                       int itemCount, SxImageDataTable images,
                                                       SxItemNameTable itemNames, SxImageSizeTable sizes,
                                                       const juce::String& title, bool styleFlag)
    : SxColorChipImageListSlider(name, popupParent, captionText, colour,
                                 SxImageListItems::fromTables(itemCount, images, itemNames, sizes), title, styleFlag)
{
}

// The items are a temporary that lasts until the private constructor returns, so nothing may hold
// a reference to them beyond that.
SxColorChipImageListSlider::SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText, uint32_t* colour,
                                                       const juce::String& archiveGroup, const juce::String& title,
                                                       bool styleFlag)
    : SxColorChipImageListSlider(name, popupParent, captionText, colour, SxImageListItems::fromGroup(archiveGroup),
                                 title, styleFlag)
{
}

// The colour pointer is stored, so the variable must outlive the row. It may be null: edits are
// then reported but not written anywhere, and a refresh leaves the chip alone.
SxColorChipImageListSlider::SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText, uint32_t* colour,
                                                       const SxImageListItems& items, const juce::String& title,
                                                       bool styleFlag)
    : SxSlider(name, popupParent), colourValue(colour)
{
    setBoundsFromExpression(this, fullRowBounds);
    caption = addRowCaption(*this, "SxLabelSliderLabel", captionText, 0, 10);
    // In a row 400 wide the slider covers x 5 to 283, the chip 295 to 339 and the opener 345 to
    // 395. The three texts depend on each other, so widening one strip means changing the others.
    setBoundsFromExpression(slider, "5, 20, left + parent.width - 10 - 50 - 60 - 2, top + 34");
    // The chip's component name is derived from the row's: Fill becomes FillColor.
    chip = new SxColorPicker(name + "Color", juce::Colours::white, juce::Colours::white, false, styleFlag);
    addAndMakeVisible(chip);
    setBoundsFromExpression(chip, "parent.width - 50 - 55, 25, left + 44, top + 23");
    // Routes the chip's changes to colourChanged below.
    chip->callback = this;
    // A light blue to start with. The constructor does not read the bound variable; its colour
    // reaches the chip at the first updateComponent.
    chip->setCurrentColour(sxPackColour(juce::Colour(135, 206, 250)));
    list = makeStyleFlagList(styleFlag);
    sxSetUpRowList(*this, *list, items, sliderRowSettingsFor({}, title), "parent.width - 50 - 5, 10, left + 50, top + 50");
}

void SxColorChipImageListSlider::setSelectedName(const juce::String& name)
{
    list->selectItemByKey(name);
}

void SxColorChipImageListSlider::updateComponent()
{
    // The slider comes before the null test because it does not depend on the colour: without a
    // bound colour it is still refreshed, and the return below skips the chip alone.
    slider->refreshFromBoundValue();
    if (colourValue == nullptr)
        return;
    chip->setCurrentColour(*colourValue);
    chip->repaint();
}

// The component argument is ignored because this row registers itself with a single source, its
// chip.
void SxColorChipImageListSlider::colourChanged(juce::Component*, uint32_t packedColour)
{
    // Stored before the callback runs, so a receiver that reads the variable finds the new colour
    // and not the previous one.
    if (colourValue != nullptr)
        *colourValue = packedColour;
    // Passes the chip and not the row, so a receiver can tell a colour edit from a change of the
    // slider.
    if (controlChangedCallback != nullptr)
        controlChangedCallback->controlChanged(chip);
    // Comes last and reads the variable again, so if the callback adjusted the stored colour, the
    // chip shows the adjusted one.
    updateComponent();
}

// --- SxLabelImageListSlider ---

SxLabelImageListSlider::SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent,
                                               const juce::String& captionText, int itemCount,
                                               SxImageDataTable images, SxItemNameTable itemNames,
                                               SxImageSizeTable sizes, const juce::String& title, bool slideOverFrame,
                                               bool openInPanel, const juce::String& panelBounds, bool showNumbers,
                                               bool showSelectionFrame)
    : SxLabelImageListSlider(name, popupParent, captionText,
                             SxImageListItems::fromTables(itemCount, images, itemNames, sizes), title, slideOverFrame,
                             openInPanel, panelBounds, showNumbers, showSelectionFrame, false)
{
}

// The compact layout can be chosen in this archive form; the table form passes false.
SxLabelImageListSlider::SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent,
                                               const juce::String& captionText, const juce::String& archiveGroup,
                                               const juce::String& title, bool slideOverFrame, bool openInPanel,
                                               const juce::String& panelBounds, bool showNumbers,
                                               bool showSelectionFrame, bool compact)
    : SxLabelImageListSlider(name, popupParent, captionText, SxImageListItems::fromGroup(archiveGroup), title,
                             slideOverFrame, openInPanel, panelBounds, showNumbers, showSelectionFrame, compact)
{
}

// In a row 400 wide the normal slider covers x 5 to 345, because its third value adds to left, and
// the compact one covers 100 to 340. The opener takes x 349 to 399 in both layouts, starting at y
// 10 or, when compact, at y 0.
SxLabelImageListSlider::SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent,
                                               const juce::String& captionText, const SxImageListItems& items,
                                               const juce::String& title, bool slideOverFrame, bool openInPanel,
                                               const juce::String& panelBounds, bool showNumbers,
                                               bool showSelectionFrame, bool compact)
    : SxSlider(name, popupParent)
{
    // An empty caption leaves a bare SxSlider: no caption or list is made and no bounds are set
    // here. This is why the methods below test list.
    if (captionText.isEmpty())
        return;
    // The compact row is 50 high and starts at y 3. Its caption is cut to 95 pixels because it
    // stands beside the slider, which begins at x 100; the normal caption may take 190 because it
    // stands above.
    setBoundsFromExpression(this, compact ? "0, 3, left + parent.width, top + 50" : fullRowBounds);
    caption = addRowCaption(*this, "SxLabelImageListSliderLabel", captionText, 0, compact ? 10 : 5, compact ? 95 : 190);
    list = new GenericImageList(slideOverFrame, openInPanel, panelBounds, false);
    sxSetUpRowList(*this, *list, items, sliderRowSettingsFor(name, title, showNumbers, showSelectionFrame),
                   compact ? "parent.width - 50 - 1, 0, left + 50, top + 50"
                           : "parent.width - 50 - 1, 10, left + 50, top + 50");
    // The compact slider's right edge is a position, not a width.
    setBoundsFromExpression(slider, compact ? "100, 8, parent.width - 50 - 10, top + 34"
                                            : "5, 18, left + parent.width - 50 - 10, top + 34");
}

void SxLabelImageListSlider::setSelectedName(const juce::String& name)
{
    if (list != nullptr)
        list->selectItemByKey(name);
}

void SxLabelImageListSlider::updateComponent()
{
    // The order is list, slider, bound name. The name comes after the list's own refresh so that
    // it has the last word on the selection.
    if (list != nullptr)
        list->updateComponent();
    slider->refreshFromBoundValue();
    // This source is optional. While it is set, its text is applied again at each refresh and
    // replaces a choice made through setSelectedName in between, unless the variable was changed
    // too.
    if (selectedNameVariable != nullptr)
        setSelectedName(*selectedNameVariable);
}

// --- SxLabelDualImageListSlider ---

SxLabelDualImageListSlider::SxLabelDualImageListSlider(
    const juce::String& name, juce::Component* popupParent, const juce::String& captionText, int firstCount,
    SxImageDataTable firstImages, SxItemNameTable firstNames, SxImageSizeTable firstSizes,
    const juce::String& firstTitle, int secondCount, SxImageDataTable secondImages, SxItemNameTable secondNames,
    SxImageSizeTable secondSizes, const juce::String& secondTitle, bool styleFlag)
    : SxLabelDualImageListSlider(name, popupParent, captionText,
                                 SxImageListItems::fromTables(firstCount, firstImages, firstNames, firstSizes),
                                 firstTitle,
                                 SxImageListItems::fromTables(secondCount, secondImages, secondNames, secondSizes),
                                 secondTitle, styleFlag)
{
}

SxLabelDualImageListSlider::SxLabelDualImageListSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText,
                                                       const juce::String& firstGroup, const juce::String& firstTitle,
                                                       const juce::String& secondGroup,
                                                       const juce::String& secondTitle, bool styleFlag)
    : SxLabelDualImageListSlider(name, popupParent, captionText, SxImageListItems::fromGroup(firstGroup), firstTitle,
                                 SxImageListItems::fromGroup(secondGroup), secondTitle, styleFlag)
{
}

// In a row 400 wide the slider covers x 5 to 273 and the openers 285 to 335 and 345 to 395. An
// empty caption text does not stop this constructor, so both lists exist and the setters use them
// without a test.
SxLabelDualImageListSlider::SxLabelDualImageListSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText,
                                                       const SxImageListItems& firstItems,
                                                       const juce::String& firstTitle,
                                                       const SxImageListItems& secondItems,
                                                       const juce::String& secondTitle, bool styleFlag)
    : SxSlider(name, popupParent)
{
    setBoundsFromExpression(this, fullRowBounds);
    caption = addRowCaption(*this, "SxLabelSliderLabel", captionText, 0, 10);
    setBoundsFromExpression(slider, "5, 20, left + parent.width - 10 - 60 - 60 - 2, top + 34");
    firstList = makeStyleFlagList(styleFlag);
    sxSetUpRowList(*this, *firstList, firstItems, sliderRowSettingsFor({}, firstTitle),
                   "parent.width - 50 - 65, 10, left + 50, top + 50");
    // A separate list with the same flag and panel bounds as the first; the items, title and
    // opener position set them apart.
    secondList = makeStyleFlagList(styleFlag);
    sxSetUpRowList(*this, *secondList, secondItems, sliderRowSettingsFor({}, secondTitle),
                   "parent.width - 50 - 5, 10, left + 50, top + 50");
}

void SxLabelDualImageListSlider::setFirstSelectedName(const juce::String& name)
{
    // Reaches the first list alone; the second keeps its own selection.
    firstList->selectItemByKey(name);
}

void SxLabelDualImageListSlider::setSecondSelectedName(const juce::String& name)
{
    secondList->selectItemByKey(name);
}

// --- SxLabelMultiSelectionImageListSlider ---

SxLabelMultiSelectionImageListSlider::SxLabelMultiSelectionImageListSlider(
    const juce::String& name, juce::Component* popupParent, const juce::String& captionText, int itemCount,
    SxImageDataTable images, SxItemNameTable itemNames, SxImageSizeTable sizes, const juce::String& title,
    bool slideOverFrame, bool openInPanel, const juce::String& panelBounds, bool showNumbers, bool showSelectionFrame)
    : SxSlider(name, popupParent)
{
    // The return leaves out the list, so setSelectedName does nothing in such a row and
    // updateComponent refreshes the slider alone.
    if (captionText.isEmpty())
        return;
    setBoundsFromExpression(this, fullRowBounds);
    caption = addRowCaption(*this, "SxLabelImageListSliderLabel", captionText, 0, 5);
    list = new MultiSelectionImageList({}, slideOverFrame, openInPanel, panelBounds);
    sxSetUpRowList(*this, *list, SxImageListItems::fromTables(itemCount, images, itemNames, sizes),
                   sliderRowSettingsFor(name, title, showNumbers, showSelectionFrame),
                   "parent.width - 50 - 1, 10, left + 50, top + 50");
    // Matches the normal layout of SxLabelImageListSlider, so rows of both kinds line up: at a
    // width of 400 the slider ends at x 345 and the opener starts at 349.
    setBoundsFromExpression(slider, "5, 18, left + parent.width - 50 - 10, top + 34");
}

void SxLabelMultiSelectionImageListSlider::setSelectedName(const juce::String& name)
{
    if (list != nullptr)
        list->selectItemByKey(name);
}

void SxLabelMultiSelectionImageListSlider::updateComponent()
{
    // No bound name is applied after this, unlike in SxLabelImageListSlider.
    if (list != nullptr)
        list->updateComponent();
    slider->refreshFromBoundValue();
}

// --- SxLabelImageListSliderWithColorPickerInImageList ---

SxLabelImageListSliderWithColorPickerInImageList::SxLabelImageListSliderWithColorPickerInImageList(
    const juce::String& name, juce::Component* popupParent, const juce::String& captionText,
    const juce::String& colourCaption, uint32_t* colourValue, int itemCount, SxImageDataTable images,
    SxItemNameTable itemNames, SxImageSizeTable sizes, const juce::String& title, bool slideOverFrame,
    bool openInPanel, const juce::String& panelBounds)
    : SxSlider(name, popupParent)
{
    if (captionText.isEmpty())
        return;
    // The row is 5 pixels narrower than its parent, and its children count from the reduced width.
    // A parent of 405 gives a row of 400, a slider from x 5 to 340 and an opener from 345 to 395.
    setBoundsFromExpression(this, "0, 0, left + parent.width-5, top + 60");
    caption = addRowCaption(*this, "SxLabelImageListSliderWithColorPickerInImageListLabel", captionText, 0, 5);
    // The colour pointer goes to the list and is not kept by this row, so colour edits do not pass
    // through this class.
    list = new SxColorPickerImageList({}, colourCaption, colourValue, slideOverFrame, openInPanel, panelBounds);
    sxSetUpRowList(*this, *list, SxImageListItems::fromTables(itemCount, images, itemNames, sizes),
                   sliderRowSettingsFor(name, title), "parent.width - 50 - 5, 10, left + 50, top + 50");
    setBoundsFromExpression(slider, "5, 18, left + parent.width - 50 - 15, top + 34");
}

void SxLabelImageListSliderWithColorPickerInImageList::setSelectedName(const juce::String& name)
{
    if (list != nullptr)
        list->selectItemByKey(name);
}

void SxLabelImageListSliderWithColorPickerInImageList::updateComponent()
{
    // A test around the one call and not an early return, because the slider has to be refreshed
    // even when there is no list.
    if (list != nullptr)
        list->updateComponent();
    slider->refreshFromBoundValue();
}

// --- SxLabelImageListTwoSliders ---

SxLabelImageListTwoSliders::SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText,
                                                       const juce::String& secondaryCaption, int itemCount,
                                                       SxImageDataTable images, SxItemNameTable itemNames,
                                                       SxImageSizeTable sizes, const juce::String& title,
                                                       bool styleFlag)
    : SxLabelImageListTwoSliders(name, popupParent, captionText, secondaryCaption,
                                 SxImageListItems::fromTables(itemCount, images, itemNames, sizes), title, styleFlag)
{
}

SxLabelImageListTwoSliders::SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText,
                                                       const juce::String& secondaryCaption,
                                                       const juce::String& archiveGroup, const juce::String& title,
                                                       bool styleFlag)
    : SxLabelImageListTwoSliders(name, popupParent, captionText, secondaryCaption,
                                 SxImageListItems::fromGroup(archiveGroup), title, styleFlag)
{
}

SxLabelImageListTwoSliders::SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText,
                                                       const juce::String& secondaryCaption,
                                                       const SxImageListItems& items, const juce::String& title,
                                                       bool styleFlag)
    : SxSlider(name, popupParent)
{
    // Returns before the second slider is made, so the methods below test secondSlider. The first
    // slider comes from the base class and is used without a test.
    if (captionText.isEmpty())
        return;
    setBoundsFromExpression(this, "0, 0, left + parent.width - 5, top + 60");
    caption = addRowCaption(*this, "SxLabelImageListTwoSlidersLabel", captionText, 0, 5);
    secondCaption = addRowCaption(*this, "SxLabelImageListTwoSlidersLabelSecondary", secondaryCaption, 0, 5);
    // Replaces the position just given by addRowCaption. In a row 400 wide the caption moves to x
    // 165 and stands above the second slider, which starts at x 174.
    setBoundsFromExpression(secondCaption, "(parent.width / 2) - 30 - 5, 5, left + 190, top + 23");

    // Set up by hand here, whereas the first slider comes from SxSlider. It gets the same name
    // that went to the base class, so the name does not mark it as the second one.
    secondSlider = new SxSliderBase(name);
    addAndMakeVisible(secondSlider);
    secondSlider->setSize(getWidth(), getHeight());
    // The range is set before the value because JUCE limits a value to the range in force. Steps
    // of 0.01 from 0 to 1 make 101 positions, and 0.5 is the middle one.
    secondSlider->setRange(0.0, 1.0, 0.01);
    secondSlider->setValue(0.5, juce::dontSendNotification);
    secondSlider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // With the text box switched off, the popup is where the number can be read. It appears during
    // a drag and not on hovering, inside popupParent, or in a desktop window of its own if that is
    // null.
    secondSlider->setPopupDisplayEnabled(true, false, popupParent);
    // Listeners hear of a drag once, when the mouse is released, and not at each step on the way.
    secondSlider->setChangeNotificationOnlyOnRelease(true);
    secondSlider->setScrollWheelEnabled(true);

    list = makeStyleFlagList(styleFlag);
    sxSetUpRowList(*this, *list, items, sliderRowSettingsFor(name, title), "parent.width - 50 - 1, 7, left + 50, top + 50");
    // In a row 400 wide this slider covers x 5 to 174, the second 174 to 348, and the opener
    // starts at 349. The sliders meet at half the width minus 26, so moving that point means
    // changing both texts.
    setBoundsFromExpression(slider, "5, 22, left + (parent.width / 2) - 26 - 5, top + 30");
    setBoundsFromExpression(secondSlider, "(parent.width / 2) - 26, 22, left + (parent.width/2) - 26, top + 30");
}

void SxLabelImageListTwoSliders::setSelectedName(const juce::String& name)
{
    if (list != nullptr)
        list->selectItemByKey(name);
}

// Switches both sliders together, so the row does not end up half enabled.
void SxLabelImageListTwoSliders::setSliderEnabled(bool shouldBeEnabled)
{
    slider->setEnabledWithLook(shouldBeEnabled);
    if (secondSlider != nullptr)
        secondSlider->setEnabledWithLook(shouldBeEnabled);
}

// The variable stays the caller's and must remain valid while it is bound. Binding asks for no
// refresh here; updateComponent does that. Without a second slider the pointer is dropped and not
// kept for later.
void SxLabelImageListTwoSliders::setSecondFloatVariable(float* value) noexcept
{
    if (secondSlider != nullptr)
        secondSlider->setFloatValuePointer(value);
}

void SxLabelImageListTwoSliders::addSliderListenerToAll(juce::Slider::Listener* listener)
{
    if (listener == nullptr)
        return;
    // One listener serves both sliders and tells them apart by the slider pointer that JUCE passes
    // to it. It is not owned by the row and must be removed before it is destroyed if the sliders
    // live longer.
    slider->addListener(listener);
    if (secondSlider != nullptr)
        secondSlider->addListener(listener);
}

void SxLabelImageListTwoSliders::updateComponent()
{
    // Each slider reads its own bound value, so the order of the two refreshes does not matter.
    slider->refreshFromBoundValue();
    if (secondSlider != nullptr)
        secondSlider->refreshFromBoundValue();
}
