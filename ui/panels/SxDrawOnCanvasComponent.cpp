/*
 * Turns mouse strokes into brush dabs on a borrowed mask and shows that mask as a grey image. A
 * press starts a stroke, a drag adds evenly spaced points to it, and a release reports all strokes
 * to the callback. Points are stored in surface pixels and converted by toMask just before each
 * dab. The display is a separate copy of the mask, so whatever changes the mask must also refresh
 * the display, wholly through refreshImage or in part through copyMaskAreaToDisplay.
 */
#include "ui/panels/SxDrawOnCanvasComponent.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"

#include <algorithm>
#include <cmath>

namespace
{
void whitenDrawingMask(SxImageAlphaByte& mask)
{
    if (mask.isValid())
        std::fill(mask.pixels, mask.pixels + (size_t) mask.width * (size_t) mask.height, (uint8_t) 255);
}
} // namespace

SxDrawOnCanvasComponent::SxDrawOnCanvasComponent(const juce::String& name, SxDrawOnCanvasComponentCallback* owner)
    : SxComponent(name), callback(owner), brush(std::make_unique<SxBrush>((float) defaultBrushDiameter, 1.0f, 1.0f))
{
    brush->buildStamp();
}

SxDrawOnCanvasComponent::~SxDrawOnCanvasComponent() = default;

juce::Point<float> SxDrawOnCanvasComponent::toMask(juce::Point<float> surfacePoint) const
{
    // With no mask or an empty surface the point comes back unchanged, which also avoids a
    // division by zero. On a 700 x 250 surface over a 1400 x 500 mask, (100, 50) becomes (200,
    // 100).
    if (mask == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return surfacePoint;
    return { surfacePoint.x * (float) mask->width / (float) getWidth(),
             surfacePoint.y * (float) mask->height / (float) getHeight() };
}

void SxDrawOnCanvasComponent::setMask(SxImageAlphaByte* newMask)
{
    mask = newMask;
    if (mask != nullptr)
        refreshImage();
}

void SxDrawOnCanvasComponent::setStrokes(SxDrawnStrokes newStrokes)
{
    strokes = std::move(newStrokes);
    if (mask != nullptr)
        refreshImage();
}

void SxDrawOnCanvasComponent::clearDrawing()
{
    // Whitens the owner's pixels directly; detach the mask first to drop only the strokes.
    if (mask != nullptr)
        whitenDrawingMask(*mask);
    strokes.clear();
    refreshImage();
}

void SxDrawOnCanvasComponent::setBrushSize(float size)
{
    // A diameter below 1 would give a dab spacing of 0.
    const int diameter = std::isfinite(size) ? juce::jmax(1, (int) size) : brushDiameter;
    // The fraction is cut off, so 7.9 gives 7. Dabs already on the mask keep their old size until
    // redrawStrokes replays them with the new brush.
    brushDiameter = diameter;
    brush = std::make_unique<SxBrush>((float) diameter, 1.0f, 1.0f);
}

void SxDrawOnCanvasComponent::refreshImage()
{
    if (mask != nullptr)
        mask->toJuceImage(display);
    else
        display = {};
    repaint();
}

int SxDrawOnCanvasComponent::stampWidth()
{
    auto* stamp = brush->getStamp(1.0f);
    return stamp != nullptr ? stamp->width : 1;
}

void SxDrawOnCanvasComponent::copyMaskAreaToDisplay(juce::Rectangle<int> maskArea)
{
    if (mask == nullptr || !display.isValid())
        return;
    // Dabs near an edge reach past the mask, so the area is clipped before any pixel is addressed.
    const auto area = maskArea.getIntersection({ 0, 0, mask->width, mask->height });
    if (area.isEmpty())
        return;
    juce::Image::BitmapData pixels(display, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto v = mask->pixels[(size_t) (area.getY() + y) * (size_t) mask->width + (size_t) (area.getX() + x)];
            pixels.setPixelColour(x, y, juce::Colour(v, v, v));
        }
}

void SxDrawOnCanvasComponent::updateImageRegion(const juce::Rectangle<float>& surfaceArea)
{
    if (mask == nullptr)
        return;
    const auto topLeft = toMask(surfaceArea.getTopLeft());
    const auto bottomRight = toMask(surfaceArea.getBottomRight());
    // The right and bottom edges are exclusive; adding 1 takes in a partly covered pixel, so an
    // edge at 10.3 becomes 11 and pixel 10 is copied.
    copyMaskAreaToDisplay(juce::Rectangle<int>::leftTopRightBottom((int) topLeft.x, (int) topLeft.y,
                                                                   (int) bottomRight.x + 1, (int) bottomRight.y + 1));
    repaint();
}

void SxDrawOnCanvasComponent::dabAt(const SxPoint& surfacePoint, juce::Rectangle<int>& changedMaskArea)
{
    const auto onMask = toMask({ surfacePoint.x, surfacePoint.y });
    // Only the copy moves to mask coordinates; the stored stroke stays in surface pixels. Callers
    // must have checked that there is a mask.
    SxPoint point = surfacePoint;
    point.x = onMask.x;
    point.y = onMask.y;
    eraseBrushDab(*mask, nullptr, point, *brush, 1.0f);
    const int half = stampWidth() / 2 + 1;
    // The margin covers the stamp and rounding. With a stamp 15 wide, half is 8, so a dab at x =
    // 100.4 marks 92 up to but not including 110.
    const auto dab = juce::Rectangle<int>::leftTopRightBottom((int) std::floor(onMask.x) - half, (int) std::floor(onMask.y) - half,
                                                              (int) std::ceil(onMask.x) + half + 1,
                                                              (int) std::ceil(onMask.y) + half + 1);
    changedMaskArea = changedMaskArea.isEmpty() ? dab : changedMaskArea.getUnion(dab);
}

void SxDrawOnCanvasComponent::mouseDown(const juce::MouseEvent& event)
{
    if (!acceptsMouse())
        return;
    const SxPoint point(event.position.x, event.position.y);
    // Each press opens its own stroke, and mouseDrag extends the last one in the list.
    strokes.emplace_back();
    strokes.back().push_back(point);
    juce::Rectangle<int> changed;
    dabAt(point, changed);
    copyMaskAreaToDisplay(changed);
    repaint();
}

void SxDrawOnCanvasComponent::mouseDrag(const juce::MouseEvent& event)
{
    // The list can be empty in mid-drag when the drawing was cleared after the press.
    if (!acceptsMouse() || strokes.empty() || strokes.back().empty())
        return;
    auto& stroke = strokes.back();
    // A copy, because the loop appends to the stroke while every step is still measured from this
    // point.
    const SxPoint last = stroke.back();
    const float spacing = juce::jmax(1.0f, (float) stampWidth() / dabSpacingDivisor);
    const float dx = event.position.x - last.x, dy = event.position.y - last.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A short move stores nothing, so slow movement adds up from the same last point until it
    // reaches the spacing.
    if (distance < spacing)
        return;
    // A stamp 15 wide gives a spacing of about 2.14, so a move of 10 makes 4 dabs, the last at
    // about 8.57. The remainder is not lost, since the next drag measures from that last dab.
    const int steps = (int) (distance / spacing);
    juce::Rectangle<int> changed;
    for (int i = 1; i <= steps; ++i)
    {
        SxPoint point = last;
        point.x = last.x + (float) i * spacing * dx / distance;
        point.y = last.y + (float) i * spacing * dy / distance;
        stroke.push_back(point);
        dabAt(point, changed);
    }
    copyMaskAreaToDisplay(changed);
    repaint();
}

void SxDrawOnCanvasComponent::mouseUp(const juce::MouseEvent&)
{
    if (!acceptsMouse())
        return;
    repaint();
    // The callback gets a reference to the live list, which later strokes change.
    if (callback != nullptr)
        callback->drawingChanged(this, strokes);
}

void SxDrawOnCanvasComponent::redrawStrokes()
{
    if (mask == nullptr)
        return;
    whitenDrawingMask(*mask);
    // A mask 350 wide gives a scale of 0.5, so a stored x of 200 lands at 100. The brush itself is
    // not scaled.
    const float scaleX = (float) mask->width / strokeSpaceWidth;
    const float scaleY = (float) mask->height / strokeSpaceHeight;
    for (const auto& stroke : strokes)
    {
        // Scaling and smoothing work on a copy, so repeated replays start from the same stored
        // points.
        SxPointList points = stroke;
        for (auto& point : points)
        {
            point.x *= scaleX;
            point.y *= scaleY;
        }
        smoothPointList(points, 1.0f);
        for (const auto& point : points)
            eraseBrushDab(*mask, nullptr, point, *brush, 1.0f);
    }
    refreshImage();
}

void SxDrawOnCanvasComponent::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    // This red is all that shows while there is no mask.
    g.fillAll(juce::Colour(255, 0, 0));
    if (mask != nullptr && display.isValid())
        g.drawImage(display, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
