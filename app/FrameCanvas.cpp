/*
 * Makes the frame's canvas, answers questions about it and shows a busy overlay on it. There are
 * two routes to the document: getDocument casts the canvas member, while the functions for panels
 * drawn over the canvas ask GenericAppDocument for its latest document and ignore that member.
 * Either can be null, and the zoom, paint callback and placement getters have fallback values for
 * that. A canvas must be made or set before the overlay can appear on it.
 */
#include "FrameCanvas.h"

#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "GenericAppDocumentFrame.h"
#include "RepaintDocumentCallback.h"

#include "core/SxPlacement.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxBoundsExpression.h"

bool genericFrameIsHost(HostKind kind)
{
    if (auto* frame = getGenericAppComponent())
        return frame->isHost(kind);
    // Without a frame, HostKind::none is the one kind that matches.
    return kind == HostKind::none;
}

bool genericFrameDrawsCanvasBackground()
{
    auto* frame = getGenericAppComponent();
    return frame == nullptr || frame->getProfile().drawsCanvasBackground;
}

FrameCanvas::FrameCanvas(GenericAppComponent& owner) : frame(owner) {}

// Defined here because the header only forward-declares SxActivityContainer, and unique_ptr needs
// the full type to delete it. The overlay is declared after the canvas and so is destroyed before
// it.
FrameCanvas::~FrameCanvas() = default;

void FrameCanvas::createCanvas()
{
    if (canvas != nullptr)
        return;

    ownedCanvas = std::make_unique<GenericAppDocument>();
    ownedCanvas->setComponentID("canvas");
    canvas = ownedCanvas.get();
    frame.addAndMakeVisible(canvas);
    setBoundsFromExpression(canvas, "30, 34, left+parent.width - 300, top+parent.height - 150");
}

void FrameCanvas::removeCanvas()
{
    if (canvas != nullptr)
        frame.removeChildComponent(canvas);
    // Empty when the frame set a canvas of its own, which is then detached above but not deleted.
    ownedCanvas.reset();
}

GenericAppDocument* FrameCanvas::getDocument() const { return dynamic_cast<GenericAppDocument*>(canvas); }

SxCanvasView* FrameCanvas::getCanvasView() const { return getDocument(); }

float FrameCanvas::getCanvasZoom() const
{
    auto* document = getDocument();
    return document != nullptr ? document->getZoom() : 1.0f;
}

SxToolCanvas* FrameCanvas::getOverlayToolCanvas() { return GenericAppDocument::getLatestDocument(); }

GenericAppDocumentPaintCallback* FrameCanvas::getCanvasPaintCallback() const
{
    auto* canvas = GenericAppDocument::getLatestDocument();
    return canvas != nullptr ? canvas->getPaintCallback() : nullptr;
}

void FrameCanvas::setCanvasPaintCallback(GenericAppDocumentPaintCallback* callback)
{
    if (auto* canvas = GenericAppDocument::getLatestDocument())
        canvas->setPaintCallback(callback);
}

void FrameCanvas::repaintOverlaidCanvas()
{
    if (auto* canvas = GenericAppDocument::getLatestDocument())
        canvas->repaint();
}

void FrameCanvas::repaintOverlaidCanvasLater() { RepaintDocumentCallback::postFor(GenericAppDocument::getLatestDocument()); }

juce::AffineTransform FrameCanvas::getCanvasPlacementToView(const SxPlacement& placement,
                                                            const SxImageRgbaBytes& image) const
{
    auto* canvas = GenericAppDocument::getLatestDocument();
    // Without a document this is the identity transform, which leaves coordinates unchanged.
    return canvas != nullptr ? canvas->getPlacementToViewTransform(placement, image) : juce::AffineTransform();
}

void FrameCanvas::showActivityIndicator(const juce::String& text, bool spin, bool show)
{
    if (activityOverlay == nullptr)
        activityOverlay = std::make_unique<SxActivityContainer>();
    // The overlay exists by now, so getActivityIndicator is not null even though this call shows
    // nothing.
    if (! show)
        return;

    if (canvas != nullptr)
    {
        if (activityOverlay->getParentComponent() != canvas)
            canvas->addAndMakeVisible(activityOverlay.get());
        activityOverlay->toFront(false);
        // Local bounds, since the overlay is a child of the canvas. The centre is the one at the
        // time of this call.
        activityOverlay->setCentrePosition(canvas->getLocalBounds().getCentre());
    }
    activityOverlay->setTitleText(text);
    activityOverlay->showSpinner();
    if (spin)
    {
        activityOverlay->setSpinnerStyle(SpinnerStyle::turning);
        activityOverlay->startSpinner();
    }
    else
        activityOverlay->setSpinnerStyle(SpinnerStyle::still);
}

void FrameCanvas::hideActivityIndicator()
{
    if (activityOverlay == nullptr)
        return;
    activityOverlay->stopSpinner();
    if (auto* parent = activityOverlay->getParentComponent())
        parent->removeChildComponent(activityOverlay.get());
    // Deleted as well as detached, so the next showActivityIndicator starts with a new overlay.
    activityOverlay.reset();
}
