#pragma once

#include "ui/kit/EditableNumberCallback.h"
#include "ui/kit/SxSlider.h"

class EditableNumber;

// A captioned slider with its value as a typed number at the right. Ranges
// up to 1 show and take whole percent numbers. The slider itself tells the
// row on every step (the number follows the drag); the one value listener
// hears when a drag ends and when a typed number is committed by leaving
// the box.
class SxLabelSliderPro : public SxSlider, public EditableNumberCallback
{
public:
    // The unused flag is kept for the callers' argument lists.
    SxLabelSliderPro(const juce::String& componentName, juce::Component* popupParent, const juce::String& captionText,
                     bool unused = false);
    ~SxLabelSliderPro() override;

    // Stores the one value listener (not owned) instead of adding it to the slider.
    void addSliderListener(juce::Slider::Listener* listener) override;
    virtual void setValue(double value, juce::NotificationType notification);
    // The slider's range, then number limits for it (percent when max <= 1).
    virtual void setRange(double minimum, double maximum, double interval);
    // The box's limits: the integers, or in percent mode the range's ends
    // times 100, rounded; the slider then moves continuously over min..max.
    virtual void setNumberLimits(double minimum, double maximum, bool percent);
    // Writes the slider's value into the number without telling anybody.
    virtual void refreshNumber();

    void updateComponent() override;

    bool isPercentMode() const noexcept { return percentMode; }
    EditableNumber* getNumber() const noexcept { return number; }
    SxLabel* getCaption() const noexcept { return caption; }
    juce::Slider::Listener* getValueListener() const noexcept { return valueListener; }

    void sliderValueChanged(juce::Slider*) override { refreshNumber(); }
    void sliderDragEnded(juce::Slider*) override { tellValueListener(); }
    void numberEntered(const juce::String& text, int value) override;
    void numberEditEnded(const juce::String& text, int value) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

    static const juce::Colour captionColour;
    static const juce::Colour hoverCaptionColour;

protected:
    void tellValueListener();
    // The number the box shows for a slider value.
    int numberFor(double value) const;

    SxLabel* caption = nullptr;
    EditableNumber* number = nullptr;
    int numberMinimum = -100;
    int numberMaximum = 100;
    bool percentMode = true;
    juce::Slider::Listener* valueListener = nullptr;
};
