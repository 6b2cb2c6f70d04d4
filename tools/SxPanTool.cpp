/*
 * Turns pointer drags into pans and two-finger pinches into zooms of the canvas view. A press
 * stores a last point and, for two fingers, their distance; each drag step applies just the change
 * since the step before and stores the new values; the release settles the zoom and clears them. A
 * last point with a zero coordinate counts as none, and drags are then ignored.
 */
#include "SxPanTool.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxImageRgbaBytes.h"

#include <cmath>

namespace
{
    float pointDistanceOf(juce::Point<int> a, juce::Point<int> b) noexcept
    {
        const float dx = (float) (a.x - b.x), dy = (float) (a.y - b.y);
        return std::sqrt(dx * dx + dy * dy);
    }

    juce::Point<int> midpointOf(juce::Point<int> a, juce::Point<int> b) noexcept
    {
        return { (a.x + b.x) / 2, (a.y + b.y) / 2 };
    }
}

SxPanTool::SxPanTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
                     const juce::Image& down)
    : SxTool(componentName, normal, over, down)
{
}

SxPanTool::~SxPanTool() = default;

juce::Image SxPanTool::getArtImage(int state)
{
    const char* name = state == 0 ? "tool_pan" : state == 1 ? "tool_pan-over" : "tool_pan-down";
    const void* data = nullptr;
    int numBytes = 0;
    if (! getEmbeddedResource(name, data, numBytes) || data == nullptr || numBytes <= 0)
        return {};
    return juce::ImageCache::getFromMemory(data, numBytes);
}

// The zoom at which the image takes up 85% of the canvas in its tighter direction: a 2000 x 1000
// image on a 1000 x 800 canvas gives min(0.425, 0.68) = 0.425. Zero means there is no image to
// fit.
float SxPanTool::fit85() const
{
    auto* canvas = getDocument();
    auto* image = canvas != nullptr ? canvas->getShownImage() : nullptr;
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return 0.0f;
    return juce::jmin((float) canvas->getWidth() * 0.85f / (float) image->width,
                      (float) canvas->getHeight() * 0.85f / (float) image->height);
}

void SxPanTool::documentMouseDown(const juce::MouseEvent& event)
{
    clearLastPoint();
    auto* canvas = getDocument();
    if (canvas == nullptr)
        return;

    const auto touches = canvas->getPointerSources();
    if (touches.size() == 2)
    {
        const auto m = midpointOf(touches[0].getPosition(), touches[1].getPosition());
        lastX = m.x;
        lastY = m.y;
        fingerDistance = pointDistanceOf(touches[0].getMouseDownPosition(), touches[1].getMouseDownPosition());
    }
    else if (oneFingerPan && touches.size() == 1)
    {
        lastX = event.getPosition().x;
        lastY = event.getPosition().y;
    }
}

void SxPanTool::documentMouseDrag(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    if (canvas == nullptr || ! hasLastPoint())
        return;

    const auto touches = canvas->getPointerSources();
    const auto position = event.getPosition();

    const int fromPress = (int) pointDistanceOf(position, event.getMouseDownPosition());
    if (oneFingerPan && touches.size() == 1 && (fromPress > 8 || dragging))
    {
        // Once set, the pan goes on even when the pointer comes back near the press. On the first
        // step the last point is still the press point, so that step makes up the whole distance.
        dragging = true;
        SxPoint delta((float) (position.x - lastX), (float) (position.y - lastY), 1.0f);
        canvas->panBy(delta);
        lastX = position.x;
        lastY = position.y;
        return;
    }

    // Either finger can send drag events, but only those of source 0 drive the pinch.
    if (touches.size() != 2 || SxToolCanvas::getSourceIndex(event) != 0)
        return;

    const auto a = touches[0].getPosition(), b = touches[1].getPosition();
    const float d = pointDistanceOf(a, b);
    // Two touches pressed at one point give no scale to compare with.
    if (fingerDistance > 0.0f)
    {
        // Fingers going from 100 to 150 pixels apart at zoom 1 give 1.5.
        const float z = juce::jmax(0.125f, d / fingerDistance * canvas->getZoom());
        if (std::isfinite(z))
            canvas->setZoom(juce::jmin(z, 3.0f), false);
    }
    fingerDistance = d;

    const auto m = midpointOf(a, b);
    SxPoint delta((float) (m.x - lastX), (float) (m.y - lastY), 1.0f);
    canvas->panBy(delta);
    lastX = m.x;
    lastY = m.y;
}

void SxPanTool::documentMouseUp(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    if (canvas != nullptr && canvas->getShownImage() != nullptr)
    {
        const float fit = fit85();
        const float zoom = canvas->getZoom();
        if (event.getNumberOfClicks() >= 2)
        {
            // With a fit of 0.425, a zoom between 0.325 and 0.525 counts as fitted and goes to
            // 0.85 about the pointer.
            if (fit - 0.1f < zoom && zoom < fit + 0.1f)
                canvas->zoomAboutPoint(2.0f * fit, SxPoint((float) event.getPosition().x, (float) event.getPosition().y, 1.0f),
                                       true);
            else
                canvas->fitInWindow(true);
        }
        else if (hasLastPoint() && canvas->getPointerSources().size() == 1)
        {
            // A view let go at or below the fitted zoom springs back to the fit.
            if (fit >= zoom)
                canvas->fitInWindow(true);
        }
    }

    fingerDistance = 0.0f;
    dragging = false;
    clearLastPoint();
}

