#pragma once

#include "ui/kit/SxMillisecondClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One running animation of one component: its destination, the edges and
// alpha it started from, its easing curve and the time used so far.
class EaseComponentAnimatorAnimationTask
{
public:
    // Shows a snapshot of the animated component in its place while the real
    // one is hidden, so a complex component is not repainted at every frame.
    class ProxyComponent : public juce::Component
    {
    public:
        explicit ProxyComponent(juce::Component& original);

        void paint(juce::Graphics& g) override;

    private:
        juce::Image snapshot;
    };

    explicit EaseComponentAnimatorAnimationTask(juce::Component* component);
    virtual ~EaseComponentAnimatorAnimationTask();

    // Restarts the task from the component's present bounds and alpha.
    virtual void reset(const juce::Rectangle<int>& finalBounds, float finalAlpha, int durationMs, bool useProxy,
                       double startSpeed, double endSpeed, int curve);

    // Advances by elapsedMs; false when the task is over (its final state has
    // then been applied).
    virtual bool useTimeslice(int elapsedMs);

    // Applies the destination bounds and alpha to the component, if it still
    // exists.
    virtual void moveToFinalDestination();

    juce::Component* getComponent() const noexcept { return component.get(); }
    ProxyComponent* getProxy() const noexcept { return proxy.getComponent(); }
    const juce::Rectangle<int>& getDestination() const noexcept { return destination; }
    double getDestinationAlpha() const noexcept { return destinationAlpha; }
    int getCurve() const noexcept { return curve; }
    int getDuration() const noexcept { return durationMs; }

protected:
    // The component itself, or its proxy while one stands in for it.
    juce::Component* getTarget() const noexcept;
    // Where the target is at time t of the duration d: left and top
    // truncated, right and bottom rounded up, so that an in-between frame
    // never cuts off a pixel row of the component.
    virtual juce::Rectangle<int> boundsAtTime(float t, float d) const;
    float curveValue(float t, double begin, double end, float d) const;

    juce::WeakReference<juce::Component> component;
    // Usually a child of the component's parent, which may delete it first
    // (kit parents delete all their children), hence the safe pointer.
    juce::Component::SafePointer<ProxyComponent> proxy;
    juce::Rectangle<int> destination;
    double destinationAlpha = 1.0;
    int elapsedMs = 0;
    int durationMs = 1;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    double alpha = 1.0;
    bool moving = false;
    bool fading = false;
    bool usedProxy = false;
    int curve = 0;

private:
    void deleteProxy();

    JUCE_DECLARE_NON_COPYABLE(EaseComponentAnimatorAnimationTask)
};

// Moves, resizes and fades components along the numbered easing curves in
// 10 ms frames, with one timer for all of its tasks. The curve alone decides
// where a component is at each moment; the start and end speeds that callers
// pass are kept for compatibility and have no effect.
class EaseComponentAnimator : public juce::ChangeBroadcaster, public juce::Timer
{
public:
    EaseComponentAnimator();
    // Deletes the running tasks and their proxies without applying their final
    // states.
    ~EaseComponentAnimator() override;

    // Starts or re-targets the component's animation from where it is now.
    // Removes the component's positioner, so that a bounds expression does not
    // pull it back while it moves. A null component is ignored.
    virtual void animateComponent(juce::Component* component, const juce::Rectangle<int>& finalBounds, float finalAlpha,
                                  int durationMs, bool useProxy, double startSpeed, double endSpeed, int curve);

    // Fades a showing component out over a proxy, then hides it (at once when
    // it is not showing or the duration is 0 or less).
    void fadeOut(juce::Component* component, int durationMs);
    // Fades a hidden or translucent component in from alpha 0, in place.
    void fadeIn(juce::Component* component, int durationMs);

    void cancelAnimation(juce::Component* component, bool moveToFinalPosition);
    void cancelAllAnimations(bool moveToFinalPositions);

    // The destination while the component animates, else its bounds.
    juce::Rectangle<int> getComponentDestination(juce::Component* component);
    bool isAnimating(juce::Component* component) const noexcept;
    bool isAnimating() const noexcept;
    EaseComponentAnimatorAnimationTask* findTaskFor(juce::Component* component) const noexcept;

    // One frame: advances every task by the time since the previous frame and
    // drops those that are over; stops the timer when none is left.
    void timerCallback() override;

    // Replaces the millisecond counter the frames are measured with.
    void setClock(SxMillisecondClock clock);

    static constexpr int frameIntervalMs = 10;

protected:
    // Adds a task for the component, broadcasting the change.
    void addTask(std::unique_ptr<EaseComponentAnimatorAnimationTask> task);
    void startTimerIfIdle();

    juce::OwnedArray<EaseComponentAnimatorAnimationTask> tasks;
    juce::uint32 lastTime = 0;
    SxMillisecondClock clock;

private:
    JUCE_DECLARE_NON_COPYABLE(EaseComponentAnimator)
};

// A task whose bottom edge rides on the top edge of a second component.
class EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask : public EaseComponentAnimatorAnimationTask
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask(juce::Component* component,
                                                                 juce::Component* linkedComponent);

    void moveToFinalDestination() override;

    void setLinkedComponent(juce::Component* linked) noexcept { linkedComponent = linked; }
    juce::Component* getLinkedComponent() const noexcept { return linkedComponent.get(); }

protected:
    // Left, top and right follow the curve, truncated; the bottom is the
    // linked component's top. Once the linked component is gone the task
    // moves as a plain one.
    juce::Rectangle<int> boundsAtTime(float t, float d) const override;

private:
    juce::WeakReference<juce::Component> linkedComponent;
};

// An animator that can keep the animated component's bottom edge on the top
// edge of a second component while it moves (the effect panel above the
// preset strip).
class EaseComponentAnimatorLinkedBottomToTopComponent : public EaseComponentAnimator
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponent();

    // As animateComponent, but the height follows the linked component's top
    // instead of the final bounds, and the component's positioner is left
    // alone. Ignored when either component is null.
    virtual void animateComponentLinked(juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                        float finalAlpha, int durationMs, bool useProxy, double startSpeed,
                                        double endSpeed, int curve, juce::Component* linkedComponent);

    juce::Component* getLastLinkedComponent() const noexcept { return lastLinkedComponent.get(); }

private:
    juce::WeakReference<juce::Component> lastLinkedComponent;
};
