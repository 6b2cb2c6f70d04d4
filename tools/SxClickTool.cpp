/*
 * Turns a mouse release into one click report in image coordinates unless a two-pointer gesture
 * was running: a press clears gestureHandled, and a release with pointers still down sets it,
 * which silences the last one.
 */
#include "tools/SxClickTool.h"

SxClickTool::SxClickTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
                         const juce::Image& down, SxClickToolCallback* owner)
    : SxTool(componentName, normal, over, down), callback(owner)
{
}

SxClickTool::~SxClickTool() = default;

void SxClickTool::documentMouseDown(const juce::MouseEvent& event)
{
    gestureHandled = false;
    SxTool::documentMouseDown(event);
}

void SxClickTool::documentMouseUp(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    const bool gestureRunning = gestureMidpoint.x != 0.0f && gestureMidpoint.y != 0.0f;
    if (gestureRunning && canvas != nullptr && ! canvas->getPointerSources().empty())
    {
        SxTool::documentMouseUp(event);
        gestureHandled = true;
        return;
    }
    if (gestureHandled || callback == nullptr)
        return;

    // The position is made relative to the canvas first, because viewToImagePoint expects canvas
    // coordinates.
    const auto position = canvas != nullptr ? event.getEventRelativeTo(canvas).getPosition() : event.getPosition();
    const SxPoint view((float) position.x, (float) position.y, 1.0f);
    SxPoint p = canvas != nullptr ? canvas->viewToImagePoint(view) : view;
    p.weight = 1.0f;
    // Bit 1 of the raw flags is JUCE's shiftModifier.
    callback->toolClicked(this, p, (event.mods.getRawFlags() & 1) != 0);
}
