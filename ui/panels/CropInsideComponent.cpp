/*
 * Shows the photo scaled to fit the component and lets the mouse change a crop rectangle on top of
 * it. layoutImage computes the display rectangle and the preview once; after that the crop
 * rectangle alone changes, through drags, setNormalisedCropRect or a square aspect mode. Both
 * rectangles are kept in component coordinates, and the normalised setter and getter convert from
 * and to fractions of the display. Without a photo and a size there is no preview, and paint draws
 * nothing.
 */
#include "ui/panels/CropInsideComponent.h"

#include "core/SxImageRgbaBytes.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/panels/CropController.h"

#include <cmath>

namespace
{
    constexpr float displayMargin = 10.0f;
    // The fallback for an area too small for the margins shrinks the fitted
    // photo instead.
    constexpr float fallbackScale = 0.85f;
    constexpr float previewOversampling = 1.5f;
    // The square's side as a fraction of the display's shorter side.
    constexpr float squareShare = 0.79999995f;
    constexpr float edgeLineWidth = 3.0f;
    const juce::Colour dimColour = juce::Colour((juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 160);
    constexpr float dimOpacity = 0.6f;

    // The corners' images in the order top-left, top-right, bottom-left,
    // bottom-right.
    const char* const cornerArt[] = { "crop-circle-l.r", "crop-circle-l.l", "crop-circle-u.r", "crop-circle-u.l" };
}

CropInsideComponent::CropInsideComponent(CropController* owningController) : controller(owningController) {}

// --- Layout ---

SxRect CropInsideComponent::fitDisplay(int photoWidth, int photoHeight, int areaWidth, int areaHeight)
{
    // An 800 x 600 photo in a 400 x 400 area has scale 0.5 and aspect 1.33, so mx is 10 and my is
    // 7.5. Scaling one margin by the aspect keeps the display in the photo's proportions.
    const double iw = photoWidth, ih = photoHeight;
    const double scale = juce::jmin(areaWidth / iw, areaHeight / ih);
    const float aspect = (float) (iw / ih);
    float mx = displayMargin, my = displayMargin;
    if (aspect >= 1.0f)
        my = displayMargin / aspect;
    else
        mx = displayMargin * aspect;

    // The photo fitted into the area by the frame's integer fit; the tiny
    // allowance keeps an exact fit (592 / 800 x 800) from truncating to 591.
    SxRect fitted = SxRect::forImage(photoWidth, photoHeight);
    aspectFitRect(fitted, SxRect(0.0f, 0.0f, (float) ((int) (iw * scale + 1.0e-9) - 1),
                                 (float) ((int) (ih * scale + 1.0e-9) - 1)));

    // The margins come off twice, here and again at the far edges below. A fitted 400 x 300 gives
    // w = 380 and h = 285, then left = 10 + 10 = 20 and right = 20 + 380 - 1 - 20 = 379: a display
    // of 360 x 270, still 4:3.
    const int w = (int) ((float) widthOf(fitted) - 2.0f * mx);
    const int h = (int) ((float) heightOf(fitted) - 2.0f * my);
    SxRect display;
    display.left = (float) ((areaWidth - w) / 2) + mx;
    display.top = (float) ((areaHeight - h) / 2) + my;
    display.right = display.left + (float) w - 1.0f - 2.0f * mx;
    display.bottom = display.top + (float) h - 1.0f - 2.0f * my;
    // With a landscape photo fitted to 40 pixels wide or less, right falls below left once the
    // margins are off. The scaled-down rectangle below then takes the display's place.
    if (display.right >= display.left && display.bottom >= display.top)
        return display;

    const SxRect shrunk(fitted.left * fallbackScale, fitted.top * fallbackScale, fitted.right * fallbackScale,
                        fitted.bottom * fallbackScale);
    const int shrunkWidth = widthOf(shrunk), shrunkHeight = heightOf(shrunk);
    display.left = (float) ((areaWidth - shrunkWidth) / 2);
    display.top = (float) ((areaHeight - shrunkHeight) / 2);
    display.right = display.left + (float) shrunkWidth - 1.0f;
    display.bottom = display.top + (float) shrunkHeight - 1.0f;
    return display;
}

// A null result means the caller goes without a preview. The jmax keeps the target at least one
// pixel each way.
SxOwned<SxImageRgbaBytes> CropInsideComponent::rescalePhoto(const SxImageRgbaBytes& photo, int width, int height)
{
    SxOwned<SxImageRgbaBytes> scaled(new (std::nothrow) SxImageRgbaBytes(juce::jmax(1, width), juce::jmax(1, height)));
    if (scaled == nullptr || ! scaled->isValid() || ! photo.isValid())
        return nullptr;
    scaled->drawScaled(photo, SxRect::forImage(photo.width, photo.height),
                       SxRect::forImage(scaled->width, scaled->height), SxRgbaResample::automatic);
    return scaled;
}

juce::Image CropInsideComponent::toFrameworkImage(const SxImageRgbaBytes& raster)
{
    if (! raster.isValid())
        return {};
    juce::Image image(juce::Image::ARGB, raster.width, raster.height, false);
    raster.copyToJuceImage(image, SxRect(), false);
    return image;
}

// A set displayRect marks the layout as done, so later calls, such as those from
// setNormalisedCropRect, leave the current crop alone. The rectangles are set before the preview
// and do not depend on its success.
void CropInsideComponent::layoutImage()
{
    auto* photo = controller != nullptr ? controller->getImage() : nullptr;
    if (! displayRect.isNull() || photo == nullptr || ! photo->isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    displayRect = fitDisplay(photo->width, photo->height, getWidth(), getHeight());
    cropRect = displayRect;
    if (auto preview = rescalePhoto(*photo, (int) (displayWidth() * previewOversampling),
                                    (int) (displayHeight() * previewOversampling)))
        previewImage = toFrameworkImage(*preview);
    repaint();
}

// --- Rectangles and aspect modes ---

void CropInsideComponent::setNormalisedCropRect(float left, float top, float right, float bottom)
{
    layoutImage();
    // The span runs between inclusive edges, so it is one less than the width. With the display
    // from 20 to 379 it is 359: fraction 0 lands on 20, 0.5 on 199.5 and 1 on 379. Fractions are
    // not clamped here.
    const float w = displayWidth() - 1.0f;
    const float h = displayHeight() - 1.0f;
    cropRect = SxRect(displayRect.left + w * left, displayRect.top + h * top, displayRect.left + w * right,
                      displayRect.top + h * bottom);
    repaint();
}

SxRect CropInsideComponent::getNormalisedCropRect() const
{
    // A display one pixel across has no room to choose in: that axis is the
    // whole photo (and no division by zero reaches the frame's cut).
    const float w = displayWidth() - 1.0f;
    const float h = displayHeight() - 1.0f;
    SxRect normalised(0.0f, 0.0f, 1.0f, 1.0f);
    if (w > 0.0f)
    {
        // The inverse of setNormalisedCropRect. The far side is measured back from the display's
        // edge, so a crop touching that edge gives exactly 1; a right edge at 199.5 on a display
        // from 20 to 379 gives 1 - 179.5 / 359 = 0.5.
        normalised.left = (cropRect.left - displayRect.left) / w;
        normalised.right = 1.0f - (displayRect.right - cropRect.right) / w;
    }
    if (h > 0.0f)
    {
        normalised.top = (cropRect.top - displayRect.top) / h;
        normalised.bottom = 1.0f - (displayRect.bottom - cropRect.bottom) / h;
    }
    return normalised;
}

void CropInsideComponent::setAspectMode(AspectMode mode)
{
    aspectMode = mode;
    if (mode == AspectMode::custom)
        return;

    layoutImage();
    const float displayRatio = displayHeight() > 0.0f ? displayWidth() / displayHeight() : 1.0f;
    // The square's width over its height in display fractions. On a 360 x 270 display q is 0.75,
    // so the square spans 0.2 to 0.8 across and 0.1 to 0.9 down, about 215 pixels each way. On a
    // portrait display q is above 1 and the height is cut instead.
    const float q = getAspectRatio() / displayRatio;
    SxRect normalised(0.1f, 0.1f, 0.9f, 0.9f);
    if (q < 1.0f)
    {
        const float half = q * squareShare * 0.5f;
        normalised.left = 0.5f - half;
        normalised.right = 0.5f + half;
    }
    else
    {
        const float half = (squareShare / q) * 0.5f;
        normalised.top = 0.5f - half;
        normalised.bottom = 0.5f + half;
    }
    setNormalisedCropRect(normalised.left, normalised.top, normalised.right, normalised.bottom);
}

CropInsideComponent::AspectMode CropInsideComponent::getAspectMode() const { return aspectMode; }

float CropInsideComponent::getAspectRatio() const
{
    if (aspectMode != AspectMode::custom)
        return 1.0f;
    return displayHeight() > 0.0f ? displayWidth() / displayHeight() : 1.0f;
}

// The smaller side decides, so neither side grows: 100 x 60 becomes 60 x 60 and 50 x 80 becomes 50
// x 50. dragCorner relies on this to stay inside the display after clamping the pointer.
void CropInsideComponent::constrainSize(float& width, float& height) const
{
    if (aspectMode == AspectMode::custom)
        return;
    const float ratio = getAspectRatio();
    if (height > width)
        height = width * ratio;
    else
        width = height * ratio;
}

SxPoint CropInsideComponent::normalisedHeightForWidth(float width) const
{
    if (aspectMode == AspectMode::custom || displayHeight() <= 0.0f)
        return SxPoint(width, width, 1.0f);
    // Dividing by the display's ratio turns a pixel shape into fractions: for a square on a 360 x
    // 270 display, a width of 0.6 needs a height of 0.6 / 0.75 = 0.8.
    const float displayRatio = displayWidth() / displayHeight();
    return SxPoint(width, width / (getAspectRatio() / displayRatio), 1.0f);
}

// --- Mouse ---

int CropInsideComponent::handleAt(juce::Point<float> point) const
{
    const float right = farRight(cropRect), bottom = farBottom(cropRect);
    const juce::Point<float> corners[] = { { cropRect.left, cropRect.top },
                                           { right, cropRect.top },
                                           { cropRect.left, bottom },
                                           { right, bottom } };
    const int cornerHandles[] = { topLeftHandle, topRightHandle, bottomLeftHandle, bottomRightHandle };
    // Corners are tried before the inside, so a press just inside a corner resizes instead of
    // moving. Where the reaches of two corners overlap on a small rectangle, the one earlier in
    // the list wins.
    for (int i = 0; i < 4; ++i)
        if (point.getDistanceFrom(corners[i]) <= handleReach)
            return cornerHandles[i];

    const bool inside = point.x >= cropRect.left && point.x <= cropRect.right && point.y >= cropRect.top
                        && point.y <= cropRect.bottom;
    return ! cropRect.isNull() && inside ? insideHandle : noHandle;
}

void CropInsideComponent::mouseDown(const juce::MouseEvent& e)
{
    pressPoint = e.position;
    grabbedHandle = handleAt(e.position);
    repaint();
}

// The corner opposite the grabbed one stays fixed. The minimum side is applied before the clamp,
// so the display's edge has the last word. With the fixed right edge at 379 and the pointer at
// 370, the left edge stops at 359.
void CropInsideComponent::dragCorner(int handle, float x, float y)
{
    const bool left = handle == topLeftHandle || handle == bottomLeftHandle;
    const bool top = handle == topLeftHandle || handle == topRightHandle;
    auto clampX = [this](float v) { return juce::jlimit(displayRect.left, farRight(displayRect), v); };
    auto clampY = [this](float v) { return juce::jlimit(displayRect.top, farBottom(displayRect), v); };

    const float nx = clampX(left ? juce::jmin(x, cropRect.right - minimumSide) : juce::jmax(x, cropRect.left + minimumSide));
    const float ny = clampY(top ? juce::jmin(y, cropRect.bottom - minimumSide) : juce::jmax(y, cropRect.top + minimumSide));
    float w = left ? cropRect.right - nx : nx - cropRect.left;
    float h = top ? cropRect.bottom - ny : ny - cropRect.top;
    constrainSize(w, h);

    if (left)
        cropRect.left = cropRect.right - w;
    else
        cropRect.right = cropRect.left + w;
    if (top)
        cropRect.top = cropRect.bottom - h;
    else
        cropRect.bottom = cropRect.top + h;
}

// The limits are the distances to the display's edges: with 9 pixels free on the right, a step of
// 25 becomes 9. They are in order as long as the crop rectangle lies inside the display.
void CropInsideComponent::moveBy(float dx, float dy)
{
    // The step is cut short where the rectangle would leave the display, so
    // the rectangle slides along an edge with its size kept.
    dx = juce::jlimit(displayRect.left - cropRect.left, displayRect.right - cropRect.right, dx);
    dy = juce::jlimit(displayRect.top - cropRect.top, displayRect.bottom - cropRect.bottom, dy);
    cropRect = SxRect(cropRect.left + dx, cropRect.top + dy, cropRect.right + dx, cropRect.bottom + dy);
}

void CropInsideComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (grabbedHandle == noHandle)
        return;

    const float x = juce::jlimit(displayRect.left, farRight(displayRect), e.position.x);
    const float y = juce::jlimit(displayRect.top, farBottom(displayRect), e.position.y);
    const auto before = areaOf(cropRect);
    if (grabbedHandle == insideHandle)
        moveBy(x - pressPoint.x, y - pressPoint.y);
    else
        dragCorner(grabbedHandle, x, y);

    // Each drag event is a step from the previous pointer position. Movement that moveBy cut off
    // at an edge is not saved up, so the rectangle turns back as soon as the pointer does.
    pressPoint = { x, y };
    lastDragRepaintArea = before.getUnion(areaOf(cropRect)).expanded(repaintMargin);
    repaint(lastDragRepaintArea);
}

juce::Rectangle<int> CropInsideComponent::areaOf(const SxRect& rect) const
{
    return juce::Rectangle<float>(rect.left, rect.top, (float) widthOf(rect), (float) heightOf(rect))
        .getSmallestIntegerContainer();
}

// --- Painting ---

void CropInsideComponent::paint(juce::Graphics& g)
{
    if (! previewImage.isValid())
        return;

    const juce::Rectangle<float> display(displayRect.left, displayRect.top, displayWidth(), displayHeight());
    const auto cropArea = areaOf(cropRect);
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.setOpacity(1.0f);
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.excludeClipRegion(cropArea);
        g.drawImage(previewImage, display, juce::RectanglePlacement::stretchToFit);
    }
    {
        // The dim fill covers the crop area as well, so the photo is drawn there again afterwards.
        // Restoring the state at the end of the block keeps the clip from cutting the edge lines
        // and corner images.
        const juce::Graphics::ScopedSaveState state(g);
        g.setColour(dimColour.withMultipliedAlpha(dimOpacity));
        g.fillRect(display);
        g.reduceClipRegion(cropArea);
        g.setOpacity(1.0f);
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.drawImage(previewImage, display, juce::RectanglePlacement::stretchToFit);
    }

    const float left = cropRect.left, top = cropRect.top;
    const float right = farRight(cropRect), bottom = farBottom(cropRect);
    g.setOpacity(1.0f);
    g.setColour(juce::Colours::white);
    g.drawLine(left, top, right, top, edgeLineWidth);
    g.drawLine(right, top, right, bottom, edgeLineWidth);
    g.drawLine(left, bottom, right, bottom, edgeLineWidth);
    g.drawLine(left, top, left, bottom, edgeLineWidth);

    paintCornerImages(g);
}

void CropInsideComponent::paintCornerImages(juce::Graphics& g)
{
    // Loaded at the first paint and kept. An invalid image still takes its slot, so the four
    // indices stay matched to the corners and loading is not repeated.
    if (cornerImages.isEmpty())
        for (const char* name : cornerArt)
            cornerImages.add(sxGetInterfaceArt(name));

    const float right = farRight(cropRect), bottom = farBottom(cropRect);
    const juce::Point<float> corners[] = { { cropRect.left, cropRect.top },
                                           { right, cropRect.top },
                                           { cropRect.left, bottom },
                                           { right, bottom } };
    const float half = (float) cornerImageSide / 2.0f;
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    for (int i = 0; i < 4; ++i)
        if (cornerImages[i].isValid())
            g.drawImage(cornerImages[i],
                        juce::Rectangle<float>(corners[i].x - half, corners[i].y - half, (float) cornerImageSide,
                                               (float) cornerImageSide),
                        juce::RectanglePlacement::stretchToFit);
}
