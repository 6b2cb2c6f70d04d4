#pragma once

// A detail-ellipse add-on on a test layer inside a real frame and canvas:
// the working image is 1500 x 1000, shown at zoom 0.5 without offset, so a
// view point is half its image point.
#include "layers/Layer.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tools/addons/EllipseAddon.h"
#include "ui/kit/SxComponent.h"

#include <gtest/gtest.h>

#include <memory>

// The frame records undo snapshots and answers the working image.
class EllipseTestFrame : public CanvasTestFrame
{
public:
    explicit EllipseTestFrame(int hostKind) : CanvasTestFrame(hostKind) {}
    SxImageRgbaBytes* getWorkingImage() override { return workingImage; }
    void pushUndoState() override { ++undoSnapshots; }

    SxImageRgbaBytes* workingImage = nullptr; // not owned
    int undoSnapshots = 0;
};

// An effect layer that owns a detail-ellipse add-on and keeps the mask each
// render leaves it.
class DetailEllipseLayer : public Layer
{
public:
    DetailEllipseLayer() : addon(new EllipseAddon(*this, 0)) {}

    void render(LayerRenderContext& context) override
    {
        Layer::render(context);
        maskSeen = addon->getDetailMask();
    }

    EllipseAddon* addon; // owned by the layer
    SxImageAlphaByte* maskSeen = nullptr;
};

struct EllipseScene
{
    explicit EllipseScene(int hostKind = 0, int workingWidth = 1500, int workingHeight = 1000)
    {
        GenericAppDocument::forgetPreviousSize();
        frame = std::make_unique<EllipseTestFrame>(hostKind);
        window = std::make_unique<TestMainWindow>(*frame);
        image = makeRaster(workingWidth, workingHeight, packColour(90, 90, 90, 255));
        frame->workingImage = image.get();
        canvas().setImage(image.get());
        canvas().setZoomAndOffsets(0.5f, 0.0f, 0.0f);
        layer = std::make_unique<DetailEllipseLayer>();
        layer->layerCallback = frame.get();
        pointers = std::make_unique<CanvasPointers>(*window, 500000, 700);
        runMessageLoopFor(10);
    }
    ~EllipseScene()
    {
        frame->setCurrentTool(nullptr);
        layer.reset();
        pointers.reset();
        window.reset();
        frame.reset();
    }

    GenericAppDocument& canvas() { return frame->getDocument(); }
    EllipseAddon& addon() { return *layer->addon; }
    SxEllipseTool* tool() { return addon().getEllipseTool(); }

    // The add-on's button as a user clicks it, delivered through the layer.
    void click(juce::Button* button)
    {
        ASSERT_NE(button, nullptr);
        button->triggerClick();
        testloop::runPostedMessages();
    }

    // Renders the layer once over the whole working image.
    SxImageAlphaByte* render()
    {
        LayerRenderContext context;
        context.imageBelow = image.get();
        context.baseImage = image.get();
        context.region = SxRect(0, 0, (float) image->width - 1, (float) image->height - 1);
        layer->render(context);
        return layer->maskSeen;
    }

    static SxEllipseShape ellipse(float x, float y, float rx, float ry, double angle = 0.0, double inner = 0.4)
    {
        SxEllipseShape e;
        e.centre = SxPoint(x, y, 1.0f);
        e.radii = SxPoint(rx, ry, 1.0f);
        e.orientation = angle;
        e.inner = inner;
        e.updateCache();
        return e;
    }

    TemporaryHome home;
    std::unique_ptr<EllipseTestFrame> frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr image;
    std::unique_ptr<DetailEllipseLayer> layer;
    std::unique_ptr<CanvasPointers> pointers;
};

#define SKIP_ELLIPSE_TEST_WITHOUT_DISPLAY() \
    if (! hasDisplay()) GTEST_SKIP() << "needs an X display"
