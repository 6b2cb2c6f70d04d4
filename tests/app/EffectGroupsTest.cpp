/*
 * Exercises effect groups and effect switching on a real frame. The fixture registers a second
 * effect as a layer prototype and can put it in the product's group, where the product's effect
 * has index 0 and the second has index 1. The tests then select groups or open a photo and switch
 * by index, and read the outcome from the layer stack, the tools, the panel and the counters kept
 * by the second effect. Nearly all the switching needs an open photo first.
 */
#include "FrameLayoutTestSupport.h"

#include "layers/LayerPrototypes.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxMainTabController.h"
#include "tools/SxToolTabController.h"

#include <gtest/gtest.h>

namespace
{
    // A second effect for the product's group: two control pages, a setting
    // of its own, and a record of what the frame asked of it.
    class SecondEffect : public Layer
    {
    public:
        juce::String getClassKey() const override { return "SecondEffect"; }
        juce::String getEffectName() override { return "Second"; }
        // The switching tests compare the placed layer with the fixture's own object by address,
        // so an instance made here would not satisfy them.
        Layer* createInstance() override { return new SecondEffect(); }

        void buildTabs() override
        {
            // Counting calls lets a test tell a rebuilt panel from one left alone.
            ++tabBuilds;
            for (auto* title : { "First", "Second" })
            {
                auto* page = new SxMainTabComponent(false, false);
                page->setName(title);
                tabPages.add(page);
            }
        }

        void releaseCachedImages() override
        {
            ++cacheReleases;
            Layer::releaseCachedImages();
        }

        void saveSettings(SxPropertySet& set, const bool& childSetForm) override
        {
            Layer::saveSettings(set, childSetForm);
            set.setInt("secondValue", value);
        }

        void loadSettings(const SxPropertySet& set, const bool& childSetForm) override
        {
            Layer::loadSettings(set, childSetForm);
            // A set without this key puts the value back to 0, so a nonzero value after a load
            // shows that the key was saved.
            value = set.getIntValue("secondValue", 0);
        }

        int value = 0;
        int tabBuilds = 0;
        int cacheReleases = 0;
    };

    class EffectGroupsTest : public ::testing::Test
    {
    protected:
        EffectGroupsTest() { registerEffectLayerPrototype(&second); }

        // Members are destroyed only after this body has run, so the frame is reset by hand. It
        // may still hold pointers to the second effect in its group and its layer stack, and must
        // go before that effect is unregistered.
        ~EffectGroupsTest() override
        {
            frame.reset();
            unregisterLayerPrototype(&second);
        }

        // The effect joins the group before the interface is built. The group list is handed out
        // as const, hence the cast.
        void makeFrame(bool withSecondInProductGroup)
        {
            frame = std::make_unique<frametest::LayoutFrame>();
            if (withSecondInProductGroup)
                const_cast<juce::OwnedArray<SxEffectGroup>&>(frame->getPresetCategories())[0]->effects.add(&second);
            frame->buildInterface();
        }

        // Declared first and so destroyed last: the home outlives both the effect and the frame.
        TemporaryHome home;
        SecondEffect second;
        std::unique_ptr<frametest::LayoutFrame> frame;
    };
}

TEST_F(EffectGroupsTest, GroupIndexesAreClampedAndNamesMatchIgnoringCase)
{
    makeFrame(false);
    EXPECT_EQ(frame->getGroupNames(), juce::StringArray("Tessaryn Art"));
    EXPECT_EQ(frame->getGroupIcons().size(), 1);

    // Adding a group also makes it the current one, which the next check relies on.
    frame->getEffectGroups().addEffectGroup("Second Group", {}, { &second });
    EXPECT_EQ(frame->getCurrentGroupIndex(), 1);
    EXPECT_EQ(frame->getGroupNames(), juce::StringArray("Tessaryn Art", "Second Group"));
    auto* settings = frame->getMainSettings();
    ASSERT_NE(settings, nullptr);

    frame->selectGroupByName("TESSARYN ART", 0, false);
    EXPECT_EQ(frame->getCurrentGroupIndex(), 0);
    // The fallback of -1 keeps a setting that was never written from passing as group 0.
    EXPECT_EQ(settings->getIntValue("LastCategory", -1), 0);

    // With two groups the valid indexes are 0 and 1, so 99 becomes 1 and, further down, -3 becomes
    // 0.
    frame->selectGroup(99, 0, false);
    EXPECT_EQ(frame->getCurrentGroupIndex(), 1);
    EXPECT_EQ(settings->getIntValue("LastCategory", -1), 1);
    EXPECT_EQ(frame->getEffectGroups().getCurrentPresetCategory()->name, "Second Group");

    frame->selectGroup(-3, 0, false);
    EXPECT_EQ(frame->getCurrentGroupIndex(), 0);
    EXPECT_EQ(settings->getIntValue("LastCategory", -1), 0);

    // Group 1 is selected first so that the fall back to group 0 on an unknown name shows as a
    // change.
    frame->selectGroup(1, 0, false);
    frame->selectGroupByName("nope", 0, false);
    EXPECT_EQ(frame->getCurrentGroupIndex(), 0);
    EXPECT_EQ(settings->getIntValue("LastCategory", -1), 0);
}

TEST_F(EffectGroupsTest, SwitchingWaitsForAPhotoAndIgnoresBadIndexes)
{
    makeFrame(true);
    auto* stack = frame->getLayerStack();
    // Without a photo a valid index places no layer and builds no pages.
    frame->switchEffect(1, false);
    EXPECT_EQ(stack->firstEffectLayer(), nullptr);
    EXPECT_EQ(second.tabBuilds, 0);

    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    auto* product = frame->effect();
    ASSERT_NE(product, nullptr);
    EXPECT_NE(product, &second);

    // The group holds indexes 0 and 1: 2 is the first past the end, 17 is far past it and -1 lies
    // below the start.
    for (int index : { 2, 17, -1 })
    {
        frame->switchEffect(index, false);
        EXPECT_EQ(frame->effect(), product) << index;
    }
}

TEST_F(EffectGroupsTest, SwitchingToTheCurrentEffectChangesNothing)
{
    makeFrame(true);
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    frame->switchEffect(1, false);
    ASSERT_EQ(frame->effect(), &second);
    // Taken after the first switch, so only work done by the repeated one would change it.
    const int builds = second.tabBuilds;
    auto* tool = frame->getTools().getCurrentTool();

    frame->switchEffect(1, false);
    EXPECT_EQ(second.tabBuilds, builds);
    EXPECT_EQ(frame->getTools().getCurrentTool(), tool);
}

TEST_F(EffectGroupsTest, SwitchingPlacesTheOtherPrototypeAndRebuildsThePanel)
{
    makeFrame(true);
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    ASSERT_TRUE(frame->waitForRender());
    auto* product = frame->effect();
    ASSERT_NE(frame->getTools().getCurrentTool(), nullptr);
    // The title names the effect, not its class.
    EXPECT_EQ(frame->getLayout().getEffectTitleLabel()->getText(), "Tessaryn");

    frame->switchEffect(1, false);
    auto* stack = frame->getLayerStack();
    EXPECT_EQ(stack->getLayer(1), &second);
    // A layer that is not in the stack is reported as the number of layers, so this says the
    // product's effect has left it.
    EXPECT_EQ(stack->findLayer(product), stack->getNumLayers());
    EXPECT_GE(second.cacheReleases, 1);
    // The old effect's tools are let go; the rebuilt strip may only make a
    // frame tool current again.
    auto* current = frame->getTools().getCurrentTool();
    EXPECT_TRUE(current == nullptr || frame->getFrameTools().contains(current));

    auto* pages = frame->getLayout().getMainTabController();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getPages().size(), 2);
    EXPECT_EQ(pages->getPages()[0]->getParentComponent(), pages);
    EXPECT_EQ(pages->getPagesOwner(), &second);
    EXPECT_EQ(frame->getLayout().getEffectTitleLabel()->getText(), "Second");

    auto* subToolBar = frame->getLayout().getSubToolBar();
    EXPECT_EQ(getBoundsExpression(subToolBar), "0, 33, effectControlComponent.left, top+30");
    EXPECT_TRUE(subToolBar->isVisible());
    ASSERT_NE(frame->getLayout().getToolTabStrip(), nullptr);
    EXPECT_NE(frame->getLayout().getToolTabStrip()->getDivider(), nullptr);

    // Back and forth reuses the same objects with their settings.
    second.value = 7;
    frame->switchEffect(0, false);
    EXPECT_EQ(frame->effect(), product);
    EXPECT_EQ(stack->findLayer(&second), stack->getNumLayers());
    frame->switchEffect(1, false);
    EXPECT_EQ(frame->effect(), &second);
    EXPECT_EQ(second.value, 7);
}

TEST_F(EffectGroupsTest, AReplayedHostActionPlacesTheLayerButLeavesThePanel)
{
    makeFrame(true);
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    // With a host action length set, the switch still changes the layer stack, but no pages are
    // built and the panel keeps its former owner.
    frame->setHostActionLength(12);
    const int builds = second.tabBuilds;
    frame->switchEffect(1, false);
    EXPECT_EQ(frame->effect(), &second);
    EXPECT_EQ(second.tabBuilds, builds);
    EXPECT_NE(frame->getLayout().getMainTabController()->getPagesOwner(), &second);
}

TEST_F(EffectGroupsTest, AnUndoSnapshotReturnsToItsEffect)
{
    makeFrame(true);
    ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
    frame->switchEffect(1, false);
    second.value = 3;
    // This snapshot is taken while the second effect is placed, and the frame's own follows once
    // the product's effect is back. One undo therefore has to cross the switch.
    second.pushUndoState();
    frame->switchEffect(0, false);
    frame->pushUndoState();

    frame->undo();
    EXPECT_EQ(frame->effect(), &second);
    EXPECT_EQ(second.value, 3);
}
