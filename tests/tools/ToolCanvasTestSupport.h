#pragma once

// A real frame, canvas and window for the canvas tool tests, with pointer
// input through the window's peer and a record of the frame's region renders.
#include "core/SxImageRgbaBytes.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace toolcanvas
{
    // Records every region render, then lets the frame's own render run.
    class RecordingFrame : public BrushTestFrame
    {
    public:
        struct Render
        {
            SxRect rect;
            bool quick;
        };

        void renderRegion(const SxRect& rect, bool quick) override
        {
            renders.push_back({ rect, quick });
            GenericAppComponent::renderRegion(rect, quick);
        }
        // A preview render said to run, beside the frame's own.
        bool isPreviewRendering() const noexcept override
        {
            return previewRenderRunning || GenericAppComponent::isPreviewRendering();
        }

        std::vector<Render> renders;
        bool previewRenderRunning = false;
    };

    // Source 0 the mouse, source 1 the pen (the framework on X11 has no
    // touches; these are its two independent pointers), with modifier keys
    // and a pressure. A release lets the next press come after the
    // double-click time.
    class Pointer
    {
    public:
        static constexpr float noPressure = juce::MouseInputSource::defaultPressure;

        explicit Pointer(juce::Component& windowOnDesktop) : window(windowOnDesktop)
        {
            // The framework makes the pen source on its first event and drops that event.
            if (auto* peer = window.getPeer())
                peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::pen, { -100.0f, -100.0f }, {},
                                       noPressure, juce::MouseInputSource::defaultOrientation, nextTime);
            nextTime += 16;
        }
        ~Pointer() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

        void press(juce::Component& target, juce::Point<float> p, int mods = 0, int source = 0,
                   float pressure = noPressure)
        {
            send(source, target, p, false, mods, noPressure);
            send(source, target, p, true, mods, pressure);
        }
        void drag(juce::Component& target, juce::Point<float> p, int mods = 0, int source = 0,
                  float pressure = noPressure)
        {
            send(source, target, p, true, mods, pressure);
        }
        void release(juce::Component& target, juce::Point<float> p, int mods = 0, int source = 0)
        {
            send(source, target, p, false, mods, noPressure);
            nextTime += 700;
        }

    private:
        void send(int source, juce::Component& target, juce::Point<float> p, bool down, int mods, float pressure)
        {
            auto* peer = window.getPeer();
            if (peer == nullptr)
                return;
            const juce::ModifierKeys keys(mods | (down ? juce::ModifierKeys::leftButtonModifier : 0));
            juce::ModifierKeys::currentModifiers = keys;
            const auto type = source == 0 ? juce::MouseInputSource::InputSourceType::mouse
                                          : juce::MouseInputSource::InputSourceType::pen;
            peer->handleMouseEvent(type, window.getLocalPoint(&target, p), keys, pressure,
                                   juce::MouseInputSource::defaultOrientation, nextTime);
            nextTime += 16;
        }

        juce::Component& window;
        juce::int64 nextTime = 400000;
    };

    // An 800 x 600 grey (60) canvas image at zoom 1 with the view origin at
    // the image origin. Positions are image coordinates.
    struct Canvas
    {
        static constexpr uint32_t background = packColour(60, 60, 60, 255);

        Canvas()
        {
            window = std::make_unique<TestMainWindow>(frame);
            image = makeRaster(800, 600, background);
            frame.workingImageForTests = image.get();
            document().setImage(image.get());
            document().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
            pointer = std::make_unique<Pointer>(*window);
        }
        ~Canvas()
        {
            frame.setCurrentTool(nullptr);
            pointer.reset();
            window.reset();
        }

        // Makes the tool current and forgets what that asked of the frame.
        void use(SxTool& tool)
        {
            frame.setCurrentTool(&tool);
            testloop::runPostedMessages();
            frame.renders.clear();
        }

        GenericAppDocument& document() { return frame.getDocument(); }
        juce::Point<float> view(float x, float y)
        {
            const SxPoint v = document().imageToViewPoint(SxPoint(x, y));
            return { v.x, v.y };
        }
        void press(float x, float y, int mods = 0, int source = 0, float pressure = Pointer::noPressure)
        {
            pointer->press(document(), view(x, y), mods, source, pressure);
        }
        void drag(float x, float y, int mods = 0, int source = 0, float pressure = Pointer::noPressure)
        {
            pointer->drag(document(), view(x, y), mods, source, pressure);
        }
        void release(float x, float y, int mods = 0, int source = 0)
        {
            pointer->release(document(), view(x, y), mods, source);
        }
        void click(float x, float y)
        {
            press(x, y);
            release(x, y);
        }
        // Press, one drag step per point, release at the last.
        void dragThrough(float x, float y, const std::vector<juce::Point<float>>& steps, int mods = 0)
        {
            press(x, y, mods);
            for (auto s : steps)
                drag(s.x, s.y, mods);
            const auto last = steps.empty() ? juce::Point<float>(x, y) : steps.back();
            release(last.x, last.y, mods);
        }
        // The canvas painted as it is now, sampled at an image point.
        juce::Colour shownAt(float x, float y)
        {
            const auto v = view(x, y);
            return paintCanvas(document()).getPixelAt((int) v.x, (int) v.y);
        }

        TemporaryHome home;
        RecordingFrame frame;
        std::unique_ptr<TestMainWindow> window;
        RasterPtr image;
        std::unique_ptr<Pointer> pointer;
    };

    inline bool sameRect(const SxRect& a, const SxRect& b, float tolerance = 0.01f)
    {
        return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance
               && std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
    }
}

#define SKIP_TOOL_TEST_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"
