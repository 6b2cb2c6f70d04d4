/*
 * Lets the pointer edit a list of ellipses that belongs to the callback's owner, and draws them
 * over the canvas. A press picks a target and keeps it in dragMode, pressIndex and pressCopy. The
 * drags that follow write straight into that list entry, and the release compares it with
 * pressCopy to decide whether the owner hears of an edit. Pointer positions are view pixels while
 * ellipses are held in image pixels, so toImage and toView stand between the two. A change to
 * centre, radii or angle is followed by updateCache.
 */
#include "tools/SxEllipseTool.h"

#include "core/SxImageRgbaBytes.h"

#include <cmath>

namespace
{
    constexpr double ellipseToolPi = 3.14159265358979323846;

    float ellipseToolDistance(const SxPoint& a, const SxPoint& b) noexcept
    {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    // Compares exactly and leaves out the selected flag, so selecting an ellipse is no edit while
    // the smallest change of angle is one.
    bool ellipseToolSameGeometry(const SxEllipseShape& a, const SxEllipseShape& b) noexcept
    {
        return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.radii.x == b.radii.x
               && a.radii.y == b.radii.y && a.orientation == b.orientation;
    }

    const juce::Colour ellipseOutlineGrey(128, 128, 128);
}

SxEllipseTool::SxEllipseTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
                             const juce::Image& down, CanvasToolFrame& frame)
    : SxHandleTool(componentName, normal, over, down, frame)
{
}

SxEllipseTool::~SxEllipseTool() = default;

// Without a callback or a mutex the returned guard owns nothing, so callers need no separate case.
// Keep the result in a named local, or the lock is gone at the end of the statement.
std::unique_lock<std::mutex> SxEllipseTool::lockList()
{
    auto* lock = callback != nullptr ? callback->getEllipsesLock() : nullptr;
    return lock != nullptr ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
}

// Cuts the position to whole pixels towards zero, so 10.7 becomes 10. Press and release can then
// be compared exactly, and jitter within one pixel still counts as a click.
SxPoint SxEllipseTool::canvasPixelOf(const juce::MouseEvent& event) const
{
    auto* canvas = getDocument();
    const auto p = canvas != nullptr ? event.getEventRelativeTo(canvas).position : event.position;
    return { (float) (int) p.x, (float) (int) p.y, 1.0f };
}

bool SxEllipseTool::pressIsInsideImage(const SxPoint& viewPoint) const
{
    auto* canvas = getDocument();
    auto* image = canvas != nullptr ? canvas->getShownImage() : nullptr;
    if (image == nullptr)
        return false;
    const SxPoint p = toImage(viewPoint);
    return p.x >= 0.0f && p.y >= 0.0f && p.x < (float) image->width && p.y < (float) image->height;
}

double SxEllipseTool::angleTowards(int mode, float dx, float dy) noexcept
{
    // With dx passed first, the angle is 0 straight down the view and pi/2 to the right. Top
    // pulled straight up gives pi - pi = 0, and top pulled to the right gives pi - pi/2 = pi/2, a
    // quarter turn clockwise. Results are not brought into one range: left pulled straight left
    // gives 3pi/2 + pi/2 = 2pi.
    const double towards = std::atan2((double) dx, (double) dy);
    switch (mode)
    {
        case dragHandleTop:    return ellipseToolPi - towards;
        case dragHandleBottom: return -towards;
        case dragHandleRight:  return ellipseToolPi * 0.5 - towards;
        case dragHandleLeft:   return ellipseToolPi * 1.5 - towards;
        default:               return 0.0;
    }
}

//==============================================================================
void SxEllipseTool::addEllipse(const SxEllipseShape& ellipse)
{
    if (callback == nullptr)
        return;
    {
        auto guard = lockList();
        auto& ellipses = callback->getEllipses();
        if ((int) ellipses.size() >= maxEllipses)
            return;
        for (auto& e : ellipses)
            e.selected = false;
        ellipses.push_back(ellipse);
        ellipses.back().selected = true;
        ellipses.back().updateCache();
    }
    // Called after the guard is gone: a std::mutex cannot be locked twice by one thread, so an
    // owner that takes its lock in ellipsesChanged would hang if this stood inside the block.
    callback->ellipsesChanged();
}

void SxEllipseTool::removeSelectedEllipses(bool removeLast)
{
    if (callback == nullptr)
        return;
    {
        auto guard = lockList();
        auto& ellipses = callback->getEllipses();
        if (ellipses.size() <= 1 && ! removeLast)
            return;
        // Of three ellipses with the second selected, the first and third stay and the first
        // becomes selected. With removeLast the list can end up empty, and then nothing is
        // selected.
        SxEllipseList kept;
        for (const auto& e : ellipses)
            if (! e.selected)
                kept.push_back(e);
        if (! kept.empty())
            kept.front().selected = true;
        ellipses = std::move(kept);
    }
    // The old index may now name another ellipse or none; -1 makes a drag still under way stop at
    // its range check.
    pressIndex = -1;
    callback->ellipsesChanged();
}

//==============================================================================
void SxEllipseTool::setActive(bool shouldBeActive)
{
    if (shouldBeActive != isActive())
        overlayHidden = false;
    SxHandleTool::setActive(shouldBeActive);
}


// Leaves what the press takes hold of in dragMode. When nothing is hit, pressIndex can still name
// the last selected ellipse tried, which is why the caller resets it before searching further.
void SxEllipseTool::pickDragTarget(SxEllipseList& ellipses, const SxPoint& viewPoint)
{
    const SxPoint imagePoint = toImage(viewPoint);
    for (int i = 0; i < (int) ellipses.size(); ++i)
    {
        auto& e = ellipses[(size_t) i];
        dragMode = dragNothing;
        if (! e.selected)
            continue;

        e.updateCache();
        pressCopy = e;
        pressIndex = i;
        // Handles 0 to 3, then the centre: the first of equal distances wins.
        int nearest = -1;
        // Starting at the reach makes it the limit too: a target exactly 30 pixels away is not
        // taken. With the top handle 12 away and the centre 9, the centre wins.
        float nearestDistance = handleReach;
        for (int target = 0; target < 5; ++target)
        {
            const SxPoint at = toView(target < 4 ? e.getHandlePoint(target) : e.centre);
            const float d = ellipseToolDistance(at, viewPoint);
            if (d < nearestDistance)
                nearest = target, nearestDistance = d;
        }
        if (nearest >= 0)
            dragMode = nearest < 4 ? nearest : (int) dragCentre;
        else
            dragMode = e.containsPoint(imagePoint) ? (int) dragCentre : (int) dragNothing;
        // Keeps the gap between centre and pointer so that a move does not jump: centre 100 and
        // press at 110 give -10, and a drag to 150 puts the centre at 140.
        moveOffset = SxPoint(e.centre.x - imagePoint.x, e.centre.y - imagePoint.y, 1.0f);
        if (dragMode != dragNothing)
            return;
    }
}

// Searches from the front of the list, so where ellipses overlap the one listed first is selected.
void SxEllipseTool::selectEllipseAt(SxEllipseList& ellipses, const SxPoint& viewPoint)
{
    const SxPoint imagePoint = toImage(viewPoint);
    for (int i = 0; i < (int) ellipses.size(); ++i)
    {
        auto& e = ellipses[(size_t) i];
        e.updateCache();
        if (! e.containsPoint(imagePoint))
            continue;
        for (auto& other : ellipses)
            other.selected = false;
        e.selected = true;
        pressCopy = e;
        pressIndex = i;
        // Selecting is a selection change whether or not another lost it:
        // the release must neither hide the outlines nor report an edit.
        dragMode = dragSelectionChanged;
        return;
    }
}

void SxEllipseTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    if (callback == nullptr)
        return;

    const SxPoint viewPoint = canvasPixelOf(event);
    if (! pressIsInsideImage(viewPoint))
        return;

    press = true;
    pressPoint = viewPoint;
    pressIndex = -1;
    dragMode = dragNothing;
    // Held across both searches, which change list entries but take no lock themselves.
    auto guard = lockList();
    auto& ellipses = callback->getEllipses();
    // The selected ellipse is asked first, so its handles stay reachable where they lie over
    // another ellipse.
    pickDragTarget(ellipses, viewPoint);
    if (dragMode == dragNothing)
    {
        pressIndex = -1;
        selectEllipseAt(ellipses, viewPoint);
    }
}

// Takes the radius from the distance in image pixels and the angle from the direction in view
// pixels. The caller holds the list lock, and dragMode must be one of the four handles.
void SxEllipseTool::dragHandle(SxEllipseShape& e, const SxPoint& viewPoint, bool keepAspect)
{
    const SxPoint c = toView(e.centre);
    const float dx = viewPoint.x - c.x, dy = viewPoint.y - c.y;
    const SxPoint imagePoint = toImage(viewPoint);
    const float l = ellipseToolDistance(imagePoint, e.centre);
    const bool alongY = dragMode == dragHandleTop || dragMode == dragHandleBottom;
    float& dragged = alongY ? e.radii.y : e.radii.x;
    float& other = alongY ? e.radii.x : e.radii.y;

    if (l > minimumRadius && std::isfinite(l))
    {
        // The ratio needs the radius from before: radii 60 by 40 with the top handle pulled to 80
        // and Shift held give 60 * 80 / 40 = 120 by 80.
        const float before = dragged;
        dragged = l;
        // A zero radius gives no ratio to keep.
        if (keepAspect && before > 0.0f && std::isfinite(before))
            other = other * l / before;
    }
    e.orientation = angleTowards(dragMode, dx, dy);
    e.updateCache();
}

void SxEllipseTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    if (! press || dragMode == dragNothing || dragMode == dragSelectionChanged || callback == nullptr)
        return;

    const SxPoint viewPoint = canvasPixelOf(event);
    {
        auto guard = lockList();
        auto& ellipses = callback->getEllipses();
        if (pressIndex < 0 || pressIndex >= (int) ellipses.size())
            return;
        auto& e = ellipses[(size_t) pressIndex];
        if (dragMode == dragCentre)
        {
            const SxPoint imagePoint = toImage(viewPoint);
            e.centre.x = imagePoint.x + moveOffset.x;
            e.centre.y = imagePoint.y + moveOffset.y;
            e.updateCache();
            pressPoint = viewPoint;
        }
        else
        {
            dragHandle(e, viewPoint, event.mods.isShiftDown());
        }
    }
    repaintDocument();
}

void SxEllipseTool::documentMouseUp(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    if (canvas == nullptr)
        return;
    // Read before the base call, which may change both values. Once the last pointer of a pinch is
    // up the press is cleared here, because the one-pointer release can leave it set.
    const bool pinch = gestureActive || ! canvas->getPointerSources().empty();
    SxHandleTool::documentMouseUp(event);
    if (pinch && canvas->getPointerSources().empty())
        press = false;
}

// A release that neither moved nor edited anything keeps the press.
void SxEllipseTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    if (press)
    {
        const SxPoint viewPoint = canvasPixelOf(event);
        const bool wasClick = viewPoint.x == pressPoint.x && viewPoint.y == pressPoint.y;
        // A click that hit nothing flips the outlines; any other release shows them.
        overlayHidden = dragMode == dragNothing && wasClick && ! overlayHidden;
        repaintDocument();
        if (dragMode == dragNothing || dragMode == dragSelectionChanged)
            return;

        bool changed = false;
        if (callback != nullptr)
        {
            const auto& ellipses = callback->getEllipses();
            // Judged by geometry, not movement: an ellipse dragged away and back to the same
            // values is not reported.
            changed = pressIndex >= 0 && pressIndex < (int) ellipses.size()
                      && ! ellipseToolSameGeometry(ellipses[(size_t) pressIndex], pressCopy);
        }
        pressPoint = SxPoint(0.0f, 0.0f, 1.0f);
        if (changed)
            callback->ellipsesChanged();
    }
    press = false;
}

//==============================================================================
void SxEllipseTool::paintOver(juce::Graphics& g, const SxRect&)
{
    if (overlayHidden || callback == nullptr)
        return;
    const SxEllipseList ellipses = callback->getEllipses();

    for (auto e : ellipses)
    {
        // The loop works on copies, so the angle can be zeroed to get an upright box from the
        // handles; the turn is then applied to the path around the centre in the view.
        const double angle = e.orientation;
        e.orientation = 0.0;
        e.updateCache();
        const SxPoint top = toView(e.getHandlePoint(dragHandleTop)), right = toView(e.getHandlePoint(dragHandleRight));
        const SxPoint bottom = toView(e.getHandlePoint(dragHandleBottom));
        const SxPoint left = toView(e.getHandlePoint(dragHandleLeft));
        const SxPoint c = toView(e.centre);
        juce::Path outline;
        outline.addEllipse(left.x, top.y, right.x - left.x, bottom.y - top.y);
        outline.applyTransform(juce::AffineTransform::rotation((float) angle, c.x, c.y));
        g.setColour(ellipseOutlineGrey.withAlpha((juce::uint8) 150));
        g.strokePath(outline, juce::PathStrokeType(3.0f));
        g.setColour(juce::Colours::white.withAlpha((juce::uint8) 150));
        g.strokePath(outline, juce::PathStrokeType(2.0f));
    }

    for (auto e : ellipses)
    {
        if (! e.selected)
            continue;
        e.updateCache();
        // The grey discs all go down before the white ones, so where two knobs overlap no grey
        // covers white.
        for (const auto& [diameter, colour] : { std::pair { 16.0f, ellipseOutlineGrey },
                                               std::pair { 14.0f, juce::Colours::white } })
        {
            g.setColour(colour);
            for (int target = 0; target < 5; ++target)
            {
                const SxPoint at = toView(target < 4 ? e.getHandlePoint(target) : e.centre);
                g.fillEllipse(at.x - diameter * 0.5f, at.y - diameter * 0.5f, diameter, diameter);
            }
        }
    }
}
