#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class GenericAppDocument;
class GenericAppDocumentPaintCallback;
class SxActivityContainer;
class SxCanvasView;
class SxImageRgbaBytes;
class SxPlacement;
class SxToolCanvas;

// The frame's canvas, "canvas", and what draws over it: the panels that
// paint over it and the busy overlay.
class FrameCanvas
{
public:
    explicit FrameCanvas(GenericAppComponent& frame);
    ~FrameCanvas();

    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Makes the document as the frame's child; nothing when the frame has a
    // canvas already.
    void createCanvas();
    // The frame's teardown, after the layer stack went: the canvas leaves the
    // frame and the one made here is deleted.
    void removeCanvas();

    // The canvas: busy overlays are added to it, call-out boxes may let its
    // mouse events through. Null before the frame has made it.
    juce::Component* getCanvasComponent() const noexcept { return canvas; }
    // The canvas as the document view; null before the frame made one (or
    // while its canvas is some other component).
    GenericAppDocument* getDocument() const;
    SxCanvasView* getCanvasView() const;
    // The canvas's current zoom (1.0 at start); previews of brush sizes
    // scale with it.
    float getCanvasZoom() const;

    // --- What draws over it ---
    // The latest canvas made, as the panels that draw over it see it: the
    // one the frame shows.
    SxToolCanvas* getOverlayToolCanvas();
    GenericAppDocumentPaintCallback* getCanvasPaintCallback() const;
    void setCanvasPaintCallback(GenericAppDocumentPaintCallback* callback);
    void repaintOverlaidCanvas();
    // Posts the repaint; a canvas gone before it is delivered is skipped.
    void repaintOverlaidCanvasLater();
    juce::AffineTransform getCanvasPlacementToView(const SxPlacement& placement, const SxImageRgbaBytes& image) const;

    // --- The busy overlay ---
    // The first call makes it; with show false nothing more happens. With
    // show true it is added to the canvas (on top), centred and titled,
    // spinning or still.
    void showActivityIndicator(const juce::String& text, bool spin, bool show);
    void hideActivityIndicator();
    SxActivityContainer* getActivityIndicator() const noexcept { return activityOverlay.get(); }

    // The canvas child of the frame; a frame that shows a canvas of its own
    // sets it here.
    juce::Component* canvas = nullptr;

private:
    GenericAppComponent& frame;
    std::unique_ptr<juce::Component> ownedCanvas;
    std::unique_ptr<SxActivityContainer> activityOverlay;
};
