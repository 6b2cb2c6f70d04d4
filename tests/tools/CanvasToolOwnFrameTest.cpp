// The canvas tools built with a frame of their own ask that frame, not the
// one the process registered (none here): its working image and its region
// renders.
#include "layers/LayerCallback.h"
#include "tests/support/CanvasTestSupport.h"
#include "tools/CanvasToolFrame.h"
#include "tools/SxEyeDropperTool.h"
#include "tools/SxPlacementTool.h"
#include "ui/kit/SxFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Serves as both the tools' frame and its own layer callback. Region renders are only
    // recorded, so a test can count them and check their arguments without anything being drawn.
    class OwnToolFrame : public CanvasToolFrame, public LayerCallback
    {
    public:
        void renderRegion(const SxRect& rect, bool quick) override { renders.push_back({ rect, quick }); }
        bool isPreviewRendering() const override { return false; }
        LayerCallback* getFrameLayerCallback() override { return this; }
        bool usesToolTabBar() const override { return false; }
        juce::Component* getPopupParent() override { return nullptr; }
        void enterPanelModalState(juce::Component*, bool) override {}
        SxImageRgbaBytes* getWorkingImage() override { return workingImage.get(); }

        struct Render
        {
            SxRect rect;
            bool quick = false;
        };
        std::vector<Render> renders;
        // Small and of one known colour, so that a sample or a whole-image rectangle can be traced
        // to this frame's image.
        RasterPtr workingImage = makeRaster(40, 30, packColour(10, 20, 30, 255));
    };

    // Keeps the callback's own colourAt.
    class SamplingOwner : public SxEyeDropperToolCallback
    {
    public:
        void colourPicked(SxEyeDropperTool*, const SxPoint&, bool) override {}
    };

    // Inherits the base constructors and republishes renderWholeImage, so the test can call it
    // directly.
    class WholeImagePlacementTool : public SxPlacementTool
    {
    public:
        using SxPlacementTool::SxPlacementTool;
        using SxPlacementTool::renderWholeImage;
    };
}

TEST(CanvasToolOwnFrame, TheEyeDropperSamplesTheGivenFramesWorkingImage)
{
    ASSERT_EQ(getRegisteredFrame(), nullptr) << "the test needs no registered frame";
    OwnToolFrame frame;
    // A single pixel differs from the fill: reading it back at (7, 5) shows that the position is
    // used, and the background at (0, 0) shows that the colour does not come from a fixed spot.
    frame.workingImage->setPixel(packColour(200, 100, 50, 255), 7, 5);
    SamplingOwner defaultOwner;
    SxEyeDropperTool tool("dropper", {}, {}, {}, &defaultOwner, frame);

    EXPECT_EQ(defaultOwner.colourAt(&tool, SxPoint(7.0f, 5.0f)), packColour(200, 100, 50, 255));
    EXPECT_EQ(defaultOwner.colourAt(&tool, SxPoint(0.0f, 0.0f)), packColour(10, 20, 30, 255));
}

TEST(CanvasToolOwnFrame, APlacementToolRendersTheGivenFramesWholeWorkingImageThroughThatFrame)
{
    ASSERT_EQ(getRegisteredFrame(), nullptr) << "the test needs no registered frame";
    OwnToolFrame frame;
    WholeImagePlacementTool tool({}, {}, {}, {}, frame);

    tool.renderWholeImage(true);

    // The assertion stops the test before renders[0] is read from an empty list. A 40 x 30 image
    // must give exactly one request, carrying the quick flag as passed in.
    ASSERT_EQ(frame.renders.size(), 1u);
    EXPECT_TRUE(frame.renders[0].rect == SxRect::forImage(40, 30));
    EXPECT_TRUE(frame.renders[0].quick);
}
