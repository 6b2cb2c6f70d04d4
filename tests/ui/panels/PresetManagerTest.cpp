/*
 * Tests the preset strip by building it inside a frame subclass that records what the strip asks
 * of it. A test first adds effect groups to the frame, then calls makeStrip, then drives the tabs,
 * arrows and thumbnails with clicks or direct calls and compares the strip's state with the
 * frame's records. Many reactions are posted or timed, so the message loop has to run between an
 * action and its check. The fixture owns both frame and strip, and the strip must go before the
 * frame that is its parent.
 */
#include "ui/panels/PresetManager.h"
#include "ui/panels/PresetImageListButton.h"

#include "PresetStripTestSupport.h"

#include "tests/support/TestPeerMouse.h"

#include "core/SxApplicationFolder.h"
#include "layers/Layer.h"
#include "layers/effect/TessarynEffect.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

#include <memory>

using namespace presetstriptest;

namespace
{
    // A small effect that only has a name.
    class NamedTestEffect : public Layer
    {
    public:
        explicit NamedTestEffect(const juce::String& effectName) : name(effectName) {}
        // This name is what ends up as the tab caption and, for the highlighted tab, as the list's
        // folder name; "Effect3" serves as both in the scrolling test.
        juce::String getEffectName() override { return name; }
        // Instances share one key, so effects made by addGroup differ by name alone.
        juce::String getClassKey() const override { return "NamedTestEffect"; }

    private:
        juce::String name;
    };

    // The test frame with effect groups of its own; it records the strip's
    // calls and passes them on to the real frame.
    class GroupsFrame : public PhotoFrame
    {
    public:
        void addGroup(const juce::String& groupName, const juce::StringArray& effectNames)
        {
            // The group is handed plain pointers while ownedEffects keeps the ownership. An empty
            // name list gives a group without effects, which one test relies on.
            juce::Array<Layer*> effects;
            for (const auto& effectName : effectNames)
                effects.add(ownedEffects.add(new NamedTestEffect(effectName)));
            effectGroups.addEffectGroup(groupName, {}, effects);
        }

        // Meant to be called once per frame: a second call would replace productEffect and so
        // destroy the effect the earlier group was given.
        void addProductGroup()
        {
            productEffect = std::make_unique<TessarynEffect>();
            effectGroups.addEffectGroup(profile.productName, {}, { productEffect.get() });
        }

        void setHostKind(int kind) { handOff.hostKind = hostKindFromNumber(kind); }
        // Sets the index without rebuilding the tabs, unlike selectGroup, so it has to come before
        // makeStrip to decide which group's effects are shown.
        void selectGroupIndex(int index) { effectGroups.currentGroup = index; }

        void effectChosen(int effectIndex) override
        {
            // Recorded before the real handling runs, so the order of the entries is the order in
            // which the strip reported its choices.
            chosenEffects.add(effectIndex);
            GenericAppComponent::effectChosen(effectIndex);
        }

        // Replaces the frame's own handling instead of forwarding to it. The new index must be
        // stored before rebuildTabRow, because the rebuilt tabs are expected to show the new
        // group's effects. The strip may not exist yet, hence the null check.
        void selectGroup(int groupIndex, int effectIndex, bool notify) override
        {
            selectedGroups.add(groupIndex);
            juce::ignoreUnused(effectIndex, notify);
            effectGroups.currentGroup = groupIndex;
            if (auto* strip = getPresets().getPresetManager())
                strip->rebuildTabRow();
        }

        // Takes the names from the frame's preset categories in their order, so a position in this
        // list matches the group index that selectGroup receives.
        juce::StringArray getGroupNames() override
        {
            juce::StringArray names;
            for (auto* group : getPresetCategories())
                names.add(group->name);
            return names;
        }

        // Only records the file and does not forward it, so a thumbnail click in a test applies no
        // preset.
        void presetChosen(const juce::File& file) override { chosenPresets.add(file); }

        void showSavePresetDialog() override
        {
            ++saveDialogs;
            GenericAppComponent::showSavePresetDialog();
        }

        juce::Array<int> chosenEffects, selectedGroups;
        juce::Array<juce::File> chosenPresets;
        int saveDialogs = 0;

    private:
        juce::OwnedArray<Layer> ownedEffects;
        std::unique_ptr<TessarynEffect> productEffect;
    };

    class PresetManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { frame = std::make_unique<GroupsFrame>(); }

        void TearDown() override
        {
            // The strip is a child component of the frame, so it is destroyed while its parent
            // still exists. The hover call-out is reached through a static function rather than
            // through the strip, so it is dismissed separately to keep it from lasting into the
            // next test.
            strip.reset();
            PresetImageListButton::dismissCurrentHoverCallOut();
            frame.reset();
        }

        // The strip as the frame builds it: made by the frame, placed below
        // its bottom edge.
        PresetManager& makeStrip()
        {
            // Ownership moves from the returned pointer to the fixture, since addAndMakeVisible
            // with a reference does not take it. A further call replaces the strip held so far.
            auto made = frame->getPresets().createPresetStrip();
            strip.reset(dynamic_cast<PresetManager*>(made.release()));
            frame->addAndMakeVisible(*strip);
            // Set after the strip has its parent, because the expression refers to the parent's
            // size. With a frame of 1024 x 768 it gives x 0, y 768, width 1024 and height 155,
            // just out of view.
            setBoundsFromExpression(strip.get(), "0, parent.height, left + parent.width, top + 155");
            return *strip;
        }

        juce::File productFolder() const
        {
            return getApplicationFolder().getChildFile("EffectPresets").getChildFile("Tessaryn");
        }

        // A failed ASSERT here leaves only this helper; the calling test goes on. triggerClick
        // posts the click instead of delivering it at once, so posted messages are run first and
        // the loop then gets 20 ms for what the click sets off. The button need not be in view.
        static void click(juce::Button* button)
        {
            ASSERT_NE(button, nullptr);
            button->triggerClick();
            testloop::runPostedMessages();
            runLoopFor(20);
        }

        // Opens a second PropertiesFile on the same file, so it sees what has been saved to disk;
        // a value held only in the frame's memory would not show up.
        juce::PropertiesFile onDiskSettings() const
        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            return juce::PropertiesFile(frame->getMainSettings()->getFile(), options);
        }

        // Declared first, so it is in place before SetUp creates the frame and is destroyed after
        // both the frame and the strip.
        TemporaryHome home;
        std::unique_ptr<GroupsFrame> frame;
        std::unique_ptr<PresetManager> strip;
    };
}

TEST_F(PresetManagerTest, ProductTabRowListAndButtons)
{
    frame->addProductGroup();
    ASSERT_TRUE(productFolder().createDirectory());
    // Written before the strip is made, so the preset is there when the list is built; the single
    // button expected below stands for this file.
    ASSERT_TRUE(writeVer2Preset(productFolder().getChildFile("01 Tessaryn.pre")));

    auto& manager = makeStrip();
    EXPECT_EQ(manager.getComponentID(), "presetControlComponent");
    auto* tabs = manager.getTabRow();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getName(), "presetSegmentController");
    ASSERT_EQ(tabs->getNumSegments(), 1);
    EXPECT_EQ(tabs->getCaptions(), juce::StringArray("Tessaryn"));
    auto* tab = tabs->getSegment(0);
    EXPECT_EQ(tab->getWidth(), 107);
    EXPECT_EQ(tab->getHeight(), 28);
    // The highlighted tab shows its active art; the plain one comes back when
    // another is chosen.
    EXPECT_EQ(tab->getNormalImage(), sxGetInterfaceArt("butn-style-bar-active_mac"));
    EXPECT_EQ(tabs->getSelectedButton(), tab);

    // Centred in "scrollerParent", both arrows hidden, no application row.
    auto* parent = manager.getScrollerParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->getComponentID(), "scrollerParent");
    // The row area is 854 wide and ends at x 914, short of the save button, which starts at 921.
    EXPECT_EQ(parent->getBounds(), juce::Rectangle<int>(60, 0, 1024 - 170, 28));
    // Integer division: 854 - 107 leaves 747, so the single tab starts at 373 with 374 pixels to
    // its right.
    EXPECT_EQ(manager.getTabScroller()->getBounds(), juce::Rectangle<int>((854 - 107) / 2, 0, 107, 28));
    EXPECT_FALSE(manager.getLeftArrowButton()->isVisible());
    EXPECT_FALSE(manager.getRightArrowButton()->isVisible());
    EXPECT_EQ(manager.getApplicationRow(), nullptr);

    // The list: the product effect's folder, 128 high, 76 x 76 thumbnails.
    auto* list = manager.getPresetImageList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getName(), "presetImageList");
    EXPECT_EQ(list->getPresetFolder({}), productFolder());
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(0, 28, 1024, 128));
    ASSERT_EQ(list->getButtons().size(), 1);
    EXPECT_EQ(list->getButtons()[0]->getBounds().getWidth(), 76);
    EXPECT_EQ(list->getButtons()[0]->getBounds().getHeight(), 76);
    EXPECT_EQ(manager.getPresetRootFolder(), productFolder().getParentDirectory());

    // A click on the highlighted tab does nothing.
    click(tab);
    EXPECT_TRUE(frame->chosenEffects.isEmpty());

    // Buttons and their texts.
    EXPECT_EQ(manager.getDownArrowButton()->getTooltip(), "Click to hide the Style Browser.");
    ASSERT_NE(manager.getUpArrowButton(), nullptr);
    EXPECT_EQ(manager.getUpArrowButton()->getParentComponent(), frame.get());
    EXPECT_EQ(manager.getUpArrowButton()->getTooltip(), "Click to show the Style Browser.");
    // The up arrow belongs to the frame, not to the strip, so it stays in view at y 735 while the
    // strip is parked below the bottom edge.
    EXPECT_EQ(manager.getUpArrowButton()->getBounds(), juce::Rectangle<int>(0, 768 - 33, 41, 30));
    EXPECT_EQ(manager.getAddPresetButton()->getBounds(), juce::Rectangle<int>(1024 - 103, -8, 44, 44));
    EXPECT_EQ(manager.getRemovePresetButton()->getBounds(), juce::Rectangle<int>(1024 - 55, -8, 44, 44));
    ASSERT_NE(manager.getRandomizeEffectButton(), nullptr);
    EXPECT_FALSE(manager.getRandomizeEffectButton()->isVisible());
    EXPECT_EQ(manager.getRandomizeEffectButton()->getTooltip(),
              "Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    EXPECT_TRUE(manager.getRemovePresetButton()->getTooltip().startsWith("Blue delete icons will appear"));

    // The save button opens the naming dialog.
    click(manager.getAddPresetButton());
    EXPECT_EQ(frame->saveDialogs, 1);
}

TEST_F(PresetManagerTest, DeleteButtonStartsDeleteModeAndItsNextPressEndsIt)
{
    frame->addProductGroup();
    ASSERT_TRUE(productFolder().createDirectory());
    ASSERT_TRUE(writeVer2Preset(productFolder().getChildFile("01 Tessaryn.pre")));
    auto& manager = makeStrip();
    // makeStrip leaves the strip below the frame, where simulated mouse input could not hit it.
    // This moves its top to 768 - 155 = 613, fully inside.
    setBoundsFromExpression(strip.get(), "0, parent.height - 155, left + parent.width, top + 155");
    TestMainWindow window(*frame);
    TestPeerMouse mouse(window);
    auto* list = manager.getPresetImageList();
    auto* remove = manager.getRemovePresetButton();
    // The button is 44 x 44 and starts 8 pixels above the strip. Its centre is 22 down, so at y 14
    // of the strip, a point that lies inside the strip and can receive the press.
    const auto centre = remove->getLocalBounds().getCentre().toFloat();

    // Delete mode without stars; the list becomes the frame's modal panel,
    // which disables the strip's tabs and buttons but not the list.
    mouse.click(*remove, centre);
    ASSERT_TRUE(list->isDeleteModeOn());
    // Passing false accepts the list anywhere in the stack of modal components, not just in front.
    EXPECT_TRUE(list->isCurrentlyModal(false));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(manager.getAddPresetButton()->isEnabled());
    EXPECT_FALSE(manager.getTabRow()->isRowEnabled());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(list->getDeleteBadges()[0]->isEnabled());
    EXPECT_TRUE(runLoopUntil([&] { return ! list->getFavouriteStars()[0]->isVisible(); }));

    // The next press on the delete button reaches the modal list, which
    // leaves delete mode; the release does not start it again.
    mouse.click(*remove, centre);
    ASSERT_TRUE(runLoopUntil([&] { return ! list->isDeleteModeOn(); }));
    // Extra time in which a delayed restart of delete mode by the mouse release would show itself.
    runLoopFor(50);
    EXPECT_FALSE(list->isDeleteModeOn());
    EXPECT_FALSE(list->isCurrentlyModal(false));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(manager.getAddPresetButton()->isEnabled());
    EXPECT_TRUE(manager.getTabRow()->isRowEnabled());

    // And once more on.
    mouse.click(*remove, centre);
    EXPECT_TRUE(list->isDeleteModeOn());
    mouse.click(*remove, centre);
    EXPECT_TRUE(runLoopUntil([&] { return ! list->isDeleteModeOn(); }));
}

TEST_F(PresetManagerTest, EnablingLeavesTheListAlone)
{
    frame->addProductGroup();
    auto& manager = makeStrip();
    auto* list = manager.getPresetImageList();

    manager.setEnabled(false);
    EXPECT_FALSE(manager.getTabRow()->isRowEnabled());
    EXPECT_FALSE(manager.getTabRow()->isEnabled());
    EXPECT_FALSE(manager.getAddPresetButton()->isEnabled());
    EXPECT_FALSE(manager.getRemovePresetButton()->isEnabled());
    EXPECT_FALSE(manager.getRandomizeEffectButton()->isEnabled());
    EXPECT_TRUE(list->isEnabled());

    manager.setEnabled(true);
    EXPECT_TRUE(manager.getAddPresetButton()->isEnabled());

    // The frame's own enabling goes the same way.
    frame->disableControls();
    EXPECT_FALSE(manager.isStripEnabled());
    EXPECT_FALSE(manager.getTabRow()->isRowEnabled());
    EXPECT_FALSE(manager.getRemovePresetButton()->isEnabled());
    // JUCE's isEnabled also asks the parents, so disabling the strip component itself would make
    // its children count as disabled too. The strip therefore stays an enabled component, and its
    // own state is read through isStripEnabled.
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_TRUE(list->isEnabled());
    frame->enableControls();
    EXPECT_TRUE(manager.isStripEnabled());
    EXPECT_TRUE(manager.getRemovePresetButton()->isEnabled());
}

TEST_F(PresetManagerTest, AModalToolDisablesTheListUntilItEnds)
{
    frame->addProductGroup();
    auto& manager = makeStrip();
    auto* list = manager.getPresetImageList();
    // Gives a known enabled state to start from, so the disabled state below can only come from
    // the modal tool.
    frame->enableControls();

    // Lives on the stack and is handed over by address, so endModalTool has to be called before
    // the test returns.
    juce::Component tool;
    frame->beginModalTool(&tool);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(manager.isStripEnabled());
    EXPECT_FALSE(frame->getLayout().areControlsEnabled());

    frame->endModalTool();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(manager.isStripEnabled());
    EXPECT_TRUE(frame->getLayout().areControlsEnabled());
    EXPECT_TRUE(frame->areMainControlsEnabled());
}

TEST_F(PresetManagerTest, ThumbnailClickNeedsAPhoto)
{
    frame->addProductGroup();
    ASSERT_TRUE(productFolder().createDirectory());
    const auto preset = productFolder().getChildFile("Mine.pre");
    ASSERT_TRUE(writeVer2Preset(preset));
    auto& manager = makeStrip();

    frame->photoOpen = false;
    // Called directly to test the check for an open photo on its own; the second half goes through
    // the thumbnail's button and so covers the whole path.
    manager.presetClicked(preset);
    EXPECT_TRUE(frame->chosenPresets.isEmpty());

    frame->photoOpen = true;
    click(manager.getPresetImageList()->getButtons()[0]);
    ASSERT_EQ(frame->chosenPresets.size(), 1);
    EXPECT_EQ(frame->chosenPresets[0], preset);
}

TEST_F(PresetManagerTest, TabClicksWaitForTheirScroll)
{
    juce::StringArray names;
    // The number in each name equals the tab index, so "Effect3" is tab 3.
    for (int i = 0; i < 12; ++i)
        names.add("Effect" + juce::String(i));
    frame->addGroup("Many", names);

    auto& manager = makeStrip();
    auto* tabs = manager.getTabRow();
    ASSERT_EQ(tabs->getNumSegments(), 12);
    // The tabs take 1284 pixels of which 854 are visible, so the view can scroll by at most 430.
    EXPECT_EQ(manager.getTabRowHolder()->getWidth(), 12 * 107);

    // Wider than "scrollerParent": starts at its left end, only the right
    // arrow shown.
    EXPECT_EQ(manager.getTabScroller()->getBounds(), juce::Rectangle<int>(0, 0, 854, 28));
    EXPECT_EQ(manager.getTabScroller()->getViewPositionX(), 0);
    EXPECT_TRUE(manager.getRightArrowButton()->isVisible());
    EXPECT_FALSE(manager.getLeftArrowButton()->isVisible());

    // Centring tab 1 needs no scroll: chosen at once.
    click(tabs->getSegment(1));
    // Tab 1 has its middle near x 160, left of the visible middle at 427, so centring it would
    // need a negative position and the view stays at 0. The choice must be there after the 20 ms
    // that click waits, well before a 400 ms delay could end.
    ASSERT_EQ(frame->chosenEffects.size(), 1);
    EXPECT_EQ(frame->chosenEffects[0], 1);

    // Tab 8 starts a scroll: chosen 400 ms later; tab 9 within that time
    // replaces the pending index.
    click(tabs->getSegment(8));
    // The middle of tab 8 is near x 909, so centring it asks for more than the 430 available and
    // the view moves to its end. The count staying at 1 shows that the choice is being held back.
    EXPECT_EQ(frame->chosenEffects.size(), 1);
    click(tabs->getSegment(9));
    EXPECT_TRUE(manager.getCalls().pendingEffect.isPending());
    ASSERT_TRUE(runLoopUntil([&] { return frame->chosenEffects.size() > 1; }));
    // Waits longer than the 400 ms delay after the second choice arrives, so a leftover choice of
    // tab 8 would appear as a third entry.
    runLoopFor(450);
    ASSERT_EQ(frame->chosenEffects.size(), 2);
    EXPECT_EQ(frame->chosenEffects[1], 9);

    // Scrolled to its end: only the left arrow.
    ASSERT_TRUE(runLoopUntil([&] { return ! manager.getTabScroller()->getCalls().animatedScroll.isPending(); }));
    // Asked for only once the animated scroll is over, which could otherwise move the view again.
    // 1284 is beyond the last position of 430, so this means the far right end.
    manager.getTabScroller()->setViewPosition(12 * 107, 0);
    EXPECT_FALSE(manager.getRightArrowButton()->isVisible());
    EXPECT_TRUE(manager.getLeftArrowButton()->isVisible());

    // The left arrow scrolls back to the start.
    click(manager.getLeftArrowButton());
    ASSERT_TRUE(runLoopUntil([&] { return manager.getTabScroller()->getViewPositionX() == 0; }));
    EXPECT_FALSE(manager.getLeftArrowButton()->isVisible());

    // The list follows the highlighted tab's effect.
    manager.selectEffectByName("Effect3");
    EXPECT_EQ(tabs->getSelectedIndex(), 3);
    EXPECT_EQ(manager.getPresetImageList()->getFolderName(), "Effect3");
}

TEST_F(PresetManagerTest, ApplicationRowWithTwoGroups)
{
    frame->addGroup("First", { "Alpha", "Beta" });
    frame->addGroup("Second", { "Gamma" });
    frame->selectGroupIndex(0);

    auto& manager = makeStrip();
    auto* row = manager.getApplicationRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getName(), "appSelectionSegmentController");
    EXPECT_EQ(row->getCaptions(), juce::StringArray({ "First", "Second" }));
    EXPECT_EQ(manager.getTabRow()->getCaptions(), juce::StringArray({ "Alpha", "Beta" }));

    click(row->getSegment(1));
    // The group change may come later than the click, so it is waited for, up to 1000 ms. The
    // frame's selectGroup then stores index 1 and rebuilds the tabs, which leaves "Gamma" alone.
    ASSERT_TRUE(runLoopUntil([&] { return ! frame->selectedGroups.isEmpty(); }, 1000));
    EXPECT_EQ(frame->selectedGroups[0], 1);
    EXPECT_EQ(manager.getTabRow()->getCaptions(), juce::StringArray("Gamma"));

    // Image-editor hosts get no application row.
    for (int kind : { 2, 9, 10 })
    {
        // From here on the references taken above point into a destroyed strip, so the loop goes
        // through the fixture's pointer. The host kind is set before the new strip is made, so
        // that the strip is built under it.
        strip.reset();
        frame->setHostKind(kind);
        makeStrip();
        EXPECT_EQ(strip->getApplicationRow(), nullptr) << kind;
    }
}

TEST_F(PresetManagerTest, GroupWithoutEffectsGivesEmptyRowAndList)
{
    frame->addGroup("Empty", {});
    auto& manager = makeStrip();
    EXPECT_EQ(manager.getTabRow()->getNumSegments(), 0);
    EXPECT_TRUE(manager.getPresetImageList()->getButtons().isEmpty());
    // These last three calls have no expectations: an index beyond an empty row, an unknown name
    // and a resize without tabs pass if they simply return.
    manager.selectTab(3);
    manager.selectEffectByName("Nothing");
    manager.setSize(500, 155);
}

TEST_F(PresetManagerTest, SlidesAndRemembersWhetherItWasOpen)
{
    frame->addProductGroup();
    auto& manager = makeStrip();
    EXPECT_EQ(manager.getY(), 768);

    // The slides are read while the animator's clock stands still: on a
    // loaded machine a 150 ms slide can be over before the click returns.
    // The clicks reach the strip as the buttons deliver them, without a turn
    // of the message loop: the strip's 150 ms rest call runs on the real
    // clock and would end the held slide before it is read.
    auto& animator = manager.getAnimator();
    // The current time is captured by value, so the animator reads the same instant on each call
    // and a slide makes no progress. Setting an empty clock afterwards lets the slide run to its
    // end.
    const auto holdStill = [&animator] {
        const auto now = juce::Time::getMillisecondCounter();
        animator.setClock([now] { return now; });
    };
    holdStill();
    manager.buttonClicked(manager.getUpArrowButton());
    // Looked up while the clock is held, since a finished slide would leave no task to find.
    auto* task = animator.findTaskFor(&manager);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->getCurve(), 1);
    EXPECT_EQ(task->getDuration(), 150);
    animator.setClock({});
    ASSERT_TRUE(runLoopUntil([&] { return ! manager.getCalls().docked.isPending(); }));
    EXPECT_EQ(manager.getBounds(), juce::Rectangle<int>(0, 768 - 155, 1024, 155));
    // The default is the opposite of the expected value, here and in the check after closing, so a
    // key that was never saved makes the test fail.
    EXPECT_TRUE(onDiskSettings().getBoolValue("PresetManagerOpened", false));

    // Two down-arrow clicks within 150 ms slide it once.
    holdStill();
    manager.buttonClicked(manager.getDownArrowButton());
    task = animator.findTaskFor(&manager);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->getCurve(), 0);
    // Comes while the first slide down is still held, so it is a repeated click during a running
    // slide.
    manager.buttonClicked(manager.getDownArrowButton());
    animator.setClock({});
    ASSERT_TRUE(runLoopUntil([&] { return ! manager.getCalls().parked.isPending(); }));
    EXPECT_TRUE(runLoopUntil([&] { return manager.getBounds() == juce::Rectangle<int>(0, 768, 1024, 155); }));
    EXPECT_EQ(manager.getBounds(), juce::Rectangle<int>(0, 768, 1024, 155));
    EXPECT_FALSE(onDiskSettings().getBoolValue("PresetManagerOpened", true));
    EXPECT_EQ(manager.getUpArrowButton()->getBounds(), juce::Rectangle<int>(0, 768 - 33, 41, 30));
    // The arrow's fade can outlast the slide, so full opacity is waited for separately.
    ASSERT_TRUE(runLoopUntil([&] { return manager.getUpArrowButton()->getAlpha() >= 1.0f; }));
    EXPECT_TRUE(manager.getUpArrowButton()->isVisible());

    // A new frame: parked with the key false, opened with true.
    strip.reset();
    // The old strip is already gone at this point, as it was a child of the frame being replaced.
    frame = std::make_unique<GroupsFrame>();
    frame->addProductGroup();
    makeStrip();
    frame->getPresets().restorePresetStripState();
    // makeStrip already puts the strip at 768, so this checks that restoring a closed state leaves
    // it there and at rest.
    EXPECT_TRUE(runLoopUntil([&] { return strip->getY() == 768 && ! strip->isSliding(); }));
    EXPECT_EQ(strip->getY(), 768);

    // Changes the setting without any click, so the move to y 613 can only come from
    // restorePresetStripState reading the key.
    frame->getMainSettings()->setValue("PresetManagerOpened", true);
    frame->getPresets().restorePresetStripState();
    ASSERT_TRUE(runLoopUntil([&] { return strip->getY() == 768 - 155 && ! strip->isSliding(); }));
}
