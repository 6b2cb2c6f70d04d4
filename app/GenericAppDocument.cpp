/*
 * Shows one picture zoomed and panned inside a component and passes pointer input to a current
 * tool. The setters turn pixel buffers into juce::Image copies and paint draws from those copies,
 * so changed pixels appear after a setter or repaintImageRect has refreshed the copy. The view is
 * zoom, offsetX and offsetY, with view = image * zoom + offset; zooming, fitting, panning and
 * resizing rewrite them, while the coordinate maps and paint read them. An animated change stores
 * start values and differences, which a repeating tick then turns into view values. A fit sets
 * fitsView, so that a later resize fits again, and other zooms and pans clear it.
 */
#include "GenericAppDocument.h"

#include "GenericAppComponent.h"
#include "GenericAppDocumentFrame.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/EasingCurves.h"
#include "ui/kit/SxBoundsExpression.h"

#include <atomic>
#include <cmath>

namespace
{
    // A plain pointer without ownership. It is atomic so that a read from another thread gets one
    // whole pointer, but holding it does not keep the canvas alive.
    std::atomic<GenericAppDocument*> latestDocument { nullptr };

    // The resize rule compares with the size any canvas had last.
    int previousWidth = 0;
    // Both at 0 mean that no size is known yet; resized then has no difference to shift the
    // offsets by.
    int previousHeight = 0;

    // Red at alpha 89, packed (alpha in the low byte, then red, green, blue).
    constexpr uint32_t maskTint = 0x0000ff59u;

    // The order is a contract with paintShadow, which picks the pieces by index: corners at 0 to
    // 3, edges at 4 to 7.
    const char* const shadowPieceNames[8] = {
        "canvas_shadow_top-left", "canvas_shadow_top-right", "canvas_shadow_bottom-left",
        "canvas_shadow_bottom-right", "canvas_shadow_top", "canvas_shadow_bottom",
        "canvas_shadow_left", "canvas_shadow_right"
    };

    // A missing or empty resource gives a null image instead of an error; paintShadow tests for
    // that before it draws a piece.
    juce::Image loadInterfaceArt(const char* name)
    {
        const void* data = nullptr;
        int numBytes = 0;
        if (! getEmbeddedResource(name, data, numBytes) || data == nullptr || numBytes <= 0)
            return {};
        return juce::ImageCache::getFromMemory(data, numBytes);
    }

    bool isFiniteValue(float v) noexcept { return std::isfinite(v); }

    // A rectangle that cannot be clipped stands for the whole image.
    const SxRect* usableRect(const SxRect* rect) noexcept
    {
        return rect != nullptr && rect->isFinite() ? rect : nullptr;
    }
}

GenericAppDocument* GenericAppDocument::getLatestDocument() noexcept { return latestDocument.load(); }

void GenericAppDocument::forgetPreviousSize() noexcept
{
    previousWidth = 0;
    previousHeight = 0;
}

GenericAppDocument::GenericAppDocument() : SxToolCanvas("GenericAppDocument")
{
    // From here on getLatestDocument returns this canvas, even while an earlier one still exists.
    latestDocument.store(this);
    loadShadowPieces();
    if (genericFrameIsHost(HostKind::none))
        createPlaceholder();
}

GenericAppDocument::~GenericAppDocument()
{
    placeholder.reset();

    // The exchange writes null only if the pointer still names this canvas. With canvas A and then
    // B constructed, destroying A leaves B registered.
    GenericAppDocument* expected = this;
    latestDocument.compare_exchange_strong(expected, nullptr);
}

void GenericAppDocument::loadShadowPieces()
{
    for (int i = 0; i < 8; ++i)
        shadowPieces[i] = loadInterfaceArt(shadowPieceNames[i]);
}

void GenericAppDocument::createPlaceholder()
{
    placeholder = std::make_unique<juce::ImageComponent>("placeholder");
    placeholder->setImage(loadInterfaceArt("canvas_placeholder"), juce::RectanglePlacement::stretchToFit);
    // Mouse events over the placeholder go to the canvas beneath it.
    placeholder->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*placeholder);
    // The last two terms are the right and bottom edges, 273 past left and top, so the box is a
    // 273-pixel square; the first two terms centre it in the canvas.
    setBoundsFromExpression(placeholder.get(),
                            "(parent.width / 2) - (width / 2), (parent.height / 2) - (height / 2), left + 273, top + 273");
}

//==============================================================================
// Image setters

void GenericAppDocument::refreshCopy(const SxImageRgbaBytes& image, juce::Image& copy, const SxRect* rect)
{
    // An invalid buffer empties the copy, and paint skips a copy that is not valid.
    if (! image.isValid())
    {
        copy = {};
        return;
    }

    // With the same size and format the existing image is rewritten in place, limited to rect if
    // there is one. Otherwise a new image is built below and rect plays no part, because the new
    // image has to receive all pixels.
    if (copy.isValid() && copy.getWidth() == image.width && copy.getHeight() == image.height
        && copy.getFormat() == juce::Image::ARGB)
    {
        image.copyToJuceImage(copy, rect != nullptr ? *rect : SxRect(), true);
        return;
    }

    copy = toJuceImage(image);
}

void GenericAppDocument::setImage(SxImageRgbaBytes* image)
{
    // setResultImage takes this lock again; JUCE lets a thread that already holds it pass straight
    // through.
    const juce::MessageManagerLock lock;

    // A held result image is painted in place of the shown one and would hide the new picture, so
    // it goes first. The overlay and the mask stay as they are.
    setResultImage(nullptr);
    // Goes even when image is null, and is not created again, since only the constructor makes
    // one.
    placeholder.reset();

    // No reference is taken, so the caller must keep the image alive until another setImage call
    // replaces it. Passing the same pointer again is not skipped: it refreshes the whole copy.
    shownImage = image;
    if (image != nullptr)
        refreshCopy(*image, shownCopy, nullptr);
    else
        shownCopy = {};

    repaint();
}

void GenericAppDocument::setResultImage(SxImageRgbaBytes* image)
{
    const juce::MessageManagerLock lock;

    if (image == nullptr)
    {
        // Nothing held means nothing to change. Without this return, repaintImageRect, which calls
        // here with null, would invalidate the whole canvas for a small rectangle.
        if (resultImage == nullptr)
            return;
        resultImage.reset();
        resultCopy = {};
        repaint();
        return;
    }

    if (image != resultImage.get())
    {
        // Adds the reference that resultImage will hold, so the caller's own reference is
        // untouched.
        image->retain();
        resultImage.reset(image);
    }
    // Runs for the image already held too, so that passing it again brings its changed pixels to
    // the screen.
    refreshCopy(*resultImage, resultCopy, nullptr);
    repaint();
}

void GenericAppDocument::setOverlayImage(SxImageRgbaBytes* image, const SxRect* rect)
{
    const juce::MessageManagerLock lock;

    if (image == nullptr)
    {
        if (overlayImage == nullptr)
            return;
        overlayImage.reset();
        overlayCopy = {};
        repaint();
        return;
    }

    if (image != overlayImage.get())
    {
        image->retain();
        overlayImage.reset(image);
        // Emptying the copy makes refreshCopy build a new image. rect is ignored on this path, as
        // nothing of the new overlay has been copied yet.
        overlayCopy = {};
        refreshCopy(*overlayImage, overlayCopy, nullptr);
    }
    else
    {
        refreshCopy(*overlayImage, overlayCopy, usableRect(rect));
    }
    repaint();
}

// Needs mask and tintedMask set and of equal size, which setMaskOverlay arranges before both of
// its calls. The tint is first redone in tintedMask and then carried over to tintCopy, the image
// that paint draws.
void GenericAppDocument::retintMask(const SxRect* rect, bool reuseCopy)
{
    if (rect == nullptr)
    {
        // Cleared before filling, as tint from an earlier mask state could otherwise remain where
        // the mask has since dropped to 0.
        tintedMask->clear();
        tintedMask->fillColourThroughMask(maskTint, *mask);
        if (reuseCopy)
            refreshCopy(*tintedMask, tintCopy, nullptr);
        else
            tintCopy = toJuceImage(*tintedMask);
        return;
    }

    SxRect clipped(*rect);
    // A rectangle wholly outside the mask leaves both the tint and its copy unchanged.
    if (clipRectToImage(clipped, tintedMask->width, tintedMask->height).isEmpty())
        return;
    tintedMask->clearRect(clipped);
    tintedMask->fillColourThroughMask(maskTint, *mask, clipped);
    // Writes into the existing tintCopy, so that must already have the mask's size; setMaskOverlay
    // passes a rectangle only after checking this.
    tintedMask->copyToJuceImage(tintCopy, clipped, true);
}

void GenericAppDocument::setMaskOverlay(SxImageAlphaByte* newMask, const SxRect* rect)
{
    const juce::MessageManagerLock lock;

    if (newMask == nullptr || ! newMask->isValid())
    {
        mask = nullptr;
        tintedMask.reset();
        tintCopy = {};
        repaint();
        return;
    }

    // The sizes are compared as well as the pointer, so a known mask object whose size has changed
    // also gets a full rebuild.
    if (newMask != mask || tintedMask == nullptr || tintedMask->width != newMask->width
        || tintedMask->height != newMask->height)
    {
        // The tint buffer is dropped only for a different size; a new mask of the same size reuses
        // it.
        if (tintedMask != nullptr && (tintedMask->width != newMask->width || tintedMask->height != newMask->height))
            tintedMask.reset();
        if (tintedMask == nullptr)
        {
            tintedMask.reset(new SxImageRgbaBytes(newMask->width, newMask->height));
            // Without a usable tint buffer the canvas falls back to the state of having no mask,
            // and getMaskOverlay returns null.
            if (! tintedMask->isValid())
            {
                tintedMask.reset();
                mask = nullptr;
                tintCopy = {};
                repaint();
                return;
            }
        }
        mask = newMask;
        retintMask(nullptr, false);
    }
    else
    {
        // A partial update needs a copy that already holds the rest of the tint. If it does not
        // match, the null rectangle and false make retintMask redo everything into a new copy.
        const bool copyMatches = tintCopy.isValid() && tintCopy.getWidth() == tintedMask->width
                                 && tintCopy.getHeight() == tintedMask->height;
        retintMask(copyMatches ? usableRect(rect) : nullptr, copyMatches);
    }
    repaint();
}

//==============================================================================
// Image geometry

SxRect GenericAppDocument::getImageRect()
{
    if (shownImage == nullptr)
        return {};
    return SxRect(0.0f, 0.0f, (float) (shownImage->width - 1), (float) (shownImage->height - 1));
}

SxRect GenericAppDocument::getImageRectInView()
{
    if (shownImage == nullptr)
        return {};
    // The edges are inclusive, hence the - 1. With offsetX 10, width 100 and zoom 2 the right edge
    // is 10 + 200 - 1 = 209.
    return SxRect(offsetX, offsetY, offsetX + shownImage->width * zoom - 1.0f, offsetY + shownImage->height * zoom - 1.0f);
}

float GenericAppDocument::getImageScale()
{
    if (shownImage == nullptr)
        return 0.0f;
    return (float) juce::jmax(shownImage->width, shownImage->height) / 1024.0f;
}

SxPoint GenericAppDocument::getImageSize()
{
    if (shownImage == nullptr)
        return SxPoint(0.0f, 0.0f, 1.0f);
    return SxPoint((float) shownImage->width, (float) shownImage->height, 1.0f);
}

SxPoint GenericAppDocument::imageToViewPoint(const SxPoint& p) const noexcept
{
    SxPoint result(p);
    result.x = p.x * zoom + offsetX;
    result.y = p.y * zoom + offsetY;
    return result;
}

SxPoint GenericAppDocument::viewToImagePoint(const SxPoint& p) const noexcept
{
    SxPoint result(p);
    // The inverse of imageToViewPoint, which relies on zoom not being 0. With zoom 2 and offsetX
    // 10, view x 50 gives 25 - 5 = 20, and 20 * 2 + 10 is 50 again.
    result.x = p.x / zoom - offsetX / zoom;
    result.y = p.y / zoom - offsetY / zoom;
    return result;
}

SxRect GenericAppDocument::imageToViewRect(const SxRect& r) const noexcept
{
    return SxRect(r.left * zoom + offsetX, r.top * zoom + offsetY, r.right * zoom + offsetX, r.bottom * zoom + offsetY);
}

SxRect GenericAppDocument::viewToImageRect(const SxRect& r) const noexcept
{
    return SxRect(r.left / zoom - offsetX / zoom, r.top / zoom - offsetY / zoom, r.right / zoom - offsetX / zoom,
                  r.bottom / zoom - offsetY / zoom);
}

uint32_t GenericAppDocument::getColourAtViewPoint(const SxPoint& viewPoint) const
{
    if (shownImage == nullptr || ! shownImage->isValid())
        return 0;

    const SxPoint p = viewToImagePoint(viewPoint);
    // Tested before the casts, because -0.5 would truncate to 0 and read the first column. Written
    // as a negation so that NaN, which fails every comparison, also gives 0.
    if (! (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) shownImage->width && p.y < (float) shownImage->height))
        return 0;
    return shownImage->getPixel((int) p.x, (int) p.y);
}

std::vector<juce::MouseEvent> GenericAppDocument::getPointerSources() const
{
    return std::vector<juce::MouseEvent>(pressedPointers.begin(), pressedPointers.end());
}

juce::AffineTransform GenericAppDocument::getPlacementToViewTransform(const SxPoint& centre, const SxPoint& size,
                                                                      double orientation,
                                                                      const SxImageRgbaBytes& image) const
{
    // Avoids dividing by zero below; the result is the identity transform.
    if (image.width <= 0 || image.height <= 0)
        return {};

    // Scales the image to its size in view pixels, turns it about its own centre, then moves that
    // centre into place. With centre (50, 50), size (20, 10), zoom 2 and zero offsets, the image
    // becomes 40 x 20, turns about (20, 10) and moves by (80, 90), which puts its centre at (100,
    // 100). JUCE turns clockwise for positive angles, so the minus sign makes a positive
    // orientation turn anticlockwise.
    return juce::AffineTransform::scale(size.x / (float) image.width * zoom, size.y / (float) image.height * zoom)
        .rotated((float) -orientation, size.x * zoom / 2.0f, size.y * zoom / 2.0f)
        .translated(offsetX + (centre.x - size.x / 2.0f) * zoom, offsetY + (centre.y - size.y / 2.0f) * zoom);
}

//==============================================================================
// Zoom and pan

void GenericAppDocument::setZoomAndOffsets(float newZoom, float newOffsetX, float newOffsetY)
{
    // One bad value rejects the whole call and leaves the view as it was. Zoom must stay above 0
    // because other methods divide by it.
    if (! isFiniteValue(newZoom) || newZoom <= 0.0f || ! isFiniteValue(newOffsetX) || ! isFiniteValue(newOffsetY))
        return;
    zoom = newZoom;
    offsetX = newOffsetX;
    offsetY = newOffsetY;
    fitsView = false;
    repaint();
}

// The cursor step lets the tool match its cursor to the new view. setZoomAndOffsets and panBy
// repaint without it.
void GenericAppDocument::afterViewChange()
{
    repaint();
    if (currentTool != nullptr)
        currentTool->updateCursor();
}

// Keeps the image point under the view centre where it is. In a view 800 wide with offsetX 100,
// going from zoom 1 to 2 gives 400 + (100 - 400) * 2 = -200; image x 300 was at 400 and still is.
void GenericAppDocument::zoomAboutCentre(float newZoom)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    offsetX = w * 0.5f + (offsetX - w * 0.5f) / zoom * newZoom;
    offsetY = h * 0.5f + (offsetY - h * 0.5f) / zoom * newZoom;
    // Stored after the offsets, because both formulas above divide by the old zoom.
    zoom = newZoom;
    fitsView = false;
}

// Picks the next lower step of a fixed ladder. The <= tests make a zoom that sits on a step move
// down from it: 1.0 gives 0.75, while 1.5 gives 1.0. The lowest result is 0.125.
void GenericAppDocument::zoomOut()
{
    const float z = zoom;
    float n;
    if (z <= 0.25f)      n = 0.125f;
    else if (z <= 0.5f)  n = 0.25f;
    else if (z <= 0.75f) n = 0.5f;
    else if (z <= 1.0f)  n = 0.75f;
    else if (z <= 2.0f)  n = 1.0f;
    else if (z <= 4.0f)  n = 2.0f;
    else if (z <= 8.0f)  n = 4.0f;
    else if (z <= 16.0f) n = 8.0f;
    else                 n = 16.0f;

    zoomAboutCentre(n);
    afterViewChange();
}

// The counterpart of zoomOut, with >= so that a zoom on a step moves up: 1.0 and 1.5 both give
// 2.0. The highest result is 8.
void GenericAppDocument::zoomIn()
{
    const float z = zoom;
    float n;
    if (z >= 4.0f)       n = 8.0f;
    else if (z >= 2.0f)  n = 4.0f;
    else if (z >= 1.0f)  n = 2.0f;
    else if (z >= 0.75f) n = 1.0f;
    else if (z >= 0.5f)  n = 0.75f;
    else if (z >= 0.25f) n = 0.5f;
    else if (z >= 0.125f) n = 0.25f;
    else                 n = 0.125f;

    zoomAboutCentre(n);
    afterViewChange();
}

// Needs a shown image; setZoom checks for one. For a view 800 wide and an image drawn 1000 wide,
// offsetX is held between 45 - 1000 = -955 and 800 - 45 = 755. The lower limit is applied last, so
// it wins if a tiny view makes the two cross.
void GenericAppDocument::clampOffsetsToPanLimits()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    offsetX = juce::jmin(offsetX, w - (float) panMargin);
    offsetX = juce::jmax(offsetX, (float) panMargin - shownImage->width * zoom);
    offsetY = juce::jmin(offsetY, h - (float) panMargin);
    offsetY = juce::jmax(offsetY, (float) panMargin - shownImage->height * zoom);
}

void GenericAppDocument::setZoom(float newZoom, bool animate)
{
    if (shownImage == nullptr || ! isFiniteValue(newZoom) || newZoom <= 0.0f)
        return;

    if (animate)
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        // Half of the free space on each side centres the image; the value is negative when the
        // image is larger than the view.
        const float targetX = (w - shownImage->width * newZoom) * 0.5f;
        const float targetY = (h - shownImage->height * newZoom) * 0.5f;
        startZoomAnimation(newZoom - zoom, targetX - offsetX, targetY - offsetY);
        return;
    }

    zoomAboutCentre(newZoom);
    // Comes after the zoom is stored, since the limits depend on the drawn size of the image.
    clampOffsetsToPanLimits();
    afterViewChange();
}

SxPoint GenericAppDocument::getOffsetForZoom(float newZoom)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The same formula as in zoomAboutCentre, but nothing is stored; the two have to be changed
    // together.
    return SxPoint(w * 0.5f + (offsetX - w * 0.5f) / zoom * newZoom, h * 0.5f + (offsetY - h * 0.5f) / zoom * newZoom,
                   1.0f);
}

void GenericAppDocument::zoomAboutPoint(float newZoom, const SxPoint& viewPoint, bool animate)
{
    if (! animate)
    {
        setZoom(newZoom, false);
        return;
    }
    if (shownImage == nullptr || ! isFiniteValue(newZoom) || newZoom <= 0.0f || ! isFiniteValue(viewPoint.x)
        || ! isFiniteValue(viewPoint.y))
        return;

    // Starts from the offsets of a zoom about the centre and adds a shift towards viewPoint,
    // weighted by half the zoom ratio. In a view 800 wide with offsetX 0, going from zoom 1 to 2
    // at x 600 gives c.x = -400 and k = 1, so changeX = -200 - 400 = -600. Image x 600 then lands
    // at 1200 - 600 = 600, where it was.
    const SxPoint c = getOffsetForZoom(newZoom);
    const float k = newZoom / zoom * 0.5f;
    const float changeX = ((float) (getWidth() / 2) - viewPoint.x) * k + (c.x - offsetX);
    const float changeY = ((float) (getHeight() / 2) - viewPoint.y) * k + (c.y - offsetY);
    startZoomAnimation(newZoom - zoom, changeX, changeY);
}

void GenericAppDocument::fitInWindow(bool animate)
{
    if (shownImage == nullptr || ! shownImage->isValid())
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    // The smaller ratio makes both sides fit. A 2000 x 1000 image in a 1000 x 800 view gives 0.475
    // and 0.76, so fit is 0.475 and the drawn image is 950 x 475 with offsets 25 and 162.5.
    const float fit = juce::jmin(w * 0.95f / (float) shownImage->width, h * 0.95f / (float) shownImage->height);
    // A view without width or height gives 0, which must not become the zoom; the view stays as it
    // was.
    if (! (fit > 0.0f) || ! isFiniteValue(fit))
        return;
    const float targetX = (w - shownImage->width * fit) * 0.5f;
    const float targetY = (h - shownImage->height * fit) * 0.5f;

    if (animate)
    {
        startZoomAnimation(fit - zoom, targetX - offsetX, targetY - offsetY);
        // Set after startZoomAnimation, because that clears the flag.
        fitsView = true;
        return;
    }

    zoom = fit;
    offsetX = targetX;
    offsetY = targetY;
    fitsView = true;
    afterViewChange();
}

void GenericAppDocument::actualSize()
{
    if (shownImage == nullptr)
        return;

    zoom = 1.0f;
    fitsView = false;
    offsetX = ((float) getWidth() - (float) shownImage->width) * 0.5f;
    offsetY = ((float) getHeight() - (float) shownImage->height) * 0.5f;
    afterViewChange();
}

void GenericAppDocument::panBy(SxPoint& delta)
{
    if (shownImage == nullptr)
        return;
    // A component that is not finite counts as no movement, and the caller sees it as 0.
    if (! isFiniteValue(delta.x))
        delta.x = 0.0f;
    if (! isFiniteValue(delta.y))
        delta.y = 0.0f;
    fitsView = false;

    const float w = (float) getWidth(), h = (float) getHeight();
    const float margin = (float) panMargin;

    // The image's left edge may come no closer than 45 pixels to the view's right edge. With a
    // view 800 wide, offsetX 740 and a delta of 30, 770 passes 755, so offsetX becomes 755 and
    // delta.x 0.
    if (offsetX + delta.x >= w - margin)
    {
        delta.x = 0.0f;
        offsetX = (float) (int) (w - margin);
    }
    // The same limit for the image's right edge against the view's left one. An image drawn 1000
    // wide at -940 with a delta of -30 would leave 30 pixels in view, so offsetX becomes -955.
    if (shownImage->width * zoom + offsetX + delta.x <= margin)
    {
        delta.x = 0.0f;
        offsetX = margin - shownImage->width * zoom;
    }
    if (offsetY + delta.y >= h - margin)
    {
        delta.y = 0.0f;
        offsetY = (float) (int) (h - margin);
    }
    if (shownImage->height * zoom + offsetY + delta.y <= margin)
    {
        delta.y = 0.0f;
        offsetY = margin - shownImage->height * zoom;
    }

    // A component stopped at a limit is 0 by now, so this leaves its pinned offset alone and the
    // caller can read from delta what was really moved.
    offsetX += delta.x;
    offsetY += delta.y;
    repaint();
}

void GenericAppDocument::startZoomAnimation(float zoomChangeBy, float offsetXChangeBy, float offsetYChangeBy)
{
    fitsView = false;
    // The last test is negated so that a NaN sum is refused along with an end zoom of 0 or less.
    if (! isFiniteValue(zoomChangeBy) || ! isFiniteValue(offsetXChangeBy) || ! isFiniteValue(offsetYChangeBy)
        || ! (zoom + zoomChangeBy > 0.0f))
        return;

    // Starts from the present view, so an animation begun during another one carries on from where
    // the image is.
    startZoom = zoom;
    startOffsetX = offsetX;
    startOffsetY = offsetY;
    zoomChange = zoomChangeBy;
    offsetXChange = offsetXChangeBy;
    offsetYChange = offsetYChangeBy;
    // 0 marks a clock that has not started; the first tick sets it, so the wait before that tick
    // does not count as elapsed time.
    animationStartTime = 0;
    animationElapsed = 0;
    animationDuration = zoomDurationMs;
    zoomTick.start(zoomTickMs);
}

void GenericAppDocument::runZoomTick()
{

    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (animationStartTime == 0)
        animationStartTime = now;
    // The unsigned subtraction stays right when the millisecond counter wraps round to 0. Capping
    // at the duration makes a late tick land exactly on the end.
    animationElapsed = juce::jmin(now - animationStartTime, animationDuration);

    if (animationElapsed >= animationDuration)
    {
        // The end values themselves, not the curve's rounding of them.
        zoom = startZoom + zoomChange;
        // Animated offsets are cut to whole pixels, towards zero: 12.7 gives 12 and -12.7 gives
        // -12.
        offsetX = (float) (int) (startOffsetX + offsetXChange);
        offsetY = (float) (int) (startOffsetY + offsetYChange);
    }
    else
    {
        const float t = (float) animationElapsed, d = (float) animationDuration;
        zoom = evaluateEasingCurve(1, t, startZoom, zoomChange, d);
        offsetX = (float) (int) evaluateEasingCurve(1, t, startOffsetX, offsetXChange, d);
        offsetY = (float) (int) evaluateEasingCurve(1, t, startOffsetY, offsetYChange, d);
    }

    afterViewChange();
    // Each tick schedules the next one until the duration is reached. With ticks exactly 30 ms
    // apart the first sees 0 ms, the fourteenth 390, and the fifteenth is capped at 400 and ends
    // the run.
    if (animationElapsed < animationDuration)
        zoomTick.start(zoomTickMs);
}

void GenericAppDocument::resized()
{
    const int w = getWidth(), h = getHeight();
    // Worked out before the stored size is overwritten, as are the two differences.
    const bool first = previousWidth == 0 && previousHeight == 0;
    const int widthChange = w - previousWidth, heightChange = h - previousHeight;
    previousWidth = w;
    previousHeight = h;

    // A fit still in motion is started again as an animation towards the new size; otherwise the
    // new fit applies at once.
    if (fitsView && shownImage != nullptr)
        fitInWindow(isZoomAnimating());
    else if (! first)
    {
        // Half of the change keeps the same image point in the middle: growing from 800 to 1000
        // wide moves the image 100 to the right.
        offsetX += (float) widthChange * 0.5f;
        offsetY += (float) heightChange * 0.5f;
    }
}

//==============================================================================
// Painting

void GenericAppDocument::repaintImageRect(const SxRect& imageRect)
{
    if (shownImage == nullptr || ! imageRect.isFinite())
        return;

    // The result image would cover the pixels that are about to be shown, so it is let go first.
    setResultImage(nullptr);
    {
        const juce::MessageManagerLock lock;
        // Checked again under the lock, as another thread may have called setImage while this one
        // waited for it.
        if (shownImage == nullptr)
            return;
        SxRect clipped(imageRect);
        if (! clipRectToImage(clipped, shownImage->width, shownImage->height).isEmpty())
            refreshCopy(*shownImage, shownCopy, &clipped);
    }

    // Rounds outwards so that partly covered view pixels are repainted too. The + 1 turns the
    // inclusive right edge into an exclusive one: at zoom 0.5 and offset 0, columns 3 to 5 run
    // from 1.5 to 3.
    const float x0 = std::floor(imageRect.left) * zoom + offsetX;
    const float y0 = std::floor(imageRect.top) * zoom + offsetY;
    const float x1 = std::ceil(std::ceil(imageRect.right + 1.0f) * zoom + offsetX);
    const float y1 = std::ceil(std::ceil(imageRect.bottom + 1.0f) * zoom + offsetY);
    if (! (isFiniteValue(x0) && isFiniteValue(y0) && isFiniteValue(x1) && isFiniteValue(y1)))
        return;

    // Clip in floating point first, so that a huge rectangle cannot overflow int.
    const auto view = juce::Rectangle<float>::leftTopRightBottom(x0, y0, x1, y1)
                          .getIntersection(getLocalBounds().toFloat().expanded(1.0f));
    if (view.isEmpty())
        return;
    const int left = (int) view.getX(), top = (int) view.getY();
    repaint(left, top, (int) view.getRight() - left, (int) view.getBottom() - top);

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        flushPendingRepaintsNow(*this);
}

juce::Colour GenericAppDocument::readBackgroundColour() const
{
    // Used when there is no component or no settings. Alpha 0 makes the fill in paint invisible,
    // so the backing tile shows.
    int red = 255, green = 255, blue = 255, alpha = 0;
    if (auto* frame = getGenericAppComponent())
        if (auto* settings = frame->getMainSettings())
        {
            red = SxPropertySet::readInt(*settings, "backgroundColor.red", 255);
            green = SxPropertySet::readInt(*settings, "backgroundColor.green", 255);
            blue = SxPropertySet::readInt(*settings, "backgroundColor.blue", 255);
            alpha = SxPropertySet::readInt(*settings, "backgroundColor.alpha", 0);
        }
    // Stored values outside the byte range are limited, not wrapped: 300 gives 255 and -5 gives 0.
    auto toByte = [](int v) { return (juce::uint8) juce::jlimit(0, 255, v); };
    return juce::Colour(toByte(red), toByte(green), toByte(blue), toByte(alpha));
}

const juce::Image& GenericAppDocument::getBackingTile()
{
    // Built on first use and kept, since its content depends on nothing that changes.
    if (! backingTile.isValid())
    {
        constexpr int check = 8;
        backingTile = juce::Image(juce::Image::RGB, check * 2, check * 2, false, juce::SoftwareImageType());
        juce::Graphics tile(backingTile);
        tile.setColour(juce::Colour(120, 120, 120));
        tile.fillAll();
        // Both colours are translucent over the grey 120 below them, so the checks come out at
        // about 164 and 123.
        const auto light = juce::Colour::fromFloatRGBA(0.9f, 0.9f, 0.9f, 0.4f);
        const auto dark = juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 0.4f);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                tile.setColour(((x + y) & 1) == 0 ? light : dark);
                tile.fillRect(x * check, y * check, check, check);
            }
    }
    return backingTile;
}

void GenericAppDocument::paintShadow(juce::Graphics& g, int left, int top, int right, int bottom)
{
    // The shadow's inner edges lie a little inside the image. The overlap is covered when paint
    // draws the backing and the image afterwards.
    const int a = left + 5, b = top + 5, c = right - 3, d = bottom - 3;
    g.setOpacity(0.7f);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);

    auto draw = [&g](const juce::Image& piece, int x, int y, int w, int h)
    {
        // A small image leaves no room between the corners: c - a is the drawn width less 9, so at
        // 9 pixels or fewer the top and bottom edges are skipped.
        if (piece.isValid() && w > 0 && h > 0)
            g.drawImage(piece, x, y, w, h, 0, 0, piece.getWidth(), piece.getHeight());
    };
    // Pieces are drawn at half their pixel size, as art made for double resolution would be.
    auto halfW = [](const juce::Image& piece) { return piece.getWidth() / 2; };
    auto halfH = [](const juce::Image& piece) { return piece.getHeight() / 2; };

    const auto& tl = shadowPieces[0];
    const auto& tr = shadowPieces[1];
    const auto& bl = shadowPieces[2];
    const auto& br = shadowPieces[3];
    const auto& top_ = shadowPieces[4];
    const auto& bottom_ = shadowPieces[5];
    const auto& left_ = shadowPieces[6];
    const auto& right_ = shadowPieces[7];

    draw(tl, a - halfW(tl), b - halfH(tl), halfW(tl), halfH(tl));
    draw(tr, c, b - halfH(tr), halfW(tr), halfH(tr));
    draw(bl, a - halfW(bl), d, halfW(bl), halfH(bl));
    draw(br, c, d, halfW(br), halfH(br));
    draw(top_, a, b - halfH(top_), c - a, halfH(top_));
    draw(bottom_, a, d, c - a, halfH(bottom_));
    draw(left_, a - halfW(left_), b, halfW(left_), d - b);
    draw(right_, c, b, halfW(right_), d - b);

    // Undoes the 0.7 set above, so that later drawing is not faded.
    g.setOpacity(1.0f);
}

// The one selected layer of the frame's stack draws its own marks.
void GenericAppDocument::paintSelectedLayerMarks(juce::Graphics& g, const SxRect& imageArea)
{
    auto* frame = getGenericAppComponent();
    auto* stack = frame != nullptr ? frame->getLayerStack() : nullptr;
    if (stack == nullptr)
        return;
    const auto selected = stack->getSelectedLayers();
    if (selected.size() != 1)
        return;
    const SxRect canvasArea(0.0f, 0.0f, (float) (getWidth() - 1), (float) (getHeight() - 1));
    selected.getFirst()->paintCanvasMarks(g, *this, imageArea, canvasArea);
}

void GenericAppDocument::paint(juce::Graphics& g)
{
    // Nothing at all is painted without an image, and the paint callback is not called either.
    if (shownImage == nullptr || ! shownCopy.isValid())
        return;

    const bool toolActive = currentTool != nullptr && currentTool->isActive();
    if (toolActive)
    {
        // Tells the tool which canvas it is working on before it paints or handles a press, drag
        // or release.
        currentTool->setDocument(this);
        if (! hideToolMarks)
            currentTool->paintUnder(g);
    }

    const int copyWidth = shownCopy.getWidth(), copyHeight = shownCopy.getHeight();
    const double scaledWidth = (double) copyWidth * zoom, scaledHeight = (double) copyHeight * zoom;
    // Keeps the casts to int below in range: size and offset each stay under ten million, so their
    // sum fits. When this fails, the image and its marks are skipped but the paint callback still
    // runs.
    const bool drawable = isFiniteValue(zoom) && isFiniteValue(offsetX) && isFiniteValue(offsetY)
                          && scaledWidth >= 1.0 && scaledHeight >= 1.0 && scaledWidth < 1.0e7 && scaledHeight < 1.0e7
                          && std::abs(offsetX) < 1.0e7f && std::abs(offsetY) < 1.0e7f;

    SxRect shown;
    if (drawable)
    {
        // An inclusive box of whole pixels: 101 columns at zoom 0.5 give 50.5, cut to 50, so the
        // right edge is 49.
        SxRect box(0.0f, 0.0f, (float) ((int) scaledWidth - 1), (float) ((int) scaledHeight - 1));
        shown = SxRect(0.0f, 0.0f, (float) (copyWidth - 1), (float) (copyHeight - 1));
        aspectFitRect(shown, box);
        // A one-pixel row or column keeps its own rectangle in aspectFitRect.
        if (copyWidth == 1 || copyHeight == 1)
            shown = box;
        // Whole-pixel offsets keep the shadow, backing and image lined up, though the stored
        // offsets may have fractions.
        const float dx = (float) (int) offsetX, dy = (float) (int) offsetY;
        shown = SxRect(shown.left + dx, shown.top + dy, shown.right + dx, shown.bottom + dy);

        const int left = (int) shown.left, top = (int) shown.top, right = (int) shown.right,
                  bottom = (int) shown.bottom;
        // Goes from inclusive edges to a width: left 10 and right 209 make 200.
        const juce::Rectangle<int> area(left, top, right - left + 1, bottom - top + 1);

        paintShadow(g, left, top, right, bottom);

        {
            // Restores the clip afterwards, so that layer and tool marks may reach beyond the
            // image.
            const juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(area);
            // Grey 120 with the two checks over it, as one tile anchored at
            // the image's top-left: a single fill instead of thousands of checks.
            g.setTiledImageFill(getBackingTile(), area.getX(), area.getY(), 1.0f);
            g.fillRect(area);
            if (! genericFrameIsHost(HostKind::touch) || genericFrameDrawsCanvasBackground())
            {
                g.setColour(readBackgroundColour());
                g.fillRect(area);
            }
        }

        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.setOpacity(1.0f);
        auto drawWhole = [&g, &area](const juce::Image& image)
        {
            if (image.isValid())
                g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                            image.getWidth(), image.getHeight());
        };
        // The result image replaces the shown one instead of lying over it. The overlay and the
        // tint follow, stretched to the same area whatever their own size.
        drawWhole(resultImage != nullptr && resultCopy.isValid() ? resultCopy : shownCopy);
        drawWhole(overlayCopy);
        drawWhole(tintCopy);

        paintSelectedLayerMarks(g, shown);

        if (toolActive && ! hideToolMarks)
            currentTool->paintOver(g, shown);
    }

    // Comes last, so the callback draws above everything else here.
    if (paintCallback != nullptr)
        paintCallback->paintOnDocument(this, g);
}

//==============================================================================
// Mouse routing

bool GenericAppDocument::routesToTool() const noexcept
{
    return currentTool != nullptr && currentTool->isActive() && shownImage != nullptr;
}

void GenericAppDocument::mouseDown(const juce::MouseEvent& event)
{
    // An interceptor takes the event alone: neither the pointer list nor the tool gets to see it.
    if (mouseIntercept != nullptr)
    {
        mouseIntercept->interceptMouseDown(event);
        return;
    }

    // Recorded even when no tool takes the press, so getPointerSources reports the pressed
    // pointers either way.
    pressedPointers.push_back(event);
    if (routesToTool())
    {
        currentTool->setDocument(this);
        currentTool->documentMouseDown(event);
    }
}

void GenericAppDocument::mouseDrag(const juce::MouseEvent& event)
{
    if (mouseIntercept != nullptr)
    {
        mouseIntercept->interceptMouseDrag(event);
        return;
    }

    const int index = getSourceIndex(event);
    for (auto it = pressedPointers.begin(); it != pressedPointers.end(); ++it)
        if (getSourceIndex(*it) == index)
        {
            // A juce::MouseEvent cannot be assigned to, so the old one is erased and the new one
            // inserted at the same place. That keeps the list in the order of pressing.
            it = pressedPointers.erase(it);
            pressedPointers.insert(it, event);
            break;
        }

    if (routesToTool())
    {
        currentTool->setDocument(this);
        currentTool->documentMouseDrag(event);
    }
}

void GenericAppDocument::mouseUp(const juce::MouseEvent& event)
{
    if (mouseIntercept != nullptr)
    {
        mouseIntercept->interceptMouseUp(event);
        return;
    }

    // With several pointers down, only the released one is removed. With one or none the list is
    // simply emptied, whatever the source index, so no stale entry remains. Both happen before the
    // tool is told, so it finds the released pointer already gone.
    if (pressedPointers.size() > 1)
    {
        const int index = getSourceIndex(event);
        pressedPointers.remove_if([index](const juce::MouseEvent& e) { return getSourceIndex(e) == index; });
    }
    else
    {
        pressedPointers.clear();
    }

    if (routesToTool())
    {
        currentTool->setDocument(this);
        currentTool->documentMouseUp(event);
    }
}

void GenericAppDocument::mouseMove(const juce::MouseEvent& event)
{
    if (mouseIntercept != nullptr)
    {
        mouseIntercept->interceptMouseMove(event);
        return;
    }
    if (routesToTool())
        currentTool->documentMouseMove(event);
}

void GenericAppDocument::mouseEnter(const juce::MouseEvent& event)
{
    if (mouseIntercept != nullptr)
    {
        mouseIntercept->interceptMouseEnter(event);
        return;
    }
    if (routesToTool())
        currentTool->documentMouseEnter(event);
}

void GenericAppDocument::mouseExit(const juce::MouseEvent& event)
{
    if (mouseIntercept != nullptr)
    {
        mouseIntercept->interceptMouseExit(event);
        return;
    }
    if (routesToTool())
        currentTool->documentMouseExit(event);
}

void GenericAppDocument::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    // Buttons are told apart by component name, so these strings must match the names the buttons
    // were given; others are ignored.
    if (button->getName() == "zoomOutButton")
        zoomOut();
    else if (button->getName() == "zoomInButton")
        zoomIn();
}
