// A layers panel built with a frame of its own reads that frame, not the one
// the process registered (none here); built without one it works with the
// registered frame, which answers no limit while none is registered.
#include "ui/kit/SxFrame.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerPanelFrame.h"

#include <gtest/gtest.h>

namespace
{
    class OwnPanelFrame : public LayerPanelFrame
    {
    public:
        explicit OwnPanelFrame(int limit) : maxLayers(limit) {}
        void suppressNextBusyOverlay() override {}
        void resetLayersToDefaults() override {}
        LayerCallback* getFrameLayerCallback() override { return nullptr; }
        int getMaxLayerCount() const override { return maxLayers; }
        juce::Component* getCanvasComponent() override { return nullptr; }
        juce::Component* getPopupParent() override { return nullptr; }
        void enterPanelModalState(juce::Component*, bool) override {}
        void exitPanelModalState(juce::Component*) override {}

        int maxLayers;
    };
}

TEST(LayerControllerOwnFrame, TheLayerLimitIsTheGivenFramesOrNoneWithoutAFrame)
{
    ASSERT_EQ(getRegisteredFrame(), nullptr) << "the test needs no registered frame";
    struct Case
    {
        int frameLimit;
    };
    for (const Case k : { Case { 0 }, Case { 3 }, Case { -1 } })
    {
        OwnPanelFrame frame(k.frameLimit);
        LayerController panel(nullptr, nullptr, &frame);
        EXPECT_EQ(panel.getLayerLimit(), k.frameLimit);
        EXPECT_EQ(panel.getPanelFrame(), &frame);
    }

    LayerController unframed(nullptr, nullptr, nullptr);
    EXPECT_EQ(unframed.getLayerLimit(), -1);
    EXPECT_EQ(unframed.getPanelFrame(), nullptr);
}
