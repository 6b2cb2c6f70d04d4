/*
 * Runs a scrolling column built as a chain: the scroller views the inside component, which holds
 * the layout controller, which stacks the controls. Adding a control notes it on the update list
 * if it can update itself and then passes it to the controller. Heights flow the other way: the
 * controller measures its rows, and the inside component and the controller are sized to the total
 * plus a small slack. resetLayout builds the whole chain anew, and animateLayout changes the
 * height over time.
 */
#include "ui/kit/SxLayoutComponent.h"

#include "ui/kit/SxBoundsExpression.h"

namespace
{
    constexpr int scrollBarThickness = 10;
    constexpr int neededHeightSlack = 5;
    constexpr int insideWidthInset = 8;
    constexpr int controllerInsetX = 5;
    constexpr int controllerWidthInset = 13;
    constexpr int shrinkExtraMs = 400;
}

SxLayoutComponent::SxLayoutComponent(bool isFlush, bool isScrollable)
    : SxComponent(juce::String()), flush(isFlush), scrollable(isScrollable)
{
    // Builds the chain at once, so the methods that add controls can use the controller without a
    // null check.
    resetLayout(10, 10);
}

SxLayoutComponent::~SxLayoutComponent()
{
    animator.cancelAllAnimations(false);
    if (scroller != nullptr)
        scroller->removeMouseListener(this);
}

void SxLayoutComponent::resetLayout(int rowGap, int topMargin)
{
    // The animator may still be moving the inside component and the controller, which are deleted
    // below, so it has to stop first.
    animator.cancelAllAnimations(false);
    if (scroller != nullptr)
    {
        scroller->removeMouseListener(this);
        // The scroller deletes the inside component and, with it, the
        // controller and every control laid out in it.
        delete scroller;
    }
    scroller = nullptr;
    inside = nullptr;
    controller = nullptr;
    updateList.clear();

    scroller = new SxScroller("SxLayoutComponentScroller");
    scroller->addMouseListener(this, true);
    scroller->setInterceptsMouseClicks(true, true);
    // The base version is named so that the scroller bypasses putOnUpdateList, which this class's
    // own version calls.
    SxComponent::addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "0, 0, left + parent.width, top +parent.height");

    scroller->setScrollBarsShown(scrollable, false);
    scroller->setScrollBarThickness(scrollBarThickness);
    scroller->setHorizontalDragging(false);
    scroller->setDragScrollingEnabled(scrollable);

    inside = new SxComponent("SxLayoutComponentScrollerInsideComponent");
    // Passing true makes the scroller the owner of the inside component, which the delete above
    // relies on.
    scroller->setViewedComponent(inside, true);

    controller = new SxLayoutController(rowGap);
    controller->topMargin = topMargin;
    inside->addAndMakeVisible(controller);

    updateLayout();
}

void SxLayoutComponent::sizeInsideAndController(int insideHeight)
{
    // A positioner left in place could move the component again by its old expression, so both are
    // cleared before plain sizes are set.
    inside->setPositioner(nullptr);
    controller->setPositioner(nullptr);
    if (flush)
    {
        inside->setSize(scroller->getWidth(), insideHeight);
        controller->setBounds(0, 0, inside->getWidth(), inside->getHeight());
    }
    else
    {
        // With a scroller 300 wide the inside component gets 292 and the controller 279 starting
        // at 5, so it ends 8 pixels before the inside edge. In flush mode both take the full 300.
        inside->setSize(scroller->getWidth() - insideWidthInset, insideHeight);
        controller->setBounds(controllerInsetX, 0, inside->getWidth() - controllerWidthInset, inside->getHeight());
    }
}

void SxLayoutComponent::layoutScroller()
{
    if (scroller == nullptr)
        return;
    sizeInsideAndController(controller->getTotalHeight() + neededHeightSlack);
}

void SxLayoutComponent::finishLayout()
{
    controller->relayout();
    updateLayout();
}

void SxLayoutComponent::updateLayout()
{
    // The measuring comes first because layoutScroller takes its height from the controller's
    // total.
    controller->measureHeight(true);
    layoutScroller();
}

void SxLayoutComponent::animateLayout(int durationMs, bool animate)
{
    // Passing true sends components still in motion to their final bounds, so the new run starts
    // from a settled layout.
    animator.cancelAllAnimations(true);
    controller->startAnimation(durationMs, animate);
    if (scroller == nullptr)
        return;

    controller->measureHeight(true);
    inside->setPositioner(nullptr);
    controller->setPositioner(nullptr);
    const int needed = controller->getTotalHeight() + neededHeightSlack;

    // A growing column gets its full height at once, so rows have room to move into. A duration of
    // 0 also takes this path.
    if (inside->getHeight() < needed || durationMs == 0)
    {
        updateLayout();
        return;
    }

    // A shrinking column keeps its height for now and closes up more slowly than the duration
    // given for the rows. Going from 500 to 300 with a duration of 200, it takes 600 ms, so rows
    // still moving are not cut off at the bottom.
    sizeInsideAndController(inside->getHeight());
    const int t = durationMs + shrinkExtraMs;
    for (juce::Component* c : { (juce::Component*) inside, (juce::Component*) controller })
    {
        const juce::Rectangle<int> target(c->getX(), c->getY(), c->getWidth(), needed);
        if (t > 5)
            animator.animateComponent(c, target, 1.0f, t, false, 0.5, 0.5, 9);
        else
            c->setBounds(target);
    }
}

// Null and components that cannot update themselves are passed over, so callers need not check.
void SxLayoutComponent::putOnUpdateList(juce::Component* child)
{
    if (child != nullptr && dynamic_cast<SxUpdateComponent*>(child) != nullptr)
        updateList.emplace_back(child);
}

// This puts the child directly on this component, outside the scrolling column; addControl is the
// way into the column.
void SxLayoutComponent::addAndMakeVisible(juce::Component* child, int zOrder)
{
    putOnUpdateList(child);
    SxComponent::addAndMakeVisible(child, zOrder);
}

void SxLayoutComponent::updateComponent()
{
    // Copied first: a control may rebuild the column while it updates.
    const auto entries = updateList;
    // The copies are safe pointers too, so a control deleted by an earlier update in this loop
    // reads as null and is skipped.
    for (auto& entry : entries)
        if (auto* c = entry.getComponent())
            if (auto* updatable = dynamic_cast<SxUpdateComponent*>(c))
                updatable->updateComponent();
}

void SxLayoutComponent::addControl(juce::Component* child, bool keep)
{
    putOnUpdateList(child);
    controller->addControl(child, keep);
}

void SxLayoutComponent::removeControl(juce::Component* child)
{
    // Removes each entry of this child, along with those whose component is already gone, before
    // the controller lets go of it.
    updateList.erase(std::remove_if(updateList.begin(), updateList.end(),
                                    [child](const auto& e) { return e == nullptr || e == child; }),
                     updateList.end());
    controller->removeControl(child);
}

void SxLayoutComponent::addControlRow(juce::Component* row, bool keep)
{
    putOnUpdateList(row);
    controller->addFullWidthControl(row, keep);
}

void SxLayoutComponent::addControlPair(juce::Component* left, juce::Component* right, bool keep)
{
    // Each half gets an entry of its own, so either can later be removed or deleted without the
    // other.
    putOnUpdateList(left);
    putOnUpdateList(right);
    controller->addControlPair(left, right, keep);
}

void SxLayoutComponent::insertControlAfter(juce::Component* child, juce::Component* anchor, bool keep)
{
    putOnUpdateList(child);
    controller->insertControlAfter(child, anchor, keep);
}

void SxLayoutComponent::insertControlBefore(juce::Component* child, juce::Component* anchor, bool keep)
{
    putOnUpdateList(child);
    controller->insertControlBefore(child, anchor, keep);
}

void SxLayoutComponent::insertControlAtTop(juce::Component* child, bool keep)
{
    putOnUpdateList(child);
    controller->insertControlAtTop(child, keep);
}

void SxLayoutComponent::clearControls() { controller->clearControls(); }

void SxLayoutComponent::setSpaceAbove(juce::Component* child, int px) { controller->setSpaceAbove(child, px); }

void SxLayoutComponent::setSpaceBelow(juce::Component* child, int px) { controller->setSpaceBelow(child, px); }
