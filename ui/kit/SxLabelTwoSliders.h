#pragma once

#include "ui/kit/SxMultiSlider.h"

// Two sliders side by side, each with its caption above it.
class SxLabelTwoSliders : public SxMultiSlider
{
public:
    SxLabelTwoSliders(const juce::String& componentName, juce::Component* popupParent, const juce::String& caption,
                      const juce::String& secondCaption);
    void setSecondValuePointer(float* value) { bindSlider(1, value); }
};

// Three sliders in thirds of the row, each with its caption above it.
class SxLabelThreeSliders : public SxMultiSlider
{
public:
    SxLabelThreeSliders(const juce::String& componentName, juce::Component* popupParent, const juce::String& caption,
                        const juce::String& secondCaption, const juce::String& thirdCaption);
    void setSecondValuePointer(float* value) { bindSlider(1, value); }
    void setThirdValuePointer(float* value) { bindSlider(2, value); }
};

// Red, green and blue sliders in thirds of the row (compact: on one line
// with single-letter captions); the value pop-ups go to the frame.
class SxRGBSlider : public SxMultiSlider
{
public:
    // The caption is not shown.
    SxRGBSlider(const juce::String& componentName, juce::Component* popupParent, const juce::String& unusedCaption,
                bool compact);
    void setRedValuePointer(float* value) { bindSlider(0, value); }
    void setGreenValuePointer(float* value) { bindSlider(1, value); }
    void setBlueValuePointer(float* value) { bindSlider(2, value); }
};

// A slider over -1..1 starting at 0 with a centre mark, shown as -100..100.
class SxNegativeToOneLabelSlider : public SxSlider
{
public:
    SxNegativeToOneLabelSlider(const juce::String& componentName, juce::Component* popupParent,
                               const juce::String& caption, const juce::String& rightCaption);
};
