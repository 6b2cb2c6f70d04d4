/*
 * Drives the kit's combo box, its popup list and the captioned row through selection, keys and
 * mouse clicks, and counts what listeners hear. A box swallows its first selection, so tests that
 * count calls select once before they expect any. Changes made by keys or by picks from the list
 * are announced later through the message loop. Those tests therefore wait for the call and then
 * keep the loop running a little longer to catch a second one. The popup tests need a real window,
 * which their fixture builds around a test frame.
 */
#include "ui/kit/SxComboBox.h"
#include "ui/kit/SxLabel.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Counts announcements and remembers the sender. Tests remove it before it goes out of scope,
    // since the box keeps only a pointer.
    struct ChangeCounter : juce::ComboBox::Listener
    {
        void comboBoxChanged(juce::ComboBox* box) override
        {
            ++calls;
            last = box;
        }
        int calls = 0;
        juce::ComboBox* last = nullptr;
    };

    // The same counter for the captioned row, which takes its callback in the constructor instead
    // of through addListener.
    struct RowCallback : SxComboBoxCallback
    {
        void comboBoxChanged(juce::ComboBox* box) override
        {
            ++calls;
            last = box;
        }
        int calls = 0;
        juce::ComboBox* last = nullptr;
    };

    bool installedFontsInclude(const juce::String& name)
    {
        for (const auto& font : sxGetInstalledFonts())
            if (font.getTypefaceName() == name)
                return true;
        return false;
    }

    // Runs the loop for the whole time given. A wait that ends at the first call could not notice
    // a duplicate that arrives after it.
    void waitForStrayCallbacks(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
}

TEST(SxComboBoxTest, FirstSelectionIsSilentLaterOnesAnnounceOnceEach)
{
    SxComboBox box("paintComboBox", 120, false);
    box.addItem("Normal", 1);
    box.addItem("Darken", 2);
    box.addItem("", 3); // ignored by the framework
    ChangeCounter counter;
    box.addListener(&counter);

    // Synchronous notification lets the counter be read right after each call. Even so, the first
    // selection is not announced, though text and last id are already set.
    box.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(box.getText(), juce::String("Normal"));
    EXPECT_EQ(box.getLastSelectedId(), 1);

    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(counter.calls, 1);
    // Selecting the current id again changes nothing and is not announced.
    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(counter.calls, 1);

    // An id no item has: an empty text, announced as a change.
    box.setSelectedId(77, juce::sendNotificationSync);
    EXPECT_EQ(box.getText(), juce::String());
    EXPECT_EQ(box.getSelectedId(), 0);
    EXPECT_EQ(counter.calls, 2);
    // The selected id reads as 0 after the unknown one, yet asking for 77 again must not count as
    // another change.
    box.setSelectedId(77, juce::sendNotificationSync);
    EXPECT_EQ(counter.calls, 2);
    box.removeListener(&counter);
}

TEST(SxComboBoxTest, ColoursOfTheDarkComboAndItsList)
{
    // The last argument switches on font preview in the look that the box owns, which is checked
    // below.
    SxComboBox box("combo", -1, true);
    EXPECT_EQ(box.findColour(juce::ComboBox::backgroundColourId), juce::Colour(65, 65, 65));
    EXPECT_EQ(box.findColour(juce::ComboBox::textColourId), juce::Colours::white);
    EXPECT_EQ(box.findColour(0x1000af0), juce::Colour(65, 65, 65));
    auto& look = box.getComboLook();
    EXPECT_TRUE(look.isFontPreview());
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(65, 65, 65));
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(119, 119, 119));
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId), juce::Colours::white);
    EXPECT_EQ(look.findColour(juce::ComboBox::arrowColourId), juce::Colour(180, 180, 180));
    EXPECT_EQ(&box.getLookAndFeel(), &look);
}

TEST(SxComboBoxTest, TextIsShownInSeventeenPixelsOfTheItemsOwnFace)
{
    // With the serif face, a fall back to the default sans serif font would show up as a wrong
    // name.
    const juce::String face = installedFontsInclude("DejaVu Serif") ? "DejaVu Serif" : "DejaVu Sans";
    ASSERT_TRUE(installedFontsInclude(face)) << "fonts-dejavu-core is needed";

    SxComboBox box("textFontComboBox", 250, true);
    box.setSize(200, 24);
    box.addItem(face, 1);
    box.addItem("No Such Face 12345", 2);

    box.setSelectedId(1);
    auto* label = box.getTextLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 17.0f);
    EXPECT_EQ(label->getFont().getTypefaceName(), face);
    // Asks the loaded typeface for its name, since a font can carry a requested name while another
    // face is drawn.
    EXPECT_EQ(label->getFont().getTypefacePtr()->getName(), face);

    // The framework makes a new label when a colour changes and resets its
    // font when the box is laid out: the item's face stays.
    box.setColour(juce::ComboBox::textColourId, juce::Colours::yellow);
    box.setSize(220, 26);
    // Fetched again because the colour change may have replaced the label, which would leave the
    // earlier pointer dangling.
    label = box.getTextLabel();
    EXPECT_EQ(label->getFont().getTypefaceName(), face);
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 17.0f);
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::yellow);

    box.setSelectedId(2);
    // An item whose name is no installed family is shown in the default sans serif face, still 17
    // pixels high.
    EXPECT_EQ(box.getTextLabel()->getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ(box.getTextLabel()->getFont().getHeight(), 17.0f);
}

TEST(SxComboBoxTest, ArrowKeysSelectThroughTheKitSelection)
{
    SxComboBox box("combo", 120, false);
    box.addItem("One", 1);
    box.addItem("Two", 2);
    box.addItem("Three", 3);
    box.setItemEnabled(2, false);
    // Uses up the silent first selection before the listener is attached.
    box.setSelectedId(1);
    ChangeCounter counter;
    box.addListener(&counter);

    EXPECT_TRUE(box.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(box.getLastSelectedId(), 3); // the disabled item is skipped
    EXPECT_TRUE(testloop::runUntil([&] { return counter.calls >= 1; }));
    waitForStrayCallbacks(20);
    EXPECT_EQ(counter.calls, 1);
    // Down on the last item is still consumed as a key but moves nothing, so the final count is 2
    // for three key presses.
    EXPECT_TRUE(box.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(box.getLastSelectedId(), 3);
    EXPECT_TRUE(box.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(box.getLastSelectedId(), 1);
    EXPECT_TRUE(testloop::runUntil([&] { return counter.calls >= 2; }));
    waitForStrayCallbacks(20);
    EXPECT_EQ(counter.calls, 2);
    box.removeListener(&counter);
}

TEST(SxComboBoxTest, LimitOfMinusOneIsTheDisplayLessTwentyFour)
{
    SxComboBox box("combo", -1, false);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    // The limit follows the usable area: a height of 1080 would give 1056. A limit other than -1,
    // such as the 120 below, is taken as it stands.
    EXPECT_EQ(box.getPopupHeightLimit(), display->userArea.getHeight() - 24);

    SxComboBox limited("combo", 120, false);
    EXPECT_EQ(limited.getPopupHeightLimit(), 120);
}

namespace
{
    // A combo box in the test frame's window, clicked through the peer.
    struct ComboWindowTest : ::testing::Test
    {
        ComboWindowTest()
        {
            // The parent does not take ownership when a child is added, so the fixture deletes the
            // box itself, while the frame is still alive.
            box = new SxComboBox("paintComboBox", 120, false);
            for (int i = 1; i <= 20; ++i)
                box->addItem("Item " + juce::String(i), i);
            frame.getEffectControlComponent()->addAndMakeVisible(box);
            box->setBounds(20, 80, 160, 20);
            box->setSelectedId(1);
            box->addListener(&counter);
        }
        ~ComboWindowTest() override
        {
            box->removeListener(&counter);
            delete box;
        }

        // Clicks inside the box and waits, because the list may open only once messages have run.
        // Returns null if it does not open, so callers check the result first.
        SxComboBoxPopupList* openList()
        {
            mouse.click(*box, { 40.0f, 10.0f });
            testloop::runUntil([this] { return box->getPopupList() != nullptr; });
            return box->getPopupList();
        }

        TemporaryHome home;
        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        SxComboBox* box = nullptr;
        ChangeCounter counter;
    };
}

TEST_F(ComboWindowTest, PopupListIsLimitedScrollsAndPicksThroughTheKitSelection)
{
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isShowing());
    EXPECT_TRUE(list->isCurrentlyModal(false));
    EXPECT_TRUE(box->isPopupActive());
    // Twenty items do not fit into the limit of 120, which is what makes the scroll bar and the
    // taller content below necessary.
    EXPECT_LE(list->getHeight(), 120);
    EXPECT_GE(list->getWidth(), box->getWidth());
    auto* viewport = list->getList().getViewport();
    ASSERT_NE(viewport, nullptr);
    EXPECT_TRUE(viewport->getVerticalScrollBar().isVisible());
    EXPECT_GT(viewport->getViewedComponent()->getHeight(), viewport->getHeight());

    // A click on the fourth row: the kit's selection runs (the item's font is
    // applied) and the listener hears once, later.
    const float rowY = (float) list->getList().getRowPosition(3, true).getCentreY();
    mouse.click(list->getList(), { 30.0f, rowY + 1.0f });
    EXPECT_EQ(box->getLastSelectedId(), 4);
    EXPECT_EQ(box->getText(), juce::String("Item 4"));
    EXPECT_FLOAT_EQ(box->getTextLabel()->getFont().getHeight(), 17.0f);
    // The popup counts as closed straight after the pick, while the list component goes away
    // later, hence the wait on the next line.
    EXPECT_FALSE(box->isPopupActive());
    EXPECT_TRUE(testloop::runUntil([&] { return counter.calls >= 1 && box->getPopupList() == nullptr; }));
    waitForStrayCallbacks(30);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(box->getPopupList(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());

    // The list opens again afterwards.
    ASSERT_NE(openList(), nullptr);
    box->getPopupList()->dismiss();
    EXPECT_TRUE(testloop::runUntil([&] { return box->getPopupList() == nullptr; }));
}

TEST_F(ComboWindowTest, OutsideClickClosesTheListWithoutAPick)
{
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    auto& canvas = *frame.getCanvasComponent();
    mouse.click(canvas, { 40.0f, (float) canvas.getHeight() - 40.0f });
    // Reads the list before the loop runs again. After the wait below the pointer must not be
    // used.
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(box->isPopupActive());
    EXPECT_TRUE(testloop::runUntil([&] { return box->getPopupList() == nullptr; }));
    waitForStrayCallbacks(30);
    EXPECT_EQ(box->getLastSelectedId(), 1);
    EXPECT_EQ(counter.calls, 0);
}

TEST_F(ComboWindowTest, DeletingTheComboWhileItsListIsOpenLeavesNothingBehind)
{
    ASSERT_NE(openList(), nullptr);
    // The box is about to go, so the listener is taken off first. The new box made below gives the
    // fixture's destructor a valid one to clean up, and removing a listener it does not have does
    // nothing.
    box->removeListener(&counter);
    delete box;
    box = new SxComboBox("again", 120, false);
    EXPECT_TRUE(testloop::runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

TEST(SxLabelComboBoxTest, ComboStartsAfterTheCaptionAndReportsChanges)
{
    juce::Component parent;
    parent.setSize(300, 40);
    RowCallback callback;
    auto* row = new SxLabelComboBox("blendCombo", "Blend", &callback, 120);
    parent.addAndMakeVisible(row);
    // The row fits itself to its parent when added: the full width of 300 and a height of 20.
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(0, 0, 300, 20));

    auto* caption = row->getCaption();
    EXPECT_EQ(caption->getName(), juce::String("SxLabelSliderLabel"));
    EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(0, 1, 190, 23));
    EXPECT_FLOAT_EQ(caption->getFont().getHeight(), 12.0f);
    bool clicksOnSelf = true, clicksOnChildren = true;
    caption->getInterceptsMouseClicks(clicksOnSelf, clicksOnChildren);
    // The caption is 190 wide and can reach under the combo, so it has to let clicks through to
    // keep the whole combo usable.
    EXPECT_FALSE(clicksOnSelf);
    EXPECT_FALSE(clicksOnChildren);

    auto* combo = row->getComboBox();
    const int captionWidth = caption->getPreferredWidth();
    // The combo begins 5 pixels after the caption's text and takes the rest. A preferred width of
    // 40 would give x 45 and width 255.
    EXPECT_EQ(combo->getBounds(), juce::Rectangle<int>(captionWidth + 5, 0, 300 - captionWidth - 5, 20));
    EXPECT_EQ(combo->getName(), juce::String("blendCombo"));

    row->addItem("Soft", 1);
    row->addItem("Hard", 2);
    EXPECT_EQ(row->getSelectedItemIndex(), -1);
    // The silent first selection: the index moves to 1 but the callback hears only the second one.
    row->setSelectedId(2);
    EXPECT_EQ(row->getSelectedItemIndex(), 1);
    row->setSelectedId(1);
    EXPECT_TRUE(testloop::runUntil([&] { return callback.calls >= 1; }));
    waitForStrayCallbacks(20);
    EXPECT_EQ(callback.calls, 1); // the first selection was silent
    EXPECT_EQ(callback.last, combo);

    // A shown text that names no item.
    combo->setText("Something else", juce::dontSendNotification);
    EXPECT_EQ(row->getSelectedItemIndex(), -1);

    // The row was created with new and the parent does not own it, so it is deleted here, while
    // the callback it points to still exists.
    parent.deleteAllChildren();
}
