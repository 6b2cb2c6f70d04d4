/*
 * Scrolls a viewport by dragging its content, lets a fast release run on with fading momentum, and
 * glides to a position on request. A press records the start, drag events past a threshold move
 * the view while a speed in pixels per millisecond is measured, and the release hands that speed
 * to the momentum timer. scrollToAnimated instead stores a start and a distance that its own timer
 * feeds through an easing curve. Both timers move the same view position, so a press stops both
 * and a new glide stops the momentum.
 */
#include "ui/kit/SxScroller.h"

#include "ui/kit/EasingCurves.h"

#include <cmath>

namespace
{
    constexpr int sineOutCurve = 1;
    // Share of the speed lost at each tick; below about 0.071 px/ms this share is less than
    // momentumMinimumDecay, which then takes over.
    constexpr float momentumTickDecay = 0.07f;
    constexpr float momentumMinimumDecay = 0.005f;
}

//==============================================================================
void SxScrollerLookAndFeel::drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool)
{
}

int SxScrollerLookAndFeel::getDefaultScrollbarWidth() { return 0; }

int SxScrollerLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    return 2 * juce::jmin(bar.getWidth(), bar.getHeight());
}

void SxScrollerLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                          int height, bool isScrollbarVertical, int thumbStartPosition,
                                          int thumbSize, bool, bool)
{
    g.fillAll(bar.findColour(juce::ScrollBar::backgroundColourId));

    const int inset = juce::jmin(width, height) >= 16 ? 1 : 0;
    const float thumbInset = (float) (inset + 1);

    juce::Path thumb;
    if (thumbSize > 0)
    {
        if (isScrollbarVertical)
        {
            const float thumbWidth = (float) width - 2.0f * thumbInset;
            const float thumbLength = (float) thumbSize - 2.0f * thumbInset;
            if (thumbWidth > 0.0f && thumbLength > 0.0f)
                thumb.addRoundedRectangle((float) x + thumbInset, (float) thumbStartPosition + thumbInset, thumbWidth,
                                          thumbLength, thumbWidth * 0.5f);
        }
        else
        {
            const float thumbHeight = (float) height - 2.0f * thumbInset;
            const float thumbLength = (float) thumbSize - 2.0f * thumbInset;
            if (thumbHeight > 0.0f && thumbLength > 0.0f)
                thumb.addRoundedRectangle((float) thumbStartPosition + thumbInset, (float) y + thumbInset, thumbLength,
                                          thumbHeight, thumbHeight * 0.5f);
        }
    }

    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillPath(thumb);

    // A faint shade across the far half of the thumb.
    {
        // The saved state confines the reduced clip region to this block; otherwise the outline
        // below would be cut to the far half too.
        juce::Graphics::ScopedSaveState state(g);
        if (isScrollbarVertical)
        {
            g.setGradientFill(juce::ColourGradient(juce::Colour(0x10000000), (float) x + (float) width * 0.6f, 0.0f,
                                                   juce::Colours::transparentBlack, (float) (x + width), 0.0f, false));
            g.reduceClipRegion(x + width / 2, y, width, height);
        }
        else
        {
            g.setGradientFill(juce::ColourGradient(juce::Colour(0x10000000), 0.0f, (float) y + (float) height * 0.6f,
                                                   juce::Colours::transparentBlack, 0.0f, (float) (y + height), false));
            g.reduceClipRegion(x, y + height / 2, width, height);
        }
        g.fillPath(thumb);
    }

    g.setColour(juce::Colour(0x4c000000));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}

//==============================================================================
SxScroller::SxScroller(const juce::String& componentName)
    : juce::Viewport(componentName), clock(sxSystemMillisecondClock())
{
    // mouseDrag below moves the view itself, so the viewport's own drag scrolling must stay off or
    // both would act on one drag.
    setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
    getVerticalScrollBar().setLookAndFeel(&scrollBarLook);
    getHorizontalScrollBar().setLookAndFeel(&scrollBarLook);
}

SxScroller::~SxScroller()
{
    // The weak reference reads null when the component is already gone; one that outlives the
    // scroller must not keep a listener that no longer exists.
    if (auto* listened = listenedComponent.get())
        listened->removeMouseListener(this);
    if (auto* viewed = getViewedComponent())
        viewed->deleteAllChildren();

    // The bars belong to the base class and outlive scrollBarLook, so they have to let go of it
    // here.
    getVerticalScrollBar().setLookAndFeel(nullptr);
    getHorizontalScrollBar().setLookAndFeel(nullptr);
}

void SxScroller::setClock(SxMillisecondClock newClock)
{
    // An empty argument brings the system clock back, so the scroll tick can call clock without
    // testing it.
    clock = newClock ? std::move(newClock) : sxSystemMillisecondClock();
}

void SxScroller::visibleAreaChanged(const juce::Rectangle<int>& newVisibleArea)
{
    if (scrollerCallback != nullptr)
        scrollerCallback->scrollerMoved(this, newVisibleArea);
}

void SxScroller::viewedComponentChanged(juce::Component* newComponent)
{
    // Mouse events on the viewed component and everything inside it come to
    // this scroller's handlers too, with their own event component.
    if (auto* previous = listenedComponent.get())
        previous->removeMouseListener(this);
    listenedComponent = newComponent;
    if (newComponent != nullptr)
        newComponent->addMouseListener(this, true);
}

bool SxScroller::isOwnScrollBarEvent(const juce::MouseEvent& e) noexcept
{
    auto* source = e.eventComponent;
    for (auto* bar : { &getVerticalScrollBar(), &getHorizontalScrollBar() })
        if (source == bar || bar->isParentOf(source))
            return true;
    return false;
}

void SxScroller::moveViewAlongDragAxis(float distance)
{
    const auto position = getViewPosition();
    if (horizontalDrag)
        setViewPosition((int) ((float) position.x + distance), position.y);
    else
        setViewPosition(position.x, (int) ((float) position.y + distance));
}

void SxScroller::mouseDown(const juce::MouseEvent& e)
{
    juce::Viewport::mouseDown(e);
    if (isOwnScrollBarEvent(e) || ! dragScrollingEnabled || getViewedComponent() == nullptr)
        return;

    calls.momentum.stop();
    calls.animatedScroll.stop();
    setViewPosition(getViewPosition());
    // mouseUp starts momentum only when this is set, so a plain click cannot reuse the speed of an
    // earlier drag.
    movedByThisDrag = false;

    // Events come from nested components that move with the view, so positions are converted to
    // this scroller's steady coordinates.
    dragStart = lastDragPosition = e.getEventRelativeTo(this).position;
    lastDragTime = e.eventTime.toMilliseconds();
}

void SxScroller::mouseDrag(const juce::MouseEvent& e)
{
    if (isOwnScrollBarEvent(e) || ! dragScrollingEnabled || getViewedComponent() == nullptr)
        return;

    movedByThisDrag = false;
    const auto position = e.getEventRelativeTo(this).position;
    // Moving the mouse left from 100 to 90 gives a step of 10, which raises the view position so
    // that the content follows the mouse; over 16 ms that is a speed of 0.625.
    const float step = alongDragAxis(lastDragPosition) - alongDragAxis(position);
    dragDirection = step < 0.0f ? -1 : 1;

    const juce::int64 now = e.eventTime.toMilliseconds();
    float timeStep = (float) (now - lastDragTime);
    // Two events in the same millisecond would otherwise divide by zero.
    if (timeStep == 0.0f)
        timeStep = 1.0f;
    lastDragTime = now;
    lastDragStep = step;
    lastTimeStep = timeStep;
    dragSpeed = std::abs(step / timeStep);

    // Exactly 8 px does not scroll yet. During a drag lastDragPosition advances only in this
    // branch, so the distance covered below the threshold is made up at once: a press at 100
    // followed by events at 95 and 91 first moves the view by 9.
    if (std::abs(alongDragAxis(position) - alongDragAxis(dragStart)) > dragThreshold)
    {
        moveViewAlongDragAxis(step);
        if (horizontalDrag)
            lastDragPosition.x = position.x;
        else
            lastDragPosition.y = position.y;
        movedByThisDrag = true;
    }

    // From now on the control under the mouse no longer counts as hovered, so
    // releasing the drag over it is not a click.
    if (movedByThisDrag && e.eventComponent != this && ! clicksSuppressed)
    {
        // Read just once per drag, since a second reading would store the false flags set on the
        // next line and the release would restore those.
        getInterceptsMouseClicks(interceptedClicksOnSelf, interceptedClicksOnChildren);
        setInterceptsMouseClicks(false, false);
        clicksSuppressed = true;
    }
}

void SxScroller::mouseUp(const juce::MouseEvent& e)
{
    if (isOwnScrollBarEvent(e))
        return;

    // Comes before the checks below so that the flags return even when drag scrolling was switched
    // off in mid-drag.
    if (clicksSuppressed && e.eventComponent != this)
    {
        setInterceptsMouseClicks(interceptedClicksOnSelf, interceptedClicksOnChildren);
        clicksSuppressed = false;
    }

    if (! dragScrollingEnabled || getViewedComponent() == nullptr || ! movedByThisDrag)
        return;

    lastDragPosition = e.getEventRelativeTo(this).position;
    if (dragSpeed > momentumThreshold)
        calls.momentum.startRepeating(tickIntervalMs);
}

void SxScroller::runMomentumTick()
{
    // Takes 7 percent or 0.005 px/ms, whichever is more: 1.0 drops to 0.93 and moves the view 27.9
    // px in this tick, while 0.05 drops to 0.045. Without the fixed floor the speed would only
    // creep towards zero and the timer would run on.
    dragSpeed -= juce::jmax(dragSpeed * momentumTickDecay, momentumMinimumDecay);
    if (dragSpeed < 0.0f)
        dragSpeed = 0.0f;

    const float distance = dragSpeed * (float) tickIntervalMs;
    moveViewAlongDragAxis(dragDirection < 0 ? -distance : distance);

    if (dragSpeed <= 0.0f)
        calls.momentum.stop();
}

bool SxScroller::scrollToAnimated(juce::Point<int> target, bool keepX, bool keepY)
{
    auto* viewed = getViewedComponent();
    if (viewed == nullptr)
        return false;

    calls.momentum.stop();
    const auto current = getViewPosition();
    if (! keepX)
    {
        animationStartX = (float) current.x;
        animationDistanceX = (float) target.x - animationStartX;
    }
    if (! keepY)
    {
        animationStartY = (float) current.y;
        animationDistanceY = (float) target.y - animationStartY;
    }

    const int maxX = juce::jmax(0, viewed->getWidth() - getViewWidth());
    const int maxY = juce::jmax(0, viewed->getHeight() - getViewHeight());
    auto clamped = [maxX, maxY](float x, float y) {
        return juce::Point<int>(juce::jlimit(0, maxX, (int) x), juce::jlimit(0, maxY, (int) y));
    };
    // Start and end are compared after clamping: with 600 px of content in a 400 px view, a scroll
    // from 200 to 250 ends where it began and starts nothing.
    if (clamped(animationStartX, animationStartY)
        == clamped(animationStartX + animationDistanceX, animationStartY + animationDistanceY))
        return false;

    animationDurationMs = animatedScrollDurationMs;
    // Leaves the time origin to the first tick, so the wait for that tick does not count as
    // elapsed.
    animationStarted = false;
    animationStartTime = 0;
    animationElapsedMs = 0;
    calls.animatedScroll.startRepeating(tickIntervalMs);
    return true;
}

void SxScroller::runAnimatedScrollTick()
{
    // The unsigned difference taken below stays right when the 32-bit counter wraps.
    const juce::uint32 now = clock();
    if (! animationStarted)
    {
        animationStartTime = now;
        animationStarted = true;
    }

    // The whole time since the first tick is added at every tick, so the
    // curve runs through in about six ticks.
    animationElapsedMs = juce::jmin(animationDurationMs, animationElapsedMs + (int) (now - animationStartTime));

    // With ticks 30 ms apart the elapsed value goes 0, 30, 90, 180, 300, 400.
    const float t = (float) animationElapsedMs;
    const float d = (float) animationDurationMs;
    const float x = animationDistanceX != 0.0f
                        ? evaluateEasingCurve(sineOutCurve, t, animationStartX, animationDistanceX, d)
                        : animationStartX;
    const float y = animationDistanceY != 0.0f
                        ? evaluateEasingCurve(sineOutCurve, t, animationStartY, animationDistanceY, d)
                        : animationStartY;
    setViewPosition((int) x, (int) y);
    repaint();

    if (animationElapsedMs >= animationDurationMs)
        calls.animatedScroll.stop();
}
