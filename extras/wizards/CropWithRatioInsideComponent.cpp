/*
 * Draws the picture with a movable crop frame and keeps that crop inside the picture at the
 * reference's proportions. imageRect is where the picture lies and cropRect the chosen part, both
 * in component coordinates with inclusive edges; the controller exchanges the crop as fractions
 * from 0 to 1. layOutImageRect has to succeed before the rest has meaning, and setCropNormalized
 * calls it for that reason. A drag runs from mouseDown, which picks a grab mode, to mouseDrag,
 * which moves the crop or resizes it and repaints.
 */
#include "extras/wizards/CropWithRatioInsideComponent.h"

#include "core/SxImageRgbaBytes.h"
#include "extras/wizards/CropWithRatioController.h"
#include "ui/kit/SxInterfaceArt.h"

#include <cmath>

namespace
{
float inclusiveWidth(const SxRect& r) { return r.right - r.left + 1.0f; }
float inclusiveHeight(const SxRect& r) { return r.bottom - r.top + 1.0f; }

// Turns inclusive edges into a drawable size: 0 to 99 is 100 wide.
juce::Rectangle<float> toArea(const SxRect& r) { return { r.left, r.top, inclusiveWidth(r), inclusiveHeight(r) }; }

float cropDistance(float x, float y, float cornerX, float cornerY) { return std::hypot(x - cornerX, y - cornerY); }
} // namespace

CropWithRatioInsideComponent::CropWithRatioInsideComponent(CropWithRatioController& owner) : controller(owner)
{
    // Same order as the points in paint: top left, top right, bottom left, bottom right.
    const char* const art[] = { "crop_corner_tl", "crop_corner_tr", "crop_corner_bl", "crop_corner_br" };
    for (int i = 0; i < 4; ++i)
        corners[i] = sxGetInterfaceArt(art[i]);
}

bool CropWithRatioInsideComponent::isImageRectSet() const noexcept
{
    // A rectangle of zeros means not laid out yet.
    return imageRect.left != 0.0f || imageRect.top != 0.0f || imageRect.right != 0.0f || imageRect.bottom != 0.0f;
}

// Places the picture once; later calls return early, so a change of size does not move it or lose
// the crop.
void CropWithRatioInsideComponent::layOutImageRect()
{
    const auto* source = controller.getSource();
    if (isImageRectSet() || source == nullptr || source->width <= 0 || source->height <= 0 || getWidth() <= 0
        || getHeight() <= 0)
        return;
    const float sourceWidth = (float) source->width, sourceHeight = (float) source->height;
    const float ratio = sourceWidth / sourceHeight;
    const float scale = juce::jmin((float) getWidth() / sourceWidth, (float) getHeight() / sourceHeight);
    SxRect fitted(0.0f, 0.0f, sourceWidth - 1.0f, sourceHeight - 1.0f);
    aspectFitRect(fitted, SxRect(0.0f, 0.0f, std::trunc(sourceWidth * scale) - 1.0f, std::trunc(sourceHeight * scale) - 1.0f));
    const float fittedWidth = inclusiveWidth(fitted), fittedHeight = inclusiveHeight(fitted);
    // The margins keep the source's ratio, so taking four of each off the fitted size keeps the
    // aspect.
    const float marginX = ratio >= 1.0f ? 10.0f : 10.0f * ratio;
    const float marginY = ratio >= 1.0f ? 10.0f / ratio : 10.0f;

    SxRect laid;
    // For a 1000 by 500 source in a 600 by 500 component, fitted to 600 by 300, the margins are 10
    // and 5. Left is (600 - 580) / 2 + 10 = 20 and right 579; top is (500 - 290) / 2 + 5 = 110 and
    // bottom 389. The picture is then 560 by 280 and centred.
    laid.left = (float) ((getWidth() - (int) (fittedWidth - 2.0f * marginX)) / 2) + marginX;
    laid.top = (float) ((getHeight() - (int) (fittedHeight - 2.0f * marginY)) / 2) + marginY;
    laid.right = laid.left + fittedWidth - 4.0f * marginX - 1.0f;
    laid.bottom = laid.top + fittedHeight - 4.0f * marginY - 1.0f;
    // The margins can eat up a tiny picture: at 30 by 30, taking off 40 puts right before left. It
    // then gets about 85% of the fitted size instead, here 25 by 25, centred without margins.
    if (laid.left > laid.right || laid.top > laid.bottom)
    {
        const float w = std::trunc(0.85f * fitted.right - 0.85f * fitted.left + 1.0f);
        const float h = std::trunc(0.85f * fitted.bottom - 0.85f * fitted.top + 1.0f);
        laid.left = (float) ((getWidth() - (int) w) / 2);
        laid.top = (float) ((getHeight() - (int) h) / 2);
        laid.right = laid.left + w - 1.0f;
        laid.bottom = laid.top + h - 1.0f;
    }
    imageRect = { std::trunc(laid.left), std::trunc(laid.top), std::trunc(laid.right), std::trunc(laid.bottom) };
    // The crop starts as the whole picture, the state fitCropToAspect tests for.
    cropRect = imageRect;
}

void CropWithRatioInsideComponent::setCropNormalized(SxRect fractions)
{
    layOutImageRect();
    // NaN and both infinities become 0, since limiting a NaN would not give a usable edge.
    auto clampFraction = [](float f) { return std::isfinite(f) ? juce::jlimit(0.0f, 1.0f, f) : 0.0f; };
    const float w = inclusiveWidth(imageRect) - 1.0f, h = inclusiveHeight(imageRect) - 1.0f;
    // With the picture from 20 to 579 the span is 559: a fraction of 0.25 gives 159.75, cut to
    // 159, and 1 gives 579, the last edge.
    cropRect.left = std::trunc(w * clampFraction(fractions.left) + imageRect.left);
    cropRect.top = std::trunc(h * clampFraction(fractions.top) + imageRect.top);
    cropRect.right = std::trunc(w * clampFraction(fractions.right) + imageRect.left);
    cropRect.bottom = std::trunc(h * clampFraction(fractions.bottom) + imageRect.top);
    repaint();
}

SxRect CropWithRatioInsideComponent::getCropNormalized() const
{
    // An axis one pixel wide maps to its whole extent, as in the crop pane.
    const float w = juce::jmax(1.0f, inclusiveWidth(imageRect) - 1.0f);
    const float h = juce::jmax(1.0f, inclusiveHeight(imageRect) - 1.0f);
    // Right and bottom are measured back from the far edge, so a crop that touches it gives
    // exactly 1.
    return { (cropRect.left - imageRect.left) / w, (cropRect.top - imageRect.top) / h,
             1.0f - (imageRect.right - cropRect.right) / w, 1.0f - (imageRect.bottom - cropRect.bottom) / h };
}

float CropWithRatioInsideComponent::getAspectRatio() const
{
    // Without a reference, or with an empty one, the crop is a square.
    const auto* reference = controller.getReference();
    if (reference == nullptr || reference->width <= 0 || reference->height <= 0)
        return 1.0f;
    return (float) reference->width / (float) reference->height;
}

void CropWithRatioInsideComponent::constrainToAspect(float& width, float& height) const
{
    // A wide reference keeps the width and derives the height; a tall or square one does the
    // reverse. At ratio 1.5, 300 by 300 becomes 300 by 200; at 0.5, 150 by 300. The derived side
    // can also grow, so callers run limitToImage afterwards.
    const float ratio = getAspectRatio();
    if (ratio > 1.0f)
        height = width / ratio;
    else
        width = height * ratio;
}

void CropWithRatioInsideComponent::fitCropToAspect()
{
    // Only an untouched crop is fitted. Exact comparison works because layOutImageRect copies one
    // rectangle to the other.
    if (cropRect.left != imageRect.left || cropRect.top != imageRect.top || cropRect.right != imageRect.right
        || cropRect.bottom != imageRect.bottom)
        return;
    float width = cropRect.right - cropRect.left, height = cropRect.bottom - cropRect.top;
    constrainToAspect(width, height);
    limitToImage(width, height, imageRect.right - imageRect.left, imageRect.bottom - imageRect.top);
    // The centre stays. With the picture at 20 to 579 by 110 to 389 and a square reference, 559 by
    // 279 becomes 279 by 279, and the crop runs from 160 to 439 across.
    const float centreX = (cropRect.left + cropRect.right) / 2.0f, centreY = (cropRect.top + cropRect.bottom) / 2.0f;
    cropRect = { centreX - width / 2.0f, centreY - height / 2.0f, centreX + width / 2.0f, centreY + height / 2.0f };
    repaint();
}

void CropWithRatioInsideComponent::limitToImage(float& width, float& height, float roomX, float roomY) const
{
    // Each step scales both sides by the same factor, which keeps the aspect. The second can only
    // shrink, so the first limit still holds: 400 by 200 in a room of 300 by 100 becomes 300 by
    // 150, then 200 by 100. The tests against 0 keep the divisions valid.
    if (width > roomX && width > 0.0f)
    {
        height *= roomX / width;
        width = roomX;
    }
    if (height > roomY && height > 0.0f)
    {
        width *= roomY / height;
        height = roomY;
    }
}

void CropWithRatioInsideComponent::mouseDown(const juce::MouseEvent& event)
{
    const float x = event.position.x, y = event.position.y;
    mousePoint = SxPoint(x, y);
    const auto& c = cropRect;
    // Corners are tested before the inside, so near a corner resizing wins over moving. The reach
    // also extends outside the crop, and where reaches overlap the first match counts.
    if (cropDistance(x, y, c.left, c.top) <= cornerReach)
        grabMode = grabTopLeft;
    else if (cropDistance(x, y, c.right, c.top) <= cornerReach)
        grabMode = grabTopRight;
    else if (cropDistance(x, y, c.left, c.bottom) <= cornerReach)
        grabMode = grabBottomLeft;
    else if (cropDistance(x, y, c.right, c.bottom) <= cornerReach)
        grabMode = grabBottomRight;
    else if (isImageRectSet() && x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
        grabMode = grabMove;
    else
        grabMode = grabNothing;
    repaint();
}

void CropWithRatioInsideComponent::dragCorner(float x, float y)
{
    const bool left = grabMode == grabTopLeft || grabMode == grabBottomLeft;
    const bool top = grabMode == grabTopLeft || grabMode == grabTopRight;
    // The corner opposite the dragged one stays.
    const float fixedX = left ? cropRect.right : cropRect.left;
    const float fixedY = top ? cropRect.bottom : cropRect.top;
    // Holds the point on its own side of the fixed corner, so the crop cannot turn over. The
    // smallest side applies before the aspect, so the derived side may end up shorter.
    x = left ? juce::jmin(x, fixedX - smallestSide) : juce::jmax(x, fixedX + smallestSide);
    y = top ? juce::jmin(y, fixedY - smallestSide) : juce::jmax(y, fixedY + smallestSide);
    float width = std::abs(x - fixedX), height = std::abs(y - fixedY);
    constrainToAspect(width, height);
    // The room runs from the fixed corner to the picture's edge on the dragged side. With right
    // fixed at 439 and the picture starting at 20, it is 419.
    limitToImage(width, height, left ? fixedX - imageRect.left : imageRect.right - fixedX,
                 top ? fixedY - imageRect.top : imageRect.bottom - fixedY);
    if (left)
        cropRect.left = fixedX - width;
    else
        cropRect.right = fixedX + width;
    if (top)
        cropRect.top = fixedY - height;
    else
        cropRect.bottom = fixedY + height;
}

void CropWithRatioInsideComponent::moveCrop(float x, float y)
{
    // The offset is the last point minus the new one, so moving right makes it negative. For a
    // crop from 160 to 439 in a picture from 20 to 579 it is held between -140 and 140: a drag of
    // 200 to the right shifts the crop by 140, to 300 to 579. Both edges take the same offset, so
    // the size stays.
    float offsetX = mousePoint.x - x, offsetY = mousePoint.y - y;
    // The crop moves by minus the offset and stays inside the image.
    offsetX = juce::jlimit(cropRect.right - imageRect.right, cropRect.left - imageRect.left, offsetX);
    offsetY = juce::jlimit(cropRect.bottom - imageRect.bottom, cropRect.top - imageRect.top, offsetY);
    cropRect.left -= offsetX;
    cropRect.right -= offsetX;
    cropRect.top -= offsetY;
    cropRect.bottom -= offsetY;
}

void CropWithRatioInsideComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (grabMode == grabNothing)
        return;
    const float x = juce::jlimit(imageRect.left, imageRect.right, event.position.x);
    const float y = juce::jlimit(imageRect.top, imageRect.bottom, event.position.y);
    // Taken before the change, because the old frame has to be erased as well.
    const auto before = toArea(cropRect);
    if (grabMode == grabMove)
        moveCrop(x, y);
    else
        dragCorner(x, y);
    // Each drag event moves the crop from the previous point, so a crop stopped at an edge follows
    // again as soon as the mouse turns back.
    mousePoint = SxPoint(x, y);
    // The extra 45 pixels cover what is drawn beyond the crop, such as the corner images, which
    // reach 10 pixels past their points.
    repaint(before.getUnion(toArea(cropRect)).expanded(45.0f).getSmallestIntegerContainer());
}

void CropWithRatioInsideComponent::paint(juce::Graphics& g)
{
    const auto& picture = controller.getPreview();
    // The controller frees its source during apply, and a paint after that draws nothing.
    if (controller.getSource() == nullptr || !picture.isValid())
        return;
    const auto image = toArea(imageRect);
    const auto crop = toArea(cropRect);
    g.setOpacity(1.0f);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    {
        juce::Graphics::ScopedSaveState outside(g);
        g.excludeClipRegion(crop.getSmallestIntegerContainer());
        g.drawImage(picture, image, juce::RectanglePlacement::stretchToFit);
    }
    // An alpha of 160 times 0.6 is 96 of 255, a dark veil of about 38% over the whole picture. The
    // crop is drawn again on top of it, at full brightness.
    g.setColour(juce::Colour(15, 15, 15).withAlpha((juce::uint8) 160).withMultipliedAlpha(0.6f));
    g.fillRect(image);
    {
        juce::Graphics::ScopedSaveState inside(g);
        g.reduceClipRegion(crop.getSmallestIntegerContainer());
        // Images are drawn with the current opacity, so without this the veil's alpha would fade
        // the crop too.
        g.setOpacity(1.0f);
        g.drawImage(picture, image, juce::RectanglePlacement::stretchToFit);
    }
    g.setColour(juce::Colours::white);
    g.drawRect(crop, 3.0f);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    const juce::Point<float> points[] = { crop.getTopLeft(), crop.getTopRight(), crop.getBottomLeft(), crop.getBottomRight() };
    for (int i = 0; i < 4; ++i)
        g.drawImage(corners[i], juce::Rectangle<float>(20.0f, 20.0f).withCentre(points[i]));
}
