// Panels and wizards built with a frame of their own open over that frame,
// keep their settings in it and hand it their links, drops and modal states;
// the registered frame is not asked.
#include "TipWizardTestSupport.h"

#include "extras/wizards/SxColorPaletteList.h"
#include "extras/wizards/SxGenericSlideLayoutComponent.h"
#include "extras/wizards/SxInfoWizardController.h"
#include "extras/wizards/SxNewProjectWizard.h"
#include "extras/wizards/SxPopupWizardController.h"
#include "extras/wizards/SxSingleWizardController.h"
#include "extras/wizards/SxTipShownOnce.h"
#include "extras/wizards/SxWizardController.h"
#include "tests/extras/wizards/OwnWizardFrame.h"
#include "ui/kit/SxCheckbox.h"

#include <functional>

namespace
{
// Looks through the children depth first and returns the first one with that name, or null. The
// parent itself is not compared.
juce::Component* findNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed(*child, name))
            return found;
    }
    return nullptr;
}

// Hosts the parts of a second frame inside the registered one, so that real mouse events reach
// them while any call that strays to the registered frame can be noticed.
class WizardOwnFrameTest : public FramedWizardTestOf<WizardTestFrame>
{
protected:
    void SetUp() override
    {
        FramedWizardTestOf<WizardTestFrame>::SetUp();
        for (auto* part : { &own.popupParent, &own.sideColumn, &own.canvas })
        {
            frame.addAndMakeVisible(part);
            part->setBounds(frame.getLocalBounds());
        }
        // Narrows the column from the full size given in the loop, so that it covers x 900 to
        // 1155.
        own.sideColumn.setBounds(900, 0, 256, 800);
        // The layer covers the whole frame and lies on top. It must not take clicks itself, or
        // they would never reach the canvas below, but the tips inside it must still get theirs.
        own.popupParent.setInterceptsMouseClicks(false, true);
        // The canvas was added last and would otherwise cover the pop-ups.
        own.popupParent.toFront(false);
    }

    void TearDown() override
    {
        // Deletions still waiting in the message loop run while the parents are in place.
        testloop::runPostedMessages();
        for (auto* part : { &own.popupParent, &own.sideColumn, &own.canvas })
            frame.removeChildComponent(part);
        FramedWizardTestOf<WizardTestFrame>::TearDown();
    }

    // Nothing reached the registered frame: its controls stay enabled and its
    // settings hold none of the keys.
    void expectRegisteredFrameUntouched(const juce::StringArray& keys)
    {
        EXPECT_TRUE(frame.areMainControlsEnabled());
        for (auto& key : keys)
            EXPECT_FALSE(settings().containsKey(key)) << key;
    }

    // The base class creates the temporary home first, so this path lies within it. The settings
    // are a file apart from those of the registered frame.
    OwnWizardFrame own { juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("own.settings") };
};
} // namespace

TEST_F(WizardOwnFrameTest, TipsReadWriteAndLeaveTheirOwnFrame)
{
    const juce::String key = "ownTipKey";
    EXPECT_TRUE(sxtips::shouldShow(own, key, false));
    sxtips::markShown(own, key);
    EXPECT_FALSE(sxtips::shouldShow(own, key, false));
    // The force flag overrides a key that is already set.
    EXPECT_TRUE(sxtips::shouldShow(own, key, true));
    EXPECT_TRUE(own.settings->containsKey(key));
    expectRegisteredFrameUntouched({ key });

    auto* tip = new juce::Component("tip");
    juce::Component::SafePointer<juce::Component> watched(tip);
    own.popupParent.addAndMakeVisible(tip);
    own.enterPanelModalState(tip, false);
    // The tip leaves its parent and the modal state at once but is deleted later, so the pointer
    // may still be used in the next checks and must not be after the loop has run.
    sxtips::removeAndDeleteLater(own, tip);
    EXPECT_EQ(own.exited, juce::Array<juce::Component*>({ tip }));
    EXPECT_EQ(tip->getParentComponent(), nullptr);
    ASSERT_TRUE(testloop::runUntil([&] { return watched == nullptr; }));
}

TEST_F(WizardOwnFrameTest, PictureTipsOpenOverTheirOwnFrame)
{
    const auto picture = solidPicture(200, 100, juce::Colours::red);
    struct Case
    {
        const char* name;
        const char* key;
        std::function<juce::Component*()> open;
    };
    // Neither tip is forced. They open because their keys differ and the settings start without
    // them.
    const Case cases[] = {
        { "single", "SxSingleWizardShouldOpen_own",
          [&] { return new SxSingleWizardController(picture, "own", false, false, 0, true, own); } },
        { "whole frame", "SxWizardControllerShouldOpen_own",
          [&] { return new SxWizardController(picture, "own", false, own); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both rounds share one frame, so its logs are emptied to keep the comparisons to a single
        // tip.
        own.entered.clear();
        own.exited.clear();
        juce::Component::SafePointer<juce::Component> tip(c.open());
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->getParentComponent(), &own.popupParent);
        EXPECT_EQ(own.entered, juce::Array<juce::Component*>({ tip.getComponent() }));
        EXPECT_TRUE(own.settings->containsKey(c.key));
        expectRegisteredFrameUntouched({ c.key });
        mouse->click(*tip, tip->getLocalBounds().getCentre().toFloat());
        // The pointer is still set at this point, because deletion waits for the message loop.
        EXPECT_EQ(own.exited, juce::Array<juce::Component*>({ tip.getComponent() }));
        ASSERT_TRUE(testloop::runUntil([&] { return tip == nullptr; }));
    }
}

TEST_F(WizardOwnFrameTest, PopupTipsPointFromTheirOwnFrame)
{
    // A local component, so it has to leave the layer again before the test ends.
    juce::TextButton target("target");
    own.popupParent.addAndMakeVisible(target);
    target.setBounds(100, 100, 80, 30);
    juce::Component::SafePointer<SxPopupWizardController> tips(
        new SxPopupWizardController("own", { WizardTipStep("A tip", &target, false) }, false, own));
    ASSERT_NE(tips, nullptr);
    auto* box = tips->getCurrentBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParentComponent(), &own.popupParent);
    // It is the bubble that turns modal, not the controller that manages it.
    EXPECT_EQ(own.entered, juce::Array<juce::Component*>({ box }));
    EXPECT_TRUE(own.settings->containsKey("SxPopupWizardControllerown"));
    expectRegisteredFrameUntouched({ "SxPopupWizardControllerown" });
    // Ends the sequence directly instead of dismissing the bubble and waiting for the timer, and
    // does so while the target still exists.
    delete tips.getComponent();
    own.popupParent.removeChildComponent(&target);
}

TEST_F(WizardOwnFrameTest, TheInfoWizardOpensLinksAndDropsThroughItsOwnFrame)
{
    juce::Array<juce::Image> pages { solidPicture(200, 140, juce::Colours::green),
                                     solidPicture(200, 140, juce::Colours::blue) };
    juce::Component::SafePointer<SxInfoWizardController> wizard(
        new SxInfoWizardController(pages, "Own", false, "https://example.org/own", 680, 477, true, own));
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(wizard->isClosing());
    EXPECT_EQ(wizard->getParentComponent(), &own.popupParent);
    EXPECT_EQ(own.entered, juce::Array<juce::Component*>({ wizard.getComponent() }));
    const juce::String key = juce::String(SxInfoWizardController::keyPrefix) + "Own";
    EXPECT_TRUE(own.settings->containsKey(key));
    expectRegisteredFrameUntouched({ key });

    auto* link = dynamic_cast<juce::Button*>(findNamed(*wizard, "urlButton"));
    ASSERT_NE(link, nullptr);
    // Calls the handler directly, so no mouse event is needed and the address shows up in the log
    // at once.
    wizard->buttonClicked(link);
    EXPECT_EQ(own.addresses, juce::StringArray({ "https://example.org/own" }));

    // The two paths differ only in their extension, and that alone decides whether the drag is
    // accepted.
    EXPECT_FALSE(wizard->isInterestedInFileDrag({ "/photos/a.png" }));
    ASSERT_TRUE(wizard->isInterestedInFileDrag({ "/photos/a.jpg" }));
    wizard->filesDropped({ "/photos/a.jpg" }, 10, 10);
    EXPECT_EQ(own.exited, juce::Array<juce::Component*>({ wizard.getComponent() }));
    // The wizard leaves the modal state at once, but its deletion and the handing over of the file
    // come later, so both are awaited together.
    ASSERT_TRUE(testloop::runUntil([&] { return wizard == nullptr && own.dropped.size() == 1; }));
    EXPECT_EQ(own.dropped, juce::StringArray({ "/photos/a.jpg" }));
}

TEST_F(WizardOwnFrameTest, TheSlidePanelSlidesOverItsOwnFrame)
{
    // Stored before the panel is built, so that the unticked box can only come from this frame's
    // settings.
    own.settings->setValue("shouldCloseImageList", false);
    SxGenericSlideLayoutComponent panel("ownSlide", "Shapes", own);
    own.sideColumn.addAndMakeVisible(panel);
    panel.setBounds(0, 50, 256, 40);
    panel.buildPanel();
    auto* container = panel.getContainer();
    ASSERT_NE(container, nullptr);

    panel.toggle();
    // The panel stays in the side column, while its container moves to the pop-up layer to slide
    // over the frame.
    EXPECT_EQ(container->getParentComponent(), &own.popupParent);
    EXPECT_EQ(own.entered, juce::Array<juce::Component*>({ container }));
    EXPECT_FALSE(panel.getAutoCloseCheckbox()->isChecked()) << "read from its own settings";
    // Reports the box as changed, so that a write that went to the registered frame's settings
    // would be caught below.
    panel.controlChanged(panel.getAutoCloseCheckbox());
    // The opening slide has to finish before the panel is told to close.
    ASSERT_TRUE(testloop::runUntil([&] { return ! panel.isSliding(); }));
    expectRegisteredFrameUntouched({ "shouldCloseImageList" });

    panel.closePanel();
    // Leaving the modal state is awaited here, since closing slides as well.
    ASSERT_TRUE(testloop::runUntil([&] { return own.exited.contains(container); }));
    EXPECT_FALSE(container->isCurrentlyModal(false));
    // The panel is a local and must be out of the column before it is destroyed.
    own.sideColumn.removeChildComponent(&panel);
}

TEST_F(WizardOwnFrameTest, ThePaletteListSlidesIntoItsOwnSideColumn)
{
    // The list deletes itself after closing, so it is created with new and only watched.
    juce::Component::SafePointer<SxColorPaletteList> list(new SxColorPaletteList(own));
    list->showPaletteList(nullptr);
    EXPECT_EQ(list->getParentComponent(), &own.sideColumn);
    EXPECT_EQ(own.entered, juce::Array<juce::Component*>({ list.getComponent() }));
    EXPECT_TRUE(frame.areMainControlsEnabled());
    list->closePaletteList();
    // The exit is logged as soon as closing starts; the list itself goes later.
    EXPECT_EQ(own.exited, juce::Array<juce::Component*>({ list.getComponent() }));
    ASSERT_TRUE(testloop::runUntil([&] { return list == nullptr; }));
}

TEST_F(WizardOwnFrameTest, TheNewProjectWizardKeepsItsChoicesInItsOwnFrame)
{
    // The mode and both dimensions are stored before the wizard exists, because it takes its
    // starting choices from them. With the mode at custom, the project size must be 1234 x 567.
    own.settings->setValue("newProjectWizardCurrentSelectedSizeMode", (int) SxNewProjectWizard::SizeMode::custom);
    own.settings->setValue("newProjectWizardCustomWidth", 1234);
    own.settings->setValue("newProjectWizardCustomHeight", 567);
    juce::Component::SafePointer<SxNewProjectWizard> wizard(
        new SxNewProjectWizard(nullptr, { solidPicture(40, 30, juce::Colours::red) }, "https://example.org/more", {}, own));
    // This wizard does not place itself on a frame, so the test adds it and sets its bounds before
    // building it.
    frame.addAndMakeVisible(wizard.getComponent());
    wizard->setBounds(0, 0, 870, 540);
    wizard->buildWizard();
    EXPECT_EQ(wizard->getSizeMode(), SxNewProjectWizard::SizeMode::custom);
    EXPECT_EQ(wizard->getProjectWidth(), 1234);
    EXPECT_EQ(wizard->getProjectHeight(), 567);

    auto* link = dynamic_cast<juce::Button*>(findNamed(*wizard, "urlButton"));
    ASSERT_NE(link, nullptr);
    wizard->buttonClicked(link);
    EXPECT_EQ(own.addresses, juce::StringArray({ "https://example.org/more" }));
    expectRegisteredFrameUntouched({ "newProjectWizardCurrentSelectedSizeMode" });

    // A click on the canvas it watches closes it.
    own.canvas.setName("GenericAppDocument");
    // The wizard covers 870 x 540 from the origin and the side column starts at x 900, so (880,
    // 700) misses both and lands on the canvas.
    mouse->click(own.canvas, { 880.0f, 700.0f });
    EXPECT_FALSE(wizard->isVisible());
    // Closing merely hides this wizard, so the test deletes it, which also takes it out of the
    // frame.
    delete wizard.getComponent();
}
