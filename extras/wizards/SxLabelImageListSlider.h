#pragma once

#include "ui/kit/SxColorPickerCallback.h"
#include "extras/wizards/SxImageListRowSupport.h"
#include "ui/kit/SxSlider.h"

#include <cstdint>

class GenericImageList;
class MultiSelectionImageList;
class SxColorPicker;
class SxColorPickerImageList;

// Panel rows of 60 pixels that combine the kit slider with one or two
// thumbnail choosers. The slider writes its bound variable as every SxSlider
// does; the lists report choices to the GenericImageListCallback the owner
// registers on them. Item tables are the caller's and must outlive the row.
// "style flag" rows build their lists over the whole frame when it is set,
// never in a call-out, placed over their parent.

// A colour chip beside one list. The chip's colour goes to the bound packed
// colour before the owner's control-changed callback hears of it.
class SxColorChipImageListSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               uint32_t* colourValue, int itemCount, SxImageDataTable images,
                               SxItemNameTable itemNames, SxImageSizeTable sizes, const juce::String& title,
                               bool styleFlag);
    SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               uint32_t* colourValue, const juce::String& archiveGroup, const juce::String& title,
                               bool styleFlag);

    // Not owned; null at construction.
    SxControlChangedCallback* controlChangedCallback = nullptr;

    virtual void setSelectedName(const juce::String& name);
    void setColourPointer(uint32_t* colour) noexcept { colourValue = colour; }
    void updateComponent() override;
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;

    GenericImageList* getList() const noexcept { return list; }
    SxColorPicker* getChip() const noexcept { return chip; }
    juce::Label* getCaption() const noexcept { return caption; }

private:
    SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               uint32_t* colourValue, const SxImageListItems& items, const juce::String& title,
                               bool styleFlag);

    uint32_t* colourValue = nullptr;
    juce::Label* caption = nullptr;
    SxColorPicker* chip = nullptr;
    GenericImageList* list = nullptr;
};

// A slider and one list, in a plain or a compact layout. With a selected-name
// variable bound, every updateComponent re-selects the item of that name.
class SxLabelImageListSlider : public SxSlider
{
public:
    SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                           int itemCount, SxImageDataTable images, SxItemNameTable itemNames, SxImageSizeTable sizes,
                           const juce::String& title, bool slideOverFrame, bool openInPanel,
                           const juce::String& panelBounds, bool showNumbers, bool showSelectionFrame);
    SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                           const juce::String& archiveGroup, const juce::String& title, bool slideOverFrame,
                           bool openInPanel, const juce::String& panelBounds, bool showNumbers,
                           bool showSelectionFrame, bool compact);

    // Not owned; null at construction.
    juce::String* selectedNameVariable = nullptr;

    virtual void setSelectedName(const juce::String& name);
    void updateComponent() override;

    // Null in a row built without a caption.
    GenericImageList* getList() const noexcept { return list; }
    juce::Label* getCaption() const noexcept { return caption; }

private:
    SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                           const SxImageListItems& items, const juce::String& title, bool slideOverFrame,
                           bool openInPanel, const juce::String& panelBounds, bool showNumbers,
                           bool showSelectionFrame, bool compact);

    juce::Label* caption = nullptr;
    GenericImageList* list = nullptr;
};

// A slider and two lists side by side at the right.
class SxLabelDualImageListSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxLabelDualImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               int firstCount, SxImageDataTable firstImages, SxItemNameTable firstNames,
                               SxImageSizeTable firstSizes, const juce::String& firstTitle, int secondCount,
                               SxImageDataTable secondImages, SxItemNameTable secondNames,
                               SxImageSizeTable secondSizes, const juce::String& secondTitle, bool styleFlag);
    SxLabelDualImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               const juce::String& firstGroup, const juce::String& firstTitle,
                               const juce::String& secondGroup, const juce::String& secondTitle, bool styleFlag);

    virtual void setFirstSelectedName(const juce::String& name);
    virtual void setSecondSelectedName(const juce::String& name);
    void colourChanged(juce::Component*, uint32_t) override {}

    GenericImageList* getFirstList() const noexcept { return firstList; }
    GenericImageList* getSecondList() const noexcept { return secondList; }

private:
    SxLabelDualImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               const SxImageListItems& firstItems, const juce::String& firstTitle,
                               const SxImageListItems& secondItems, const juce::String& secondTitle, bool styleFlag);

    juce::Label* caption = nullptr;
    GenericImageList* firstList = nullptr;
    GenericImageList* secondList = nullptr;
};

// A slider and a list in which several items can be selected.
class SxLabelMultiSelectionImageListSlider : public SxSlider
{
public:
    SxLabelMultiSelectionImageListSlider(const juce::String& name, juce::Component* popupParent,
                                         const juce::String& caption, int itemCount, SxImageDataTable images,
                                         SxItemNameTable itemNames, SxImageSizeTable sizes,
                                         const juce::String& title, bool slideOverFrame, bool openInPanel,
                                         const juce::String& panelBounds, bool showNumbers, bool showSelectionFrame);

    virtual void setSelectedName(const juce::String& name);
    void updateComponent() override;

    // Null in a row built without a caption.
    MultiSelectionImageList* getList() const noexcept { return list; }

private:
    juce::Label* caption = nullptr;
    MultiSelectionImageList* list = nullptr;
};

// A slider and a list with a colour picker in its panel.
class SxLabelImageListSliderWithColorPickerInImageList : public SxSlider
{
public:
    SxLabelImageListSliderWithColorPickerInImageList(const juce::String& name, juce::Component* popupParent,
                                                     const juce::String& caption, const juce::String& colourCaption,
                                                     uint32_t* colourValue, int itemCount, SxImageDataTable images,
                                                     SxItemNameTable itemNames, SxImageSizeTable sizes,
                                                     const juce::String& title, bool slideOverFrame,
                                                     bool openInPanel, const juce::String& panelBounds);

    // An empty hook for rows derived from this one.
    virtual void prepareRow() {}
    virtual void setSelectedName(const juce::String& name);
    void updateComponent() override;

    // Null in a row built without a caption.
    SxColorPickerImageList* getList() const noexcept { return list; }

private:
    juce::Label* caption = nullptr;
    SxColorPickerImageList* list = nullptr;
};

// Two sliders, each with its caption, and one list. The second slider keeps
// mouse-wheel scrolling and gets no listener from the row.
class SxLabelImageListTwoSliders : public SxSlider
{
public:
    SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               const juce::String& secondaryCaption, int itemCount, SxImageDataTable images,
                               SxItemNameTable itemNames, SxImageSizeTable sizes, const juce::String& title,
                               bool styleFlag);
    SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               const juce::String& secondaryCaption, const juce::String& archiveGroup,
                               const juce::String& title, bool styleFlag);

    virtual void setSelectedName(const juce::String& name);
    // Both sliders; the list stays as it is.
    void setSliderEnabled(bool shouldBeEnabled) override;
    void setSecondFloatVariable(float* value) noexcept;
    void addSliderListenerToAll(juce::Slider::Listener* listener);
    void updateComponent() override;

    // Null in a row built without a caption.
    GenericImageList* getList() const noexcept { return list; }
    SxSliderBase* getSecondSlider() const noexcept { return secondSlider; }

private:
    SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               const juce::String& secondaryCaption, const SxImageListItems& items,
                               const juce::String& title, bool styleFlag);

    juce::Label* caption = nullptr;
    juce::Label* secondCaption = nullptr;
    SxSliderBase* secondSlider = nullptr;
    GenericImageList* list = nullptr;
};
