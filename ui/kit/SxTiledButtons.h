#pragma once

#include "ui/kit/SxComponent.h"

class SxImageButton;
class SxImageComponent;

// A row of image buttons, each with a caption over it, optionally centred in
// the parent. Buttons and images are owned by the row once added.
class SxTiledButtons : public SxComponent, public juce::Button::Listener
{
public:
    explicit SxTiledButtons(int centring);
    ~SxTiledButtons() override;

    void addButton(const juce::Image& normalImage, const juce::Image& overImage, const juce::Image& downImage,
                   const juce::String& caption);
    // Kept with the row; the layout does not show it.
    void addImage(const juce::Image& image);
    // Rebuilds the row: tiles of half the first button's image size.
    void layoutButtons();

    void buttonClicked(juce::Button*) override {}

    juce::Component* getRow() const noexcept { return row; }
    const juce::OwnedArray<SxImageButton>& getButtons() const noexcept { return buttons; }
    int getImageCount() const noexcept { return images.size(); }

private:
    void releaseRow();

    int centring = 0;
    juce::OwnedArray<SxImageButton> buttons;
    juce::OwnedArray<SxImageComponent> images;
    juce::StringArray captions;
    juce::Component* row = nullptr;
};
