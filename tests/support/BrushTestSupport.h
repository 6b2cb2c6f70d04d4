#pragma once

#include "app/GenericAppDocument.h"
#include "core/SxGeometry.h"
#include "tests/support/TestFrame.h"
#include "tools/SxTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class SxImageRgbaBytes;

// A test frame whose canvas is a real document view (800 x 600 at 0, 40) and
// that records what brushes and effect panels ask of the frame: region
// renders, undo snapshots, stack render requests and current-tool requests.
// Its setCurrentTool stands in for the frame's tool handling: it deactivates
// the previous tool, hands the canvas to the new one and activates it.
class BrushTestFrame : public TestFrame
{
public:
    BrushTestFrame();
    ~BrushTestFrame() override;

    GenericAppDocument& getDocumentView() noexcept { return *document; }
    juce::Component* getCanvasComponent() override { return document.get(); }
    void setCurrentTool(SxTool* tool) override;
    void renderRegion(const SxRect& rect, bool quick) override;
    void pushUndoState() override { ++undoSnapshots; }
    void requestStackRender(bool showBusy, const SxRect* region) override;
    void stackChanged(bool showBusy, const SxRect* region) override { requestStackRender(showBusy, region); }
    SxImageRgbaBytes* getWorkingImage() override { return workingImageForTests; }
    void resized() override;

    void clearRecords();

    std::vector<SxRect> regionRenders;
    std::vector<SxTool*> toolRequests;
    int undoSnapshots = 0;
    int stackRenderRequests = 0;
    juce::Component::SafePointer<SxTool> shownTool;
    SxImageRgbaBytes* workingImageForTests = nullptr;   // not owned
    // Runs after a region render is recorded (an end-to-end test renders there).
    std::function<void(const SxRect&)> onRegionRender;

private:
    std::unique_ptr<GenericAppDocument> document;
};

// Pointer input through the window's peer with a chosen pressure, as the
// window system delivers it. Source 0 is the mouse, source 1 the pen.
class PressurePointer
{
public:
    explicit PressurePointer(juce::Component& windowOnDesktop);

    void press(int source, juce::Component& target, juce::Point<float> position, float pressure);
    void drag(int source, juce::Component& target, juce::Point<float> position, float pressure);
    void release(int source, juce::Component& target, juce::Point<float> position, float pressure);
    void move(int source, juce::Component& target, juce::Point<float> position);

private:
    void send(int source, juce::Component& target, juce::Point<float> position, bool buttonDown, float pressure);

    juce::Component& window;
    juce::int64 nextTime = 500000;
};
