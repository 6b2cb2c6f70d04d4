#pragma once

#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

class SxColorButton;
class SxColorPicker;

// Rows of colour controls for the layout column. Each row with pickers is
// their callback: a reported colour that differs from the bound value
// replaces it, tells the row's control-changed callback with the row and
// makes every chip re-read its bound value quietly; an unchanged colour
// tells nobody. Rows own their children.

// Reporting shared by the rows.
class SxColorPickerRowBase : public SxComponent, public juce::Button::Listener, public SxColorPickerCallback
{
public:
    explicit SxColorPickerRowBase(const juce::String& componentName);

    // Not owned; null at construction.
    SxControlChangedCallback* controlChangedCallback = nullptr;

    void buttonClicked(juce::Button*) override {}
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;

protected:
    virtual bool ownsChip(juce::Component* picker) const = 0;
    // The bound value of one of the row's chips; null when it has none.
    virtual uint32_t* findBoundColour(juce::Component* picker) = 0;
    // Whether a report from a chip that is not the row's still tells the
    // callback (the multi-chip rows).
    virtual bool reportsForeignChips() const { return false; }
};

// One picker with a caption at its left.
class SxLabelColorPicker : public SxColorPickerRowBase
{
public:
    SxLabelColorPicker(const juce::String& name, const juce::String& caption, uint32_t* boundColour, bool large,
                       bool inWindow);

    void setBoundColour(uint32_t* colour);
    SxColorPicker* getPicker() const noexcept { return picker; }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

    void updateComponent() override;

protected:
    bool ownsChip(juce::Component* reporter) const override;
    uint32_t* findBoundColour(juce::Component* reporter) override;

private:
    juce::Label* captionLabel = nullptr;
    SxColorPicker* picker = nullptr;
    uint32_t* boundColour = nullptr;
};

// One picker filling the whole row.
class SxColorPickerStandAlone : public SxColorPickerRowBase
{
public:
    // The second text is kept for the callers' argument lists.
    SxColorPickerStandAlone(const juce::String& name, const juce::String& unused, uint32_t* boundColour,
                            bool inWindow);

    void setBoundColour(uint32_t* colour);
    SxColorPicker* getPicker() const noexcept { return picker; }

    void updateComponent() override;

protected:
    bool ownsChip(juce::Component* reporter) const override;
    uint32_t* findBoundColour(juce::Component* reporter) override;

private:
    SxColorPicker* picker = nullptr;
    uint32_t* boundColour = nullptr;
};

// A caption over a row of pickers spread across the row's width.
class SxMultiColorPickerRow : public SxColorPickerRowBase
{
public:
    void setBoundColour(int index, uint32_t* colour);
    int getNumPickers() const noexcept { return pickers.size(); }
    SxColorPicker* getPicker(int index) const noexcept { return pickers[index]; }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

    void updateComponent() override;
    void resized() override;

protected:
    SxMultiColorPickerRow(const juce::String& name, const juce::String& caption, const juce::String& labelName,
                          const juce::String& boundsText, uint32_t* const* boundColours, int count,
                          bool inWindow);

    bool ownsChip(juce::Component* reporter) const override;
    uint32_t* findBoundColour(juce::Component* reporter) override;
    bool reportsForeignChips() const override { return true; }
    // The left edge of chip i for the row's width.
    virtual int chipX(int index, int rowWidth) const = 0;

    juce::Label* captionLabel = nullptr;
    juce::Array<SxColorPicker*> pickers;
    juce::Array<uint32_t*> boundColours;
};

class SxLabelFiveColorPickers : public SxMultiColorPickerRow
{
public:
    SxLabelFiveColorPickers(const juce::String& name, const juce::String& caption, uint32_t* colour1,
                            uint32_t* colour2, uint32_t* colour3, uint32_t* colour4, uint32_t* colour5,
                            bool inWindow);

protected:
    int chipX(int index, int rowWidth) const override;
};

class SxLabelSixColorPickers : public SxMultiColorPickerRow
{
public:
    SxLabelSixColorPickers(const juce::String& name, const juce::String& caption, uint32_t* colour1,
                           uint32_t* colour2, uint32_t* colour3, uint32_t* colour4, uint32_t* colour5,
                           uint32_t* colour6, bool inWindow);

    // The same tooltip on every chip.
    void setTooltip(const juce::String& text);

protected:
    int chipX(int index, int rowWidth) const override;
};

// A caption over seven fixed colour buttons; a click tells the callback
// with the clicked button.
class SxLabelSevenColorButton : public SxComponent, public juce::Button::Listener
{
public:
    // The colours are read once, here, and shown opaque.
    SxLabelSevenColorButton(const juce::String& name, const juce::String& caption, const uint32_t* colours);

    // Not owned; null at construction.
    SxControlChangedCallback* controlChangedCallback = nullptr;

    // On the first button only.
    void setTooltip(const juce::String& text);
    SxColorButton* getButton(int index) const noexcept { return buttons[index]; }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    juce::Label* captionLabel = nullptr;
    juce::Array<SxColorButton*> buttons;
    const uint32_t* colours = nullptr;
};
