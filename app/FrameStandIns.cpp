#include "FrameStandIns.h"

// --- SimpleActivityOverlay ---

SimpleActivityOverlay::SimpleActivityOverlay()
{
    setName("activityContainer");
    setSize(220, 120);
    setInterceptsMouseClicks(true, true);
}

void SimpleActivityOverlay::setTitleText(const juce::String& text)
{
    title = text;
    repaint();
}

void SimpleActivityOverlay::setSpinnerStyle(int style)
{
    spinnerStyle = style == 1 ? 1 : 0;
    if (spinnerStyle == 1)
        stopTimer();
    repaint();
}

void SimpleActivityOverlay::startSpinner()
{
    if (spinnerStyle == 0)
        startTimerHz(20);
}

void SimpleActivityOverlay::timerCallback()
{
    phase = std::fmod(phase + 0.3f, juce::MathConstants<float>::twoPi);
    repaint();
}

void SimpleActivityOverlay::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f);
    g.setColour(juce::Colours::white);
    g.setFont(14.0f);
    g.drawText(title, getLocalBounds().removeFromBottom(40), juce::Justification::centred);

    const auto centre = getLocalBounds().removeFromTop(getHeight() - 40).getCentre().toFloat();
    if (spinnerStyle == 0)
    {
        juce::Path arc;
        arc.addCentredArc(centre.x, centre.y, 18.0f, 18.0f, phase, 0.0f, juce::MathConstants<float>::pi * 1.5f, true);
        g.strokePath(arc, juce::PathStrokeType(3.0f));
    }
    else
        g.fillRect(juce::Rectangle<float>(80.0f, 6.0f).withCentre(centre));
}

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
    const bool reports = button != &cancelButton;

    // Gone from the screen before the listener acts on the choice, and
    // deleted once the click has been delivered.
    setVisible(false);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    juce::Component::SafePointer<juce::Button> pressed(button);
    juce::MessageManager::callAsync([this, target, reports, pressed]
    {
        if (reports && target != nullptr && pressed != nullptr)
            target->controlChanged(pressed.getComponent());
        delete this;
    });
}

// --- SimpleNotifyButton ---

SimpleNotifyButton::SimpleNotifyButton(const juce::String& name) : juce::TextButton(name)
{
    setComponentID(name);
}

void SimpleNotifyButton::setCount(int newCount)
{
    count = juce::jlimit(0, 9, newCount);
    repaint();
}

void SimpleNotifyButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton(g, highlighted, down);
    if (! isBadgeShown())
        return;
    const auto badge = getLocalBounds().removeFromRight(14).removeFromTop(14).toFloat();
    g.setColour(juce::Colours::red);
    g.fillEllipse(badge);
    g.setColour(juce::Colours::white);
    g.setFont(10.0f);
    g.drawText(juce::String(count), badge, juce::Justification::centred);
}
