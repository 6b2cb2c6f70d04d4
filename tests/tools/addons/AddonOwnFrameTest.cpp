// The add-ons built with a frame of their own ask that frame, not the one the
// process registered (none here): its settings, its tool strip switch, its
// region renders, its current tool and its layer callback.
#include "core/SxImageRgbaBytes.h"
#include "core/SxSettingsFile.h"
#include "layers/AddonFrame.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/TemporaryHome.h"
#include "tools/SxBrushLineTool.h"
#include "tools/addons/BrushPointListAddon.h"
#include "tools/addons/EllipseAddon.h"
#include "tools/addons/HandTintBrushPointListAddon.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // Stands in for the application frame. Its getters hand out members the tests fill in
    // beforehand, and its render and tool calls are only recorded, so a test can tell that an
    // add-on asked this object by looking at what it returned or stored.
    class OwnFrame : public AddonFrame, public LayerCallback
    {
    public:
        explicit OwnFrame(const juce::File& file) : settings(file, juce::PropertiesFile::Options()) {}

        SxSettingsFile* getMainSettings() override { return &settings; }
        ColorHistoryAddon* getColorHistory() override { return nullptr; }
        bool usesToolTabBar() const override { return toolStrip; }
        bool servesTouchHost() const override { return touchHost; }
        void renderRegion(const SxRect& rect, bool) override { regions.push_back(rect); }
        void setCurrentTool(SxTool* tool) override { currentTools.push_back(tool); }
        // The frame is its own layer callback, so this pointer is valid for as long as the frame
        // is.
        LayerCallback* getFrameLayerCallback() override { return this; }
        SxImageRgbaBytes* getWorkingImage() override { return &workingImage; }

        SxSettingsFile settings;
        bool toolStrip = false;
        bool touchHost = false;
        std::vector<SxRect> regions;
        std::vector<SxTool*> currentTools;
        // The uneven size gives the two axes different centres: 250 across and 150 down.
        SxImageRgbaBytes workingImage { 500, 300 };
    };

    // Member order matters here. The frame's settings file lies in the temporary home, so the home
    // is built first. The layer comes last and is therefore destroyed first, while the frame its
    // add-ons refer to still exists.
    struct OwnFrameScene
    {
        OwnFrameScene() { EXPECT_EQ(getRegisteredFrame(), nullptr) << "the test needs no registered frame"; }

        TemporaryHome home;
        OwnFrame frame { home.getHome().getChildFile("own.settings") };
        Layer layer;
    };
}

TEST(AddonOwnFrame, TheHandTintBrushColourComesFromAndGoesToTheGivenFrame)
{
    OwnFrameScene scene;
    auto& settings = scene.frame.settings;
    settings.setValue("BrushAddonColor.red", 10);
    settings.setValue("BrushAddonColor.green", 20);
    settings.setValue("BrushAddonColor.blue", 30);
    settings.setValue("BrushAddonColor.alpha", 40);

    // The layer's add-on list owns the add-on, so the test never deletes it.
    auto* addon = new HandTintBrushPointListAddon(scene.layer, 0, scene.frame);
    // The packing takes alpha first, so the stored red 10, green 20, blue 30 and alpha 40 are
    // passed as 40, 10, 20, 30.
    EXPECT_EQ(addon->brushColour, sxPackColour(40, 10, 20, 30));

    addon->brushColour = sxPackColour(200, 1, 2, 3);
    // No particular control is named. The call alone must write the add-on's present colour back
    // to the settings, where the numbers are read as text.
    addon->controlChanged(nullptr);
    EXPECT_EQ(settings.getValue("BrushAddonColor.red"), "1");
    EXPECT_EQ(settings.getValue("BrushAddonColor.alpha"), "200");
}

TEST(AddonOwnFrame, PointListStrokesRenderTheirRegionThroughTheGivenFrame)
{
    OwnFrameScene scene;
    auto* handTint = new HandTintBrushPointListAddon(scene.layer, 0, scene.frame);
    auto* pointList = new BrushPointListAddon(scene.layer, 0, scene.frame);

    // Both ends are the same point, which makes a single dab, and one dab must ask for exactly one
    // region. The add-on has to cope with a null tool and a null brush here.
    handTint->drawLineSegment(nullptr, { 100.0f, 80.0f, 1.0f }, { 100.0f, 80.0f, 1.0f }, nullptr, false);
    ASSERT_EQ(scene.frame.regions.size(), 1u);
    EXPECT_TRUE(scene.frame.regions[0].containsPoint({ 100.0f, 80.0f, 1.0f }));
    pointList->drawLineSegment(nullptr, { 40.0f, 30.0f, 1.0f }, { 40.0f, 30.0f, 1.0f }, nullptr, false);
    // Both add-ons share the frame, so the second request lands behind the first in the same list.
    ASSERT_EQ(scene.frame.regions.size(), 2u);
    EXPECT_TRUE(scene.frame.regions[1].containsPoint({ 40.0f, 30.0f, 1.0f }));
}

TEST(AddonOwnFrame, TheHandTintPanelFollowsTheGivenFramesToolStrip)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    for (const bool toolStrip : { false, true })
    {
        // A new scene for each setting, because the switch has to be set before the add-on builds
        // its controls.
        OwnFrameScene scene;
        scene.frame.toolStrip = toolStrip;
        auto* addon = new HandTintBrushPointListAddon(scene.layer, 0, scene.frame);
        addon->buildToolControls(scene.layer);
        // With the tools in the strip their panels carry the size sliders.
        for (auto* tool : { addon->getPaintTool(), addon->getEraseTool() })
        {
            ASSERT_NE(tool, nullptr);
            auto* panel = tool->getToolUIComponent();
            // A tool may have no panel at all, which counts as having no slider.
            const bool hasSlider = panel != nullptr && panel->findChildWithID("manualBrushSizeSlider") != nullptr;
            EXPECT_EQ(hasSlider, toolStrip) << toolStrip;
        }
    }
}

TEST(AddonOwnFrame, TheDefaultEllipseTakesTheGivenFramesImageAndHost)
{
    OwnFrameScene scene;
    scene.frame.touchHost = true;
    auto* addon = new EllipseAddon(scene.layer, 0, scene.frame);
    // The ellipse is centred on the frame's 500 x 300 image: 500 / 2 = 250 and 300 / 2 = 150.
    const auto e = addon->makeDefaultEllipse();
    EXPECT_EQ(e.centre.x, 250.0f);
    EXPECT_EQ(e.centre.y, 150.0f);
    EXPECT_EQ(e.radii.x, 100.0f);
    EXPECT_EQ(e.orientation, 0.0) << "a touch host's ellipse does not turn";
}
