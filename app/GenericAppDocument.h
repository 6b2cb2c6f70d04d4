#pragma once

#include "GenericAppDocumentCallbacks.h"

#include "core/DeferredCall.h"
#include "core/SxGeometry.h"
#include "core/SxSmartPtr.h"
#include "ui/kit/SxToolCanvas.h"
#include "ui/kit/SxCanvasView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxTool;

// The canvas in the middle of the main window: shows the frame's working
// image or rendered preview zoomed and panned, with a soft shadow, a grey or
// checkerboard backing, a result image shown in its place, an RGBA overlay,
// a red mask overlay and the current tool's marks.
//
// It owns no image data of the document: the shown image and the mask are
// the frame's (no reference is taken), the result and overlay images are
// held by one reference each. Painting uses framework copies that are
// refreshed only where an image changed.
//
// The image setters take the message-manager lock, so workers may call
// them; everything else runs on the message thread.
class GenericAppDocument : public SxToolCanvas,
                           public juce::Button::Listener,
                           public SxCanvasView
{
public:
    GenericAppDocument();
    ~GenericAppDocument() override;

    // The most recently constructed canvas, or null once it is gone.
    static GenericAppDocument* getLatestDocument() noexcept;

    //==========================================================================
    // Shows that image in place of the shown image while it is held; null
    // gives the held one back.
    virtual void setResultImage(SxImageRgbaBytes* image);
    // An RGBA overlay painted over the image. For the same image again only
    // rect (image coordinates, inclusive) of the copy is rewritten.
    virtual void setOverlayImage(SxImageRgbaBytes* image, const SxRect* rect = nullptr);
    // The mask painted as red at alpha 89 x mask / 255. For the same mask
    // again only rect of the tint is redone.
    virtual void setMaskOverlay(SxImageAlphaByte* mask, const SxRect* rect = nullptr);
    // (0, 0, width - 1, height - 1) of the shown image; all zero without one.
    virtual SxRect getImageRect();
    // The displayed image rectangle in view coordinates with the untruncated
    // offsets; all zero without an image.
    virtual SxRect getImageRectInView();
    // max(width, height) / 1024 of the shown image; 0 without one.
    virtual float getImageScale();
    // (width, height, 1); (0, 0, 1) without an image.
    SxPoint getImageSize() override;
    // Shows the image (the frame's, not owned); null shows nothing.
    virtual void setImage(SxImageRgbaBytes* image);
    // Refreshes that image rectangle of the copy and paints the view
    // rectangle it covers before returning.
    virtual void repaintImageRect(const SxRect& imageRect);
    // The next zoom step about the view centre; no pan limits.
    virtual void zoomOut();
    virtual void zoomIn();
    // Without animation the zoom is taken as given about the view centre and
    // the offsets are held within the pan limits; animated, the image ends
    // centred at that zoom.
    void setZoom(float newZoom, bool animate) override;
    // The offsets that zoom would give with the view centre fixed.
    virtual SxPoint getOffsetForZoom(float newZoom);
    // Animated: towards the view point. Not animated: setZoom(newZoom, false).
    void zoomAboutPoint(float newZoom, const SxPoint& viewPoint, bool animate) override;
    // Fits the image at 95 % of the view, centred.
    void fitInWindow(bool animate) override;
    // Zoom 1 with the image centred.
    virtual void actualSize();
    // Moves the image by the view delta, keeping 45 pixels of it in view; a
    // component of the delta stopped at a limit is set to 0.
    void panBy(SxPoint& delta) override;

    //==========================================================================
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button* button) override;

    //==========================================================================
    // Coordinate maps; the four further point values are copied unchanged.
    SxPoint imageToViewPoint(const SxPoint& p) const noexcept override;
    SxPoint viewToImagePoint(const SxPoint& p) const noexcept override;
    // Each edge mapped on its own axis; the inclusive pixel is neither added nor removed.
    SxRect imageToViewRect(const SxRect& r) const noexcept override;
    SxRect viewToImageRect(const SxRect& r) const noexcept;

    // The packed colour of the shown image under the view point; 0 outside
    // the image or without one.
    uint32_t getColourAtViewPoint(const SxPoint& viewPoint) const override;

    // Copies of the latest event of every pressed input source, first pressed first.
    std::vector<juce::MouseEvent> getPointerSources() const override;

    // The transform that draws the whole image at a placement (centre, size,
    // orientation in radians) on the canvas.
    juce::AffineTransform getPlacementToViewTransform(const SxPoint& centre, const SxPoint& size,
                                                      double orientation, const SxImageRgbaBytes& image) const;
    template <typename Placement>
    juce::AffineTransform getPlacementToViewTransform(const Placement& placement, const SxImageRgbaBytes& image) const
    {
        return getPlacementToViewTransform(placement.centre, placement.size, placement.orientation, image);
    }

    //==========================================================================
    float getZoom() const noexcept override { return zoom; }
    float getOffsetX() const noexcept override { return offsetX; }
    float getOffsetY() const noexcept override { return offsetY; }
    // Sets the view as given, with no limits, and repaints.
    void setZoomAndOffsets(float newZoom, float newOffsetX, float newOffsetY);
    bool isZoomAnimating() const noexcept { return zoomTick.isPending(); }

    SxImageRgbaBytes* getShownImage() const noexcept override { return shownImage; }
    SxImageRgbaBytes* getResultImage() const noexcept { return resultImage.get(); }
    SxImageRgbaBytes* getOverlayImage() const noexcept { return overlayImage.get(); }
    SxImageAlphaByte* getMaskOverlay() const noexcept { return mask; }
    // The framework copies painted for the images; null images when absent.
    const juce::Image& getShownImageCopy() const noexcept { return shownCopy; }
    const juce::Image& getMaskOverlayCopy() const noexcept { return tintCopy; }
    const juce::Image& getOverlayImageCopy() const noexcept { return overlayCopy; }
    // The placeholder asking for an image; null once an image was set, and
    // always when the program runs for a host.
    juce::Component* getPlaceholder() const noexcept { return placeholder.get(); }

    // The current canvas tool; not owned. Set by the frame, cleared by the
    // tool when it is deactivated.
    SxTool* getCurrentTool() const noexcept override { return currentTool; }
    void setCurrentTool(SxTool* tool) noexcept override { currentTool = tool; }

    // While set, the current tool's marks are not painted.
    bool hidesToolMarks() const noexcept { return hideToolMarks; }
    void setHideToolMarks(bool shouldHide) noexcept { hideToolMarks = shouldHide; }

    GenericAppDocumentMouseInterceptCallback* getMouseInterceptCallback() const noexcept override { return mouseIntercept; }
    void setMouseInterceptCallback(GenericAppDocumentMouseInterceptCallback* callback) noexcept override
    {
        mouseIntercept = callback;
    }
    GenericAppDocumentPaintCallback* getPaintCallback() const noexcept { return paintCallback; }
    void setPaintCallback(GenericAppDocumentPaintCallback* callback) noexcept { paintCallback = callback; }

    // The canvas size the resize rule compares with is shared by every canvas;
    // this forgets it, so that the next resize only remembers its size.
    static void forgetPreviousSize() noexcept;

    static constexpr int zoomTickMs = 30;
    static constexpr juce::uint32 zoomDurationMs = 400;
    static constexpr int panMargin = 45;

private:
    void refreshCopy(const SxImageRgbaBytes& image, juce::Image& copy, const SxRect* rect);
    // Redoes rect of the tint (null: all of it); reuseCopy writes into the
    // existing framework copy instead of making a new one.
    void retintMask(const SxRect* rect, bool reuseCopy);
    void zoomAboutCentre(float newZoom);
    void clampOffsetsToPanLimits();
    void startZoomAnimation(float zoomChangeBy, float offsetXChangeBy, float offsetYChangeBy);
    void runZoomTick();
    void afterViewChange();
    bool routesToTool() const noexcept;
    void createPlaceholder();
    void loadShadowPieces();
    juce::Colour readBackgroundColour() const;
    void paintShadow(juce::Graphics& g, int left, int top, int right, int bottom);
    void paintSelectedLayerMarks(juce::Graphics& g, const SxRect& imageArea);
    const juce::Image& getBackingTile();

    bool hideToolMarks = false;
    SxTool* currentTool = nullptr;
    float zoom = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // Set by a fit and cleared by any other zoom or pan: a fitted image is
    // fitted again whenever the view changes size.
    bool fitsView = false;

    SxImageRgbaBytes* shownImage = nullptr;
    juce::Image shownCopy;
    std::unique_ptr<juce::ImageComponent> placeholder;
    // The result and overlay hold a reference of their own; the shown image
    // and the mask belong to the caller.
    SxOwned<SxImageRgbaBytes> resultImage;
    juce::Image resultCopy;
    SxOwned<SxImageRgbaBytes> overlayImage;
    juce::Image overlayCopy;
    SxImageAlphaByte* mask = nullptr;
    SxOwned<SxImageRgbaBytes> tintedMask;
    juce::Image tintCopy;

    // Zoom animation.
    float startZoom = 0, startOffsetX = 0, startOffsetY = 0;
    float zoomChange = 0, offsetXChange = 0, offsetYChange = 0;
    juce::uint32 animationStartTime = 0;
    juce::uint32 animationElapsed = 0;
    juce::uint32 animationDuration = zoomDurationMs;

    std::list<juce::MouseEvent> pressedPointers;
    GenericAppDocumentMouseInterceptCallback* mouseIntercept = nullptr;
    GenericAppDocumentPaintCallback* paintCallback = nullptr;

    // Top-left, top-right, bottom-left, bottom-right, top, bottom, left, right.
    juce::Image shadowPieces[8];
    juce::Image backingTile;
    // One step of the zoom animation every zoomTickMs; last, so that it
    // stops before the rest goes.
    DeferredCall zoomTick { [this] { runZoomTick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenericAppDocument)
};
