#pragma once

#include "ui/kit/SxImageButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxImageComponent;

// An icon button of the main tool bar: only the icon shows until the pointer
// is over it, then a dark backdrop, and a pressed backdrop while it is held.
// With reportsPressAndRelease set (the compare button), an enabled button
// tells the frame of its press, its release and of being left while pressed.
class SxMainMenuButton : public SxImageButton
{
public:
    SxMainMenuButton(const juce::String& componentName, const juce::Image& icon, const juce::String& tooltip);

    // Set directly by the owner.
    bool reportsPressAndRelease = false;

    // True: the hover backdrop shows all the time; false: only on hover.
    void setHighlighted(bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }
    bool hasPressedMark() const noexcept { return pressedMark; }

    SxImageComponent* getIconComponent() const noexcept { return iconComponent; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

private:
    void applyBackdropImages(float normalOpacity);
    void tellFrame();
    bool reportsNow() const;

    SxImageComponent* iconComponent = nullptr;
    bool highlighted = false;
    bool pressedMark = false;
};

// A tool-bar button with a small red count badge (0 to 9) at its bottom-right
// corner; the badge shows while the count is 1 to 9.
class SxNotifyButton : public SxMainMenuButton
{
public:
    SxNotifyButton(const juce::String& componentName, const juce::Image& icon, const juce::String& tooltip);
    // The badge is a plain framework component, which leaves its children
    // alone, so the count label goes here.
    ~SxNotifyButton() override;

    // Keeps the count within 0..9.
    virtual void setCount(int n);
    int getCount() const noexcept { return count; }

    juce::ImageComponent* getBadge() const noexcept { return badge; }
    juce::Label* getCountLabel() const noexcept { return countLabel; }

private:
    int count = 0;
    juce::ImageComponent* badge = nullptr;
    juce::Label* countLabel = nullptr;
};
