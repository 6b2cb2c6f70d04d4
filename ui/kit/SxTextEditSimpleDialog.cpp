#include "ui/kit/SxTextEditSimpleDialog.h"

#include "app/GenericAppComponent.h"
#include "ui/kit/SxBoundsExpression.h"

SxTextEditSimpleDialog::SxTextEditSimpleDialog(const juce::String& componentName, SxNamingDialogCallback* callbackToTell,
                                               const juce::String& initialText, const juce::Font& font,
                                               bool multiLine)
    : callback(callbackToTell), textBoxLook(std::make_unique<SxScrollerLookAndFeel>())
{
    setName(componentName);
    if (auto* frame = getGenericAppComponent())
        frame->addAndMakeVisible(this);
    setBoundsFromExpression(this, "(parent.width / 2) - (width / 2), -201, left+400, top+200");
    if (getParentComponent() == nullptr)
        setBounds(0, -201, 400, 200);

    setTitle({});
    buildPanel();

    auto* label = new juce::Label("savePresetLabel", "Edit Text");
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);
    label->setSize(190, 23);
    label->setCentrePosition(juce::roundToInt(getWidth() * 0.5f), juce::roundToInt(getHeight() * 0.212f));

    textBox = new juce::TextEditor("SxRipTextItemTextEditor");
    textBox->setLookAndFeel(textBoxLook.get());
    addAndMakeVisible(textBox);
    setBoundsFromExpression(textBox, "parent.width / 2 - (370 / 2), 50, left+370, top+86");
    textBox->setTextToShowWhenEmpty("Bubble Text....", juce::Colour(105, 105, 105));
    textBox->setMultiLine(multiLine, true);
    textBox->setReturnKeyStartsNewLine(true);
    textBox->setEscapeAndReturnKeysConsumed(true);
    textBox->setTooltip("Type text here.");
    textBox->setScrollBarThickness(10);
    textBox->setFont(font);
    textBox->setText(initialText, false);
    textBox->applyFontToAllText(font);
    textBox->moveCaretToEnd();

    const int buttonY = textBox->getBottom() + 12;
    addDialogOkAndCancelButtons(*this, this, "SxTextEditSimpleDialogDoneButton",
                                "cancelSxTextEditSimpleDialogDoneButton", buttonY, okButton, cancelButton);

    setBoundsFromExpression(this, {});
    const auto b = getBounds();
    animator.animateComponent(this, b.withY(b.getY() + b.getHeight() - 24), 1.0f, dropMs, false, 0.0, 0.0, 10);

    if (auto* frame = getGenericAppComponent())
        frame->enterPanelModalState(this, true);
    if (textBox->isShowing())
        textBox->grabKeyboardFocus();
}

SxTextEditSimpleDialog::~SxTextEditSimpleDialog()
{
    animator.removeChangeListener(this);
    if (isCurrentlyModal(false))
    {
        if (auto* frame = getGenericAppComponent())
            frame->exitPanelModalState(this);
        else
            exitModalState(0);
    }
    deleteAllChildren();
    textBoxLook.reset();
}

void SxTextEditSimpleDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr || (button != okButton && button != cancelButton))
        return;
    if (animator.isAnimating(this) || clickedButton != nullptr)
        return;

    setBoundsFromExpression(this, {});
    const auto b = getBounds();
    animator.animateComponent(this, b.withY(b.getY() - b.getHeight() - 47), 1.0f, slideUpMs, false, 0.5, 0.5, 9);
    clickedButton = button;
    animator.addChangeListener(this);
    juce::Component::unfocusAllComponents();
    if (button == okButton && callback != nullptr)
        callback->nameChosen(textBox->getText(), this);
}

void SxTextEditSimpleDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (clickedButton == nullptr || finished || animator.isAnimating(this))
        return;
    finished = true;
    animator.removeChangeListener(this);
    if (auto* frame = getGenericAppComponent())
        frame->exitPanelModalState(this);

    // The animator is still broadcasting: the dialog goes on a later turn.
    juce::Component::SafePointer<SxTextEditSimpleDialog> safe(this);
    juce::MessageManager::callAsync([safe] { delete safe.getComponent(); });
}
