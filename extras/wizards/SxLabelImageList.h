/*
 * Declares four row components that put captions next to thumbnail choosers, with or without a
 * colour picker in one of them. Each is built in one step through a public constructor, from item
 * tables or from an archive group name, and a private constructor taking SxImageListItems does the
 * shared work. After that an owner sets the selection by name, or by index on the single rows, and
 * reaches the lists and captions through the getters. The rows share no state; each keeps plain
 * pointers to the children it made.
 */
#pragma once

#include "ui/kit/SxComponent.h"
#include "extras/wizards/SxImageListRowSupport.h"

#include <cstdint>

// Forward declarations are enough because this header uses these types by pointer alone. Code that
// calls into a list or an SxLabel returned by a getter has to include that type's own header.
class GenericImageList;
class SxColorPickerImageList;
class SxLabel;

// Panel rows of 60 pixels with a caption and one or two thumbnail openers.
// The rows hold no value: an owner that wants the choice registers its
// GenericImageListCallback on a row's list (getList and the like) and reads
// the index there. The item tables are the caller's and must outlive the row;
// a list gets no more items than the shortest of its tables holds.

// A right-aligned caption beside one opener.
class SxLabelImageList : public SxComponent
{
public:
    // With an itemCount of 12 and tables of 12, 10 and 12 entries the list gets at most 10 items.
    SxLabelImageList(const juce::String& name, const juce::String& caption, int itemCount, SxImageDataTable images,
                     SxItemNameTable itemNames, SxImageSizeTable sizes, const juce::String& title, bool slideOverFrame,
                     bool openInPanel, const juce::String& panelBounds, bool showNumbers, bool showSelectionFrame);
    // The third argument decides between the public forms: a count selects the table form, a text
    // this one. The arguments from title on mean the same in both.
    SxLabelImageList(const juce::String& name, const juce::String& caption, const juce::String& archiveGroup,
                     const juce::String& title, bool slideOverFrame, bool openInPanel, const juce::String& panelBounds,
                     bool showNumbers, bool showSelectionFrame);

    // Virtual, so a derived row can react when a selection is set through the row. Calls made
    // directly on getList bypass such an override.
    virtual void setSelectedIndex(int index);
    virtual void setSelectedName(const juce::String& name);

    // Not null once the row is constructed. The row goes on using the pointer, so a caller must
    // not delete the list.
    GenericImageList* getList() const noexcept { return list; }
    juce::Label* getCaption() const noexcept { return caption; }

private:
    // Private, so callers cannot bypass the conversion of tables or group into items. Both public
    // forms delegate here.
    SxLabelImageList(const juce::String& name, const juce::String& caption, const SxImageListItems& items,
                     const juce::String& title, bool slideOverFrame, bool openInPanel, const juce::String& panelBounds,
                     bool showNumbers, bool showSelectionFrame);

    // Both pointers are set once by the private constructor and not reassigned afterwards.
    juce::Label* caption = nullptr;
    GenericImageList* list = nullptr;
};

// The same row whose chooser has a colour picker above the thumbnails.
class SxLabelImageListWithColorPickerInImageList : public SxComponent
{
public:
    // Takes no component name and no flags for numbers and frame, unlike SxLabelImageList; the two
    // flags are fixed at true. The colour is passed by address and handed to the list.
    SxLabelImageListWithColorPickerInImageList(const juce::String& caption, const juce::String& colourCaption,
                                               uint32_t* colourValue, int itemCount, SxImageDataTable images,
                                               SxItemNameTable itemNames, SxImageSizeTable sizes,
                                               const juce::String& title, bool slideOverFrame, bool openInPanel,
                                               const juce::String& panelBounds);
    SxLabelImageListWithColorPickerInImageList(const juce::String& caption, const juce::String& colourCaption,
                                               uint32_t* colourValue, const juce::String& archiveGroup,
                                               const juce::String& title, bool slideOverFrame, bool openInPanel,
                                               const juce::String& panelBounds);

    // Shows or hides the alpha slider of the list's picker while it exists.
    virtual void setAlphaShown(bool shown);
    virtual void setSelectedIndex(int index);
    virtual void setSelectedName(const juce::String& name);

    // Returns the picker variant of the list, so an owner can also reach its colorPicker member,
    // which is null until the list has made its content.
    SxColorPickerImageList* getList() const noexcept { return list; }
    juce::Label* getCaption() const noexcept { return caption; }

private:
    SxLabelImageListWithColorPickerInImageList(const juce::String& caption, const juce::String& colourCaption,
                                               uint32_t* colourValue, const SxImageListItems& items,
                                               const juce::String& title, bool slideOverFrame, bool openInPanel,
                                               const juce::String& panelBounds);

    juce::Label* caption = nullptr;
    SxColorPickerImageList* list = nullptr;
};

// Two captions and two openers: one at the left after its caption, one at the
// right edge.
class SxLabelDualImageList : public SxComponent
{
public:
    // The two item sets have their own counts, so 8 items on the left and 20 on the right are
    // possible. There is no name argument for the second list, because it takes firstTitle as its
    // component name.
    SxLabelDualImageList(const juce::String& firstName, const juce::String& firstCaption, int firstCount,
                         SxImageDataTable firstImages, SxItemNameTable firstNames, SxImageSizeTable firstSizes,
                         const juce::String& firstTitle, const juce::String& secondCaption, int secondCount,
                         SxImageDataTable secondImages, SxItemNameTable secondNames, SxImageSizeTable secondSizes,
                         const juce::String& secondTitle, bool slideOverFrame, bool openInPanel,
                         const juce::String& panelBounds);
    SxLabelDualImageList(const juce::String& firstName, const juce::String& firstCaption,
                         const juce::String& firstGroup, const juce::String& firstTitle,
                         const juce::String& secondCaption, const juce::String& secondGroup,
                         const juce::String& secondTitle, bool slideOverFrame, bool openInPanel,
                         const juce::String& panelBounds);

    // The dual rows have no setter by index. An owner that holds an index goes through
    // getFirstList or getSecondList.
    virtual void setFirstSelectedName(const juce::String& name);
    virtual void setSecondSelectedName(const juce::String& name);

    GenericImageList* getFirstList() const noexcept { return firstList; }
    GenericImageList* getSecondList() const noexcept { return secondList; }
    // An SxLabel and not a plain juce::Label, because the row asks it for its preferred width to
    // place the first opener.
    SxLabel* getFirstCaption() const noexcept { return firstCaption; }
    SxLabel* getSecondCaption() const noexcept { return secondCaption; }

private:
    SxLabelDualImageList(const juce::String& firstName, const juce::String& firstCaption,
                         const SxImageListItems& firstItems, const juce::String& firstTitle,
                         const juce::String& secondCaption, const SxImageListItems& secondItems,
                         const juce::String& secondTitle, bool slideOverFrame, bool openInPanel,
                         const juce::String& panelBounds);

    // The private constructor fills these as first caption, first list, second caption, second
    // list; the first list's opener cannot be placed before its caption exists.
    SxLabel* firstCaption = nullptr;
    SxLabel* secondCaption = nullptr;
    GenericImageList* firstList = nullptr;
    GenericImageList* secondList = nullptr;
};

// The dual row whose second chooser has a colour picker.
class SxMobileLabelDualImageListColorPicker : public SxComponent
{
public:
    // The argument secondNameAndTitle is one text with two uses, so the second list's name does
    // not depend on firstTitle here. The colour arguments concern the second list alone.
    SxMobileLabelDualImageListColorPicker(const juce::String& firstName, const juce::String& firstCaption,
                                          int firstCount, SxImageDataTable firstImages, SxItemNameTable firstNames,
                                          SxImageSizeTable firstSizes, const juce::String& firstTitle,
                                          const juce::String& secondCaption, int secondCount,
                                          SxImageDataTable secondImages, SxItemNameTable secondNames,
                                          SxImageSizeTable secondSizes, const juce::String& secondNameAndTitle,
                                          const juce::String& colourCaption, uint32_t* colourValue,
                                          bool slideOverFrame, bool openInPanel, const juce::String& panelBounds);
    SxMobileLabelDualImageListColorPicker(const juce::String& firstName, const juce::String& firstCaption,
                                          const juce::String& firstGroup, const juce::String& firstTitle,
                                          const juce::String& secondCaption, const juce::String& secondGroup,
                                          const juce::String& secondNameAndTitle, const juce::String& colourCaption,
                                          uint32_t* colourValue, bool slideOverFrame, bool openInPanel,
                                          const juce::String& panelBounds);

    virtual void setFirstSelectedName(const juce::String& name);
    virtual void setSecondSelectedName(const juce::String& name);
    // Refreshes the second list's picker while it exists.
    void updateComponent() override;

    GenericImageList* getFirstList() const noexcept { return firstList; }
    // Has the picker type, unlike getFirstList, because updateComponent needs the list's
    // colorPicker member.
    SxColorPickerImageList* getSecondList() const noexcept { return secondList; }
    SxLabel* getFirstCaption() const noexcept { return firstCaption; }
    SxLabel* getSecondCaption() const noexcept { return secondCaption; }

private:
    // Takes both item sets ready-made, so the table form and the archive form share one layout.
    SxMobileLabelDualImageListColorPicker(const juce::String& firstName, const juce::String& firstCaption,
                                          const SxImageListItems& firstItems, const juce::String& firstTitle,
                                          const juce::String& secondCaption, const SxImageListItems& secondItems,
                                          const juce::String& secondNameAndTitle, const juce::String& colourCaption,
                                          uint32_t* colourValue, bool slideOverFrame, bool openInPanel,
                                          const juce::String& panelBounds);

    SxLabel* firstCaption = nullptr;
    SxLabel* secondCaption = nullptr;
    GenericImageList* firstList = nullptr;
    SxColorPickerImageList* secondList = nullptr;
};
