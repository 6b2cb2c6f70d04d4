/*
 * Paints or erases colour dabs in the callback's paint image and shows that image over the canvas
 * while the stroke lasts. A press stamps one dab, a drag places dabs along the way to the pointer,
 * and a release without movement stamps again. The dabs go in first; then the frame is asked to
 * render the rectangle they touched, which also marks that part of the cached preview as out of
 * date. paintOver brings the visible part up to date before drawing it. A change of size, softness
 * or opacity rebuilds the brush and its cursor.
 */
#include "SxColorBrushTool.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"
#include "tools/SxBrushTool.h"
#include "tools/SxStampCursor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Stamp values up to this show grey in the cursor: the soft rim.
    constexpr uint8_t colourCursorRimValue = 25;
    constexpr uint8_t colourCursorRimGrey = 150;
    // Pixels the dab rectangle reaches beyond half the stamp.
    constexpr int colourDabMargin = 3;
    constexpr int colourCursorLargestSide = 16384;
}

SxColorBrushTool::SxColorBrushTool(const juce::String& componentName, const juce::Image& normal,
                                   const juce::Image& over, const juce::Image& down, bool shouldErase,
                                   CanvasToolFrame& frame)
    : SxTool(componentName, normal, over, down), erase(shouldErase), canvasFrame(frame)
{
    rebuildBrush();
}

SxColorBrushTool::~SxColorBrushTool() = default;

void SxColorBrushTool::rebuildBrush()
{
    // The size is cut to a whole number, so 12.7 builds a brush of 12. The stamp is built right
    // away, ahead of its use for dabs, rectangles and the cursor.
    brush = std::make_unique<SxBrush>((float) (int) size, softness, strength);
    brush->buildStamp();
}

float SxColorBrushTool::stampWidth() const
{
    auto* stamp = brush != nullptr ? brush->getStamp(1.0f) : nullptr;
    // Without a stamp the width counts as 1, so the dab rectangle and the spacing still get a
    // usable number.
    return stamp != nullptr ? (float) stamp->width : 1.0f;
}

SxRect SxColorBrushTool::dabRectangle(const SxPoint& paintPoint) const
{
    // Whole-number division: a stamp 41 wide gives 41 / 2 + 3 = 23, so the rectangle runs from x -
    // 23 to x + 23.
    const float half = (float) ((int) stampWidth() / 2 + colourDabMargin);
    return { paintPoint.x - half, paintPoint.y - half, paintPoint.x + half, paintPoint.y + half };
}

int SxColorBrushTool::pointerCount() const
{
    auto* canvas = getDocument();
    return canvas != nullptr ? (int) canvas->getPointerSources().size() : 0;
}

SxPoint SxColorBrushTool::toPaintPoint(const juce::MouseEvent& event) const
{
    const auto position = event.getPosition();
    SxPoint point((float) position.x, (float) position.y, 1.0f);
    if (auto* canvas = getDocument())
        point = canvas->viewToImagePoint(point);
    // A point that is not finite goes back before mapPoint sees it, and the callers drop it. They
    // also check callback for null beforehand, which this method relies on.
    if (! point.isFinite())
        return point;
    point = callback->mapPoint(point);
    // Pressure is not used: every dab has full weight.
    point.weight = 1.0f;
    return point;
}

void SxColorBrushTool::placeDab(const SxPoint& paintPoint)
{
    // Fetched anew for each dab, so no pointer to the image is kept between events in which the
    // owner might replace it.
    auto* image = callback->getPaintImage();
    if (image == nullptr || ! image->isValid() || brush == nullptr)
        return;
    if (erase)
        eraseBrushDabRgba(*image, nullptr, paintPoint, *brush);
    else
        stampBrushDabRgba(*image, nullptr, paintPoint, colour, *brush, 1.0f);
}

void SxColorBrushTool::requestRender(const SxRect& rect)
{
    if (rect.isFinite())
        previewFresh.subtract(juce::Rectangle<float>::leftTopRightBottom(rect.left, rect.top, rect.right + 1.0f,
                                                                         rect.bottom + 1.0f)
                                  .getSmallestIntegerContainer()
                                  .expanded(1));
    canvasFrame.renderRegion(rect, false);
}

void SxColorBrushTool::stampAndRender(const SxPoint& paintPoint)
{
    placeDab(paintPoint);
    const SxRect rect = dabRectangle(paintPoint);
    unionDirtyRect(dirtyRect, rect);
    requestRender(rect);
}

//==============================================================================
void SxColorBrushTool::documentMouseDown(const juce::MouseEvent& event)
{
    strokeInProgress = true;
    strokeMoved = false;
    // The paint image may have changed between strokes without this tool hearing of it, so nothing
    // copied earlier is reused.
    previewFresh.clear();
    if (callback == nullptr)
        return;

    const int pointers = pointerCount();
    if (pointers == 2)
    {
        // The flag stays set until no pointer is left, so the finger that remains after a pinch
        // does not start painting.
        gesture = true;
        SxTool::documentMouseDown(event);
        return;
    }
    if (pointers != 1 || gesture)
        return;

    const SxPoint p = toPaintPoint(event);
    if (! p.isFinite())
        return;
    lastPoint = p;
    dirtyRect = SxRect::emptyStart;
    stampAndRender(lastPoint);
}

void SxColorBrushTool::documentMouseDrag(const juce::MouseEvent& event)
{
    if (callback == nullptr)
        return;
    if (pointerCount() != 1 || gesture)
    {
        SxTool::documentMouseDrag(event);
        return;
    }

    const SxPoint c = toPaintPoint(event);
    if (! c.isFinite())
        return;
    const SxPoint from = lastPoint;
    const float d = pointDistance(from, c);
    const float asked = callback->getDabSpacing(stampWidth());
    // A spacing of 0 would divide by zero below and a tiny one would flood the image with dabs,
    // hence the lower bound; NaN or infinity falls back to it as well.
    const float s = std::isfinite(asked) ? std::max(asked, smallestDabSpacing) : smallestDabSpacing;
    // Written as a negation so that a NaN distance is refused too. lastPoint stays where it was,
    // so small moves add up until they cover one spacing.
    if (! (d >= s))
        return;

    SxRect region = dabRectangle(c);
    const int n = (int) (d / s);
    const float ux = (c.x - from.x) / d, uy = (c.y - from.y) / d;
    // Starts at 1 because the starting point had its turn before: from (0, 0) to (10, 0) with a
    // spacing of 4, n is 2 and the dabs land at x = 4 and x = 8.
    for (int i = 1; i <= n; ++i)
    {
        const SxPoint dab(from.x + (float) i * s * ux, from.y + (float) i * s * uy, 1.0f);
        placeDab(dab);
        unionDirtyRect(region, dabRectangle(dab));
    }
    lastPoint = c;
    unionDirtyRect(dirtyRect, region);
    strokeMoved = true;
    requestRender(region);
}

void SxColorBrushTool::documentMouseUp(const juce::MouseEvent& event)
{
    strokeInProgress = false;
    const int pointers = pointerCount();
    // A release that leaves other pointers down, or that ends a gesture, stamps nothing; the base
    // tool hears of it only while exactly one pointer remains.
    if (pointers > 0 || gesture)
    {
        if (pointers == 1)
            SxTool::documentMouseUp(event);
    }
    else if (! strokeMoved && callback != nullptr)
    {
        const SxPoint p = toPaintPoint(event);
        if (p.isFinite())
        {
            lastPoint = p;
            stampAndRender(lastPoint);
        }
    }
    if (pointers == 0)
        gesture = false;
    // The preview goes with the pointer.
    repaintDocument();
}


//==============================================================================
void SxColorBrushTool::refreshPreview(const SxImageRgbaBytes& paintImage, juce::Rectangle<int> shownPart)
{
    if (! previewPicture.isValid() || previewPicture.getWidth() != paintImage.width
        || previewPicture.getHeight() != paintImage.height)
    {
        // A paint image of another size needs a new picture, which starts out cleared, so no part
        // of it counts as copied.
        previewPicture = juce::Image(juce::Image::ARGB, paintImage.width, paintImage.height, true,
                                     juce::SoftwareImageType());
        previewFresh.clear();
    }
    shownPart = shownPart.getIntersection(paintImage.getBounds());
    juce::RectangleList<int> stale(shownPart);
    // Only what is in view and not yet copied is converted, so a small dab costs a small copy even
    // on a large image.
    stale.subtract(previewFresh);
    for (const auto& r : stale)
    {
        // Back from JUCE's exclusive edges to inclusive ones: a rectangle at x = 10 with width 5
        // becomes 10 to 14.
        const SxRect rect((float) r.getX(), (float) r.getY(), (float) (r.getRight() - 1), (float) (r.getBottom() - 1));
        paintImage.copyToJuceImage(previewPicture, rect, false);
    }
    // Tells renderers that cache the picture, for instance as a texture, that its pixels changed;
    // otherwise they could keep drawing the old ones.
    if (! stale.isEmpty())
        previewPicture.getPixelData()->sendDataChangeMessage();
    previewFresh.add(shownPart);
}

void SxColorBrushTool::paintOver(juce::Graphics& g, const SxRect&)
{
    auto* canvas = getDocument();
    if (callback == nullptr || canvas == nullptr || hidePreview || ! strokeInProgress)
        return;
    auto* image = callback->getPaintImage();
    if (image == nullptr || ! image->isValid())
        return;

    // The paint image lies over the canvas image pixel for pixel; a pixel of
    // margin serves the resampling at the clip's edges.
    const auto clip = g.getClipBounds().toFloat();
    const SxPoint clipTopLeft = canvas->viewToImagePoint(SxPoint(clip.getX(), clip.getY(), 1.0f));
    const SxPoint clipBottomRight = canvas->viewToImagePoint(SxPoint(clip.getRight(), clip.getBottom(), 1.0f));
    if (! clipTopLeft.isFinite() || ! clipBottomRight.isFinite())
        return;
    refreshPreview(*image, juce::Rectangle<float>::leftTopRightBottom(clipTopLeft.x, clipTopLeft.y, clipBottomRight.x,
                                                                      clipBottomRight.y)
                               .getSmallestIntegerContainer()
                               .expanded(1));

    const SxPoint topLeft = canvas->imageToViewPoint(SxPoint(0.0f, 0.0f, 1.0f));
    // The far corner is taken at the full width and height, the outer edge of the last pixel, so
    // that the picture is not drawn one pixel too small.
    const SxPoint bottomRight = canvas->imageToViewPoint(SxPoint((float) image->width, (float) image->height, 1.0f));
    g.drawImage(previewPicture,
                juce::Rectangle<float>::leftTopRightBottom(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y));
}

//==============================================================================
void SxColorBrushTool::updateCursor()
{
    auto* canvas = getDocument();
    if (canvas == nullptr || ! isActive() || brush == nullptr)
        return;
    const float zoom = canvas->getZoom();
    if (! std::isfinite(zoom) || ! (zoom > 0.0f))
        return;
    // Asked for at the canvas zoom, so that the cursor is about as large on screen as the dab it
    // announces.
    auto* stamp = brush->getStamp(zoom);
    if (stamp == nullptr || stamp->width > colourCursorLargestSide || stamp->height > colourCursorLargestSide)
        return;

    auto raster = makeStampCursorRaster(*stamp, colourCursorRimValue, colourCursorRimGrey);
    if (raster == nullptr)
        return;
    const juce::Image picture = toJuceImage(*raster);
    cursorRaster = std::move(raster);
    // The hot spot is the middle of the picture, cut to whole pixels: 20 for a width of 41.
    if (picture.isValid())
        canvas->setMouseCursor(juce::MouseCursor(picture, (int) ((float) picture.getWidth() * 0.5f),
                                                 (int) ((float) picture.getHeight() * 0.5f)));
}

void SxColorBrushTool::setActive(bool shouldBeActive)
{
    SxTool::setActive(shouldBeActive);
    // Comes after the base call because updateCursor does nothing unless isActive() already holds.
    updateCursor();
}

void SxColorBrushTool::setOpacity(float newStrength) { changeBrush(strength, newStrength); }
void SxColorBrushTool::setBrushSize(float newSize) { changeBrush(size, newSize); }
void SxColorBrushTool::setSoftness(float newSoftness) { changeBrush(softness, newSoftness); }

void SxColorBrushTool::changeBrush(float& setting, float value)
{
    if (! std::isfinite(value))
        return;
    // setting refers to the tool's own field, which rebuildBrush reads, so it has to be stored
    // before the rebuild. The cursor follows last, since it is drawn from the new stamp.
    setting = value;
    rebuildBrush();
    updateCursor();
}
