// The registered frame as the add-ons see it: asked again on every call, so
// it answers for a frame made after the first question and for none once the
// frame has gone.
#include "layers/LayerCallback.h"
#include "layers/RegisteredAddonFrame.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    void expectNoFrame(RegisteredAddonFrame& frame)
    {
        EXPECT_EQ(frame.getMainSettings(), nullptr);
        EXPECT_EQ(frame.getColorHistory(), nullptr);
        EXPECT_FALSE(frame.usesToolTabBar());
        EXPECT_FALSE(frame.servesTouchHost());
        EXPECT_EQ(frame.getFrameLayerCallback(), nullptr);
        // Nothing to render or to make current: both do nothing.
        frame.renderRegion(SxRect(0.0f, 0.0f, 10.0f, 10.0f), false);
        frame.setCurrentTool(nullptr);
    }
}

TEST(RegisteredAddonFrame, FollowsTheFrameThatIsRegisteredAtEachCall)
{
    TemporaryHome home;
    auto& frame = RegisteredAddonFrame::get();
    expectNoFrame(frame);

    auto testFrame = std::make_unique<TestFrame>();
    EXPECT_EQ(frame.getMainSettings(), testFrame->getMainSettings());
    EXPECT_EQ(frame.getColorHistory(), testFrame->getColorHistory());
    EXPECT_TRUE(frame.usesToolTabBar()) << "the test frame shows tools in its strip";
    EXPECT_EQ(frame.servesTouchHost(), testFrame->servesTouchHost());
    EXPECT_EQ(frame.getFrameLayerCallback(), static_cast<LayerCallback*>(testFrame.get()));

    testFrame.reset();
    expectNoFrame(frame);
}
