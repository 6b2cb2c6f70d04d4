#pragma once

#include "ui/kit/SxComponent.h"
#include "ui/kit/SxImageButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The image button of a check box: painted as the framework paints image
// buttons, except that an image kept in proportion sits at the left edge, so
// the caption reads to its right.
class SxCheckboxImageButton : public SxImageButton
{
public:
    explicit SxCheckboxImageButton(const juce::String& componentName);

    // Where an image of that size is drawn on a button of this size.
    static juce::Rectangle<int> placeImage(int buttonWidth, int buttonHeight, int imageWidth, int imageHeight,
                                           bool scaleToFit, bool preserveProportions);

    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;
};

// A check box drawn from two images with a caption to its right. Every toggle
// by the user is reported to the callback; setChecked tells nobody. The box is
// checked while its button's normal image is the "on" image.
class SxCheckbox : public SxComponent, public juce::Button::Listener
{
public:
    SxCheckbox(const juce::String& componentName, const juce::String& caption, SxControlChangedCallback* callback);
    ~SxCheckbox() override;

    bool isChecked() const;
    void setChecked(bool on);

    // Toggles and notifies.
    void buttonClicked(juce::Button* button) override;

    // Resizes the box to its caption at the present height.
    void fitWidthToCaption();

    SxCheckboxImageButton* getImageButton() const noexcept { return imageButton; }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

private:
    juce::Image offImage, onImage;
    SxCheckboxImageButton* imageButton = nullptr;
    juce::Label* captionLabel = nullptr;
    SxControlChangedCallback* callback = nullptr;
};
