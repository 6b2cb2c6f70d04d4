#pragma once

#include "ui/kit/SxComponent.h"
#include "ui/kit/SxLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxSliderLookAndFeel;

// A framework slider in the kit's look that writes every new value straight
// into a bound variable of its owner and shows ranges narrower than 3 (such
// as 0..1) as whole percent numbers. The bound variables belong to the owner.
class SxSliderBase : public juce::Slider
{
public:
    explicit SxSliderBase(const juce::String& componentName);

    // Binds the float; an earlier byte binding stays.
    void setFloatValuePointer(float* value) noexcept { boundFloat = value; }
    // Binds the byte and clears the float binding.
    void setByteValuePointer(juce::uint8* value) noexcept
    {
        boundByte = value;
        boundFloat = nullptr;
    }
    float* getFloatValuePointer() const noexcept { return boundFloat; }
    juce::uint8* getByteValuePointer() const noexcept { return boundByte; }

    // Moves the slider to the bound value(s) without notifying anybody.
    void refreshFromBoundValue();

    void valueChanged() override;
    double getValueFromText(const juce::String& text) override;
    juce::String getTextFromValue(double value) override;

    virtual void setEnabledWithLook(bool shouldBeEnabled);

private:
    bool showsPercent() const { return getMaximum() - getMinimum() < 3.0; }

    SxSliderLookAndFeel* look = nullptr;
    float* boundFloat = nullptr;
    juce::uint8* boundByte = nullptr;
};

// The holder of one SxSliderBase with the kit's slider settings: range 0..1
// in steps of 0.01, no text box, no wheel, a value pop-up, and a change
// notification only when a drag ends.
class SxSlider : public SxComponent, public juce::Slider::Listener
{
public:
    // The value pop-up is shown in popupParent, or in the frame when null.
    SxSlider(const juce::String& componentName, juce::Component* popupParent = nullptr);
    ~SxSlider() override;

    void setValuePointer(float* value);
    virtual void addSliderListener(juce::Slider::Listener* listener);
    virtual void setSliderEnabled(bool shouldBeEnabled);
    void updateComponent() override;

    void sliderValueChanged(juce::Slider*) override {}

    SxSliderBase* getSlider() const noexcept { return slider; }

protected:
    SxSliderBase* slider = nullptr;
};

// The caption of a slider row ("SxLabelSliderLabel", 12-px plain, light
// grey, 190 x 23 at (0, 0), or (0, 5) compact), added to the row.
SxLabel* sxAddSliderRowCaption(juce::Component& row, const juce::String& captionText, bool compact);
// Bounds of the slider in a row: below the caption, or right of the
// caption's text when compact.
juce::String sxSliderRowSliderBounds(bool compact, SxLabel& caption);

// A slider row with a caption: 44 high with the caption above the slider, or
// 34 high (compact) with the slider starting right of the caption text.
class SxLabelSlider : public SxSlider
{
public:
    SxLabelSlider(const juce::String& componentName, juce::Component* popupParent, const juce::String& captionText,
                  bool compactLayout);

    void setCompactLayout(bool shouldBeCompact);
    bool isCompactLayout() const noexcept { return compact; }
    SxLabel* getCaption() const noexcept { return caption; }

protected:
    SxLabel* caption = nullptr;
    bool compact = false;
};
