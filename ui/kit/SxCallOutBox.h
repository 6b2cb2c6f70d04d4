#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's call-out box: a bubble with an arrow pointing at a target area,
// holding one content component (which stays its owner's). Owners make it
// modal through the frame's overlay; a click outside it (or hiding it from
// code) dismisses it: it leaves the modal state, hides and tells its dismiss
// listener once. It is never deleted by itself; its owner deletes it.
class SxCallOutBox : public juce::Component,
                     public SxControlChangedCallback,
                     public juce::ComponentMovementWatcher
{
public:
    // A shown tooltip is hidden. With a parent the box is added to it, placed
    // within the parent's local bounds (the target is in the parent's
    // coordinates) and shown. With
    // verticalOnly only the places below and above the target are tried.
    // A null content makes an empty box.
    SxCallOutBox(juce::Component* content, juce::Rectangle<int> targetArea, juce::Component* parent,
                 bool verticalOnly);
    ~SxCallOutBox() override;

    // Told once when the box is dismissed; not owned, cleared when told.
    SxControlChangedCallback* dismissListener = nullptr;
    // While set, mouse events still reach the frame's canvas while the box is
    // modal.
    bool canvasPassThrough = false;

    bool isDismissed() const noexcept { return dismissed; }

    // The fill's opacity, 0 to 1 (1 unless set); the outline stays as it is.
    void setBackgroundOpacity(float opacity);
    float getBackgroundOpacity() const noexcept { return boxOpacity; }

    // Places the box around its target within the area; subclasses choose
    // other candidate places.
    virtual void updatePosition(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn);

    // Where the arrow points, in the parent's coordinates.
    juce::Point<float> getArrowTarget() const noexcept { return arrowTarget; }
    juce::Rectangle<int> getTargetArea() const noexcept { return targetArea; }
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    static constexpr int borderSpace = 20;
    static constexpr float arrowSize = 16.0f;

    void controlChanged(juce::Component*) override {}

    // The outline filled in dark grey and stroked 2 px in translucent white.
    void paint(juce::Graphics& g) override;
    // Escape dismisses the box as a click outside it would.
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void moved() override;
    void childBoundsChanged(juce::Component* child) override;
    bool hitTest(int x, int y) override;
    void inputAttemptWhenModal() override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

protected:
    enum Placement
    {
        below,
        right,
        left,
        above
    };
    // The framework's rule: for each candidate the box's centre is kept
    // within the area reduced by half the box size, the distance from the
    // candidate's target point is measured, 1000 is added when the
    // candidate's centre line lies outside that area, and the nearest wins
    // (the earlier one on a tie).
    void placeByCandidates(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn,
                           std::initializer_list<Placement> candidates);

private:
    void dismiss();
    void refreshPath();

    juce::Component::SafePointer<juce::Component> content;
    bool verticalOnly = false;
    bool dismissed = false;
    juce::Rectangle<int> targetArea, availableArea;
    juce::Point<float> arrowTarget;
    juce::Path outline;
    bool placing = false;
    float boxOpacity = 1.0f;
};

// A call-out box placed only to the right of its target or to its left.
class SxHorizontalCallOutBox : public SxCallOutBox
{
public:
    SxHorizontalCallOutBox(juce::Component* content, juce::Rectangle<int> targetArea, juce::Component* parent,
                           bool verticalOnly);

    void updatePosition(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn) override;
};
