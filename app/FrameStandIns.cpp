/*
 * Puts a question with three buttons over the whole of a parent component and reports the choice
 * to a listener. showOver places it, and it stays until a button is clicked; it then leaves the
 * screen and deletes itself on a later turn of the message loop. It must therefore be made with
 * new, and its maker must not delete or use it after a click.
 */
#include "FrameStandIns.h"

// --- SimplePluginQuitAlert ---

SimplePluginQuitAlert::SimplePluginQuitAlert(const juce::String& identifier, const juce::String& title,
                                             const juce::String& message, SxControlChangedCallback* alertListener)
    : titleText(title), messageText(message), listener(alertListener)
{
    setName(identifier);
    setComponentID(identifier);
    applyButton.setName("pluginQuitAlertApplyButton");
    quitButton.setName("pluginQuitAlertQuitButton");
    cancelButton.setName("pluginQuitAlertCancelButton");
    for (auto* button : { &applyButton, &quitButton, &cancelButton })
    {
        button->setComponentID(button->getName());
        button->addListener(this);
        addAndMakeVisible(button);
    }
}

void SimplePluginQuitAlert::showOver(juce::Component& parent)
{
    parent.addAndMakeVisible(this);
    setBounds(parent.getLocalBounds());
    toFront(true);
}

juce::Button* SimplePluginQuitAlert::getButton(const juce::String& name)
{
    for (auto* button : { &applyButton, &quitButton, &cancelButton })
        if (button->getName() == name)
            return button;
    return nullptr;
}

void SimplePluginQuitAlert::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.5f));
    const auto box = getLocalBounds().withSizeKeepingCentre(420, 150);
    g.setColour(juce::Colour(60, 60, 60));
    g.fillRoundedRectangle(box.toFloat(), 6.0f);
    g.setColour(juce::Colours::white);
    g.setFont(16.0f);
    g.drawText(titleText, box.withHeight(40), juce::Justification::centred);
    g.setFont(13.0f);
    g.drawText(messageText, box.withTrimmedTop(40).withHeight(40), juce::Justification::centred);
}

void SimplePluginQuitAlert::resized()
{
    // The buttons sit in a row at the foot of the centred box: Apply, Quit,
    // Cancel, 100 x 26 each, 20 apart.
    const auto box = getLocalBounds().withSizeKeepingCentre(420, 150);
    // 340 is three buttons of 100 plus two gaps of 20. In the 420 wide box the row starts 40 in,
    // so Apply covers 40 to 140, Quit 160 to 260 and Cancel 280 to 380.
    auto row = box.withTrimmedTop(100).withHeight(26).withSizeKeepingCentre(340, 26);
    for (auto* button : { &applyButton, &quitButton, &cancelButton })
    {
        button->setBounds(row.removeFromLeft(100));
        row.removeFromLeft(20);
    }
}

void SimplePluginQuitAlert::buttonClicked(juce::Button* button)
{
    auto* target = listener;
    // Cancel closes the alert without a word to the listener, which tells Apply from Quit by the
    // button it is handed.
    const bool reports = button != &cancelButton;

    // Gone from the screen before the listener acts on the choice, and
    // deleted once the click has been delivered.
    setVisible(false);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    juce::Component::SafePointer<juce::Button> pressed(button);
    // The listener is held as a plain pointer and called on a later turn, so it must still exist
    // then. The buttons belong to the alert, so the delete has to follow the report.
    juce::MessageManager::callAsync([this, target, reports, pressed]
    {
        if (reports && target != nullptr && pressed != nullptr)
            target->controlChanged(pressed.getComponent());
        delete this;
    });
}
