/*
 * Passes canvas mouse events on to hand-off methods and supplies what tools with on-canvas handles
 * share: floating button art and placement, zoom-aware pick distances, point conversion and editor
 * call-outs. The canvas is fetched anew through getDocument on each call, so the zoom and
 * conversion helpers each have a fallback for having none. A call-out lives in a unique_ptr that
 * the caller holds, opened and closed through the paired methods at the end.
 */
#include "tools/SxHandleTool.h"

#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxInterfaceArt.h"

#include <cmath>

SxHandleTool::SxHandleTool(const juce::String& componentName, const juce::Image& normalImage,
                           const juce::Image& overImage, const juce::Image& downImage, CanvasToolFrame& frame)
    : SxTool(componentName, normalImage, overImage, downImage), canvasFrame(frame)
{
}

void SxHandleTool::documentMouseDown(const juce::MouseEvent& event) { handOffPress(event); }
void SxHandleTool::documentMouseDrag(const juce::MouseEvent& event) { handOffDrag(event); }
void SxHandleTool::documentMouseUp(const juce::MouseEvent& event) { handOffRelease(event); }

juce::Image SxHandleTool::floatingButtonImage(int kind)
{
    switch (kind)
    {
        case deleteButton: return sxGetInterfaceArt("butn_close");
        case editButton: return sxGetInterfaceArt("butn_edit");
        case cloneButton: return sxGetInterfaceArt("butn_clone");
        case resetButton: return sxGetInterfaceArt("butn_reset");
        default: return {};
    }
}

juce::Rectangle<float> SxHandleTool::floatingButtonSquare(const SxPoint& anchor, int kind, bool editShown) noexcept
{
    SxPoint c = anchor;
    switch (kind)
    {
        case deleteButton:
            // Close gives up the upper-left place when edit needs it: for an anchor at (100, 100)
            // it sits at (100, 72) with edit at (75, 88), otherwise at (75, 88) itself.
            c = editShown ? SxPoint(anchor.x, anchor.y - 28.0f) : SxPoint(anchor.x - 25.0f, anchor.y - 12.0f);
            break;
        case editButton: c = SxPoint(anchor.x - 25.0f, anchor.y - 12.0f); break;
        case cloneButton: c = SxPoint(anchor.x + 25.0f, anchor.y - 12.0f); break;
        default: break;
    }
    const float half = floatingButtonSide * 0.5f;
    return { c.x - half, c.y - half, floatingButtonSide, floatingButtonSide };
}

// Zero stands for no canvas and for a zero, negative, infinite or NaN zoom, so callers must test
// it before dividing.
float SxHandleTool::usableZoom() const
{
    auto* canvas = getDocument();
    const float zoom = canvas != nullptr ? canvas->getZoom() : 0.0f;
    return std::isfinite(zoom) && zoom > 0.0f ? zoom : 0.0f;
}

float SxHandleTool::pickRadius() const
{
    const float zoom = usableZoom();
    // Dividing by the zoom keeps the reach constant on screen: at zoom 2 it spans half as many
    // image pixels.
    return zoom > 0.0f ? pickRadiusAtZoomOne / zoom : 0.0f;
}

SxPoint SxHandleTool::toView(const SxPoint& imagePoint) const
{
    auto* canvas = getDocument();
    // Without a canvas the point comes back unconverted.
    return canvas != nullptr ? canvas->imageToViewPoint(imagePoint) : imagePoint;
}

SxPoint SxHandleTool::toImage(const SxPoint& viewPoint) const
{
    auto* canvas = getDocument();
    return canvas != nullptr ? canvas->viewToImagePoint(viewPoint) : viewPoint;
}

SxPoint SxHandleTool::viewPointOf(const juce::MouseEvent& event) noexcept
{
    return { event.position.x, event.position.y, 1.0f };
}

void SxHandleTool::showEditorCallOut(std::unique_ptr<SxCallOutBox>& box, juce::Component* content,
                                     juce::Rectangle<int> target, juce::Component* parent, const juce::String& name,
                                     float opacity, SxControlChangedCallback* listener)
{
    box = std::make_unique<SxCallOutBox>(content, target, parent, true);
    box->setName(name);
    box->setBackgroundOpacity(opacity);
    box->dismissListener = listener;
    // The frame gets a raw pointer while box keeps ownership, so the listener and appearance are
    // set before the modal state begins.
    canvasFrame.enterPanelModalState(box.get(), false);
}

void SxHandleTool::closeEditorCallOut(std::unique_ptr<SxCallOutBox>& box)
{
    // Detached first, so destroying the box cannot reach the listener through this pointer; an
    // empty box is accepted.
    if (box != nullptr)
        box->dismissListener = nullptr;
    box.reset();
}
