/*
 * Answers questions about the host and the canvas on behalf of the frame, with a fixed answer for
 * when the frame or document does not exist.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "GenericAppDocumentFrame.h"

bool genericFrameIsHost(HostKind kind)
{
    if (auto* frame = getGenericAppComponent())
        return frame->isHost(kind);
    // Without a frame only HostKind::none matches, so every other kind gets false.
    return kind == HostKind::none;
}

bool genericFrameDrawsCanvasBackground()
{
    auto* frame = getGenericAppComponent();
    return frame == nullptr || frame->drawsCanvasBackground();
}

GenericAppDocument* GenericAppComponent::getDocument() const { return dynamic_cast<GenericAppDocument*>(canvas); }

SxCanvasView* GenericAppComponent::getCanvasView() const { return getDocument(); }

float GenericAppComponent::getCanvasZoom() const
{
    auto* document = getDocument();
    return document != nullptr ? document->getZoom() : 1.0f;
}
