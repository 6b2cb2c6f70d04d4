#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxMillisecondClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The slim scroll-bar look of the kit's scroller: no arrow buttons drawn (they
// stay present and clickable), a rounded thumb with a faint shade, no track.
class SxScrollerLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar& bar) override;
    int getDefaultScrollbarWidth() override;
};

// The kit's viewport: drag scrolling with the mouse (touch style) with
// momentum after a fast release, an animated scroll to a position, a callback
// on every change of the visible area and the slim scroll-bar look.
//
// A drag that stays within 8 px of its start is left to the control under the
// mouse; a longer one scrolls, and the control then gets no click.
class SxScroller : public juce::Viewport
{
public:
    explicit SxScroller(const juce::String& componentName = {});
    // Deletes every child of the viewed component; the viewport then deletes
    // the viewed component itself when it was handed over to be owned.
    ~SxScroller() override;

    // Told about every change of the visible area; not owned.
    SxScrollerCallback* scrollerCallback = nullptr;

    void setHorizontalDragging(bool shouldDragHorizontally) noexcept { horizontalDrag = shouldDragHorizontally; }
    bool isDraggingHorizontally() const noexcept { return horizontalDrag; }
    void setDragScrollingEnabled(bool shouldScrollByDragging) noexcept { dragScrollingEnabled = shouldScrollByDragging; }
    bool isDragScrollingEnabled() const noexcept { return dragScrollingEnabled; }

    // Scrolls to the target over 400 ms along the sine-out curve, on the axes
    // not kept. False, and nothing started, when the position would not change
    // or there is nothing to scroll.
    bool scrollToAnimated(juce::Point<int> target, bool keepX, bool keepY);

    void visibleAreaChanged(const juce::Rectangle<int>& newVisibleArea) override;
    void viewedComponentChanged(juce::Component* newComponent) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Replaces the millisecond counter the animated scroll is timed with.
    void setClock(SxMillisecondClock clock);

    float getDragSpeed() const noexcept { return dragSpeed; }
    int getDragDirection() const noexcept { return dragDirection; }
    bool didLastDragMove() const noexcept { return movedByThisDrag; }

    // Both tick every tickIntervalMs while they run.
    struct Calls
    {
        DeferredCall momentum, animatedScroll;
    };
    Calls& getCalls() noexcept { return calls; }

    static constexpr int tickIntervalMs = 30;
    static constexpr int animatedScrollDurationMs = 400;
    static constexpr float dragThreshold = 8.0f;
    static constexpr float momentumThreshold = 0.07f;

private:
    bool isOwnScrollBarEvent(const juce::MouseEvent& e) noexcept;
    float alongDragAxis(juce::Point<float> p) const noexcept { return horizontalDrag ? p.x : p.y; }
    void moveViewAlongDragAxis(float distance);
    void runMomentumTick();
    void runAnimatedScrollTick();

    SxScrollerLookAndFeel scrollBarLook;
    juce::WeakReference<juce::Component> listenedComponent;
    SxMillisecondClock clock;

    bool horizontalDrag = true;
    bool dragScrollingEnabled = true;
    bool movedByThisDrag = false;
    // While a drag scrolls, the scroller and its children take no clicks; the
    // flags they had are put back at the release.
    bool clicksSuppressed = false;
    bool interceptedClicksOnSelf = false;
    bool interceptedClicksOnChildren = true;
    float dragSpeed = 0.0f;
    float lastDragStep = 0.0f;
    float lastTimeStep = 0.0f;
    juce::int64 lastDragTime = 0;
    int dragDirection = 1;
    juce::Point<float> dragStart;
    juce::Point<float> lastDragPosition;

    float animationStartX = 0.0f, animationDistanceX = 0.0f;
    float animationStartY = 0.0f, animationDistanceY = 0.0f;
    juce::uint32 animationStartTime = 0;
    bool animationStarted = false;
    int animationElapsedMs = 0;
    int animationDurationMs = animatedScrollDurationMs;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { runMomentumTick(); } },
                  DeferredCall { [this] { runAnimatedScrollTick(); } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxScroller)
};
