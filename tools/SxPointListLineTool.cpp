/*
 * Turns one pointer's press, drag and release into a list of image points and paints them as a
 * trail while the line is being drawn. The press resets the list, drag steps append to it, and the
 * release adds the last point, resamples a copy and calls the owner. A second pointer raises
 * gesture, which outranks drawing in the handlers and is cleared only by a release that leaves no
 * pointer down. With liveRender the steps go to the frame as image rectangles; otherwise they
 * repaint view rectangles and paintOver draws the trail.
 */
#include "SxPointListLineTool.h"

#include "tools/SxBrushTool.h"

#include <cmath>

namespace
{
    // The narrow white stroke lies on the wide grey one, so (3 - 2) / 2 = 0.5 view pixel of grey
    // shows on either side.
    constexpr float trailWideStroke = 3.0f;
    constexpr float trailNarrowStroke = 2.0f;
    // A ring of radius 5 with a stroke of 3 reaches 6.5 view pixels from its end point, which must
    // stay below trailRepaintMargin.
    constexpr float trailEndDiameter = 10.0f;
    // View pixels around a step's rectangle that its repaint covers.
    constexpr float trailRepaintMargin = 10.0f;

    const juce::Colour& trailGrey()
    {
        static const juce::Colour grey((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 255);
        return grey;
    }

    juce::PathStrokeType trailStroke(float width)
    {
        return juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }
}

SxPointListLineTool::SxPointListLineTool(const juce::String& componentName, const juce::Image& normal,
                                         const juce::Image& over, const juce::Image& down, uint8_t modeValue,
                                         CanvasToolFrame& frame)
    : SxTool(componentName, normal, over, down), mode(modeValue), canvasFrame(frame)
{
}

SxPointListLineTool::~SxPointListLineTool() = default;


int SxPointListLineTool::pointerCount() const
{
    // Counts the canvas's pointers, not those of the event; without a canvas the 0 keeps a press
    // from starting a line.
    auto* canvas = getDocument();
    return canvas != nullptr ? (int) canvas->getPointerSources().size() : 0;
}

SxPoint SxPointListLineTool::toImage(const juce::MouseEvent& event) const
{
    const auto position = event.getPosition();
    const SxPoint view((float) position.x, (float) position.y, 1.0f);
    auto* canvas = getDocument();
    // The result may be non-finite, so callers test it before storing it.
    return canvas != nullptr ? canvas->viewToImagePoint(view) : view;
}

void SxPointListLineTool::startGesture(const juce::MouseEvent& event)
{
    // drawing stays set here; the release sees gesture first and so drops the line without a
    // report.
    gesture = true;
    SxTool::documentMouseDown(event);
    // The trail goes with the line it showed.
    repaintDocument();
}

//==============================================================================
void SxPointListLineTool::documentMouseDown(const juce::MouseEvent& event)
{
    const int pointers = pointerCount();
    if (pointers >= 2)
    {
        startGesture(event);
        return;
    }
    if (pointers != 1 || gesture)
        return;

    const SxPoint p = toImage(event);
    if (! p.isFinite())
        return;
    drawing = true;
    moved = false;
    trail.clear();
    // outlinedCount is an index into points and must restart with them, or a new line would stay
    // without a trail until it outgrew the old one.
    outlinedCount = 0;
    lastPoint = p;
    points.assign(1, p);
    dirtyRect = SxRect(p.x, p.y, p.x, p.y);

    if (liveRender)
    {
        canvasFrame.renderRegion(dirtyRect, false);
    }
    else
    {
        repaintDocument();
    }
}

void SxPointListLineTool::documentMouseDrag(const juce::MouseEvent& event)
{
    if (pointerCount() >= 2 || gesture)
    {
        SxTool::documentMouseDrag(event);
        return;
    }
    if (! drawing)
        return;

    const SxPoint c = toImage(event);
    if (! c.isFinite())
        return;
    const SxPoint from = lastPoint;
    // Rounded outwards to whole image pixels: a step from x 10.4 to 12.6 covers 10 to 13.
    const SxRect box(std::floor(std::min(from.x, c.x)), std::floor(std::min(from.y, c.y)),
                     std::ceil(std::max(from.x, c.x)), std::ceil(std::max(from.y, c.y)));

    const float d = pointDistance(from, c);
    // A shorter step records nothing and leaves lastPoint alone, so slow movement adds up: steps
    // of 0.4 reach 1.2 at the third, which then records a point. It also leaves moved unset, so
    // jitter below one image pixel still counts as a click.
    if (d >= 1.0f)
    {
        const int n = (int) d;
        for (int i = 1; i <= n; ++i)
        {
            // Starting from a copy keeps the values of the point other than x and y.
            SxPoint p = from;
            p.x = from.x + (float) i * (c.x - from.x) / d;
            p.y = from.y + (float) i * (c.y - from.y) / d;
            points.push_back(p);
        }
        // The next step starts at the pointer, not at the last recorded point: a step of 3.5
        // records points at 1, 2 and 3, and the next one counts on from 3.5.
        lastPoint = c;
        moved = true;
        unionDirtyRect(dirtyRect, box);
    }
    repaintStep(box);
}

void SxPointListLineTool::repaintStep(const SxRect& imageBox)
{
    if (liveRender)
    {
        canvasFrame.renderRegion(imageBox, false);
        return;
    }
    auto* canvas = getDocument();
    if (canvas == nullptr)
        return;
    SxRect v = canvas->imageToViewRect(imageBox);
    if (! v.isFinite())
        return;
    if (! v.isNull())
        v = SxRect(v.left - trailRepaintMargin, v.top - trailRepaintMargin, v.right + trailRepaintMargin,
                   v.bottom + trailRepaintMargin);
    canvas->repaint(juce::Rectangle<float>(v.left, v.top, v.right - v.left + 1.0f, v.bottom - v.top + 1.0f)
                        .getSmallestIntegerContainer()
                        .getIntersection(canvas->getLocalBounds()));
}

void SxPointListLineTool::documentMouseUp(const juce::MouseEvent& event)
{
    // A line is finished only at a count of 0, so the canvas must have dropped the released
    // pointer before this call.
    const int pointers = pointerCount();
    if (pointers > 0 || gesture)
    {
        if (pointers == 1)
            SxTool::documentMouseUp(event);
    }
    else if (drawing)
    {
        drawing = false;
        const SxPoint released = toImage(event);
        if (released.isFinite())
        {
            points.push_back(released);
            lastPoint = released;
            unionDirtyRect(dirtyRect, SxRect(released.x, released.y, released.x, released.y));
        }
        // The resampler gets a copy, so getPoints still answers the full recording afterwards.
        SxPointList copy = points;
        SxPointList resampled = resamplePointsBySpacing(copy, lineSpacing);
        if (! liveRender)
            repaintDocument();
        if (callback != nullptr)
        {
            if (moved)
                callback->lineDrawn(std::move(resampled), mode);
            else
                callback->pointClicked(lastPoint, mode);
        }
    }

    // Only here does gesture end; until then documentMouseDown refuses to start a line.
    if (pointers == 0)
    {
        if (gesture)
            repaintDocument();
        gesture = false;
        drawing = false;
    }
}

//==============================================================================
void SxPointListLineTool::outlineNewPoints()
{
    auto* canvas = getDocument();
    if (canvas == nullptr || points.size() < 2 || outlinedCount >= points.size())
        return;

    // Each stretch starts at the last point already outlined, so that it joins the one before:
    // with 5 outlined and 8 recorded, it runs from index 4 to 7.
    const size_t first = outlinedCount > 0 ? outlinedCount - 1 : 0;
    juce::Path line;
    for (size_t i = first; i < points.size(); ++i)
    {
        const SxPoint v = canvas->imageToViewPoint(points[i]);
        if (i == first)
            line.startNewSubPath(v.x, v.y);
        else
            line.lineTo(v.x, v.y);
    }
    outlinedCount = points.size();

    TrailStretch stretch;
    trailStroke(trailWideStroke).createStrokedPath(stretch.wide, line);
    trailStroke(trailNarrowStroke).createStrokedPath(stretch.narrow, line);
    // The wide outline encloses the narrow one, so its bounds serve the clip test of both.
    stretch.bounds = stretch.wide.getBounds();
    trail.push_back(std::move(stretch));
}

void SxPointListLineTool::paintOver(juce::Graphics& g, const SxRect&)
{
    auto* canvas = getDocument();
    if (canvas == nullptr || canvas->getShownImage() == nullptr || liveRender || ! drawing || gesture
        || points.empty())
        return;

    // Outlining waits for a paint, so several drag steps between two paints become one stretch.
    outlineNewPoints();

    const SxPoint a = canvas->imageToViewPoint(points.front());
    const SxPoint b = canvas->imageToViewPoint(points.back());
    juce::Path ends;
    ends.addEllipse(a.x - trailEndDiameter / 2.0f, a.y - trailEndDiameter / 2.0f, trailEndDiameter, trailEndDiameter);
    ends.addEllipse(b.x - trailEndDiameter / 2.0f, b.y - trailEndDiameter / 2.0f, trailEndDiameter, trailEndDiameter);
    g.setColour(trailGrey());
    g.strokePath(ends, juce::PathStrokeType(trailWideStroke));
    g.setColour(juce::Colours::white);
    g.strokePath(ends, juce::PathStrokeType(trailNarrowStroke));

    const auto clip = g.getClipBounds().toFloat();
    // All grey goes down before any white; stretch by stretch, the grey of one would cover the
    // white end of its neighbour.
    g.setColour(trailGrey());
    for (const auto& stretch : trail)
        if (stretch.bounds.intersects(clip))
            g.fillPath(stretch.wide);
    g.setColour(juce::Colours::white);
    for (const auto& stretch : trail)
        if (stretch.bounds.intersects(clip))
            g.fillPath(stretch.narrow);
}
