#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxOffsetControl;

// The bubble that shows a pad's angle in whole degrees while it is dragged.
class OffsetControlPopupDisplayComponent : public juce::BubbleComponent, public juce::Timer
{
public:
    explicit OffsetControlPopupDisplayComponent(SxOffsetControl& owner);

    void setText(const juce::String& newText);
    juce::String getText() const { return text; }

    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    // Nothing starts this timer; when it fires the bubble takes itself away.
    void timerCallback() override;

private:
    SxOffsetControl& owner;
    juce::Font font { 15.0f, juce::Font::bold };
    juce::String text;
};

// A round direction pad: a circle with a knob the user drags. The knob's
// place relative to the centre is written into two bound floats of the
// owner: the angle in radians (0 to the right, growing clockwise, in
// (-pi, pi]) and the distance as a fraction of the travel radius (0 at the
// centre, 1 on the circle). In angle-only mode the knob stays on the circle.
class SxOffsetControl : public SxComponent, public juce::SettableTooltipClient
{
public:
    // The name is not applied to the control.
    explicit SxOffsetControl(const juce::String& unusedName = {});
    ~SxOffsetControl() override;

    // Not owned. Without an angle variable the pad writes nothing.
    void setAngleVariable(float* angle) noexcept { angleVariable = angle; }
    void setDistanceVariable(float* distance) noexcept { distanceVariable = distance; }

    bool angleOnly = false;
    bool showPopup = false;
    float knobScale = 1.0f;
    // Not owned; told on mouse-up.
    SxControlChangedCallback* changeCallback = nullptr;
    // Not owned; without one the bubble goes on the desktop.
    juce::Component* popupParent = nullptr;

    // Places the knob from the bound values, telling nobody.
    void updateComponent() override;
    void placeKnob(float angle, float distance);

    float knobSize() const;
    float travelRadius() const;
    juce::Point<float> getKnobPosition() const noexcept { return knobPosition; }
    juce::Point<float> getKnobCentre() const;
    // The knob's angle and distance as the pad writes them.
    float currentAngle() const;
    float currentDistance() const;
    OffsetControlPopupDisplayComponent* getPopup() const noexcept { return popup.get(); }

    // Whole degrees clockwise from straight up, 0..359, for any angle.
    static int degreesFromUp(double angle);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    friend class OffsetControlPopupDisplayComponent;

    juce::Point<float> padCentre() const;
    // False when the press has no direction (angle-only, on the centre).
    bool placeKnobAtMouse(juce::Point<int> mouse);
    void writeValues();
    void refreshPopup(double angle);
    void openPopup();
    void deletePopup();

    juce::Point<float> knobPosition;
    juce::Image knobPicture;
    float* distanceVariable = nullptr;
    float* angleVariable = nullptr;
    std::unique_ptr<OffsetControlPopupDisplayComponent> popup;
    bool knobMovedInPress = false;
};
