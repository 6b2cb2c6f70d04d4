/*
 * Paints the pointer's path as brush dabs into the mask that the callback supplies. The mouse
 * handlers work out dab centres in mask space and pass them to paintDabs, which places them under
 * the mask lock or queues them when the lock is taken, and then asks the frame to render the
 * touched area. twoFinger keeps pinch input out of the painting until all fingers are up. The tool
 * also draws its own cursor: the setters rebuild the brush, updateCursor makes a picture at twice
 * the shown size, and repaintCursorAround keeps the canvas refreshed as the pointer moves.
 */
#include "SxBrushTool.h"

#include "imaging/strokes/SxBrushDabs.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxBrush.h"
#include "tools/SxStampCursor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Stands in both coordinates for a pointer that is not over the canvas; pointerKnown() treats
    // a match in either one as unknown.
    constexpr float noPointer = -1000.0f;

    // Opaque packed colours (alpha in the low byte, then red, green, blue).
    constexpr uint32_t opaqueRed = 0x0000ffffu;
    // Where the mask brush cursor turns from white to grey.
    constexpr uint8_t stampCursorRimValue = 55;
    constexpr uint8_t stampCursorRimGrey = 150;

    float finiteOr(float value, float fallback) noexcept { return std::isfinite(value) ? value : fallback; }

    bool pointerKnown(const SxPoint& p) noexcept { return p.x != noPointer && p.y != noPointer; }
}

//==============================================================================
SxBrushTool::SxBrushTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
                         const juce::Image& down, SxBrushMode brushMode, CanvasToolFrame& frame)
    : SxTool(componentName, normal, over, down), mode(brushMode), canvasFrame(frame)
{
    rebuildBrush(size, strength);
}

SxBrushTool::~SxBrushTool() = default;

void SxBrushTool::rebuildBrush(float diameter, float brushStrength)
{
    // A new brush is made instead of changing the current one, so a holder of the old shared
    // pointer, such as paintDabs passes to the waiting dabs, keeps the stamp it was given.
    brush = std::make_shared<SxBrush>(diameter, softness, brushStrength);
    brush->buildStamp();
}

void SxBrushTool::releaseCursor()
{
    cursorRaster.reset();
    cursorImage = {};
}

float SxBrushTool::canvasZoom() const
{
    auto* canvas = getDocument();
    const float zoom = canvas != nullptr ? canvas->getZoom() : 1.0f;
    // Callers divide by this value, so a zero, negative or non-finite zoom must not get out.
    return std::isfinite(zoom) && zoom > 0.0f ? zoom : 1.0f;
}

int SxBrushTool::touchCount() const
{
    auto* canvas = getDocument();
    // Without a document the answer is 1, which sends events down the single-pointer path.
    return canvas != nullptr ? (int) canvas->getPointerSources().size() : 1;
}

float SxBrushTool::pressureOf(const juce::MouseEvent& event) noexcept
{
    // A plain mouse reports no pressure; it paints at full pressure.
    if (! event.isPressureValid())
        return 1.0f;
    return juce::jlimit(0.0f, 1.0f, event.pressure);
}

int SxBrushTool::stampOpacityFor(float pressure) const noexcept
{
    const float o = strength * 255.0f * pressure;
    // Tested before the cast, because converting a non-finite float to int is undefined. Strength
    // 0.5 at pressure 0.5 gives 63.75, which becomes 63.
    if (! std::isfinite(o))
        return 0;
    return juce::jlimit(0, 255, (int) o);
}

// Full strength and pressure come to 0.35. In eraseBrushDab, with weight 1, that takes 89.25 from
// a fully covered byte, so 255 falls to 165, then 75, then 0.
float SxBrushTool::eraseStrengthFor(float pressure) const noexcept { return strength * 0.35f * pressure; }

SxRect SxBrushTool::dabRectangle(const SxPoint& maskPoint)
{
    auto* stamp = brush != nullptr ? brush->getStamp(1.0f) : nullptr;
    // The extra 1 makes up for the integer division: a stamp 21 wide gives 11, which still covers
    // its true half of 10.5.
    const int e = (stamp != nullptr ? stamp->width : 1) / 2 + 1;
    return { maskPoint.x - (float) e, maskPoint.y - (float) e, maskPoint.x + (float) e, maskPoint.y + (float) e };
}

SxPoint SxBrushTool::toMaskPoint(const juce::MouseEvent& event) const
{
    const auto position = event.getPosition();
    SxPoint point((float) position.x, (float) position.y, 1.0f);
    if (auto* canvas = getDocument())
        point = canvas->viewToImagePoint(point);
    // The second mapping, from image space to the callback's own space; without a callback the two
    // are taken as the same.
    if (callback != nullptr)
        point = callback->mapPoint(point);
    return point;
}

SxWaitingMaskDabs::DabEffect SxBrushTool::dabEffect() const noexcept
{
    return mode != SxBrushMode::paint ? SxWaitingMaskDabs::DabEffect::erase : SxWaitingMaskDabs::DabEffect::stamp;
}

float SxBrushTool::dabAmountFor(float pressure) const noexcept
{
    // The unit depends on the mode: an opacity from 0 to 255 for stamping, a fraction for erasing.
    // An amount is therefore only meaningful together with the dabEffect() of the same mode.
    return mode != SxBrushMode::paint ? eraseStrengthFor(pressure) : (float) stampOpacityFor(pressure);
}

bool SxBrushTool::placeDab(SxImageAlphaByte& mask, const SxPoint& maskPoint, float pressure)
{
    if (brush == nullptr)
        return false;
    SxWaitingMaskDabs::placeDab(mask, maskPoint, dabEffect(), dabAmountFor(pressure), *brush);
    return true;
}

void SxBrushTool::paintDabs(const std::vector<SxPoint>& centres, float pressure, const SxRect& touched)
{
    if (callback == nullptr || brush == nullptr)
        return;

    // Tries the lock without waiting, so input handling does not stall while another thread holds
    // the mask.
    const juce::ScopedTryLock lock(callback->getMaskLock());
    if (! lock.isLocked())
    {
        auto& waiting = callback->getWaitingDabs();
        // The effect, amount and brush are fixed now, so later changes to the tool's settings do
        // not alter the values queued here. No render is requested on this path.
        for (const auto& centre : centres)
            waiting.add(centre, dabEffect(), dabAmountFor(pressure), brush, touched);
        return;
    }

    // Dabs queued earlier go in first to keep the order of the stroke, since stamping and erasing
    // do not give the same result when swapped. Their area joins the render request below.
    SxRect area = callback->placeWaitingDabs();
    auto* mask = callback->getMaskImage();
    if (mask == nullptr || ! mask->isValid())
        return;
    for (const auto& centre : centres)
        placeDab(*mask, centre, pressure);
    unionDirtyRect(area, touched);
    requestRegionRender(area);
}

void SxBrushTool::requestRegionRender(const SxRect& rect)
{
    canvasFrame.renderRegion(rect, false);
}

juce::Rectangle<int> SxBrushTool::cursorSquare(const SxPoint& centre, float halfSide) const
{
    // Rounds outwards with a pixel to spare: centre 50 with half side 10.5 starts at 38 and is 24
    // wide, which covers 39.5 to 60.5.
    const int left = (int) std::floor(centre.x - halfSide) - 1;
    const int top = (int) std::floor(centre.y - halfSide) - 1;
    const int side = (int) std::ceil(halfSide * 2.0f) + 3;
    return { left, top, side, side };
}

void SxBrushTool::repaintCursorAround(juce::Point<int> newPosition)
{
    auto* canvas = getDocument();
    // The raster is twice the shown size, so a quarter of its width is half the side of the cursor
    // on screen; the 1 is a margin.
    const float c = (cursorRaster != nullptr ? (float) cursorRaster->width : 0.0f) * 0.25f + 1.0f;
    const SxPoint newPoint((float) newPosition.x, (float) newPosition.y, 1.0f);

    if (canvas != nullptr)
    {
        auto area = cursorSquare(newPoint, c);
        // The old square is repainted along with the new one, or the previous cursor would stay
        // visible. pointerPosition may therefore change only after this.
        if (pointerKnown(pointerPosition))
            area = area.getUnion(cursorSquare(pointerPosition, c));
        canvas->repaint(area);
    }
    pointerPosition = newPoint;
}

//==============================================================================
void SxBrushTool::setActive(bool shouldBeActive)
{
    // Comes first because updateCursor() does nothing while isActive() is false.
    SxTool::setActive(shouldBeActive);
    updateCursor();
}

void SxBrushTool::updateCursor()
{
    auto* canvas = getDocument();
    if (canvas == nullptr || ! isActive())
        return;

    // The builders can return early, for instance on a size out of range; dropping the old picture
    // first means no outdated cursor remains.
    releaseCursor();
    const float zoom = canvasZoom();
    if (outlineCursor)
        buildOutlineCursor(zoom);
    else
        buildStampCursor(zoom);

    canvas->setMouseCursor(juce::MouseCursor::NoCursor);
}

void SxBrushTool::buildOutlineCursor(float zoom)
{
    // Twice the shown diameter, drawn in by up to 15 percent as softness grows. With softness 0,
    // size 40 and zoom 1.5, d is 80 and side is 120, which drawBrushCursor shows 60 wide.
    const float d = 2.0f * (float) (int) ((1.0f - juce::jlimit(0.0f, 0.15f, softness * 0.15f)) * size);
    const int side = (int) (d * zoom);
    if (side < 1 || side > 16384)
        return;

    juce::Image picture(juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    {
        juce::Graphics g(picture);
        // Leaves 3 pixels on each side, enough for the outer half of the 4 pixel line. The
        // narrower white line on top leaves a dark edge on both sides, so the ring shows on light
        // and dark pictures.
        const float extent = d * zoom - 6.0f;
        g.setColour(juce::Colours::black.withAlpha((juce::uint8) 100));
        g.drawEllipse(3.0f, 3.0f, extent, extent, 4.0f);
        g.setColour(juce::Colours::white);
        g.drawEllipse(3.0f, 3.0f, extent, extent, 2.0f);
    }

    SxOwned<SxImageRgbaBytes> raster(new SxImageRgbaBytes(picture));
    if (! raster->isValid())
        return;
    // Raster and picture are stored only once both exist, as drawBrushCursor needs the pair.
    cursorRaster = std::move(raster);
    cursorImage = picture;
}

void SxBrushTool::buildStampCursor(float zoom)
{
    // Also twice the shown size: size 40 at zoom 2 gives 160, drawn 80 wide. The range check keeps
    // a high zoom from asking for an enormous raster.
    const int diameter = (int) (2.0f * zoom * size);
    if (diameter < 1 || diameter > 16384)
        return;

    SxBrush shape((float) diameter, brush != nullptr ? brush->softness : softness,
                  brush != nullptr ? brush->strength : strength);
    shape.buildStamp();
    auto* stamp = shape.getStamp(1.0f);
    if (stamp == nullptr)
        return;

    auto raster = makeStampCursorRaster(*stamp, stampCursorRimValue, stampCursorRimGrey);
    if (raster == nullptr)
        return;
    // Converted before the move below, which leaves raster empty.
    cursorImage = toJuceImage(*raster);
    cursorRaster = std::move(raster);
}

void SxBrushTool::drawBrushCursor(juce::Graphics& g, const SxRect& imageArea)
{
    juce::ignoreUnused(imageArea);
    if (cursorRaster == nullptr || ! cursorImage.isValid() || ! pointerKnown(pointerPosition))
        return;

    const float c = (float) cursorRaster->width * 0.25f;
    g.drawImage(cursorImage, juce::Rectangle<float>(pointerPosition.x - c, pointerPosition.y - c, c * 2.0f, c * 2.0f));
}

void SxBrushTool::paintOver(juce::Graphics& g, const SxRect& imageArea)
{
    auto* mask = callback != nullptr ? callback->getMaskImage() : nullptr;
    auto* canvas = getDocument();
    // The red overlay shows only between press and release; documentMouseUp repaints the document
    // to remove it.
    if (mask != nullptr && mask->isValid() && ! hideMaskOverlay && buttonDown && canvas != nullptr)
    {
        SxImageRgbaBytes overlay(mask->width, mask->height);
        if (overlay.isValid())
        {
            overlay.clear();
            overlay.fillColourThroughMask(opaqueRed, *mask);
            // Mapping the two corners of the mask lets the overlay follow the canvas's zoom and
            // scroll position.
            const auto topLeft = canvas->imageToViewPoint(SxPoint(0.0f, 0.0f, 1.0f));
            const auto bottomRight = canvas->imageToViewPoint(SxPoint((float) mask->width, (float) mask->height, 1.0f));
            g.drawImage(toJuceImage(overlay), juce::Rectangle<float>::leftTopRightBottom(topLeft.x, topLeft.y,
                                                                                         bottomRight.x, bottomRight.y));
        }
    }
    drawBrushCursor(g, imageArea);
}

//==============================================================================
bool SxBrushTool::pressGoesToPinch(const juce::MouseEvent& event)
{
    const int touches = touchCount();
    if (touches == 2)
    {
        twoFinger = true;
        SxTool::documentMouseDown(event);
        return true;
    }
    // Any other count, or a finger pressed before a pinch has fully ended, is swallowed: the press
    // neither paints nor reaches SxTool.
    return touches != 1 || twoFinger;
}

bool SxBrushTool::fitBrushToZoom(float pressure)
{
    if (! zoomRelativeSize)
        return false;
    // Keeps the brush the same size on screen: size 40 becomes 20 image pixels at zoom 2 and 80 at
    // zoom 0.5, but never less than 1.
    const int wanted = std::max(1, (int) (size / canvasZoom()));
    if (brush != nullptr && (float) wanted == brush->diameter)
        return false;
    rebuildBrush((float) wanted, strength * pressure);
    return true;
}

void SxBrushTool::documentMouseDown(const juce::MouseEvent& event)
{
    buttonDown = true;
    strokeDrawn = false;
    if (pressGoesToPinch(event))
        return;

    const float pressure = pressureOf(event);
    fitBrushToZoom(pressure);

    // Stored before the mask is checked, so a drag has a starting point even when there is no mask
    // yet.
    lastPoint = toMaskPoint(event);
    dirtyRect = SxRect::emptyStart;

    auto* mask = callback != nullptr ? callback->getMaskImage() : nullptr;
    if (mask == nullptr || ! mask->isValid())
        return;

    const auto rect = dabRectangle(lastPoint);
    unionDirtyRect(dirtyRect, rect);
    paintDabs({ lastPoint }, pressure, rect);
}

void SxBrushTool::documentMouseDrag(const juce::MouseEvent& event)
{
    if (touchCount() != 1 || twoFinger)
    {
        SxTool::documentMouseDrag(event);
        return;
    }

    repaintCursorAround(event.getPosition());

    const SxPoint p0 = lastPoint;
    const SxPoint p1 = toMaskPoint(event);
    auto* stamp = brush != nullptr ? brush->getStamp(1.0f) : nullptr;
    const float stampWidth = (float) (stamp != nullptr ? stamp->width : 1);
    const float spacing = finiteOr(callback != nullptr ? callback->getDabSpacing(stampWidth) : stampWidth / 5.0f, 0.0f);
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float m = std::sqrt(dx * dx + dy * dy);

    // Short moves add up until they reach the spacing.
    if (spacing > 0.0f && m < spacing)
        return;

    auto* mask = callback != nullptr ? callback->getMaskImage() : nullptr;
    if (mask == nullptr || ! mask->isValid())
    {
        // The point still moves on, so a mask that turns up mid-stroke is not painted across the
        // stretch passed without one.
        lastPoint = p1;
        return;
    }

    const float pressure = pressureOf(event);
    SxRect segment = dabRectangle(p1);
    std::vector<SxPoint> centres;
    // A move of 50 with a spacing of 12 gives 4 dabs, at 12, 24, 36 and 48 from p0 along the line.
    const int n = spacing > 0.0f ? (int) (m / spacing) : 0;
    if (n < 1)
    {
        // Only a spacing of 0 gets here: one dab per event.
        centres.push_back(p1);
    }
    else
    {
        const float ux = dx / m, uy = dy / m;
        for (int i = 1; i <= n; ++i)
        {
            const SxPoint dab(p0.x + ux * spacing * (float) i, p0.y + uy * spacing * (float) i, 1.0f);
            centres.push_back(dab);
            unionDirtyRect(segment, dabRectangle(dab));
        }
    }

    // The next segment starts at the pointer and not at the last dab, so the remainder, 2 in that
    // example, is not carried over.
    lastPoint = p1;
    unionDirtyRect(dirtyRect, segment);
    strokeDrawn = true;
    paintDabs(centres, pressure, segment);
}

void SxBrushTool::documentMouseUp(const juce::MouseEvent& event)
{
    buttonDown = false;
    const int touches = getDocument() != nullptr ? (int) getDocument()->getPointerSources().size() : 0;

    if (touches > 0 || twoFinger)
    {
        if (touches == 1)
            SxTool::documentMouseUp(event);
    }
    else
    {
        // True only after a drag has placed dabs. A plain click therefore gets one more dab at the
        // release, on top of the one from the press.
        if (! strokeDrawn)
        {
            lastPoint = toMaskPoint(event);
            auto* mask = callback != nullptr ? callback->getMaskImage() : nullptr;
            if (mask != nullptr && mask->isValid())
            {
                const auto rect = dabRectangle(lastPoint);
                unionDirtyRect(dirtyRect, rect);
                paintDabs({ lastPoint }, pressureOf(event), rect);
            }
        }
        if (callback != nullptr)
            callback->strokeEnded(this);
    }

    // Cleared only when no finger is left, so lifting one finger of a pinch does not let the other
    // paint.
    if (touches == 0)
        twoFinger = false;
    repaintDocument();
}

void SxBrushTool::documentMouseMove(const juce::MouseEvent& event) { repaintCursorAround(event.getPosition()); }

void SxBrushTool::documentMouseEnter(const juce::MouseEvent&)
{
    if (auto* canvas = getDocument())
        canvas->setMouseCursor(juce::MouseCursor::NoCursor);
}

void SxBrushTool::documentMouseExit(const juce::MouseEvent& event)
{
    repaintCursorAround(event.getPosition());
    // Comes after the repaint request, which needs the old position; drawBrushCursor then finds no
    // pointer and leaves that area without a cursor.
    pointerPosition = SxPoint(noPointer, noPointer, 1.0f);
    if (auto* canvas = getDocument())
        canvas->setMouseCursor(juce::MouseCursor::NormalCursor);
}

//==============================================================================
void SxBrushTool::setOpacity(float newStrength)
{
    // A non-finite value is replaced before the clamp, so the current strength stays in force.
    strength = juce::jlimit(0.0f, 1.0f, finiteOr(newStrength, strength));
    rebuildBrush((float) std::max(1, (int) size), strength);
    if (isActive())
        updateCursor();
}

void SxBrushTool::setSoftness(float newSoftness)
{
    softness = juce::jlimit(0.0f, 1.0f, finiteOr(newSoftness, softness));
    rebuildBrush((float) std::max(1, (int) size), strength);
    if (isActive())
        updateCursor();
}

void SxBrushTool::setBrushSize(float newSize)
{
    const float oldSize = size;
    size = std::max(1.0f, finiteOr(newSize, size));
    rebuildBrush((float) std::max(1, (int) size), strength);
    if (isActive())
        updateCursor();

    auto* canvas = getDocument();
    if (canvas != nullptr && pointerKnown(pointerPosition))
    {
        // Uses the larger size so that a shrinking cursor is wiped completely: going from 60 to 20
        // at zoom 2 repaints a half side of (30 + 1) x 2 = 62.
        const float c = (std::max(oldSize, size) * 0.5f + 1.0f) * canvasZoom();
        canvas->repaint(cursorSquare(pointerPosition, c));
    }
}
