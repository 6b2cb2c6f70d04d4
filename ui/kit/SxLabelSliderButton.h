#pragma once

#include "ui/kit/SxSlider.h"

class SxColorButton;

// A captioned slider with a rounded button at its right; a click goes to
// the owner's callback with the button.
class SxLabelSliderButton : public SxSlider, public juce::Button::Listener
{
public:
    SxLabelSliderButton(const juce::String& componentName, juce::Component* popupParent, const juce::String& caption,
                        const juce::String& buttonCaption);
    ~SxLabelSliderButton() override;

    SxControlChangedCallback* controlChangedCallback = nullptr;
    void buttonClicked(juce::Button* button) override;
    juce::Button* getButton() const noexcept { return button; }

private:
    juce::Button* button = nullptr;
};

// A captioned slider with a white and a black chip; a chip click goes to the
// owner's callback with the chip. An empty caption builds the plain slider.
class SxBlackAndWhiteButtonSlider : public SxSlider, public juce::Button::Listener
{
public:
    SxBlackAndWhiteButtonSlider(const juce::String& componentName, juce::Component* popupParent,
                                const juce::String& caption);
    ~SxBlackAndWhiteButtonSlider() override;

    SxControlChangedCallback* controlChangedCallback = nullptr;
    void buttonClicked(juce::Button* button) override;
    SxColorButton* getWhiteButton() const noexcept { return whiteButton; }
    SxColorButton* getBlackButton() const noexcept { return blackButton; }

private:
    SxColorButton* whiteButton = nullptr;
    SxColorButton* blackButton = nullptr;
};

// A captioned hue slider drawn by a look of its own, which the row owns and
// releases after the slider.
class SxHueSelectionSlider : public SxSlider, public juce::Button::Listener
{
public:
    SxHueSelectionSlider(const juce::String& componentName, juce::Component* popupParent, const juce::String& caption);
    ~SxHueSelectionSlider() override;

    SxControlChangedCallback* controlChangedCallback = nullptr;
    void buttonClicked(juce::Button* button) override;
    juce::LookAndFeel* getHueLook() const noexcept { return hueLook.get(); }

private:
    std::unique_ptr<juce::LookAndFeel> hueLook;
};
