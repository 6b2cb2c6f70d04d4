#pragma once

#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The frame as stickers and bubbles see it: a real canvas, the working image
// the test hands it, and its region renders, each recorded and then done by
// the frame itself.
class FunItemTestFrame : public CanvasTestFrame
{
public:
    void renderRegion(const SxRect& rect, bool quick) override;
    SxImageRgbaBytes* getWorkingImage() override;

    std::vector<SxRect> regionRenders;
    SxImageRgbaBytes* workingImage = nullptr; // not owned
};

// A temporary home, the frame in a shown window, and its canvas showing an
// image of the given size (none for 0 x 0).
struct FunItemWindow
{
    explicit FunItemWindow(int canvasImageWidth = 1600, int canvasImageHeight = 1200);
    ~FunItemWindow();

    void showCanvasImage(int width, int height);
    // The named descendant of parent, or null.
    static juce::Component* findNamed(juce::Component& parent, const juce::String& name);

    TemporaryHome home;
    std::unique_ptr<FunItemTestFrame> frame;
    std::unique_ptr<TestMainWindow> window;
    RasterPtr canvasImage;
};

// A width x height raster of one packed colour with a second colour in its
// top-left pixel, so that copies can be told apart from blank ones.
RasterPtr makeMarkedRaster(int width, int height, uint32_t colour);
