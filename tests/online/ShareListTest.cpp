/*
 * Drives a real share list and checks where it puts its parts, how a click or a key reaches the
 * dialog frame, and that it takes the keyboard focus. The recording frame plays the dialog: the
 * list gets a pointer to it and calls back into it, and the tests read what was noted. The list is
 * built before headings and items are added, and resetShareList takes it back to the unbuilt
 * state. Clicks and focus arrive through the message loop, so those checks wait for them.
 */
#include "online/SxProShareController.h"

#include "tests/support/MessageLoopWait.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordingDialogFrame : SxProShareDialogCallback
    {
        void shareItemChosen(int itemId) override { chosen.add(itemId); }
        void closeShareDialog() override { ++closes; }

        juce::Array<int> chosen;
        int closes = 0;
    };

    // Searches direct children only and returns the first match, or null. Headings and button
    // captions share one name, so the parent passed in decides which of them is found.
    juce::Component* findNamed(juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                return child;
        return nullptr;
    }
}

TEST(ShareList, HeadingsItemsAndSeparatorsFollowTheLayout)
{
    RecordingDialogFrame frame;
    SxProShareController list(&frame);
    list.setBounds(0, 0, 280, 1640);
    list.buildShareList(nullptr);
    ASSERT_TRUE(list.isBuilt());
    ASSERT_NE(list.getScroller(), nullptr);
    EXPECT_EQ(list.getScroller()->getComponentID(), "scrollerComponent");
    EXPECT_EQ(list.getScroller()->getBounds(), list.getLocalBounds());
    EXPECT_EQ(list.getScroller()->getScrollBarThickness(), 10);

    juce::Image icon(juce::Image::ARGB, 8, 8, true);
    list.addHeading("Save");
    list.addItem("Save", icon, 0);
    auto* content = list.getContent();
    ASSERT_NE(content, nullptr);
    const auto contentWidth = content->getWidth();
    EXPECT_EQ(contentWidth, 280);

    auto* heading = findNamed(*content, "SxShareDialogButtonLabel");
    ASSERT_NE(heading, nullptr);
    // The top is the start position less 10: 8 - 10 = -2. The bottom edge, -2 + 20 = 18, is where
    // the separator goes.
    EXPECT_EQ(heading->getBounds(), juce::Rectangle<int>(5, -2, 260, 20));
    auto* separator = content->getChildComponent(1);
    EXPECT_EQ(separator->getY(), 18);
    EXPECT_EQ(separator->getX(), 10);
    auto* button = list.getItemButton(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(20, 23, contentWidth - 40, 32));
    EXPECT_EQ(list.getNextY(), 68);
    // The content ends 5 below the next free position: 68 + 5 = 73.
    EXPECT_EQ(content->getHeight(), 73);
    auto* caption = findNamed(*button, "SxShareDialogButtonLabel");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(36, 7, 190, 20));

    // A later heading starts 15 further down.
    list.addHeading("Send To...");
    // findNamed would stop at the first heading, so all direct children are gathered; the captions
    // lie inside the buttons and are not counted.
    const auto labels = [&] {
        juce::Array<juce::Component*> found;
        for (auto* child : content->getChildren())
            if (child->getName() == "SxShareDialogButtonLabel")
                found.add(child);
        return found;
    }();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1]->getY(), 68 + 15 - 10);
    list.addItem("Other App", {}, 100);
    EXPECT_EQ(list.getItems().size(), 2);
    EXPECT_EQ(list.getHeadings(), juce::StringArray({ "Save", "Send To..." }));

    list.getItemButton(100)->triggerClick();
    // triggerClick only posts a message, so the choice reaches the frame once the message loop has
    // run.
    ASSERT_TRUE(testloop::runUntil([&frame] { return frame.chosen.size() == 1; }));
    EXPECT_EQ(frame.chosen[0], 100);

    // The reset removes the scroller and every child, so the component pointers taken above are
    // not used after it.
    list.resetShareList();
    EXPECT_FALSE(list.isBuilt());
    EXPECT_EQ(list.getNextY(), 8);
    EXPECT_TRUE(list.getItems().isEmpty());
    EXPECT_EQ(list.getScroller(), nullptr);
    EXPECT_EQ(list.getNumChildComponents(), 0);
}

TEST(ShareList, EscapeAsksTheFrameToCloseAndOtherKeysPassOn)
{
    RecordingDialogFrame frame;
    SxProShareController list(&frame);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(frame.closes, 1);
    EXPECT_FALSE(list.keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(frame.closes, 1);
}

TEST(ShareList, PlacedUnderAShownParentItTakesTheKeyboardFocus)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    RecordingDialogFrame frame;
    juce::Component window;
    window.setBounds(0, 0, 600, 600);
    window.addToDesktop(0);
    window.setVisible(true);
    SxProShareController list(&frame);
    list.setBounds(0, 0, 280, 300);
    list.buildShareList(nullptr);
    list.addHeading("Save");
    window.addAndMakeVisible(list);
    // The window system may grant the focus some time after the list is added, hence the wait.
    ASSERT_TRUE(testloop::runUntil([&list] { return list.hasKeyboardFocus(false); }));
    window.removeChildComponent(&list);
}
