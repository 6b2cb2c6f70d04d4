// The canvas as the panels that draw over it see it: always the latest
// canvas made, which is the one the frame shows.

#include "app/GenericAppComponent.h"

#include "app/GenericAppDocument.h"
#include "app/RepaintDocumentCallback.h"
#include "core/SxPlacement.h"

// Null until a document exists, so callers must test the result.
SxToolCanvas* GenericAppComponent::getOverlayToolCanvas() { return GenericAppDocument::getLatestDocument(); }

GenericAppDocumentPaintCallback* GenericAppComponent::getCanvasPaintCallback() const
{
    auto* canvas = GenericAppDocument::getLatestDocument();
    return canvas != nullptr ? canvas->getPaintCallback() : nullptr;
}

// The callback goes to the canvas that is the latest at the moment of the call. With no canvas it
// is dropped, not kept for the next one, so it has to be set again after a new canvas is made.
void GenericAppComponent::setCanvasPaintCallback(GenericAppDocumentPaintCallback* callback)
{
    if (auto* canvas = GenericAppDocument::getLatestDocument())
        canvas->setPaintCallback(callback);
}

void GenericAppComponent::repaintOverlaidCanvas()
{
    if (auto* canvas = GenericAppDocument::getLatestDocument())
        canvas->repaint();
}

void GenericAppComponent::repaintOverlaidCanvasLater() { RepaintDocumentCallback::postFor(GenericAppDocument::getLatestDocument()); }

// With no canvas the result is the identity transform, which leaves a point such as (10, 20) where
// it is.
juce::AffineTransform GenericAppComponent::getCanvasPlacementToView(const SxPlacement& placement,
                                                                    const SxImageRgbaBytes& image) const
{
    auto* canvas = GenericAppDocument::getLatestDocument();
    return canvas != nullptr ? canvas->getPlacementToViewTransform(placement, image) : juce::AffineTransform();
}
