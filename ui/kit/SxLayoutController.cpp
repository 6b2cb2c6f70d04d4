/*
 * Keeps an ordered list of weak pointers to components and works out a vertical place for each.
 * The add and insert methods only edit that list; relayout() then re-parents the controls in list
 * order and gives each its bounds expression, so list changes show nothing until it runs. Hiding
 * and showing take a second path: requestVisibility() collects requests, and startAnimation()
 * turns them into alpha changes and timed calls that end in animatedStackingPass(). Both paths
 * share totalHeight, the spacing properties and the convention that a hidden row is one with alpha
 * 0.
 */
#include "ui/kit/SxLayoutController.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLayoutComponent.h"

#include "ui/kit/SxSlider.h"

#include <algorithm>

namespace
{
    // Spacing and keep marks live in the control's own properties: they go
    // away with the control and cannot be picked up by another one.
    const juce::Identifier spaceAboveKey("sxLayoutSpaceAbove");
    const juce::Identifier spaceBelowKey("sxLayoutSpaceBelow");
    // Set on a control whose own bounds expression should survive: relayout() then replaces only
    // the top part of that expression, and the animated pass changes only its y.
    const juce::Identifier keepPlacementKey("sxLayoutKeepPlacement");

    constexpr int zeroHeightRowHeight = 45;
    // Only a starting width for paired and tripled rows, until a layout pass stretches them to the
    // parent's width.
    constexpr int combinedRowWidth = 253;

    void dropExpressionPositioning(juce::Component* c)
    {
        c->setPositioner(nullptr);
    }

    void giveZeroHeightItsRowHeight(juce::Component* c)
    {
        if (c->getHeight() == 0)
            c->setSize(c->getWidth(), zeroHeightRowHeight);
    }
}

SxLayoutControllerCombinedComponent::SxLayoutControllerCombinedComponent() : SxComponent(juce::String())
{
}

SxLayoutController::SxLayoutController(int gap) : rowGap(gap)
{
}

SxLayoutController::~SxLayoutController()
{
    // Animations end first, while the controls they move still exist. The deletion after that
    // reaches children only, so a listed control that has not become a child yet is left alone.
    animator.cancelAllAnimations(true);
    deleteAllChildren();
}

void SxLayoutController::pruneDeletedControls()
{
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [](const ControlPointer& p) { return p == nullptr; }),
                   controls.end());
}

juce::Array<juce::Component*> SxLayoutController::getControls() const
{
    // A snapshot without the deleted entries. Its indices can therefore differ from those of the
    // controls vector, so never use one to index the other.
    juce::Array<juce::Component*> result;
    for (auto& p : controls)
        if (p != nullptr)
            result.add(p.getComponent());
    return result;
}

int SxLayoutController::getNumControls() const
{
    return getControls().size();
}

int SxLayoutController::indexOfControl(const juce::Component* child) const
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].getComponent() == child)
            return (int) i;
    return -1;
}

void SxLayoutController::markKeep(juce::Component* child, bool keep)
{
    // Passing false does not clear a mark set earlier; it just adds none.
    if (keep)
        child->getProperties().set(keepPlacementKey, true);
}

void SxLayoutController::insertAt(int index, juce::Component* child, bool keep)
{
    if (child == nullptr)
        return;
    // Deleted entries go before the index is clamped, so the index counts living controls only.
    // Callers that derive it from an anchor must prune before they look the anchor up.
    pruneDeletedControls();
    index = juce::jlimit(0, (int) controls.size(), index);
    controls.insert(controls.begin() + index, ControlPointer(child));
    markKeep(child, keep);
}

void SxLayoutController::addTaggedControl(juce::Component* child)
{
    addControl(child, false);
}

void SxLayoutController::addControl(juce::Component* child, bool keep)
{
    insertAt((int) controls.size(), child, keep);
}

void SxLayoutController::removeControl(juce::Component* child)
{
    // Removes each entry of this control and, in passing, the deleted ones. The control is not
    // deleted, keeps its spacing properties and remains a child until the next relayout() detaches
    // it.
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [child](const ControlPointer& p) { return p == nullptr || p == child; }),
                   controls.end());
}

void SxLayoutController::addFullWidthControl(juce::Component* child, bool keep)
{
    if (child == nullptr)
        return;
    dropExpressionPositioning(child);
    // The width is the controller's width at this moment, so a later resize has no effect on it
    // until a layout pass runs. A control without a height gets the standard 45.
    if (child->getHeight() == 0)
        child->setSize(getWidth(), zeroHeightRowHeight);
    child->setSize(getWidth(), child->getHeight());
    addControl(child, keep);
}

void SxLayoutController::addControlPair(juce::Component* left, juce::Component* right, bool keep)
{
    if (left == nullptr || right == nullptr)
        return;
    // A child from the start, so that the controller deletes the row even
    // when it is destroyed before the first relayout.
    auto* row = new SxLayoutControllerCombinedComponent();
    addChildComponent(row);
    // Both heights are read here and also written into the expressions below, so the controls need
    // their final heights before this call.
    row->setSize(combinedRowWidth, juce::jmax(left->getHeight(), right->getHeight()));
    row->addAndMakeVisible(left);
    row->addAndMakeVisible(right);
    // The parts are left, top, right and bottom. In a row 200 wide the left control spans 0 to 95
    // and the right one 105 to 200, which leaves a gap of 10 in the middle.
    setBoundsFromExpression(left, "0, 0, left + (parent.width/2) - 5, top + " + juce::String(left->getHeight()));
    setBoundsFromExpression(right, "(parent.width/2) + 5, 0, left + parent.width - left, top + "
                                       + juce::String(right->getHeight()));
    addControl(row, keep);
}

void SxLayoutController::addControlTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                                          bool keep)
{
    if (first == nullptr || second == nullptr || third == nullptr)
        return;
    // A child from the start, so that the controller deletes the row even
    // when it is destroyed before the first relayout.
    auto* row = new SxLayoutControllerCombinedComponent();
    addChildComponent(row);
    row->setSize(combinedRowWidth, juce::jmax(first->getHeight(), second->getHeight(), third->getHeight()));
    row->addAndMakeVisible(first);
    row->addAndMakeVisible(second);
    row->addAndMakeVisible(third);
    // In a row 300 wide the three controls span 0 to 105, 105 to 200 and 200 to 300. Each starts
    // at 10 and is 34 high whatever its own height was; the own heights decide only the height of
    // the row.
    setBoundsFromExpression(first, "0, 10, left + parent.width - (parent.width / 3 * 2) + 5, top + 34");
    setBoundsFromExpression(second, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    setBoundsFromExpression(third, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    addControl(row, keep);
}

void SxLayoutController::insertControlAfter(juce::Component* child, juce::Component* anchor, bool keep)
{
    // Pruning has to come before the lookup. With a deleted entry followed by A and B, A would be
    // found at 1 and the child would go to 2; insertAt() would then drop the dead entry and the
    // child would land behind B instead of A. An unknown or null anchor gives -1, and the child
    // goes to the end.
    pruneDeletedControls();
    const int anchorIndex = indexOfControl(anchor);
    insertAt(anchorIndex < 0 ? (int) controls.size() : anchorIndex + 1, child, keep);
}

void SxLayoutController::insertControlBefore(juce::Component* child, juce::Component* anchor, bool keep)
{
    pruneDeletedControls();
    const int anchorIndex = indexOfControl(anchor);
    if (anchorIndex < 0)
        insertAt((int) controls.size(), child, keep);
    else
        insertAt(anchorIndex >= 2 ? anchorIndex : 0, child, keep);
}

void SxLayoutController::insertControlAtTop(juce::Component* child, bool keep)
{
    insertAt(0, child, keep);
}

void SxLayoutController::clearControls()
{
    // Spacing is removed while the controls can still be reached through the list. The components
    // themselves are neither deleted nor detached here.
    for (auto* c : getControls())
    {
        c->getProperties().remove(spaceAboveKey);
        c->getProperties().remove(spaceBelowKey);
    }
    controls.clear();
}

void SxLayoutController::setSpaceAbove(juce::Component* child, int px)
{
    if (child != nullptr)
        child->getProperties().set(spaceAboveKey, px);
}

void SxLayoutController::setSpaceBelow(juce::Component* child, int px)
{
    if (child != nullptr)
        child->getProperties().set(spaceBelowKey, px);
}

int SxLayoutController::getSpaceAbove(const juce::Component* child) const
{
    return child == nullptr ? 0 : (int) child->getProperties().getWithDefault(spaceAboveKey, 0);
}

int SxLayoutController::getSpaceBelow(const juce::Component* child) const
{
    return child == nullptr ? 0 : (int) child->getProperties().getWithDefault(spaceBelowKey, 0);
}

bool SxLayoutController::isKeepMarked(const juce::Component* child) const
{
    return child != nullptr && (bool) child->getProperties().getWithDefault(keepPlacementKey, false);
}

SxSlider* SxLayoutController::findSliderByName(const juce::String& name)
{
    for (auto* c : getControls())
        if (c->getName() == name)
            if (auto* slider = dynamic_cast<SxSlider*>(c))
                return slider;
    return nullptr;
}

juce::Component* SxLayoutController::findControlByName(const juce::String& name)
{
    for (auto* c : getControls())
        if (c->getName() == name)
            return c;
    return nullptr;
}

void SxLayoutController::relayout()
{
    // Every listed control gets its expression again below. Dropping the old
    // positioners first spares each one a re-evaluation (which fails without a
    // parent) at the removal and again at the re-adding.
    for (auto* c : getControls())
        dropExpressionPositioning(c);
    // Detaches without deleting. Controls still in the list come back in the loop below, in list
    // order; anything else loses its parent here, and with it the controller's ownership.
    removeAllChildren();
    totalHeight = 0;
    // The total from this call is replaced at the end, but it also makes nested columns update
    // their layout before the loop reads their heights.
    measureHeight(true);
    int y = topMargin;

    const auto list = getControls();
    for (int i = 0; i < list.size(); ++i)
    {
        auto* c = list[i];
        const int rowStart = y;
        // This also turns the visible flag on, so a control hidden with setVisible(false)
        // reappears at every relayout. Only alpha 0 keeps a row hidden.
        addAndMakeVisible(c);
        y += getSpaceAbove(c);
        c->setTopLeftPosition(0, y);

        bool placedByOwnExpression = false;
        const auto text = getBoundsExpression(c);
        if (isKeepMarked(c) && text.isNotEmpty())
        {
            placedByOwnExpression = true;
            const auto parts = juce::StringArray::fromTokens(text, ",", "");
            // The old top is replaced by y, while left, right and bottom stay as written. A text
            // that does not split into exactly four parts is not applied again, and the control
            // just stays at the position set above.
            if (parts.size() == 4)
                setBoundsFromExpression(c, parts[0] + ", " + juce::String(y) + ", " + parts[2] + ", " + parts[3]);
        }
        if (!placedByOwnExpression)
        {
            dropExpressionPositioning(c);
            giveZeroHeightItsRowHeight(c);
            setBoundsFromExpression(c, "0, " + juce::String(y) + ", left + parent.width, top + "
                                           + juce::String(c->getHeight()));
        }

        y += c->getHeight();
        if (i < list.size() - 1)
            y += rowGap + getSpaceBelow(c);
        // A transparent row is placed but takes no room. With a gap of 5 and rows of 45, 30
        // (transparent) and 20, the second row is put at 50, y goes to 85 and back to 50, the
        // third row also starts at 50, and the total is 70.
        if (c->getAlpha() == 0.0f)
            y = rowStart;
    }
    totalHeight = y;
}

void SxLayoutController::measureHeight(bool skipPendingHides)
{
    int h = topMargin;
    const auto list = getControls();
    for (int i = 0; i < list.size(); ++i)
    {
        auto* c = list[i];
        // Rows about to be hidden are left out already, so the total can describe the height after
        // the animation while they are still on screen.
        if (skipPendingHides && isPendingHide(c))
            continue;

        int height = c->getHeight();
        if (auto* column = dynamic_cast<SxLayoutComponent*>(c))
        {
            auto* inner = column->getController();
            if (inner != nullptr && inner->getNumControls() > 0)
            {
                // Nested layouts are measured afresh instead of trusting the component's current
                // height, which may date from before their own rows changed. An empty column falls
                // back to its current height.
                column->updateLayout();
                height = inner->getTotalHeight();
            }
        }
        else if (auto* nested = dynamic_cast<SxLayoutController*>(c))
        {
            nested->measureHeight(true);
            height = nested->getTotalHeight();
        }

        h += getSpaceAbove(c) + height;
        if (i < list.size() - 1)
            h += getSpaceBelow(c) + rowGap;
    }
    totalHeight = h;
}

bool SxLayoutController::isShown(const juce::Component* c)
{
    return c->isVisible() && c->getAlpha() > 0.0f;
}

bool SxLayoutController::contains(const juce::Array<juce::Component*>& list, const juce::Component* c)
{
    // The cast only satisfies the array's element type; the component is compared by address and
    // not touched.
    return list.contains(const_cast<juce::Component*>(c));
}

bool SxLayoutController::takesPartInAnimatedPass(juce::Component* control) const
{
    if (dynamic_cast<SxLayoutControllerCombinedComponent*>(control) != nullptr)
    {
        bool allHidden = true, holdsHidden = false, holdsShown = false;
        for (auto* child : control->getChildren())
        {
            allHidden = allHidden && !isShown(child);
            holdsHidden = holdsHidden || contains(beingHidden, child);
            holdsShown = holdsShown || contains(beingShown, child);
        }
        // A combined row with one control on its way out, or with none visible, gives up its place
        // unless another of its controls is being shown. So hiding one half of a pair closes the
        // whole row.
        if (allHidden || holdsHidden)
            return holdsShown;
    }
    return (isShown(control) && !contains(beingHidden, control)) || contains(beingShown, control);
}

void SxLayoutController::animatedStackingPass(int durationMs, int curve)
{
    totalHeight = 0;
    measureHeight(true);
    int y = topMargin;

    for (auto* c : getControls())
    {
        if (!takesPartInAnimatedPass(c))
            continue;

        y += getSpaceAbove(c);
        juce::Rectangle<int> target;
        if (isKeepMarked(c) && getBoundsExpression(c).isNotEmpty())
        {
            // A kept control retains its x, width and height and moves only vertically.
            target = { c->getX(), y, c->getWidth(), c->getHeight() };
        }
        else
        {
            dropExpressionPositioning(c);
            giveZeroHeightItsRowHeight(c);
            const int width = c->getParentComponent() != nullptr ? c->getParentWidth() : getWidth();
            target = { 0, y, width, c->getHeight() };
        }

        // The current alpha is passed as the final one, so moving a row does not fade it; a row
        // waiting to be shown stays transparent until the fade-in step. At 5 ms or less the bounds
        // are set directly.
        if (durationMs > 5)
            animator.animateComponent(c, target, c->getAlpha(), durationMs, false, 0.5, 0.5, curve);
        else
            c->setBounds(target);

        y += target.getHeight() + getSpaceBelow(c) + rowGap;
    }
    totalHeight = y;
}

int SxLayoutController::lag() const noexcept
{
    // The delay before the following step. From 300 ms on, steps overlap: 300 gives 50 and 400
    // gives 150, while 200 gives the full 200.
    return animationDuration < 300 ? animationDuration : animationDuration - 250;
}

void SxLayoutController::requestVisibility(juce::Component* child, bool show)
{
    if (child == nullptr)
        return;
    // Recorded even when the control is hidden already and needs no request, because
    // measureHeight() consults this list. Each control is entered once.
    if (!show && !isPendingHide(child))
        pendingHides.emplace_back(child);
    if (show != isShown(child))
    {
        auto request = std::make_unique<VisibilityRequest>();
        request->component = child;
        request->show = show;
        requests.push_back(std::move(request));
    }
}

void SxLayoutController::startAnimation(int durationMs, bool animate)
{
    // A new start cancels whatever steps an earlier one still had waiting, so two sequences cannot
    // interleave.
    for (auto* call : { &calls.showStack, &calls.fadeIn, &calls.stack, &calls.clearRequests })
        call->stop();
    animationDuration = durationMs;
    // A timer of 0 ms would never fire.
    const auto atLeastOneMs = [](int ms) { return juce::jmax(1, ms); };

    if (requests.empty())
    {
        if (animate)
            calls.stack.start(atLeastOneMs(lag()));
        return;
    }

    beingShown.clear();
    beingHidden.clear();
    for (auto& r : requests)
    {
        auto* c = r->component.getComponent();
        // The state is checked again because the control may have been deleted or changed since
        // the request was made.
        if (c == nullptr || r->show == isShown(c))
            continue;
        if (r->show)
        {
            // Made transparent now, so that the row is given its place before it can be seen.
            c->setAlpha(0.0f);
            beingShown.add(c);
        }
        else
        {
            beingHidden.add(c);
        }
    }

    if (durationMs > 5)
    {
        fadeOutHidden(durationMs);
        // When rows also leave, the move waits for most of their fade-out: 250 ms for a duration
        // of 300. With nothing leaving it starts almost at once.
        if (!beingShown.isEmpty())
            calls.showStack.start(beingHidden.isEmpty() ? 1 : atLeastOneMs(durationMs - 50));
        else
            calls.stack.start(atLeastOneMs(lag() + 5));
        return;
    }

    for (auto& r : requests)
        if (auto* c = r->component.getComponent())
            c->setAlpha(r->show ? 1.0f : 0.0f);
    // The alphas are final before this pass, so shown rows get their room and hidden ones lose it
    // in a single step.
    animatedStackingPass(0, 9);
}

void SxLayoutController::stackShownRows()
{
    animatedStackingPass(animationDuration, 10);
    calls.fadeIn.start(juce::jmax(1, lag()));
}

void SxLayoutController::fadeInShownRows()
{
    for (auto& r : requests)
        if (auto* c = r->component.getComponent(); c != nullptr && r->show)
        {
            if (animationDuration <= 0)
                c->setAlpha(1.0f);
            else
                animator.fadeIn(c, animationDuration);
        }
    calls.clearRequests.start(juce::jmax(1, lag()));
}

void SxLayoutController::stackHiddenRows()
{
    animatedStackingPass(animationDuration, 9);
    calls.clearRequests.start(juce::jmax(1, lag()));
}

void SxLayoutController::finishAnimationNow()
{
    // The duration stays 0 until the next startAnimation(), so a step that runs in between applies
    // its changes at once.
    animationDuration = 0;
    // The pending flags are read before the calls are stopped, since they tell which steps must
    // still be carried out by hand below.
    const bool showStackWasRunning = calls.showStack.isPending();
    const bool fadeInWasRunning = calls.fadeIn.isPending();
    const bool stackWasRunning = calls.stack.isPending();
    animator.cancelAllAnimations(true);
    calls.showStack.stop();
    calls.fadeIn.stop();
    calls.stack.stop();
    if (showStackWasRunning)
        animatedStackingPass(0, 10);
    if (showStackWasRunning || fadeInWasRunning)
        for (auto& r : requests)
            if (auto* c = r->component.getComponent(); c != nullptr && r->show)
                c->setAlpha(1.0f);
    if (stackWasRunning)
        animatedStackingPass(0, 9);
    animator.cancelAllAnimations(true);
}

void SxLayoutController::clearVisibilityRequests()
{
    // The being-shown and being-hidden arrays hold plain pointers, so they are emptied together
    // with the requests they were built from.
    requests.clear();
    pendingHides.clear();
    beingShown.clear();
    beingHidden.clear();
}

void SxLayoutController::fadeOutHidden(int ms)
{
    // Goes through the requests rather than beingHidden because their safe pointers reveal
    // controls deleted in the meantime.
    for (auto& r : requests)
        if (auto* c = r->component.getComponent(); c != nullptr && !r->show)
            animator.fadeOut(c, ms);
}

bool SxLayoutController::isPendingHide(juce::Component* child) const
{
    for (auto& p : pendingHides)
        if (p != nullptr && p.getComponent() == child)
            return true;
    return false;
}
