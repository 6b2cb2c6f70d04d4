/*
 * Gives drawing tools their shared behaviour: a tool is an image button that also handles the
 * document's pointer events. A click asks the frame to make the tool current or to drop it, and
 * setActive then carries a change of state to the observers, button images, document and
 * companions. The hand-off methods send a lone pointer to the one-pointer hooks and two pointers
 * to the pinch, which zooms and pans the document. Once a pinch has begun, the one-pointer hooks
 * stay silent until the last pointer is lifted. A gesture midpoint of (0, 0) means that no pinch
 * is being tracked.
 */
#include "ui/kit/SxTool.h"

#include "core/SxImageRgbaBytes.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxFrame.h"

#include <cmath>

namespace
{
    float eventDistance(juce::Point<int> a, juce::Point<int> b) noexcept
    {
        const float dx = (float) (a.x - b.x), dy = (float) (a.y - b.y);
        return std::sqrt(dx * dx + dy * dy);
    }

    // Without a frame the program runs standalone.
    bool servesTouchHost()
    {
        auto* frame = getRegisteredFrame();
        return frame != nullptr && frame->servesTouchHost();
    }
}

SxTool::SxTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
               const juce::Image& down)
    : juce::ImageButton(componentName), normalImage(normal), overImage(over), downImage(down)
{
    // Keys reach a tool through the frame, never through the button's focus.
    setWantsKeyboardFocus(false);

    // The panel starts without a parent and counts as the tool's own until a component adopts it.
    toolUIComponent = new SxComponent("toolUIComponent");
    setBoundsFromExpression(toolUIComponent, "0, 0, left + parent.width, top + parent.height");

    applyButtonImages();
    // The tool listens to itself, so its own clicks arrive in buttonClicked.
    addListener(this);
}

SxTool::~SxTool()
{
    removeListener(this);
    // The document must not keep a pointer to a tool that is going away.
    if (document != nullptr && document->getCurrentTool() == this)
        document->setCurrentTool(nullptr);
    // The panel belongs to whichever component adopted it; one never shown is ours.
    if (toolUIComponent != nullptr && toolUIComponent->getParentComponent() == nullptr)
        delete toolUIComponent;
    toolUIComponent = nullptr;
}

void SxTool::applyButtonImages()
{
    const auto transparent = juce::Colours::transparentBlack;
    // An active tool uses the down image for the normal and over faces too, so it looks held down.
    // The closing 0.0 is the alpha threshold for hits, which makes transparent parts clickable as
    // well.
    const auto& normalFace = active ? downImage : normalImage;
    const auto& overFace = active ? downImage : overImage;
    setImages(false, true, true, normalFace, 1.0f, transparent, overFace, 1.0f, transparent, downImage, 1.0f,
              transparent, 0.0f);
}

void SxTool::clearGesture() noexcept
{
    gestureMidpoint = SxPoint(0.0f, 0.0f, 1.0f);
    gestureDistance = 0.0f;
}

//==============================================================================
void SxTool::updateCursor() {}

void SxTool::setActive(bool shouldBeActive)
{
    // The old state is read before it is overwritten because the document is told to drop the tool
    // only on a real change from active to inactive. The flag is already false by then, so a
    // nested setActive(false) would not clear the tool a second time. Observers are told on each
    // call, changed or not.
    const bool wasActive = active;
    active = shouldBeActive;

    if (firstObserver != nullptr)
        firstObserver->toolActivated(this, shouldBeActive);
    if (secondObserver != nullptr)
        secondObserver->toolActivated(this, shouldBeActive);

    applyButtonImages();

    if (document != nullptr && wasActive && ! shouldBeActive && document->getCurrentTool() == this)
        document->setCurrentTool(nullptr);

    if (! shouldBeActive && document != nullptr)
        document->setMouseCursor(juce::MouseCursor::NormalCursor);

    for (auto* companion : { firstCompanion, secondCompanion })
        if (companion != nullptr)
            companion->setEnabled(shouldBeActive);
}

void SxTool::updateToolUI()
{
    if (toolUIComponent == nullptr)
        return;
    // Just the panel's direct children are refreshed, and of those the ones that implement
    // SxUpdateComponent.
    for (auto* child : toolUIComponent->getChildren())
        if (auto* bound = dynamic_cast<SxUpdateComponent*>(child))
            bound->updateComponent();
}

void SxTool::repaintDocument()
{
    if (document != nullptr)
        document->repaint();
}

void SxTool::paintUnder(juce::Graphics&) {}
void SxTool::paintOver(juce::Graphics&, const SxRect&) {}
bool SxTool::keyPressed(const juce::KeyPress&) { return false; }
bool SxTool::keyStateChanged(bool) { return false; }

void SxTool::beginStroke(int, int) {}
void SxTool::extendStroke(int, int) {}
void SxTool::endStroke(int, int) {}
void SxTool::documentMouseMove(const juce::MouseEvent&) {}
void SxTool::documentMouseEnter(const juce::MouseEvent&) {}
void SxTool::documentMouseExit(const juce::MouseEvent&) {}

//==============================================================================
// The pinch of the touch host kinds.

void SxTool::documentMouseDown(const juce::MouseEvent&)
{
    if (! servesTouchHost() || document == nullptr)
        return;

    // Clearing before the count is checked means that a press leaving one or three pointers ends
    // the old pinch.
    clearGesture();
    const auto touches = document->getPointerSources();
    if (touches.size() != 2)
        return;

    const auto a = touches[0].getPosition(), b = touches[1].getPosition();
    // Touches at (100, 100) and (300, 100) that have not moved give the midpoint (200, 100) and
    // the distance 200. The distance is taken from where the touches went down, so the first drag
    // also counts movement since then.
    gestureMidpoint = SxPoint((float) (a.x + b.x) * 0.5f, (float) (a.y + b.y) * 0.5f, 1.0f);
    gestureDistance = eventDistance(touches[0].getMouseDownPosition(), touches[1].getMouseDownPosition());
}

void SxTool::documentMouseDrag(const juce::MouseEvent& event)
{
    if (! servesTouchHost() || document == nullptr)
        return;

    const auto touches = document->getPointerSources();
    if (touches.size() != 2 || SxToolCanvas::getSourceIndex(event) != 0)
        return;
    if (gestureMidpoint.x == 0.0f && gestureMidpoint.y == 0.0f)
        return;

    const auto a = touches[0].getPosition(), b = touches[1].getPosition();
    const float d = eventDistance(a, b);
    auto* image = document->getShownImage();

    // Two touches pressed at one point give no scale to compare with.
    if (gestureDistance > 0.0f && image != nullptr && image->width > 0 && image->height > 0)
    {
        // Fingers going from 200 to 220 apart at zoom 1.0 ask for 1.1. Above 3 the zoom is capped;
        // the floor is half the fitting zoom, so an image of 2000 x 1000 in a view of 1000 x 800
        // fits at 0.5 and stops at 0.25.
        const float z = d / gestureDistance * document->getZoom();
        const float fit = juce::jmin((float) document->getWidth() / (float) image->width,
                                     (float) document->getHeight() / (float) image->height);
        const float newZoom = z > 3.0f ? 3.0f : juce::jmax(fit * 0.5f, z);
        if (std::isfinite(newZoom) && newZoom > 0.0f)
            document->setZoom(newZoom, false);
    }
    // Stored even when no zoom was set, so each step is measured against the one before it.
    gestureDistance = d;

    const int midX = (a.x + b.x) / 2, midY = (a.y + b.y) / 2;
    // The shift is cut to whole pixels: from a midpoint of 200.5 to 203 it is 2, not 2.5.
    SxPoint delta((float) (int) ((float) midX - gestureMidpoint.x), (float) (int) ((float) midY - gestureMidpoint.y),
                  1.0f);
    document->panBy(delta);
    gestureMidpoint = SxPoint((float) midX, (float) midY, 1.0f);
}

void SxTool::documentMouseUp(const juce::MouseEvent&)
{
    if (! servesTouchHost() || document == nullptr)
        return;

    // With one pointer left, an image shrunk to or below 85 percent of the fitting size returns to
    // fit. In a view of 1000 x 800 an image of 2000 x 1000 has its limit at 0.425, so zoom 0.4
    // goes back and 0.5 stays.
    const bool gestureRunning = gestureMidpoint.x != 0.0f || gestureMidpoint.y != 0.0f;
    if (gestureRunning && document->getPointerSources().size() == 1)
        if (auto* image = document->getShownImage(); image != nullptr && image->width > 0 && image->height > 0)
        {
            const float fit85 = juce::jmin((float) document->getWidth() * 0.85f / (float) image->width,
                                           (float) document->getHeight() * 0.85f / (float) image->height);
            if (fit85 >= document->getZoom())
                document->fitInWindow(true);
        }
    clearGesture();
}

//==============================================================================
// The two-pointer hand-off.

void SxTool::handOffPress(const juce::MouseEvent& event)
{
    if (document == nullptr)
        return;
    if (document->getPointerSources().size() >= 2)
    {
        gestureActive = true;
        // Naming the class bypasses virtual dispatch, so an override of documentMouseDown that
        // forwards to this method does not call itself without end.
        SxTool::documentMouseDown(event);
        return;
    }
    if (! gestureActive)
        pressWithOnePointer(event);
}

void SxTool::handOffDrag(const juce::MouseEvent& event)
{
    if (document == nullptr)
        return;
    // After one of two fingers lifts, drags still go to the pinch, which ignores a single touch,
    // so the finger left behind does not draw.
    if (gestureActive || document->getPointerSources().size() >= 2)
        SxTool::documentMouseDrag(event);
    else
        dragWithOnePointer(event);
}

void SxTool::handOffRelease(const juce::MouseEvent& event)
{
    if (document == nullptr)
        return;
    const bool pointersLeft = ! document->getPointerSources().empty();
    if (! pointersLeft && ! gestureActive)
    {
        releaseWithOnePointer(event);
        return;
    }
    // With fingers A and B down, lifting B keeps the gesture active and lifting A ends it; neither
    // reaches the one-pointer release.
    SxTool::documentMouseUp(event);
    if (! pointersLeft)
        gestureActive = false;
}

// Overrides must cope with a press that gets no release: when a second pointer joins, the first
// one's press has already been delivered and its release goes to the pinch.
void SxTool::pressWithOnePointer(const juce::MouseEvent&) {}
void SxTool::dragWithOnePointer(const juce::MouseEvent&) {}
void SxTool::releaseWithOnePointer(const juce::MouseEvent&) {}

//==============================================================================
void SxTool::buttonClicked(juce::Button* button)
{
    if (button != this)
        return;
    // Clicking the active tool passes null, which leaves no tool current. The active flag is not
    // touched here, and without a frame the click has no effect.
    if (auto* frame = getRegisteredFrame())
        frame->setCurrentTool(active ? nullptr : this);
}
