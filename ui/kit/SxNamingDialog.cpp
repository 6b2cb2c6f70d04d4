#include "ui/kit/SxNamingDialog.h"

#include "app/GenericAppComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

SxNameDialogPassMessage::SxNameDialogPassMessage(SxNamingDialog* dialogToFinish, const juce::String& chosenName)
    : dialog(dialogToFinish), name(chosenName)
{
}

void SxNameDialogPassMessage::messageCallback()
{
    auto* finished = dialog.getComponent();
    if (finished == nullptr)
        return;
    if (auto* frame = getGenericAppComponent())
        if (auto* canvas = frame->getCanvasComponent())
            if (canvas->isShowing())
                canvas->grabKeyboardFocus();
    if (auto* owner = finished->getCallback())
        owner->nameChosen(name, finished);
    delete dialog.getComponent();
}

const char* SxNamingDialog::allowedCharacters()
{
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- ";
}

SxNamingDialog::SxNamingDialog(const juce::String& componentName, SxNamingDialogCallback* callbackToTell,
                               const juce::String& prompt)
    : callback(callbackToTell)
{
    setName(componentName);
    if (auto* frame = getGenericAppComponent())
        frame->addAndMakeVisible(this);
    setBoundsFromExpression(this, "(parent.width / 2) - (width / 2), -151, left+400, top+150");
    if (getParentComponent() == nullptr)
        setBounds(0, -151, 400, 150);

    setTitle({});
    buildPanel();

    auto* label = new juce::Label("savePresetLabel", prompt);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);
    label->setSize(190, 23);
    label->setCentrePosition(juce::roundToInt(getWidth() * 0.5f), juce::roundToInt(getHeight() * 0.3f));

    nameBox = new juce::TextEditor("presetNameBox");
    addAndMakeVisible(nameBox);
    setBoundsFromExpression(nameBox, "parent.width / 2 - (width / 2), 60, left+150, top+25");
    nameBox->setEscapeAndReturnKeysConsumed(false);
    nameBox->setInputRestrictions(maximumNameLength, allowedCharacters());

    const int buttonY = nameBox->getBottom() + 12;
    addDialogOkAndCancelButtons(*this, this, "savePresetDoneButton", "cancelPresetDoneButton", buttonY, okButton,
                                cancelButton);

    setBoundsFromExpression(this, {});
    const auto b = getBounds();
    animator.animateComponent(this, b.withY(b.getY() + b.getHeight() - 24), 1.0f, dropMs, false, 0.0, 0.0, 10);

    if (auto* frame = getGenericAppComponent())
        frame->enterPanelModalState(this, true);
    if (nameBox->isShowing())
        nameBox->grabKeyboardFocus();
}

SxNamingDialog::~SxNamingDialog()
{
    animator.removeChangeListener(this);
    deleteAllChildren();
}

void SxNamingDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr || (button != okButton && button != cancelButton))
        return;
    if (animator.isAnimating(this) || clickedButton != nullptr)
        return;

    setBoundsFromExpression(this, {});
    const auto b = getBounds();
    animator.animateComponent(this, b.withY(b.getY() - b.getHeight() - 47), 1.0f, slideUpMs, false, 0.5, 0.5, 9);
    juce::Component::unfocusAllComponents();
    clickedButton = button;
    animator.addChangeListener(this);
    if (auto* frame = getGenericAppComponent())
        frame->exitPanelModalState(this);
}

void SxNamingDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (clickedButton == nullptr || animator.isAnimating(this))
        return;
    animator.removeChangeListener(this);

    if (clickedButton == okButton)
    {
        const auto name = nameBox->getText();
        deleteAllChildren();
        nameBox = nullptr;
        okButton = cancelButton = nullptr;
        clickedButton = nullptr;
        (new SxNameDialogPassMessage(this, name))->post();
        return;
    }

    // The animator is still broadcasting: delete on a later turn.
    juce::Component::SafePointer<SxNamingDialog> safe(this);
    juce::MessageManager::callAsync([safe] { delete safe.getComponent(); });
}

bool SxNamingDialog::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        buttonClicked(cancelButton);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        buttonClicked(okButton);
        return true;
    }
    return false;
}

void addDialogOkAndCancelButtons(juce::Component& dialog, juce::Button::Listener* listener, const juce::String& okName,
                                 const juce::String& cancelName, int y, juce::Button*& ok, juce::Button*& cancel)
{
    auto* okButton = new SxRoundRectangleButton(okName, "Ok", {}, 3, sxPackColour(juce::Colour(79, 195, 212)),
                                                sxPackColour(juce::Colour(79, 195, 212)),
                                                sxPackColour(juce::Colour(81, 196, 212)),
                                                sxPackColour(juce::Colour(61, 176, 192)));
    okButton->addListener(listener);
    okButton->setBounds(dialog.getWidth() / 2 + 5, y, 71, 22);
    dialog.addAndMakeVisible(okButton);
    ok = okButton;

    auto* cancelButton = new SxRoundRectangleButton(cancelName, "Cancel", {}, 3, sxPackColour(juce::Colour(75, 75, 75)),
                                                    sxPackColour(juce::Colour(75, 75, 75)),
                                                    sxPackColour(juce::Colour(79, 195, 212)),
                                                    sxPackColour(juce::Colour(59, 59, 59)));
    cancelButton->addListener(listener);
    cancelButton->setBounds(dialog.getWidth() / 2 - 76, y, 71, 22);
    dialog.addAndMakeVisible(cancelButton);
    cancel = cancelButton;
}
