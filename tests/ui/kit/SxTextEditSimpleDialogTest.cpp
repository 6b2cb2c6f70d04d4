/*
 * Runs the text dialog through its life: it drops in, takes text and slides out after either
 * button. OK reports the text at once, but the dialog stays modal until the slide ends and then
 * deletes itself, so the tests watch it through a SafePointer. Clicks during the drop are ignored,
 * which is why the animations are finished by hand before a button is used.
 */
#include "tests/ui/kit/DropDownDialogTestSupport.h"

namespace
{
struct TextEditDialogTest : DropDownDialogTest
{
};
}

TEST_F(TextEditDialogTest, DropsDownAndOkReportsAtOnceThenTheDialogGoesAfterItsSlide)
{
    auto* dialog = new SxTextEditSimpleDialog("bubbleTextDialog", &recorder, "Hello", juce::Font(20.0f), true);
    juce::Component::SafePointer<SxTextEditSimpleDialog> safe(dialog);
    auto* box = dialog->getTextBox();
    EXPECT_EQ(box->getName(), juce::String("SxRipTextItemTextEditor"));
    EXPECT_EQ(box->getText(), juce::String("Hello"));
    EXPECT_TRUE(box->isMultiLine());
    // 15 px on each side of a 370-px box fill the 400-px dialog.
    EXPECT_EQ(box->getBounds(), juce::Rectangle<int>(15, 50, 370, 86));
    EXPECT_EQ(box->getTextToShowWhenEmpty(), juce::String("Bubble Text...."));
    EXPECT_EQ(box->getCaretPosition(), 5);
    EXPECT_EQ(dialog->getOkButton()->getName(), juce::String("SxTextEditSimpleDialogDoneButton"));
    EXPECT_EQ(dialog->getOkButton()->getY(), 148);
    EXPECT_TRUE(frame.areMainControlsDisabled());

    dialog->buttonClicked(dialog->getOkButton()); // while dropping: ignored
    finishAnimations(dialog->getAnimator());
    // The dialog rests with its top 25 px above its parent's edge, so 175 of the 200 px show.
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>((frame.getWidth() - 400) / 2, -25, 400, 200));
    EXPECT_TRUE(recorder.texts.isEmpty());

    box->setText("Hello\nthere");
    dialog->buttonClicked(dialog->getOkButton());
    // The second click comes while the dialog is already leaving and must add no further report.
    dialog->buttonClicked(dialog->getCancelButton());
    EXPECT_EQ(recorder.texts, juce::StringArray("Hello\nthere"));
    EXPECT_EQ(recorder.fromTextDialog, dialog);
    EXPECT_TRUE(dialog->isCurrentlyModal(false)); // kept until the slide ends
    finishAnimations(dialog->getAnimator());
    // The animator announces its end on a later turn.
    EXPECT_TRUE(runUntil([&] { return safe.getComponent() == nullptr; }));
    EXPECT_TRUE(frame.areMainControlsEnabled());
    EXPECT_EQ(recorder.texts.size(), 1);
}

TEST_F(TextEditDialogTest, CancelTellsNobodyAndReturnStartsANewLine)
{
    auto* dialog = new SxTextEditSimpleDialog("bubbleTextDialog", &recorder, {}, juce::Font(14.0f), true);
    juce::Component::SafePointer<SxTextEditSimpleDialog> safe(dialog);
    finishAnimations(dialog->getAnimator());
    dialog->getTextBox()->insertTextAtCaret("a");
    // The box takes Return itself, so the key adds a line and doesn't act as OK.
    EXPECT_TRUE(dialog->getTextBox()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(dialog->getTextBox()->getText(), juce::String("a\n"));
    dialog->buttonClicked(dialog->getCancelButton());
    finishAnimations(dialog->getAnimator());
    EXPECT_TRUE(runUntil([&] { return safe.getComponent() == nullptr; }));
    EXPECT_TRUE(recorder.texts.isEmpty());
    EXPECT_TRUE(frame.areMainControlsEnabled());
}
