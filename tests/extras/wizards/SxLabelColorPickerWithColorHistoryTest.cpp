// The colour row with its history: swatch choice and the marker, add and
// remove, the reset question, a chosen palette, saving under a typed name,
// and a row that goes while its history, chooser or question outlive it.
#include "extras/wizards/SxLabelColorPickerWithColorHistory.h"

#include "core/SxApplicationFolder.h"
#include "extras/wizards/SxColorPaletteList.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Its green of 10 occurs nowhere in the ramp of startingHistory, so finding or missing this value
// with indexOf speaks for slot 10 alone.
const uint32_t entry10 = sxPackColour(255, 200, 10, 20);

// Gives 27 slots: 0 to 19 hold opaque colours and 20 to 26 hold 0, the value of an empty slot.
// Slot 10 would be (50, 100, 150) by the ramp and is overwritten with entry10. Tests compare the
// history with a fresh copy of this list to show that nothing changed.
SxColourList startingHistory()
{
    SxColourList list;
    for (int i = 0; i < 27; ++i)
        list.add(i < 20 ? sxPackColour(255, (juce::uint8) (i * 5), 100, 150) : 0u);
    list.set(10, entry10);
    return list;
}

// Keeps the reported controls in order, repeats included, so the size of the array is the number
// of reports so far.
struct RecordingRowOwner : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override { controls.add(control); }
    juce::Array<juce::Component*> controls;
};

// Calls the paint routine directly, so hover and pressed looks need no mouse. The image starts out
// transparent, which means that any alpha found later was drawn by the swatch.
juce::Image paintSwatch(SxColorButton& swatch, bool over, bool down)
{
    juce::Image image(juce::Image::ARGB, swatch.getWidth(), swatch.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    swatch.paintButton(g, over, down);
    return image;
}

// Tries the idle, hovered and pressed looks, since an empty slot must not light up under the mouse
// either. One pixel with alpha above 0 in any of them gives false.
bool paintsNothing(SxColorButton& swatch)
{
    for (const auto& [over, down] : { std::pair { false, false }, { true, false }, { true, true } })
    {
        const auto image = paintSwatch(swatch, over, down);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return false;
    }
    return true;
}

// The framework's OK/Cancel box, drawn by the framework on Linux.
juce::AlertWindow* openAlert()
{
    // Null when nothing is modal and also when the modal component is of another type, so the
    // tests can wait on it both for the box to open and for it to close.
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

// Looks at direct children and wants the exact button text; null when none matches.
juce::Button* alertButton(juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// The order of the members matters. The row is declared last and therefore destroyed first, while
// the history, the bound colour and the owner it was given still exist. The temporary home comes
// first, so it is in place before the other members are built and goes after them.
struct ColourHistoryRowTest : ::testing::Test
{
    ColourHistoryRowTest()
    {
        history.setColours(startingHistory());
        row = std::make_unique<SxLabelColorPickerWithColorHistory>("tint", "Tint", &history, &bound, false, false);
        // Set once the row is built, so that owner.controls starts empty and counts just what the
        // test itself causes.
        row->controlChangedCallback = &owner;
        frame.getEffectControlComponent()->addAndMakeVisible(*row);
        row->setBounds(0, 50, 256, 200);
    }

    // A missing button ends this helper but not the calling test, which goes on to its next line.
    // The point is in the button's own coordinates.
    void click(const juce::String& buttonName)
    {
        auto* button = row->findButton(buttonName);
        ASSERT_NE(button, nullptr) << buttonName;
        mouse.click(*button, { 5.0f, 5.0f });
    }
    juce::File palettes() const
    {
        return home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("ColorPalettes");
    }

    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    ColorHistoryAddon history;
    uint32_t bound = sxPackColour(255, 1, 2, 3);
    RecordingRowOwner owner;
    std::unique_ptr<SxLabelColorPickerWithColorHistory> row;
};
}

TEST_F(ColourHistoryRowTest, ASwatchClickChoosesItsColourAndEmptySlotsDoNothing)
{
    // Building the row has already made it the history's listener; no test has to connect the two.
    EXPECT_EQ(history.getChangedCallback(), row.get());
    EXPECT_FALSE(row->findButton("removeColorButton")->isEnabled());
    EXPECT_EQ(row->getSwatch(10)->getBounds(), juce::Rectangle<int>(34, 118, 20, 20));

    click("colorButton10");
    EXPECT_EQ(bound, entry10);
    // The marker sits one pixel up and left of its swatch: (34, 118) gives (33, 117).
    EXPECT_EQ(row->getMarker()->getPosition(), juce::Point<int>(33, 117));
    EXPECT_EQ(row->getMarker()->getAlpha(), 1.0f);
    EXPECT_EQ(owner.controls, juce::Array<juce::Component*>({ row.get() }));
    EXPECT_TRUE(row->findButton("removeColorButton")->isEnabled());
    EXPECT_EQ(row->getPicker()->getChipColour(), sxUnpackColour(entry10));

    // Slot 22 is one of the zero slots, so the colour, the report count and the marker must all
    // stay as the click on slot 10 left them.
    click("colorButton22");
    EXPECT_EQ(bound, entry10);
    EXPECT_EQ(owner.controls.size(), 1);
    EXPECT_EQ(row->getMarker()->getPosition(), juce::Point<int>(33, 117));
}

TEST_F(ColourHistoryRowTest, AddAndRemoveGoThroughTheHistory)
{
    // The bound colour (1, 2, 3) is not in the starting history. Adding puts it at the front, so
    // swatch 0 shows it and the marker moves there.
    click("addColorButton");
    EXPECT_EQ(history.getColours()[0], bound);
    EXPECT_EQ(row->getSwatch(0)->colour, sxUnpackColour(bound));
    EXPECT_EQ(row->getMarker()->getPosition(), juce::Point<int>(9, 89));
    EXPECT_EQ(row->getMarker()->getAlpha(), 1.0f);
    EXPECT_TRUE(row->findButton("removeColorButton")->isEnabled());
    EXPECT_EQ(owner.controls.size(), 1) << "the history's change is the owner's news";
    EXPECT_EQ(row->getPaletteLabel()->getText(), "Color Palette : ");

    click("removeColorButton");
    // Removal acts on the bound colour. Once the history no longer holds it, the marker is hidden
    // through its alpha and the remove button is disabled.
    EXPECT_FALSE(history.containsColour(bound));
    EXPECT_EQ(row->getMarker()->getAlpha(), 0.0f);
    EXPECT_FALSE(row->findButton("removeColorButton")->isEnabled());

    // A picker report of the bound colour itself changes nothing.
    const auto told = owner.controls.size();
    row->colourChanged(row->getPicker(), bound);
    EXPECT_EQ(owner.controls.size(), told);
    // This colour differs from the bound one, so it is written through and reported exactly once.
    row->colourChanged(row->getPicker(), sxPackColour(255, 9, 8, 7));
    EXPECT_EQ(bound, sxPackColour(255, 9, 8, 7));
    EXPECT_EQ(owner.controls.size(), told + 1);
}

TEST_F(ColourHistoryRowTest, ResetAsksFirstAndOkEmptiesEverything)
{
    click("colorButton10");
    click("resetToolButton");
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
    EXPECT_EQ(openAlert()->getName(), "Reset Color Palettes?");
    auto* cancel = alertButton(*openAlert(), "Cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->triggerClick();
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() == nullptr; }));
    // The answer may still be on its way when the box has gone. Draining the queue first keeps the
    // next checks from passing merely because they ran too early.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(history.getColours(), startingHistory());
    EXPECT_EQ(row->getMarker()->getAlpha(), 1.0f);

    click("resetToolButton");
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
    alertButton(*openAlert(), "OK")->triggerClick();
    // Waits for the effect on the history, not for the box to close, because the answer is handled
    // some time after the click.
    ASSERT_TRUE(testloop::runUntil([this] { return history.getColours().indexOf(entry10) == -1; }));
    // A reset leaves a list of full capacity with blank slots, unlike a chosen palette, which
    // keeps its own shorter length.
    EXPECT_EQ(history.getColours().size(), ColorHistoryAddon::capacity);
    EXPECT_EQ(history.getColours().indexOf(entry10), -1);
    EXPECT_EQ(row->getMarker()->getAlpha(), 0.0f);
    for (int i = 0; i < SxLabelColorPickerWithColorHistory::swatchCount; ++i)
        EXPECT_TRUE(paintsNothing(*row->getSwatch(i))) << i;
    EXPECT_FALSE(row->getPaletteLabel()->isVisible());
}

TEST_F(ColourHistoryRowTest, AChosenPaletteReplacesTheHistoryAndFadesIn)
{
    const SxColourList sunset { sxPackColour(255, 250, 90, 20), sxPackColour(255, 200, 40, 60),
                                sxPackColour(255, 90, 20, 110) };
    row->paletteChosen("Sunset", sunset);
    EXPECT_EQ(row->getPaletteLabel()->getText(), "Color Palette : Sunset");
    EXPECT_TRUE(row->getPaletteLabel()->isVisible());
    // The history takes over the three colours as they are and is not padded to the number of
    // swatches.
    EXPECT_EQ(history.getColours(), sunset);
    EXPECT_EQ(owner.controls.size(), 1);
    // Read before the message loop runs again, so the fade has begun but cannot have finished.
    EXPECT_LT(row->getSwatchContainer()->getAlpha(), 1.0f);
    EXPECT_TRUE(row->getAnimator().isAnimating(row->getSwatchContainer()));
    EXPECT_EQ(row->getAnimator().findTaskFor(row->getSwatchContainer())->getDuration(), 600);
    ASSERT_TRUE(testloop::runUntil([this] { return row->getSwatchContainer()->getAlpha() == 1.0f; }));
    EXPECT_EQ(row->getSwatch(2)->colour, sxUnpackColour(sunset[2]));
    for (int i = 3; i < SxLabelColorPickerWithColorHistory::swatchCount; ++i)
        EXPECT_TRUE(paintsNothing(*row->getSwatch(i))) << i;

    // The list ends at index 2, so slot 5 has no entry at all. The count of 1 comes from choosing
    // the palette.
    click("colorButton5");
    EXPECT_EQ(owner.controls.size(), 1) << "a swatch past the short list does nothing";
}

TEST_F(ColourHistoryRowTest, ANameSavesThePaletteAndAFailureKeepsTheLabel)
{
    // Hands the name over directly with no dialog. A successful save writes a .kvl and a .jpg
    // file, puts the name in the label and tells the owner once.
    row->nameChosen("Sunset", static_cast<SxNamingDialog*>(nullptr));
    EXPECT_TRUE(palettes().getChildFile("Sunset.kvl").existsAsFile());
    EXPECT_TRUE(palettes().getChildFile("Sunset.jpg").existsAsFile());
    EXPECT_EQ(row->getPaletteLabel()->getText(), "Color Palette : Sunset");
    EXPECT_EQ(owner.controls.size(), 1);

    // A path that climbs out of the folder, an empty name and a leading dot are all refused; the
    // label keeps the last good name and the owner hears nothing.
    for (const char* refused : { "../escape", "", ".hidden" })
    {
        row->nameChosen(refused, static_cast<SxNamingDialog*>(nullptr));
        EXPECT_EQ(row->getPaletteLabel()->getText(), "Color Palette : Sunset") << refused;
    }
    EXPECT_EQ(owner.controls.size(), 1);
    // From the palettes folder, "../escape" would land beside that folder, so this is where a
    // stray file would show up.
    EXPECT_FALSE(palettes().getSiblingFile("escape.kvl").exists());

    // Through the dialog: the typed name arrives in a posted message.
    click("saveButton");
    auto* dialog = row->getOpenNamingDialog();
    ASSERT_NE(dialog, nullptr);
    // Lets the opening animation finish before the dialog is used.
    ASSERT_TRUE(testloop::runUntil([dialog] { return ! dialog->getAnimator().isAnimating(); }));
    dialog->getNameBox()->setText("Warm");
    dialog->getOkButton()->triggerClick();
    ASSERT_TRUE(testloop::runUntil([this] { return palettes().getChildFile("Warm.kvl").existsAsFile(); }));
    EXPECT_EQ(row->getPaletteLabel()->getText(), "Color Palette : Warm");
}

TEST_F(ColourHistoryRowTest, AnAnswerToTheResetQuestionAfterTheRowWentChangesNothing)
{
    click("resetToolButton");
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
    // The box stays open without its row, and the history belongs to the fixture, so a late OK
    // would still find something to empty.
    row.reset();
    alertButton(*openAlert(), "OK")->triggerClick();
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() == nullptr; }));
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(history.getColours(), startingHistory());
}

TEST_F(ColourHistoryRowTest, ARowThatGoesIsForgottenByWhatOutlivesIt)
{
    click("loadButton");
    auto* list = row->getOpenPaletteList();
    ASSERT_NE(list, nullptr);
    // Becomes null when the list is deleted, so the test can ask about it after the row has gone.
    juce::Component::SafePointer<SxColorPaletteList> safeList(list);

    click("saveButton");
    juce::Component::SafePointer<SxNamingDialog> dialog(row->getOpenNamingDialog());
    ASSERT_NE(dialog.getComponent(), nullptr);

    // The row takes its naming dialog with it and withdraws from the history, whereas the palette
    // list stays open on its own.
    row.reset();
    EXPECT_EQ(history.getChangedCallback(), nullptr);
    EXPECT_EQ(dialog.getComponent(), nullptr);
    history.addColour(sxPackColour(255, 4, 5, 6)); // tells nobody

    // The chooser closes by itself afterwards and tells nobody.
    ASSERT_NE(safeList.getComponent(), nullptr);
    safeList->closePaletteList();
    // Closing ends with the list deleting itself, which shows here as the safe pointer turning
    // null.
    ASSERT_TRUE(testloop::runUntil([&] { return safeList == nullptr; }));
}
