/*
 * Keeps a bubble beside a target area and closes it on request. Construction, a content resize and
 * a movement all lead to updatePosition, which picks the candidate places; placeByCandidates then
 * remembers both areas, sets the bounds and arrow target, and has refreshPath rebuild the outline
 * that painting and hit testing share. Escape, an outside click while modal and hiding all lead to
 * dismiss, where the dismissed flag, set first, keeps the hiding from starting it again. The
 * content is held weakly, so it may be deleted before the box.
 */
#include "ui/kit/SxCallOutBox.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxTooltipHiding.h"

#include <cmath>

namespace
{
    juce::Rectangle<int> fallbackAreaToFitIn(juce::Rectangle<int> target)
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea;
        return target.expanded(2000);
    }
}

SxCallOutBox::SxCallOutBox(juce::Component* contentComponent, juce::Rectangle<int> target, juce::Component* parent,
                           bool verticalOnlyPlacement)
    : juce::ComponentMovementWatcher(this), content(contentComponent), verticalOnly(verticalOnlyPlacement)
{
    hideShownTooltips();
    if (contentComponent != nullptr)
    {
        addAndMakeVisible(contentComponent);
        contentComponent->setTopLeftPosition(borderSpace, borderSpace);
    }
    // The derived placement is not in force yet inside this constructor, so
    // the subclass places the box again in its own.
    if (parent != nullptr)
    {
        parent->addChildComponent(this);
        updatePosition(target, parent->getLocalBounds());
        setVisible(true);
    }
    else
    {
        updatePosition(target, fallbackAreaToFitIn(target));
    }
}

SxCallOutBox::~SxCallOutBox()
{
    // Going away while still open: nobody is told, and the frame's controls
    // come back if this was the modal component.
    dismissed = true;
    dismissListener = nullptr;
    if (isCurrentlyModal(false))
    {
        if (auto* frame = getRegisteredFrame())
            frame->exitPanelModalState(this);
        else
            exitModalState(0);
    }
    // Detaches the content without deleting it, as it belongs to the owner; the weak pointer is
    // null if the owner deleted it first.
    if (auto* c = content.getComponent())
        removeChildComponent(c);
}

void SxCallOutBox::updatePosition(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn)
{
    if (verticalOnly)
        placeByCandidates(newTargetArea, newAreaToFitIn, { below, above });
    else
        placeByCandidates(newTargetArea, newAreaToFitIn, { below, right, left, above });
}

void SxCallOutBox::placeByCandidates(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn,
                                     std::initializer_list<Placement> candidates)
{
    targetArea = newTargetArea;
    availableArea = newAreaToFitIn;

    auto* c = content.getComponent();
    juce::Rectangle<int> newBounds(c != nullptr ? c->getWidth() + borderSpace * 2 : borderSpace * 2,
                                   c != nullptr ? c->getHeight() + borderSpace * 2 : borderSpace * 2);

    // For 150 x 150 content the box is 190 x 190, so both halves are 95, the reduced halves 55 and
    // the indent 4.
    const int hw = newBounds.getWidth() / 2;
    const int hh = newBounds.getHeight() / 2;
    const float hwReduced = (float) (hw - borderSpace * 2);
    const float hhReduced = (float) (hh - borderSpace * 2);
    const float arrowIndent = (float) borderSpace - arrowSize;

    const juce::Point<float> targets[4] = { { (float) targetArea.getCentreX(), (float) targetArea.getBottom() },
                                            { (float) targetArea.getRight(), (float) targetArea.getCentreY() },
                                            { (float) targetArea.getX(), (float) targetArea.getCentreY() },
                                            { (float) targetArea.getCentreX(), (float) targetArea.getY() } };

    // Each line holds the places the box's centre may take on one side of the target. Both arrays
    // follow the order of Placement, whose values index them, so the three must change together.
    // With the numbers above, the first line runs 91 pixels under the target's bottom edge and 55
    // pixels to either side: the box's top edge overlaps the target by 4 pixels, and the arrow
    // crosses the empty border.
    const juce::Line<float> lines[4] = {
        { targets[0].translated(-hwReduced, (float) hh - arrowIndent),
          targets[0].translated(hwReduced, (float) hh - arrowIndent) },
        { targets[1].translated((float) hw - arrowIndent, -hhReduced),
          targets[1].translated((float) hw - arrowIndent, hhReduced) },
        { targets[2].translated(-((float) hw - arrowIndent), -hhReduced),
          targets[2].translated(-((float) hw - arrowIndent), hhReduced) },
        { targets[3].translated(-hwReduced, -((float) hh - arrowIndent)),
          targets[3].translated(hwReduced, -((float) hh - arrowIndent)) }
    };

    // A centre kept inside this area keeps the whole box inside the given one.
    const auto centrePointArea = newAreaToFitIn.reduced(hw, hh).toFloat();
    const auto targetCentre = targetArea.getCentre().toFloat();

    float nearest = 1.0e9f;
    for (const auto placement : candidates)
    {
        const int i = (int) placement;
        const juce::Line<float> constrainedLine(centrePointArea.getConstrainedPoint(lines[i].getStart()),
                                                centrePointArea.getConstrainedPoint(lines[i].getEnd()));

        const auto centre = constrainedLine.findNearestPointTo(targetCentre);
        float distanceFromCentre = centre.getDistanceFrom(targets[i]);
        // Without this penalty a box pushed back over its target could win. Take the same box in a
        // parent 800 wide, with a target from x 600 to 700: the right line at 791 is clamped to
        // 705, only 5 from its target point, while the left line at 509 fits and is 91 away. The
        // penalty makes the right side 1005, so the left is chosen.
        if (! centrePointArea.intersects(lines[i]))
            distanceFromCentre += 1000.0f;

        if (distanceFromCentre < nearest)
        {
            nearest = distanceFromCentre;
            arrowTarget = targets[i];
            newBounds.setPosition((int) (centre.x - (float) hw), (int) (centre.y - (float) hh));
        }
    }

    setBounds(newBounds);
    // Needed even after setBounds: with unchanged bounds JUCE sends no resized or moved call, yet
    // the arrow target may have changed.
    refreshPath();
}

void SxCallOutBox::refreshPath()
{
    repaint();
    outline.clear();

    auto* c = content.getComponent();
    const auto contentArea = c != nullptr ? c->getBounds().toFloat()
                                          : juce::Rectangle<float>((float) borderSpace, (float) borderSpace, 0.0f, 0.0f);
    const float gap = 4.5f;
    // The arrow target is in the parent's coordinates, so the box's position is taken off to get a
    // local point.
    outline.addBubble(contentArea.expanded(gap, gap), getLocalBounds().toFloat(), arrowTarget - getPosition().toFloat(),
                      9.0f, arrowSize * 0.7f);
}

void SxCallOutBox::setBackgroundOpacity(float opacity)
{
    // A value that is not a number leaves the fill as it was.
    if (std::isnan(opacity))
        return;
    boxOpacity = juce::jlimit(0.0f, 1.0f, opacity);
    repaint();
}

void SxCallOutBox::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour::greyLevel(0.23f).withAlpha(boxOpacity));
    g.fillPath(outline);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.strokePath(outline, juce::PathStrokeType(2.0f));
}

bool SxCallOutBox::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (! dismissed)
        dismiss();
    // Escape is used up even when the box is already dismissed, so it does not go on to parent
    // components.
    return true;
}

void SxCallOutBox::resized()
{
    if (auto* c = content.getComponent())
        c->setTopLeftPosition(borderSpace, borderSpace);
    refreshPath();
}

void SxCallOutBox::moved() { refreshPath(); }

void SxCallOutBox::childBoundsChanged(juce::Component* child)
{
    if (child != nullptr && child == content.getComponent())
        updatePosition(targetArea, availableArea);
}

// A click within the bounds but off the bubble counts as outside: it passes to what lies beneath
// or, while modal, dismisses the box.
bool SxCallOutBox::hitTest(int x, int y) { return outline.contains((float) x, (float) y); }

void SxCallOutBox::inputAttemptWhenModal() { dismiss(); }

bool SxCallOutBox::canModalEventBeSentToComponent(const juce::Component* target)
{
    auto* frame = getRegisteredFrame();
    // Only the canvas itself matches, not its children.
    return canvasPassThrough && frame != nullptr && target != nullptr && target == frame->getCanvasComponent();
}

void SxCallOutBox::componentMovedOrResized(bool, bool)
{
    // Placing moves the box itself, which reports here again.
    if (placing || availableArea.isEmpty())
        return;
    const juce::ScopedValueSetter<bool> guard(placing, true);
    updatePosition(targetArea, availableArea);
}

void SxCallOutBox::componentVisibilityChanged()
{
    // Hiding a parent counts too, as isShowing looks at the whole chain of parents.
    if (! isShowing() && ! dismissed)
        dismiss();
}

void SxCallOutBox::dismiss()
{
    dismissed = true;
    auto* frame = getRegisteredFrame();
    // On a requested quit the box is marked dismissed but stays visible and in its modal state,
    // and the listener is not told.
    if (frame != nullptr && frame->isQuitRequested())
        return;

    // A box that was only shown, never made modal, leaves the frame's
    // controls as they are.
    if (isCurrentlyModal(false))
    {
        if (frame != nullptr)
            frame->exitPanelModalState(this);
        else
            exitModalState(0);
    }
    setVisible(false);

    // The listener may delete the box, so nothing touches it afterwards.
    auto* listener = dismissListener;
    dismissListener = nullptr;
    if (listener != nullptr)
        listener->controlChanged(this);
}

SxHorizontalCallOutBox::SxHorizontalCallOutBox(juce::Component* contentComponent, juce::Rectangle<int> target,
                                               juce::Component* parent, bool verticalOnlyPlacement)
    : SxCallOutBox(contentComponent, target, parent, verticalOnlyPlacement)
{
    updatePosition(target, parent != nullptr ? parent->getLocalBounds() : fallbackAreaToFitIn(target));
}

// The vertical-only choice plays no part here, as this override does not read it; on equal
// distances the right side wins.
void SxHorizontalCallOutBox::updatePosition(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn)
{
    placeByCandidates(newTargetArea, newAreaToFitIn, { right, left });
}
