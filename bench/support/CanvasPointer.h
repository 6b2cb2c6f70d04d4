#pragma once

// A left mouse button driven over a canvas as the window system would drive
// it, for the benchmarks of tools and drags. Header only: every benchmark
// .cpp is its own program.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace bench
{
    // An event at `at` over the component, in its own coordinates, with the
    // left button held when down; downAt is where the button went down.
    inline juce::MouseEvent mouseEventOver(juce::Component& component, juce::Point<float> at, bool down,
                                           juce::Point<float> downAt)
    {
        const auto mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, 1,
                                down);
    }

    // Press, drag and release over one component, remembering the press.
    class CanvasPointer
    {
    public:
        explicit CanvasPointer(juce::Component& canvasToDrive) : canvas(canvasToDrive) {}

        void press(juce::Point<float> at)
        {
            downAt = at;
            canvas.mouseDown(mouseEventOver(canvas, at, true, downAt));
        }
        void drag(juce::Point<float> at) { canvas.mouseDrag(mouseEventOver(canvas, at, true, downAt)); }
        void release(juce::Point<float> at) { canvas.mouseUp(mouseEventOver(canvas, at, false, downAt)); }

    private:
        juce::Component& canvas;
        juce::Point<float> downAt;
    };

    // Step `step` of a gesture of `steps`: a move wanders about the grab
    // point as far as `wander` across and down; a corner
    // drag circles the centre while its distance swings between 0.8 and 1.2
    // of the grab distance.
    inline juce::Point<float> gestureStepPoint(bool corner, const juce::Point<float>& grab,
                                               const juce::Point<float>& centre, int step, int steps,
                                               juce::Point<float> wander)
    {
        const float t = (float) step / (float) steps;
        if (! corner)
            return { grab.x + wander.x * std::sin(t * 6.2831853f), grab.y + wander.y * std::sin(t * 12.566371f) };
        const float angle = t * 1.5f;
        const float scale = 1.0f + 0.2f * std::sin(t * 6.2831853f);
        const float dx = grab.x - centre.x, dy = grab.y - centre.y;
        const float c = std::cos(angle), s = std::sin(angle);
        return { centre.x + scale * (c * dx - s * dy), centre.y + scale * (s * dx + c * dy) };
    }
}
