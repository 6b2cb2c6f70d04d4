/*
 * Moves, resizes and fades components by giving one task per component slices of time from a
 * shared timer. Starting an animation finds or creates the component's task, reset() records the
 * starting edges and alpha, and timerCallback() then passes the elapsed milliseconds to
 * useTimeslice(). That computes the frame through the numbered easing curve and applies it to the
 * component, or to a snapshot proxy standing in for it. The end state goes to the real component,
 * after which the task and its proxy are deleted. A linked variant takes its bottom edge from a
 * second component at every frame.
 */
#include "ui/kit/EaseComponentAnimator.h"

#include "ui/kit/EasingCurves.h"

#include <cmath>
#include <limits>

namespace
{
    // Float to int toward zero, with out-of-range and NaN values (an unknown
    // curve, a degenerate duration) pinned instead of undefined.
    int truncateToInt(double value)
    {
        // NaN is the one value unequal to itself. It has to be caught before the clamp, because no
        // range comparison would pin it.
        if (! (value == value))
            return 0;
        // Both int limits are exact in a double, so a clamped value always fits the cast.
        constexpr double lowest = (double) std::numeric_limits<int>::min();
        constexpr double highest = (double) std::numeric_limits<int>::max();
        return (int) juce::jlimit(lowest, highest, value);
    }

    int ceilToInt(double value) { return truncateToInt(std::ceil(value)); }
}

//==============================================================================
EaseComponentAnimatorAnimationTask::ProxyComponent::ProxyComponent(juce::Component& original)
{
    snapshot = original.createComponentSnapshot(original.getLocalBounds(), true, 1.0f);
    setBounds(original.getBounds());
    setTransform(original.getTransform());
    setAlpha(original.getAlpha());
    // The picture must not swallow clicks while it covers the place of the real component.
    setInterceptsMouseClicks(false, false);

    if (auto* parent = original.getParentComponent())
    {
        parent->addAndMakeVisible(this);
        // Going directly behind the original keeps its place among the siblings. The original
        // still covers the proxy until reset() hides it.
        toBehind(&original);
    }
    else if (original.isOnDesktop())
    {
        if (auto* peer = original.getPeer())
        {
            // The same style flags give a matching window, and ignoring key presses keeps the
            // proxy from taking the keyboard.
            addToDesktop(peer->getStyleFlags() | juce::ComponentPeer::windowIgnoresKeyPresses);
            setVisible(true);
            toBehind(&original);
        }
    }
}

void EaseComponentAnimatorAnimationTask::ProxyComponent::paint(juce::Graphics& g)
{
    // A component of zero width or height yields no image.
    if (! snapshot.isValid())
        return;
    // The fade comes from the proxy component's own alpha, so the image itself is drawn opaque.
    g.setOpacity(1.0f);
    // Drawing into the current bounds stretches the picture when the animation changes the size;
    // the content is not rendered again.
    g.drawImage(snapshot, getLocalBounds().toFloat());
}

//==============================================================================
EaseComponentAnimatorAnimationTask::EaseComponentAnimatorAnimationTask(juce::Component* animated)
    : component(animated)
{
}

EaseComponentAnimatorAnimationTask::~EaseComponentAnimatorAnimationTask() { deleteProxy(); }

void EaseComponentAnimatorAnimationTask::deleteProxy()
{
    // The safe pointer is already null when the parent deleted the proxy first, which prevents a
    // second delete.
    if (auto* p = proxy.getComponent())
        delete p;
    proxy = nullptr;
}

juce::Component* EaseComponentAnimatorAnimationTask::getTarget() const noexcept
{
    // A surviving proxy keeps animating even if the component itself has been deleted. If only the
    // proxy is gone, the frames go to the component.
    if (auto* p = proxy.getComponent())
        return p;
    return component.get();
}

void EaseComponentAnimatorAnimationTask::reset(const juce::Rectangle<int>& finalBounds, float finalAlpha,
                                               int newDurationMs, bool useProxy, double, double, int newCurve)
{
    elapsedMs = 0;
    // At least 1 ms, since the duration is a divisor in useTimeslice() and in the curves.
    durationMs = juce::jmax(1, newDurationMs);
    destination = finalBounds;
    destinationAlpha = (double) finalAlpha;
    curve = newCurve;

    auto* c = component.get();
    if (c == nullptr)
        return;

    moving = finalBounds != c->getBounds();
    fading = (double) finalAlpha != (double) c->getAlpha();
    left = c->getX();
    top = c->getY();
    right = c->getRight();
    bottom = c->getBottom();
    alpha = c->getAlpha();

    // A restarted task may still own the proxy of its previous run; it goes before a new snapshot
    // is taken.
    deleteProxy();
    usedProxy = useProxy;
    if (useProxy)
        proxy = new ProxyComponent(*c);
    // Hiding comes after the proxy is in place. Without a proxy this also shows a component that
    // an earlier proxied run had hidden.
    c->setVisible(! useProxy);
}

float EaseComponentAnimatorAnimationTask::curveValue(float t, double begin, double end, float d) const
{
    return evaluateEasingCurve(curve, t, (float) begin, (float) (end - begin), d);
}

juce::Rectangle<int> EaseComponentAnimatorAnimationTask::boundsAtTime(float t, float d) const
{
    // For example, a 100 wide component moving from x 10 to 21 on curve 3 is at 12.75 halfway
    // through. Left becomes 12, right goes from 112.75 to 113, and the frame is 101 wide.
    const int newLeft = truncateToInt(curveValue(t, left, destination.getX(), d));
    const int newTop = truncateToInt(curveValue(t, top, destination.getY(), d));
    const int newBottom = ceilToInt(curveValue(t, bottom, destination.getBottom(), d));
    const int newRight = ceilToInt(curveValue(t, right, destination.getRight(), d));
    return { newLeft, newTop, newRight - newLeft, newBottom - newTop };
}

bool EaseComponentAnimatorAnimationTask::useTimeslice(int elapsed)
{
    auto* target = getTarget();
    if (target == nullptr)
    {
        // With both component and proxy gone this does nothing, and returning false lets the
        // animator drop the task.
        moveToFinalDestination();
        return false;
    }

    elapsedMs += elapsed;
    const double progress = (double) elapsedMs / (double) durationMs;
    // The last frame is set from the stored destination rather than from the curve, so rounding
    // cannot leave the component a pixel off. With a duration of 100, a slice that brings the
    // elapsed time from 90 to 100 ends here.
    if (progress < 0.0 || progress >= 1.0)
    {
        moveToFinalDestination();
        return false;
    }

    const float t = (float) elapsedMs;
    const float d = (float) durationMs;
    bool stillBusy = false;

    if (moving)
    {
        const auto frameBounds = boundsAtTime(t, d);
        // Comparing whole-pixel rectangles lets a pure move end before its duration is up, once a
        // frame equals the destination.
        if (frameBounds != destination)
        {
            target->setBounds(frameBounds);
            stillBusy = true;
        }
    }

    if (fading)
    {
        // A fade keeps the task alive for the full duration, even when the bounds have already
        // arrived.
        target->setAlpha(curveValue(t, alpha, destinationAlpha, d));
        return true;
    }

    if (stillBusy)
        return true;

    moveToFinalDestination();
    return false;
}

void EaseComponentAnimatorAnimationTask::moveToFinalDestination()
{
    auto* c = component.get();
    if (c == nullptr)
        return;

    // This writes to the real component, not to getTarget(): the proxy is about to be deleted with
    // the task.
    c->setAlpha((float) destinationAlpha);
    c->setBounds(destination);
    // Undoes the hiding done in reset(), except after a fade to 0, where the component stays
    // hidden. Without a proxy the visibility was not touched, so it is left alone.
    if (usedProxy)
        c->setVisible(destinationAlpha > 0.0);
}

//==============================================================================
EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask(
    juce::Component* animated, juce::Component* linked)
    : EaseComponentAnimatorAnimationTask(animated), linkedComponent(linked)
{
}

juce::Rectangle<int> EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::boundsAtTime(float t, float d) const
{
    auto* linked = linkedComponent.get();
    if (linked == nullptr)
        return EaseComponentAnimatorAnimationTask::boundsAtTime(t, d);

    const int newLeft = truncateToInt(curveValue(t, left, destination.getX(), d));
    const int newTop = truncateToInt(curveValue(t, top, destination.getY(), d));
    const int newRight = truncateToInt(curveValue(t, right, destination.getRight(), d));
    // The linked top is read afresh at each frame, so a linked component that moves too is
    // followed. With a top of 40 and a linked Y of 300 the height is 260. Both values are relative
    // to the parent, so the edges meet when the two components share one.
    return { newLeft, newTop, newRight - newLeft, linked->getY() - newTop };
}

void EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::moveToFinalDestination()
{
    auto* linked = linkedComponent.get();
    auto* c = component.get();
    if (linked == nullptr || c == nullptr)
    {
        EaseComponentAnimatorAnimationTask::moveToFinalDestination();
        return;
    }

    c->setAlpha((float) destinationAlpha);
    // The height given by the destination is replaced here as well, or the bottom edge would jump
    // away from the linked component at the end.
    c->setBounds(destination.getX(), destination.getY(), destination.getWidth(), linked->getY() - destination.getY());
    if (usedProxy)
        c->setVisible(destinationAlpha > 0.0);
}

//==============================================================================
EaseComponentAnimator::EaseComponentAnimator() : clock(sxSystemMillisecondClock()) {}

EaseComponentAnimator::~EaseComponentAnimator()
{
    // No frame may run while the tasks are being deleted.
    stopTimer();
    tasks.clear();
}

void EaseComponentAnimator::setClock(SxMillisecondClock newClock)
{
    // An empty function falls back to the system clock, because clock() is called without a check.
    clock = newClock ? std::move(newClock) : sxSystemMillisecondClock();
}

void EaseComponentAnimator::addTask(std::unique_ptr<EaseComponentAnimatorAnimationTask> task)
{
    // The array owns the task from here on. The change message is delivered asynchronously, so
    // callers can still reset the new task before listeners hear of it.
    tasks.add(task.release());
    sendChangeMessage();
}

void EaseComponentAnimator::startTimerIfIdle()
{
    // Resetting lastTime while the timer runs would take time away from the tasks already under
    // way.
    if (isTimerRunning())
        return;
    lastTime = clock();
    startTimer(frameIntervalMs);
}

void EaseComponentAnimator::animateComponent(juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                             float finalAlpha, int durationMs, bool useProxy, double startSpeed,
                                             double endSpeed, int curve)
{
    if (component == nullptr)
        return;

    component->setPositioner(nullptr);

    auto* task = findTaskFor(component);
    // A linked task cannot be reused for a plain animation, since it would keep overriding the
    // bottom edge.
    if (dynamic_cast<EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask*>(task) != nullptr)
    {
        tasks.removeObject(task);
        task = nullptr;
    }
    if (task == nullptr)
    {
        auto created = std::make_unique<EaseComponentAnimatorAnimationTask>(component);
        task = created.get();
        addTask(std::move(created));
    }

    task->reset(finalBounds, finalAlpha, durationMs, useProxy, startSpeed, endSpeed, curve);
    startTimerIfIdle();
}

void EaseComponentAnimator::fadeOut(juce::Component* component, int durationMs)
{
    if (component == nullptr)
        return;

    // Using the current destination lets a component that is already moving finish its move while
    // it fades.
    if (component->isShowing() && durationMs > 0)
        animateComponent(component, getComponentDestination(component), 0.0f, durationMs, true, 1.0, 1.0, 1);

    // An animated fade has already hidden the component behind its proxy; this line serves the
    // immediate case.
    component->setVisible(false);
}

void EaseComponentAnimator::fadeIn(juce::Component* component, int durationMs)
{
    if (component == nullptr)
        return;
    if (component->isVisible() && component->getAlpha() == 1.0f)
        return;

    // Alpha drops to 0 before the component is shown, so it does not flash at its old opacity. It
    // also gives reset() a starting alpha that differs from the target.
    component->setAlpha(0.0f);
    component->setVisible(true);
    animateComponent(component, getComponentDestination(component), 1.0f, durationMs, false, 1.0, 1.0, 0);
}

void EaseComponentAnimator::cancelAnimation(juce::Component* component, bool moveToFinalPosition)
{
    auto* task = findTaskFor(component);
    if (task == nullptr)
        return;

    // Must precede the removal, which deletes the task holding the destination.
    if (moveToFinalPosition)
        task->moveToFinalDestination();
    tasks.removeObject(task);
    sendChangeMessage();
}

void EaseComponentAnimator::cancelAllAnimations(bool moveToFinalPositions)
{
    if (tasks.isEmpty())
        return;

    // Setting bounds can run code that shrinks the list, so the loop goes backwards and tasks[i]
    // yields null for an index past the end.
    if (moveToFinalPositions)
        for (int i = tasks.size(); --i >= 0;)
            if (auto* task = tasks[i])
                task->moveToFinalDestination();

    tasks.clear(true);
    sendChangeMessage();
}

juce::Rectangle<int> EaseComponentAnimator::getComponentDestination(juce::Component* component)
{
    if (auto* task = findTaskFor(component))
        return task->getDestination();
    return component != nullptr ? component->getBounds() : juce::Rectangle<int>();
}

bool EaseComponentAnimator::isAnimating(juce::Component* component) const noexcept
{
    return findTaskFor(component) != nullptr;
}

bool EaseComponentAnimator::isAnimating() const noexcept { return ! tasks.isEmpty(); }

EaseComponentAnimatorAnimationTask* EaseComponentAnimator::findTaskFor(juce::Component* component) const noexcept
{
    if (component == nullptr)
        return nullptr;
    for (int i = tasks.size(); --i >= 0;)
        if (tasks.getUnchecked(i)->getComponent() == component)
            return tasks.getUnchecked(i);
    return nullptr;
}

void EaseComponentAnimator::timerCallback()
{
    const juce::uint32 now = clock();
    // A lastTime of 0 counts as no previous frame, which makes the elapsed time 0.
    if (lastTime == 0 || lastTime == now)
        lastTime = now;
    // Unsigned subtraction survives the wrap of the counter: from 4294967291 to 5 gives 10 ms.
    const int elapsed = (int) (now - lastTime);

    for (int i = tasks.size(); --i >= 0;)
    {
        // A component moved by a task may start or cancel animations of its
        // own; look the task up again rather than trusting the index.
        auto* task = tasks[i];
        if (task == nullptr)
            continue;
        if (! task->useTimeslice(elapsed))
        {
            tasks.removeObject(task);
            sendChangeMessage();
        }
    }

    // Stores the time read before the loop, so time spent inside the tasks counts towards the next
    // frame.
    lastTime = now;
    if (tasks.isEmpty())
        stopTimer();
}

//==============================================================================
EaseComponentAnimatorLinkedBottomToTopComponent::EaseComponentAnimatorLinkedBottomToTopComponent() = default;

void EaseComponentAnimatorLinkedBottomToTopComponent::animateComponentLinked(
    juce::Component* component, const juce::Rectangle<int>& finalBounds, float finalAlpha, int durationMs,
    bool useProxy, double startSpeed, double endSpeed, int curve, juce::Component* linkedComponent)
{
    if (component == nullptr || linkedComponent == nullptr)
        return;

    lastLinkedComponent = linkedComponent;

    auto* task = dynamic_cast<EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask*>(findTaskFor(component));
    if (task == nullptr)
    {
        // Removes a plain task of the same component, keeping one task per component; with none,
        // the null pointer matches nothing.
        tasks.removeObject(findTaskFor(component));
        auto created = std::make_unique<EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask>(component,
                                                                                                      linkedComponent);
        task = created.get();
        addTask(std::move(created));
    }
    // Needed for a reused task, which may still follow a different component.
    task->setLinkedComponent(linkedComponent);

    task->reset(finalBounds, finalAlpha, durationMs, useProxy, startSpeed, endSpeed, curve);
    startTimerIfIdle();
}
