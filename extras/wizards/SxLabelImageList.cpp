/*
 * Builds 60-pixel panel rows that pair captions with one or two thumbnail choosers, some with a
 * colour picker inside the chooser. In each class the public constructors turn either caller
 * tables or an archive group name into SxImageListItems and delegate to one private constructor.
 * That constructor sets the row's bounds, then adds a caption, creates a list and passes it to
 * sxSetUpRowList with its items, settings and opener bounds, once per list. Later calls go to the
 * list pointers made there: selections by key or index directly, picker calls after a null check.
 */
#include "extras/wizards/SxLabelImageList.h"

#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/SxColorPickerImageList.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxColorPicker.h"

namespace
{
// Bounds texts here give left, top, right and bottom, where left and top stand for the first two
// values. In a parent 400 wide this row covers 0, 0 to 400, 60. The caption and opener texts below
// count on the height of 60: (parent.height / 2) - 5 puts a caption at y 25, and an opener at y 10
// with top + 50 ends at the row's lower edge.
const char* const rowBounds = "0, 0, left + parent.width, top + 60";
// Shared by the captions of all rows here, so in a dual row the component name does not tell the
// first caption from the second.
const char* const captionName = "SxLabelSliderLabel";

// Takes the base juce::Label so that one look serves plain labels and SxLabel alike. The font is
// set here, so it is already in place when firstOpenerBounds asks for the preferred width.
void styleCaption(juce::Label& caption, juce::Justification justification)
{
    caption.setFont(juce::Font(12.0f, juce::Font::plain));
    caption.setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    caption.setJustificationType(justification);
    // Mouse events pass through the label to whatever lies behind it. The boxes can be much wider
    // than their text: a dual row's first caption reaches from x 2 to 192, and the first opener
    // may well start inside that span.
    caption.setInterceptsMouseClicks(false, false);
}

// LabelType must derive from juce::Label and be constructible from a name and a text. The concrete
// type is returned, so a dual row can ask its SxLabel for getPreferredWidth while the single rows
// keep a plain juce::Label.
template <typename LabelType>
LabelType* addCaption(juce::Component& row, const juce::String& text, const juce::String& boundsText,
                      juce::Justification justification)
{
    auto* caption = new LabelType(captionName, text);
    styleCaption(*caption, justification);
    // Added to the row before it is placed, because boundsText refers to the parent's width and
    // height.
    row.addAndMakeVisible(caption);
    setBoundsFromExpression(caption, boundsText);
    return caption;
}

// The dual rows' first opener follows the first caption's text.
juce::String firstOpenerBounds(SxLabel& firstCaption)
{
    // The width goes into the text as a number: a preferred width of 80 gives "80 + 20, 10, left +
    // 50, top + 50", an opener from x 100 to 150. The caption therefore needs its font and text
    // first, and changing the text later does not move the opener.
    return juce::String::formatted("%d + 20, 10, left + 50, top + 50", firstCaption.getPreferredWidth());
}

// Fills the settings by position: name, title, numbers, frame. Two strings and two bools sit side
// by side, so a swapped pair still compiles. Rows whose constructors have no flags for numbers and
// frame get true for both through the defaults.
SxImageListRowSettings settingsFor(const juce::String& componentName, const juce::String& title,
                                   bool showNumbers = true, bool showSelectionFrame = true)
{
    return { componentName, title, showNumbers, showSelectionFrame };
}

// The picker the list made with its content; null while there is none.
SxColorPicker* pickerOf(const SxColorPickerImageList* list)
{
    // Covers two stages, a missing list and a list without its content, so that a caller needs one
    // null test.
    if (list == nullptr || list->colorPicker == nullptr)
        return nullptr;
    return list->colorPicker->getPicker();
}
} // namespace

// --- SxLabelImageList ---

SxLabelImageList::SxLabelImageList(const juce::String& name, const juce::String& captionText, int itemCount,
                                   SxImageDataTable images, SxItemNameTable itemNames, SxImageSizeTable sizes,
                                   const juce::String& title, bool slideOverFrame, bool openInPanel,
                                   const juce::String& panelBounds, bool showNumbers, bool showSelectionFrame)
    : SxLabelImageList(name, captionText, SxImageListItems::fromTables(itemCount, images, itemNames, sizes), title,
                       slideOverFrame, openInPanel, panelBounds, showNumbers, showSelectionFrame)
{
}

// The SxImageListItems made for the delegation is a temporary. It lives until the private
// constructor has finished and is gone after that, so nothing may keep a reference to it.
SxLabelImageList::SxLabelImageList(const juce::String& name, const juce::String& captionText,
                                   const juce::String& archiveGroup, const juce::String& title, bool slideOverFrame,
                                   bool openInPanel, const juce::String& panelBounds, bool showNumbers,
                                   bool showSelectionFrame)
    : SxLabelImageList(name, captionText, SxImageListItems::fromGroup(archiveGroup), title, slideOverFrame,
                       openInPanel, panelBounds, showNumbers, showSelectionFrame)
{
}

// Both public constructors end here, so the layout is defined once. The body has a single path
// that sets caption and list, which is why the setters below use list without a test.
SxLabelImageList::SxLabelImageList(const juce::String& name, const juce::String& captionText,
                                   const SxImageListItems& items, const juce::String& title, bool slideOverFrame,
                                   bool openInPanel, const juce::String& panelBounds, bool showNumbers,
                                   bool showSelectionFrame)
{
    setBoundsFromExpression(this, rowBounds);
    // In a row 400 wide the caption runs from x 180 to 330 and from y 25 to 48. The right-aligned
    // text thus ends 15 pixels before the opener, which starts at 400 - 50 - 5 = 345.
    caption = addCaption<juce::Label>(*this, captionText,
                                      "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23",
                                      juce::Justification::centredRight);
    list = new GenericImageList(slideOverFrame, openInPanel, panelBounds, false);
    sxSetUpRowList(*this, *list, items, settingsFor(name, title, showNumbers, showSelectionFrame),
                   "parent.width - 50 - 5, 10, left + 50, top + 50");
}

void SxLabelImageList::setSelectedIndex(int index)
{
    // The index is passed on unchanged; this row does not test its range.
    list->selectItem(index);
}

void SxLabelImageList::setSelectedName(const juce::String& name)
{
    // The name is looked up as an item key. It has nothing to do with the component name or title
    // given to the constructor.
    list->selectItemByKey(name);
}

// --- SxLabelImageListWithColorPickerInImageList ---

SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList(
    const juce::String& captionText, const juce::String& colourCaption, uint32_t* colourValue, int itemCount,
    SxImageDataTable images, SxItemNameTable itemNames, SxImageSizeTable sizes, const juce::String& title,
    bool slideOverFrame, bool openInPanel, const juce::String& panelBounds)
    : SxLabelImageListWithColorPickerInImageList(captionText, colourCaption, colourValue,
                                                 SxImageListItems::fromTables(itemCount, images, itemNames, sizes),
                                                 title, slideOverFrame, openInPanel, panelBounds)
{
}

// The archive form differs from the table form in the source of the items alone; captions, colour
// pointer and panel arguments are passed on unchanged.
SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList(
    const juce::String& captionText, const juce::String& colourCaption, uint32_t* colourValue,
    const juce::String& archiveGroup, const juce::String& title, bool slideOverFrame, bool openInPanel,
    const juce::String& panelBounds)
    : SxLabelImageListWithColorPickerInImageList(captionText, colourCaption, colourValue,
                                                 SxImageListItems::fromGroup(archiveGroup), title, slideOverFrame,
                                                 openInPanel, panelBounds)
{
}

// Caption and opener sit at the same places as in SxLabelImageList, so both kinds of row line up
// when stacked. What differs is the list class, which also takes the colour caption and pointer,
// and the flags for numbers and frame, which stay true here.
SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList(
    const juce::String& captionText, const juce::String& colourCaption, uint32_t* colourValue,
    const SxImageListItems& items, const juce::String& title, bool slideOverFrame, bool openInPanel,
    const juce::String& panelBounds)
{
    setBoundsFromExpression(this, rowBounds);
    caption = addCaption<juce::Label>(*this, captionText,
                                      "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23",
                                      juce::Justification::centredRight);
    // The colour pointer goes to the list and the row keeps no copy, so it cannot be rebound
    // through the row later.
    list = new SxColorPickerImageList({}, colourCaption, colourValue, slideOverFrame, openInPanel, panelBounds);
    sxSetUpRowList(*this, *list, items, settingsFor({}, title), "parent.width - 50 - 5, 10, left + 50, top + 50");
}

void SxLabelImageListWithColorPickerInImageList::setAlphaShown(bool shown)
{
    // The picker is looked up at each call and not cached, because the list makes it with its
    // content. A call before that has no effect and is not remembered, so the caller has to repeat
    // it once the picker exists.
    if (auto* picker = pickerOf(list))
        picker->setAlphaShown(shown);
}

void SxLabelImageListWithColorPickerInImageList::setSelectedIndex(int index)
{
    // Needs no picker, unlike setAlphaShown: the list itself exists from construction on.
    list->selectItem(index);
}

void SxLabelImageListWithColorPickerInImageList::setSelectedName(const juce::String& name)
{
    list->selectItemByKey(name);
}

// --- SxLabelDualImageList ---

SxLabelDualImageList::SxLabelDualImageList(const juce::String& firstName, const juce::String& firstCaptionText,
                                           int firstCount, SxImageDataTable firstImages, SxItemNameTable firstNames,
                                           SxImageSizeTable firstSizes, const juce::String& firstTitle,
                                           const juce::String& secondCaptionText, int secondCount,
                                           SxImageDataTable secondImages, SxItemNameTable secondNames,
                                           SxImageSizeTable secondSizes, const juce::String& secondTitle,
                                           bool slideOverFrame, bool openInPanel, const juce::String& panelBounds)
    : SxLabelDualImageList(firstName, firstCaptionText,
                           SxImageListItems::fromTables(firstCount, firstImages, firstNames, firstSizes), firstTitle,
                           secondCaptionText,
                           SxImageListItems::fromTables(secondCount, secondImages, secondNames, secondSizes),
                           secondTitle, slideOverFrame, openInPanel, panelBounds)
{
}

// Each group name is turned into its own item set, so the two lists may show different groups or
// the same one.
SxLabelDualImageList::SxLabelDualImageList(const juce::String& firstName, const juce::String& firstCaptionText,
                                           const juce::String& firstGroup, const juce::String& firstTitle,
                                           const juce::String& secondCaptionText, const juce::String& secondGroup,
                                           const juce::String& secondTitle, bool slideOverFrame, bool openInPanel,
                                           const juce::String& panelBounds)
    : SxLabelDualImageList(firstName, firstCaptionText, SxImageListItems::fromGroup(firstGroup), firstTitle,
                           secondCaptionText, SxImageListItems::fromGroup(secondGroup), secondTitle, slideOverFrame,
                           openInPanel, panelBounds)
{
}

// The order of the first half is fixed: firstCaption must exist and be styled before
// firstOpenerBounds asks for its width. The second half hangs on the right edge instead. At a row
// width of 400 the second caption runs from x 270 to 338 and its opener from 349 to 399, whatever
// the first caption says.
SxLabelDualImageList::SxLabelDualImageList(const juce::String& firstName, const juce::String& firstCaptionText,
                                           const SxImageListItems& firstItems, const juce::String& firstTitle,
                                           const juce::String& secondCaptionText,
                                           const SxImageListItems& secondItems, const juce::String& secondTitle,
                                           bool slideOverFrame, bool openInPanel, const juce::String& panelBounds)
{
    setBoundsFromExpression(this, rowBounds);
    firstCaption = addCaption<SxLabel>(*this, firstCaptionText, "2, (parent.height / 2) - 5, left + 190, top + 23",
                                       juce::Justification::centredLeft);
    firstList = new GenericImageList(slideOverFrame, openInPanel, panelBounds, false);
    sxSetUpRowList(*this, *firstList, firstItems, settingsFor(firstName, firstTitle), firstOpenerBounds(*firstCaption));
    secondCaption = addCaption<SxLabel>(*this, secondCaptionText,
                                        "parent.width - 50 - 80, (parent.height / 2) - 5, left + 68, top + 23",
                                        juce::Justification::centredRight);
    // Named after the first title, as stored panels know it.
    secondList = new GenericImageList(slideOverFrame, openInPanel, panelBounds, false);
    // With titles A and B the second list gets the component name A and the title B. Changing
    // firstTitle therefore also renames the second list.
    sxSetUpRowList(*this, *secondList, secondItems, settingsFor(firstTitle, secondTitle),
                   "parent.width - 50 - 1, 10, left + 50, top + 50");
}

void SxLabelDualImageList::setFirstSelectedName(const juce::String& name)
{
    // Addresses the first list alone; the second has its own setter, and this row does not couple
    // the two selections.
    firstList->selectItemByKey(name);
}

void SxLabelDualImageList::setSecondSelectedName(const juce::String& name)
{
    secondList->selectItemByKey(name);
}

// --- SxMobileLabelDualImageListColorPicker ---

SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker(
    const juce::String& firstName, const juce::String& firstCaptionText, int firstCount, SxImageDataTable firstImages,
    SxItemNameTable firstNames, SxImageSizeTable firstSizes, const juce::String& firstTitle,
    const juce::String& secondCaptionText, int secondCount, SxImageDataTable secondImages,
    SxItemNameTable secondNames, SxImageSizeTable secondSizes, const juce::String& secondNameAndTitle,
    const juce::String& colourCaption, uint32_t* colourValue, bool slideOverFrame, bool openInPanel,
    const juce::String& panelBounds)
    : SxMobileLabelDualImageListColorPicker(
          firstName, firstCaptionText, SxImageListItems::fromTables(firstCount, firstImages, firstNames, firstSizes),
          firstTitle, secondCaptionText,
          SxImageListItems::fromTables(secondCount, secondImages, secondNames, secondSizes), secondNameAndTitle,
          colourCaption, colourValue, slideOverFrame, openInPanel, panelBounds)
{
}

SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker(
    const juce::String& firstName, const juce::String& firstCaptionText, const juce::String& firstGroup,
    const juce::String& firstTitle, const juce::String& secondCaptionText, const juce::String& secondGroup,
    const juce::String& secondNameAndTitle, const juce::String& colourCaption, uint32_t* colourValue,
    bool slideOverFrame, bool openInPanel, const juce::String& panelBounds)
    : SxMobileLabelDualImageListColorPicker(firstName, firstCaptionText, SxImageListItems::fromGroup(firstGroup),
                                            firstTitle, secondCaptionText, SxImageListItems::fromGroup(secondGroup),
                                            secondNameAndTitle, colourCaption, colourValue, slideOverFrame,
                                            openInPanel, panelBounds)
{
}

// Follows the build order of the plain dual row, including the rule that the first caption comes
// before the opener measured from it. Both lists share slideOverFrame, openInPanel and
// panelBounds, while the colour caption and pointer go to the second list alone.
SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker(
    const juce::String& firstName, const juce::String& firstCaptionText, const SxImageListItems& firstItems,
    const juce::String& firstTitle, const juce::String& secondCaptionText, const SxImageListItems& secondItems,
    const juce::String& secondNameAndTitle, const juce::String& colourCaption, uint32_t* colourValue,
    bool slideOverFrame, bool openInPanel, const juce::String& panelBounds)
{
    setBoundsFromExpression(this, rowBounds);
    firstCaption = addCaption<SxLabel>(*this, firstCaptionText, "2, (parent.height / 2) - 5, left + 190, top + 23",
                                       juce::Justification::centredLeft);
    firstList = new GenericImageList(slideOverFrame, openInPanel, panelBounds, false);
    sxSetUpRowList(*this, *firstList, firstItems, settingsFor(firstName, firstTitle), firstOpenerBounds(*firstCaption));
    secondCaption = addCaption<SxLabel>(*this, secondCaptionText,
                                        "parent.width - 50 - 80, (parent.height / 2) - 5, left + 68, top + 23",
                                        juce::Justification::centredRight);
    secondList = new SxColorPickerImageList({}, colourCaption, colourValue, slideOverFrame, openInPanel, panelBounds);
    // One text serves as component name and title, whereas the plain dual row names its second
    // list after the first title. The opener also ends 5 pixels from the right edge and not 1: at
    // a width of 400 it covers x 345 to 395.
    sxSetUpRowList(*this, *secondList, secondItems, settingsFor(secondNameAndTitle, secondNameAndTitle),
                   "parent.width - 50 - 5, 10, left + 50, top + 50");
}

void SxMobileLabelDualImageListColorPicker::setFirstSelectedName(const juce::String& name)
{
    firstList->selectItemByKey(name);
}

void SxMobileLabelDualImageListColorPicker::setSecondSelectedName(const juce::String& name)
{
    secondList->selectItemByKey(name);
}

void SxMobileLabelDualImageListColorPicker::updateComponent()
{
    // Refreshes the picker and leaves both thumbnail lists alone. The second test is needed
    // because the list exists from construction on, but its picker only comes with the content.
    if (secondList != nullptr && secondList->colorPicker != nullptr)
        secondList->colorPicker->updateComponent();
}
