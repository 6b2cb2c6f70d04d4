/*
 * Gives tests a frame around a real document view and a pointer that feeds events in through the
 * window's peer. The frame notes each render, stack and tool request, while tool changes are
 * really carried out on the view. Pointer events pass through one send method, which converts
 * positions to window coordinates and moves a private clock forward, so event times are
 * independent of real time.
 */
#include "BrushTestSupport.h"

BrushTestFrame::BrushTestFrame()
{
    GenericAppDocument::forgetPreviousSize();
    document = std::make_unique<GenericAppDocument>();
    // The shared canvas pointer does not own the document, so the destructor has to clear it
    // before the document goes.
    GenericAppComponent::canvas = document.get();
    addAndMakeVisible(*document);
    document->setBounds(0, 40, 800, 600);
}

// The tool is deactivated and detached while the document still exists, and only then is the
// document destroyed.
BrushTestFrame::~BrushTestFrame()
{
    if (shownTool != nullptr)
        shownTool->setActive(false);
    document->setCurrentTool(nullptr);
    GenericAppComponent::canvas = nullptr;
    document.reset();
}

void BrushTestFrame::resized()
{
    TestFrame::resized();
    // A resize may come before the document has been made.
    if (document != nullptr)
        document->setBounds(0, 40, 800, 600);
}

void BrushTestFrame::setCurrentTool(SxTool* tool)
{
    // Repeated requests for the tool already shown are recorded too, although they change nothing.
    toolRequests.push_back(tool);
    if (tool == shownTool.getComponent())
        return;

    // The safe pointer turns null when a tool is deleted elsewhere, so a dead tool is not called.
    // The old tool is switched off and detached before the new one gets the document, and
    // activation comes last so the new tool finds its document set.
    if (shownTool != nullptr)
        shownTool->setActive(false);
    document->setCurrentTool(nullptr);
    shownTool = tool;
    if (tool != nullptr)
    {
        tool->setDocument(document.get());
        document->setCurrentTool(tool);
        tool->setActive(true);
    }
}

void BrushTestFrame::renderRegion(const SxRect& rect, bool)
{
    regionRenders.push_back(rect);
    if (onRegionRender)
        onRegionRender(rect);
}

void BrushTestFrame::requestStackRender(bool, const SxRect*) { ++stackRenderRequests; }

// Only the records are reset; the shown tool, the working image and the render callback stay.
void BrushTestFrame::clearRecords()
{
    regionRenders.clear();
    toolRequests.clear();
    undoSnapshots = 0;
    stackRenderRequests = 0;
}

//==============================================================================
PressurePointer::PressurePointer(juce::Component& windowOnDesktop) : window(windowOnDesktop)
{
    // The framework makes the pen source on its first event and drops that event.
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::pen, { -100.0f, -100.0f }, {},
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               nextTime);
    nextTime += 1000;
}

void PressurePointer::send(int source, juce::Component& target, juce::Point<float> position, bool buttonDown,
                           float pressure)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    // Callers give positions relative to the target, while the peer expects them relative to the
    // window.
    const auto inWindow = window.getLocalPoint(&target, position);
    const auto type = source == 0 ? juce::MouseInputSource::InputSourceType::mouse
                                  : juce::MouseInputSource::InputSourceType::pen;
    const juce::ModifierKeys mods(buttonDown ? juce::ModifierKeys::leftButtonModifier : 0);
    peer->handleMouseEvent(type, inWindow, mods, pressure, juce::MouseInputSource::defaultOrientation, nextTime);
    // Far enough apart that no two presses count as a double click.
    nextTime += 700;
}

// A move with the button up comes first, so the target is under the pointer before the button goes
// down. With the clock at 501000 the move is sent at 501000 and the press at 501700.
void PressurePointer::press(int source, juce::Component& target, juce::Point<float> position, float pressure)
{
    send(source, target, position, false, juce::MouseInputSource::defaultPressure);
    send(source, target, position, true, pressure);
}

void PressurePointer::drag(int source, juce::Component& target, juce::Point<float> position, float pressure)
{
    send(source, target, position, true, pressure);
}

void PressurePointer::release(int source, juce::Component& target, juce::Point<float> position, float pressure)
{
    send(source, target, position, false, pressure);
}

void PressurePointer::move(int source, juce::Component& target, juce::Point<float> position)
{
    send(source, target, position, false, juce::MouseInputSource::defaultPressure);
}
