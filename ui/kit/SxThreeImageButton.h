#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The kit's standard caption button: a three-slice cyan face drawn from the
// embedded art at half size, brighter under the mouse.
class SxThreeImageButton : public juce::Button, public SxUpdateComponent
{
public:
    SxThreeImageButton(const juce::String& componentName, const juce::String& caption, bool useActiveFace);
    ~SxThreeImageButton() override;

    // Enables or disables; a disabled button always shows the standard face.
    virtual void setEnabled(bool shouldBeEnabled);
    virtual juce::Label* getCaptionLabel() const { return captionLabel.get(); }
    bool showsActiveFace() const noexcept { return faceIsActive; }

    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

protected:
    void loadImages();

    juce::Image faceLeft, faceCentre, faceRight;
    juce::Image pressedLeft, pressedCentre, pressedRight;
    bool useActiveFace = false;
    bool faceIsActive = false;
    juce::String caption;
    std::unique_ptr<juce::Label> captionLabel;
};

// A three-image button with a right-pointing arrow at its right edge and a
// gold caption.
class SxRightArrowThreeImageButton : public SxThreeImageButton
{
public:
    SxRightArrowThreeImageButton(const juce::String& componentName, const juce::String& caption);

    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    static const juce::Colour captionColour; // (242, 206, 76)

protected:
    juce::Image arrowImage, arrowDownImage;
};

// A rounded-rectangle caption button in four caller colours (packed).
class SxRoundRectangleButton : public juce::Button, public SxUpdateComponent
{
public:
    SxRoundRectangleButton(const juce::String& componentName, const juce::String& caption,
                           const juce::String& tooltip, int cornerSize, uint32_t outlineColour,
                           uint32_t outlineDownColour, uint32_t fillColour, uint32_t fillDownColour);
    ~SxRoundRectangleButton() override;

    juce::Label* getCaptionLabel() const { return captionLabel.get(); }
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

protected:
    juce::String caption;
    std::unique_ptr<juce::Label> captionLabel;
    int cornerSize;
    uint32_t outlineColour, outlineDownColour, fillColour, fillDownColour;
};

// The caption label of the kit's buttons; null for an empty caption.
std::unique_ptr<juce::Label> sxMakeButtonCaptionLabel(juce::Component& button, const juce::String& caption);
