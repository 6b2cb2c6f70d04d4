/*
 * Builds the canvas fixtures: a frame around a real document view, a recording variant for
 * brushes, synthetic pointers and a complete window with an image loaded. The frame lends its
 * document to the canvas pointer and to the current tool, so both are cleared before the document
 * is destroyed. Pointer events go through the window's peer with times from a counter, not the
 * real clock. Painting into an image lets a test look at the resulting pixels.
 */
#include "CanvasTestSupport.h"

#include <cstdlib>

// The area is stored first because each later resize applies it again, keeping the canvas in the
// same place whatever the frame's size.
CanvasTestFrame::CanvasTestFrame(int kindOfHost, juce::Rectangle<int> canvasBounds) : canvasArea(canvasBounds)
{
    handOff.hostKind = hostKindFromNumber(kindOfHost);
    document = std::make_unique<GenericAppDocument>();
    getCanvas().canvas = document.get();
    addAndMakeVisible(*document);
    document->setBounds(canvasArea);
}

// The tool must let go while the document is alive, and the borrowed canvas pointer is cleared
// before its target goes.
CanvasTestFrame::~CanvasTestFrame()
{
    if (currentTool != nullptr)
        currentTool->setActive(false);
    document->setCurrentTool(nullptr);
    getCanvas().canvas = nullptr;
    document.reset();
}

void CanvasTestFrame::resized()
{
    TestFrame::resized();
    if (document != nullptr)
        document->setBounds(canvasArea);
}

void CanvasTestFrame::setCurrentTool(SxTool* tool)
{
    // Recorded before the early return, so asking again for the current tool still counts as a
    // request.
    toolRequests.push_back(tool);
    if (tool == currentTool.getComponent())
        return;

    if (currentTool != nullptr)
        currentTool->setActive(false);
    // The view is left without a tool between the old one's deactivation and the new one's
    // activation, so it never refers to a tool that is already switched off.
    document->setCurrentTool(nullptr);
    currentTool = tool;
    if (tool != nullptr)
    {
        tool->setDocument(document.get());
        document->setCurrentTool(tool);
        tool->setActive(true);
    }
    else
    {
        // With no tool to choose a cursor, the one set by the previous tool would otherwise
        // remain.
        document->setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    document->repaint();
}

//==============================================================================
BrushTestFrame::BrushTestFrame() { GenericAppDocument::forgetPreviousSize(); }

void BrushTestFrame::renderRegion(const SxRect& rect, bool)
{
    // The record is made before the callback runs, so the callback can already see this region in
    // the list.
    regionRenders.push_back(rect);
    if (onRegionRender)
        onRegionRender(rect);
}

void BrushTestFrame::requestStackRender(bool, const SxRect*) { ++stackRenderRequests; }

// Leaves the current tool and the render callback in place, so a test can clear the noise of its
// setup and go on.
void BrushTestFrame::clearRecords()
{
    regionRenders.clear();
    toolRequests.clear();
    undoSnapshots = 0;
    stackRenderRequests = 0;
}

//==============================================================================
RasterPtr makeRaster(int width, int height, uint32_t packedColour)
{
    RasterPtr raster(new SxImageRgbaBytes(width, height));
    // A colour of 0 skips the fill and leaves the pixels as the raster's constructor made them.
    if (packedColour != 0)
        raster->fill(packedColour);
    return raster;
}

// Paints the view and its children into a cleared image held in ordinary memory. A view without
// size still gives a 1 x 1 image, since an image with no area would not be valid to draw into.
juce::Image paintCanvas(GenericAppDocument& canvas)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, canvas.getWidth()), juce::jmax(1, canvas.getHeight()), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    canvas.paintEntireComponent(g, true);
    return image;
}

//==============================================================================
CanvasPointers::CanvasPointers(juce::Component& windowOnDesktop, juce::int64 startTimeMs, juce::int64 stepMs)
    : window(windowOnDesktop), nextTime(startTimeMs), step(stepMs)
{
    // The framework makes the pen source on its first event and drops that event.
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::pen, { -100.0f, -100.0f }, {},
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               nextTime);
    // The clock moves on even when there is no peer, so the first real event always carries the
    // start time plus one step.
    nextTime += step;
}

// Sends one event in window coordinates, or nothing without a peer. The caller's step decides how
// close events lie: successive clicks are three events apart, so a step of 100 puts their presses
// 300 ms apart, which matters for double clicks.
void CanvasPointers::send(int source, juce::Component& target, juce::Point<float> position, bool buttonDown,
                          float pressure)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    const auto inWindow = window.getLocalPoint(&target, position);
    const auto type = source == 0 ? juce::MouseInputSource::InputSourceType::mouse
                                  : juce::MouseInputSource::InputSourceType::pen;
    const juce::ModifierKeys mods(buttonDown ? juce::ModifierKeys::leftButtonModifier : 0);
    peer->handleMouseEvent(type, inWindow, mods, pressure, juce::MouseInputSource::defaultOrientation, nextTime);
    nextTime += step;
}

// The hover event first brings the pointer over the target, with no pressure, and the second event
// puts the button down at the same spot.
void CanvasPointers::press(int source, juce::Component& target, juce::Point<float> position, float pressure)
{
    send(source, target, position, false, noPressure);
    send(source, target, position, true, pressure);
}

void CanvasPointers::drag(int source, juce::Component& target, juce::Point<float> position, float pressure)
{
    send(source, target, position, true, pressure);
}

void CanvasPointers::release(int source, juce::Component& target, juce::Point<float> position, float pressure)
{
    send(source, target, position, false, pressure);
}

void CanvasPointers::move(int source, juce::Component& target, juce::Point<float> position)
{
    send(source, target, position, false, noPressure);
}

void CanvasPointers::click(int source, juce::Component& target, juce::Point<float> position)
{
    press(source, target, position);
    release(source, target, position);
}

// Lets queued messages and timers run for the given time. It must be called on the message thread,
// which is the one that may dispatch them.
void runMessageLoopFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Lets tests that need a real window check for an X display first.
bool hasDisplay() { return std::getenv("DISPLAY") != nullptr; }

//==============================================================================
CanvasWindow::CanvasWindow(int hostKind)
{
    GenericAppDocument::forgetPreviousSize();
    frame = std::make_unique<CanvasTestFrame>(hostKind);
    window = std::make_unique<TestMainWindow>(*frame);
    // At zoom 0.5 this 1600 x 1200 image covers 800 x 600 canvas pixels, so canvas position (100,
    // 50) falls on image position (200, 100) with both offsets at zero.
    image = makeRaster(1600, 1200, packColour(90, 90, 90, 255));
    // The canvas receives a raw pointer, so the image member has to keep the raster alive while it
    // is shown.
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(0.5f, 0.0f, 0.0f);
    // Made after the window because its constructor already sends an event through the window's
    // peer.
    pointers = std::make_unique<CanvasPointers>(*window);
    // Gives the messages posted while the window was set up a chance to run before the test
    // starts.
    runMessageLoopFor(20);
}

// The tool is released while the canvas is intact. The pointers hold a reference to the window and
// the window shows the frame, so they are destroyed in that order.
CanvasWindow::~CanvasWindow()
{
    frame->setCurrentTool(nullptr);
    pointers.reset();
    window.reset();
    frame.reset();
}
