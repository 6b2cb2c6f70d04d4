#pragma once

#include "ui/kit/SxComponent.h"

// A selectable tile with a caption for one project size. A press, drag and
// release inside an unselected tile selects it and tells the callback; a
// selected tile ignores the pointer until its owner deselects it.
class SxNewProjectImageSizeButton : public SxComponent
{
public:
    SxNewProjectImageSizeButton(const juce::String& caption, SxControlChangedCallback* callback);

    virtual void setSelected(bool shouldBeSelected, bool repaintNow);
    bool isSelected() const noexcept { return selected; }
    bool isPressed() const noexcept { return pressed; }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    static inline const juce::Colour selectedColour { 81, 196, 212 };
    static inline const juce::Colour pressedColour { 80, 80, 80 };
    static constexpr float outlineThickness = 3.0f;

private:
    bool liesInside(juce::Point<int> position) const;

    SxControlChangedCallback* callback;
    bool selected = false;
    bool pressed = false;
    juce::Label* captionLabel = nullptr;
};
