/*
 * Drives a name dialog that drops into a test frame, calling its button and key handlers directly
 * and moving its animation on by hand. The fixture supplies the frame and the recorder that
 * receives the entered name. Each test builds the dialog with new; it then either closes and
 * deletes itself through the message loop or is deleted by the test.
 */
#include "tests/ui/kit/DropDownDialogTestSupport.h"

namespace
{
struct NamingDialogTest : DropDownDialogTest
{
};
}

TEST_F(NamingDialogTest, NameBoxKeepsOnlyTwentyAllowedCharacters)
{
    auto* dialog = new SxNamingDialog("savePresetDialog", &recorder, "Save Preset");
    auto* box = dialog->getNameBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), juce::String("presetNameBox"));
    // The third entry is a two-byte UTF-8 letter, which is why each string goes through fromUTF8
    // before it is inserted.
    for (auto bad : { "#", "!", "\xc3\xa9", "\t", "\n" })
    {
        box->insertTextAtCaret(juce::String::fromUTF8(bad));
        EXPECT_TRUE(box->isEmpty()) << bad;
    }
    // The filter drops single characters and keeps the rest of the inserted text, so one bad
    // character does not reject the whole insertion.
    box->insertTextAtCaret("My#Lo!ok");
    EXPECT_EQ(box->getText(), juce::String("MyLook"));
    box->clear();
    box->insertTextAtCaret(juce::String::repeatedString("a", 25));
    EXPECT_EQ(box->getText().length(), 20);
    delete dialog;
}

TEST_F(NamingDialogTest, OkDuringTheDropDoesNothingAndLaterDeliversOnceOnALaterTurn)
{
    auto* dialog = new SxNamingDialog("savePresetDialog", &recorder, "Save Preset");
    juce::Component::SafePointer<SxNamingDialog> safe(dialog);
    EXPECT_EQ(dialog->getParentComponent(), &frame);
    EXPECT_TRUE(dialog->isCurrentlyModal(false));
    EXPECT_TRUE(frame.areMainControlsDisabled());
    EXPECT_EQ(dialog->getTitle(), juce::String());

    // This press comes while the dialog is still dropping. It must not close it: the dialog still
    // lands at y = -25 and stays modal.
    dialog->buttonClicked(dialog->getOkButton());
    finishAnimations(dialog->getAnimator());
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>((frame.getWidth() - 400) / 2, -25, 400, 150));
    EXPECT_TRUE(dialog->isCurrentlyModal(false));

    dialog->getNameBox()->setText("My Look");
    EXPECT_TRUE(dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(frame.areMainControlsEnabled());
    // The way out starts from the resting y of -25 and goes up by the height of 150 and 47 more,
    // to -222.
    EXPECT_EQ(dialog->getAnimator().getComponentDestination(dialog).getY(), -25 - 150 - 47);
    dialog->buttonClicked(dialog->getOkButton()); // once only
    finishAnimations(dialog->getAnimator());
    EXPECT_TRUE(recorder.texts.isEmpty());

    EXPECT_TRUE(runUntil([&] { return ! recorder.texts.isEmpty() && safe.getComponent() == nullptr; }));
    // Extra loop time after the first delivery gives a second one the chance to show up in the
    // recorder.
    runLoop(50);
    EXPECT_EQ(recorder.texts, juce::StringArray("My Look"));
    EXPECT_EQ(safe.getComponent(), nullptr);
}

TEST_F(NamingDialogTest, CancelAndEscapeTellNobodyAndTheDialogGoes)
{
    auto* dialog = new SxNamingDialog("savePresetDialog", &recorder, "Save Preset");
    juce::Component::SafePointer<SxNamingDialog> safe(dialog);
    finishAnimations(dialog->getAnimator());
    dialog->getNameBox()->setText("Ignored");
    EXPECT_TRUE(dialog->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(dialog->keyPressed(juce::KeyPress('a')));
    finishAnimations(dialog->getAnimator());
    EXPECT_TRUE(runUntil([&] { return safe.getComponent() == nullptr; }));
    EXPECT_TRUE(recorder.texts.isEmpty());
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST_F(NamingDialogTest, MessageForAGoneDialogDeliversNothing)
{
    auto* dialog = new SxNamingDialog("savePresetDialog", &recorder, "Save Preset");
    // The counted pointer keeps the message alive after the dialog is deleted, so the callback can
    // be run by hand at the moment its target no longer exists.
    juce::ReferenceCountedObjectPtr<SxNameDialogPassMessage> message(new SxNameDialogPassMessage(dialog, "x"));
    frame.exitPanelModalState(dialog);
    delete dialog;
    message->messageCallback();
    EXPECT_TRUE(recorder.texts.isEmpty());
}
