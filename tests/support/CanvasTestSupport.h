#pragma once

#include "app/GenericAppDocument.h"
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "ui/kit/SxTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The test frame with a real canvas as its canvas child. The frame's
// setCurrentTool stands in for the frame's tool handling: it deactivates the
// previous tool, hands the canvas to the new one and activates it, and
// records every request.
class CanvasTestFrame : public TestFrame
{
public:
    // The host kind is set before the canvas is made, as the frame's start-up does.
    explicit CanvasTestFrame(int kindOfHost = 0, juce::Rectangle<int> canvasBounds = { 0, 40, 800, 600 });
    ~CanvasTestFrame() override;

    GenericAppDocument& getDocument() noexcept { return *document; }
    juce::Component* getCanvasComponent() override { return document.get(); }
    // The zoom of the canvas child, which the frame's own canvas slot does not hold.
    float getCanvasZoom() const override { return document->getZoom(); }
    void setCurrentTool(SxTool* tool) override;
    void resized() override;

    std::vector<SxTool*> toolRequests;
    juce::Component::SafePointer<SxTool> currentTool;

private:
    juce::Rectangle<int> canvasArea;
    std::unique_ptr<GenericAppDocument> document;
};

// A canvas test frame that also records what brushes and effect panels ask
// of the frame: region renders, undo snapshots and stack render requests.
class BrushTestFrame : public CanvasTestFrame
{
public:
    BrushTestFrame();

    void renderRegion(const SxRect& rect, bool quick) override;
    void pushUndoState() override { ++undoSnapshots; }
    void requestStackRender(bool showBusy, const SxRect* region) override;
    void stackChanged(bool showBusy, const SxRect* region) override { requestStackRender(showBusy, region); }
    SxImageRgbaBytes* getWorkingImage() override { return workingImageForTests; }

    void clearRecords();

    std::vector<SxRect> regionRenders;
    int undoSnapshots = 0;
    int stackRenderRequests = 0;
    SxImageRgbaBytes* workingImageForTests = nullptr;   // not owned
    // Runs after a region render is recorded.
    std::function<void(const SxRect&)> onRegionRender;
};

// A shared test raster filled with one packed colour; released by the deleter.
struct RasterReleaser
{
    void operator()(SxImageRgbaBytes* image) const { if (image != nullptr) image->release(); }
    void operator()(SxImageAlphaByte* image) const { if (image != nullptr) image->release(); }
};
using RasterPtr = std::unique_ptr<SxImageRgbaBytes, RasterReleaser>;
using MaskPtr = std::unique_ptr<SxImageAlphaByte, RasterReleaser>;
RasterPtr makeRaster(int width, int height, uint32_t packedColour = 0);
// Packed colour from bytes (alpha in the low byte, then red, green, blue).
constexpr uint32_t packColour(int r, int g, int b, int a)
{
    return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
}

// The canvas painted as it is into a framework image of its size.
juce::Image paintCanvas(GenericAppDocument& canvas);

// Pointer input through the window's peer, as the window system delivers it,
// with a chosen pressure (the framework's default, 0, is what a plain mouse
// reports). Source 0 is the mouse and source 1 the pen: the framework on X11
// has no touch sources, and these are its two independent pointers. Events
// are stepMs apart; 700 keeps every two presses from counting as a double
// click.
class CanvasPointers
{
public:
    explicit CanvasPointers(juce::Component& windowOnDesktop, juce::int64 startTimeMs = 200000,
                            juce::int64 stepMs = 16);

    static constexpr float noPressure = juce::MouseInputSource::defaultPressure;

    void press(int source, juce::Component& target, juce::Point<float> position, float pressure = noPressure);
    void drag(int source, juce::Component& target, juce::Point<float> position, float pressure = noPressure);
    void release(int source, juce::Component& target, juce::Point<float> position, float pressure = noPressure);
    void move(int source, juce::Component& target, juce::Point<float> position);
    void click(int source, juce::Component& target, juce::Point<float> position);
    // Lets the next event come later than the double-click time.
    void pause(juce::int64 ms) noexcept { nextTime += ms; }

private:
    void send(int source, juce::Component& target, juce::Point<float> position, bool buttonDown, float pressure);

    juce::Component& window;
    juce::int64 nextTime;
    juce::int64 step;
};

// Runs the message loop for a while (timers, repaints).
void runMessageLoopFor(int milliseconds);
bool hasDisplay();

// A real window showing a test frame of the given host kind, its canvas
// 800 x 600 showing a 1600 x 1200 image (fit 0.5, 85 % fit 0.425).
class CanvasWindow
{
public:
    explicit CanvasWindow(int hostKind = 0);
    ~CanvasWindow();

    GenericAppDocument& canvas() { return frame->getDocument(); }

    TemporaryHome home;
    std::unique_ptr<CanvasTestFrame> frame;
    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<CanvasPointers> pointers;
    RasterPtr image;
};
