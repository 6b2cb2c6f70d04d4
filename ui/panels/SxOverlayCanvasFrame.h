#pragma once

#include <juce_graphics/juce_graphics.h>

class GenericAppDocumentPaintCallback;
class SxImageRgbaBytes;
class SxPlacement;
class SxToolCanvas;

// The canvas as a panel that draws over it sees it (the source wizard): one
// paint callback at a time, repaints, and where a placed image lands in the
// view. The frame implements it for its canvas and is registered as an
// SxFrame; getRegisteredOverlayCanvasFrame() is null while none is registered
// or the registered one is no SxOverlayCanvasFrame. Every call is harmless
// while no canvas is shown.
class SxOverlayCanvasFrame
{
public:
    // The canvas for the tools that work on it; null when there is none.
    virtual SxToolCanvas* getOverlayToolCanvas() = 0;
    virtual GenericAppDocumentPaintCallback* getCanvasPaintCallback() const = 0;
    virtual void setCanvasPaintCallback(GenericAppDocumentPaintCallback* callback) = 0;
    virtual void repaintOverlaidCanvas() = 0;
    // Repaints the canvas on a later turn of the message loop, for callers
    // that must not repaint inside the callback that ends them.
    virtual void repaintOverlaidCanvasLater() = 0;
    // Maps the placed image's pixels onto the canvas's view.
    virtual juce::AffineTransform getCanvasPlacementToView(const SxPlacement& placement,
                                                           const SxImageRgbaBytes& image) const = 0;

protected:
    ~SxOverlayCanvasFrame() = default;
};

SxOverlayCanvasFrame* getRegisteredOverlayCanvasFrame() noexcept;
