// The history strip and the pro selector: what a swatch click tells, the
// channel sliders and the selector's round trip into the bound colour.
#include "extras/wizards/ColorHistoryComponent.h"
#include "extras/wizards/SxColorSelectorPro.h"

#include "extras/wizards/SxColourSelectorBase.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/EditableNumber.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxLabelSliderPro.h"
#include "ui/kit/SxPackedColour.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Entry i is the opaque colour (20 + i, 40 + i, 60 + i), so entry 3 is (23, 43, 63) and a chosen
// colour tells which swatch it came from. No channel wraps as long as count stays at 196 or below.
SxColourList someHistory(int count)
{
    SxColourList list;
    for (int i = 0; i < count; ++i)
        list.add(sxPackColour(255, (juce::uint8) (20 + i), (juce::uint8) (40 + i), (juce::uint8) (60 + i)));
    return list;
}

// Choices are kept in order of arrival, so the length of chosen tells how many clicks got through.
// Nothing here touches the history, so a change of the strip's state after a click is not the
// owner's doing.
struct RecordingStripOwner : ColorHistoryComponentCallback
{
    void addCurrentColour() override { ++adds; }
    void removeCurrentColour() override { ++removes; }
    void historyColourChosen(uint32_t packed) override { chosen.push_back(packed); }
    int adds = 0, removes = 0;
    std::vector<uint32_t> chosen;
};

// The same control is added again at each call, so the size counts the calls. The pointers are
// only compared, not followed.
struct CountingControlCallback : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override { controls.add(control); }
    juce::Array<juce::Component*> controls;
};

struct HistoryWindowTest : ::testing::Test
{
    HistoryWindowTest() { history.setColours(someHistory(27)); }
    void place(juce::Component& component, int height)
    {
        frame.getEffectControlComponent()->addAndMakeVisible(component);
        component.setBounds(0, 50, 256, height);
    }
    juce::File palettes() const
    {
        return home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("ColorPalettes");
    }

    // The order of the members matters: the window is built on the frame and the mouse on the
    // window. Being first, the temporary home is set up before the rest and goes last. A strip or
    // pro made in a test body is gone before any of them.
    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    ColorHistoryAddon history;
};
}

TEST_F(HistoryWindowTest, StripTellsItsOwnerAndWritesNoPalette)
{
    RecordingStripOwner owner;
    ColorHistoryComponent strip("strip", &history, &owner);
    place(strip, 198);
    EXPECT_EQ(history.getChangedCallback(), &strip);
    EXPECT_EQ(strip.getSwatch(8)->getBounds(), juce::Rectangle<int>(26, 28, 23, 23));

    mouse.click(*strip.getSwatch(3), { 5.0f, 5.0f });
    ASSERT_EQ(owner.chosen.size(), 1u);
    EXPECT_EQ(owner.chosen[0], someHistory(27)[3]);
    EXPECT_TRUE(strip.findButton("removeColorButton")->isEnabled());

    // The owner only counts, so the button going grey again is the strip's own work: one choice
    // allows one removal.
    mouse.click(*strip.findButton("removeColorButton"), { 10.0f, 20.0f });
    EXPECT_EQ(owner.removes, 1);
    EXPECT_FALSE(strip.findButton("removeColorButton")->isEnabled());

    // Two entries are left, so swatch 5 has no colour behind it. The count of 1 still stands for
    // the first click on swatch 3.
    strip.setHistoryColours(someHistory(2));
    mouse.click(*strip.getSwatch(5), { 5.0f, 5.0f });
    EXPECT_EQ(owner.chosen.size(), 1u) << "a swatch past a short history does nothing";
    EXPECT_EQ(strip.getSwatch(5)->colour.getAlpha(), 0);

    // "Save Palette" asks for a name and then writes nothing.
    strip.getMenu().itemSelected(nullptr, 1);
    auto* dialog = strip.getMenu().getOpenNamingDialog();
    ASSERT_NE(dialog, nullptr);
    // The naming dialog has to finish its opening animation before it is used. After the OK click
    // the wait asks the menu again instead of following the old pointer, since the dialog is gone
    // once it closes.
    ASSERT_TRUE(testloop::runUntil([dialog] { return ! dialog->getAnimator().isAnimating(); }));
    dialog->getNameBox()->setText("Ignored");
    dialog->getOkButton()->triggerClick();
    ASSERT_TRUE(testloop::runUntil([&] { return strip.getMenu().getOpenNamingDialog() == nullptr; }));
    EXPECT_FALSE(palettes().exists());
}

TEST_F(HistoryWindowTest, StripMenuOffersLoadAndSave)
{
    RecordingStripOwner owner;
    ColorHistoryComponent strip("strip", &history, &owner);
    place(strip, 198);
    mouse.click(*strip.findButton("loadColorButton"), { 10.0f, 20.0f });
    auto* popover = strip.getMenu().getPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->getName(), "popoverBox");
    ASSERT_EQ(popover->getItemCount(), 2);
    EXPECT_EQ(popover->getItemText(0), "Load Palette");
    EXPECT_EQ(popover->getItemText(1), "Save Palette");
}

TEST_F(HistoryWindowTest, ProShowsTheBoundColourInItsSliders)
{
    uint32_t bound = sxPackColour(255, 12, 34, 56);
    CountingControlCallback owner;
    // The pro gets the address of the bound colour and writes through it, so the variable is
    // declared first and outlives the pro.
    SxColorSelectorPro pro("pro", &history, &owner, &bound, 2 | 4 | 8, 4, 4);
    place(pro, 298);
    const char* names[] = { "redSlider", "greenSlider", "blueSlider" };
    const char* shown[] = { "12", "34", "56" };
    for (int i = 0; i < 3; ++i)
    {
        auto* slider = pro.getChannelSlider(i);
        EXPECT_EQ(slider->getName(), names[i]);
        // The sliders stand 28 px apart at y 220, 248 and 276, inside the height of 298 given
        // above.
        EXPECT_EQ(slider->getY(), 220 + 28 * i);
        EXPECT_EQ(slider->getNumber()->getLabel()->getText(), shown[i]);
    }
    EXPECT_EQ(pro.getSelector()->getCurrentColour(), juce::Colour(12, 34, 56));
    EXPECT_TRUE(pro.getSelector()->alwaysNotify);
    EXPECT_EQ(pro.getSwatch(7)->getBounds(), juce::Rectangle<int>(10, 188, 23, 23));
}

TEST_F(HistoryWindowTest, ASliderDragEndsInTheBoundColourAndTheOwnerHearsTheSelector)
{
    uint32_t bound = sxPackColour(255, 12, 34, 56);
    CountingControlCallback owner;
    SxColorSelectorPro pro("pro", &history, &owner, &bound, 2 | 4 | 8, 4, 4);
    place(pro, 298);

    mouse.click(*pro.getSwatch(2), { 5.0f, 5.0f });
    // The colour is written before the click returns, while the calls to the owner are waited for
    // on the message loop. One swatch choice brings two of them, and the remove button has to
    // survive both.
    EXPECT_EQ(bound, someHistory(27)[2]);
    EXPECT_TRUE(pro.findButton("removeColorButton")->isEnabled());
    ASSERT_TRUE(testloop::runUntil([&] { return owner.controls.size() == 2; }));
    EXPECT_TRUE(pro.findButton("removeColorButton")->isEnabled()) << "a history colour keeps remove";
    // Emptied so that the drag below is counted from zero.
    owner.controls.clear();

    auto& green = *pro.getChannelSlider(1)->getSlider();
    const float y = (float) green.getHeight() / 2.0f;
    mouse.press(green, { 10.0f, y });
    mouse.dragTo(green, { 40.0f, y });
    mouse.dragTo(green, { 70.0f, y });
    EXPECT_TRUE(owner.controls.isEmpty());
    mouse.release(green, { 70.0f, y });
    // The expected value is read back from the slider, because the value at x 70 depends on the
    // slider's width. The cast cuts the fraction, as the pro does.
    const auto expectedGreen = (int) green.getValue();
    EXPECT_EQ(sxUnpackColour(bound).getGreen(), expectedGreen);
    // A colour mixed by slider is not a history entry, so there is nothing to remove.
    EXPECT_FALSE(pro.findButton("removeColorButton")->isEnabled());
    ASSERT_TRUE(testloop::runUntil([&] { return owner.controls.size() == 1; }));
    EXPECT_EQ(owner.controls[0], &pro);
    // The loop runs once more after the first call, so a second one still waiting would show in
    // the count.
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(owner.controls.size(), 1);

    // A value between whole numbers is cut; the other channels come from
    // their sliders and the alpha is kept.
    bound = sxPackColour(255, 12, 34, 56);
    // Without a notification the slider does not call the pro itself, so the direct call below is
    // the one that counts. 100.7 has to give 100; rounding would give 101.
    green.setValue(100.7, juce::dontSendNotification);
    pro.sliderValueChanged(&green);
    // Writing to the bound colour directly does not move the sliders. Red and blue are therefore
    // read from the sliders and not assumed to be 12 and 56.
    const auto red = (juce::uint8) pro.getChannelSlider(0)->getSlider()->getValue();
    const auto blue = (juce::uint8) pro.getChannelSlider(2)->getSlider()->getValue();
    EXPECT_EQ(bound, sxPackColour(255, red, 100, blue));
}

TEST_F(HistoryWindowTest, TheProLetsGoOfItsOwnLookFirst)
{
    uint32_t bound = sxPackColour(255, 1, 2, 3);
    // Held by pointer so that the test can destroy the pro while the frame is still up. The pro
    // also has to work without an owner.
    auto pro = std::make_unique<SxColorSelectorPro>("pro", &history, nullptr, &bound, 2 | 4 | 8, 4, 4);
    place(*pro, 298);
    // The selector uses a look other than the shared default. Such a look must be taken off the
    // components using it before it is destroyed, or they would keep a reference to something that
    // is gone.
    EXPECT_NE(&pro->getSelector()->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    pro.reset(); // a dangling look would be found by the framework's checks and ASan
    SUCCEED();
}
