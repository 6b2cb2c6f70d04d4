/*
 * Walks through a list of tips, one bubble at a time. Each dismissal starts a timer, and the timer
 * replaces the bubble with the next step whose target is still alive. When the steps run out or
 * there is no pop-up parent, finish() clears up and posts the controller's own deletion, so a
 * caller must not keep a plain pointer to it.
 */
#include "extras/wizards/SxPopupWizardController.h"

#include "extras/wizards/SxTipShownOnce.h"

SxPopupWizardController::SxPopupWizardController(const juce::String& name, const std::vector<WizardTipStep>& tipSteps,
                                                 bool force, PanelFrame& tipFrame)
    : SxComponent("SxPopupWizardController"),
      frame(tipFrame),
      look(std::make_unique<SxPopupWizardControllerLookAndFeel>()),
      steps(tipSteps)
{
    const juce::String key = keyPrefix + name;
    // The key is read before it is marked, because marking it changes what the next read returns.
    const bool shows = sxtips::shouldShow(frame, key, force);
    if (frame.getPopupParent() != nullptr)
        sxtips::markShown(frame, key);
    // Even the finish() path only posts the deletion, so the constructor returns before the object
    // goes.
    if (shows)
        showNextStep();
    else
        finish();
}

SxPopupWizardController::~SxPopupWizardController()
{
    stopTimer();
    // The box was built around a raw pointer to the content, so it goes first.
    currentBox.reset();
    currentContent.reset();
}

juce::Rectangle<int> SxPopupWizardController::measureTip(const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::left);
    attributed.append(text, juce::Font(tipFontHeight, juce::Font::bold), juce::Colours::black);
    juce::TextLayout layout;
    layout.createLayout(attributed, maximumTipWidth);
    // The fraction is dropped and 5 added: a layout of 120.6 by 34.2 gives 125 by 39.
    return { (int) layout.getWidth() + 5, (int) layout.getHeight() + 5 };
}

void SxPopupWizardController::showNextStep()
{
    if (finished)
        return;
    currentBox.reset();
    currentContent.reset();

    auto* parent = frame.getPopupParent();
    ++currentStep;
    // With steps 0, 1 and 2 and the target of 1 deleted, the index goes from 0 straight to 2.
    while (currentStep < (int) steps.size() && steps[(size_t) currentStep].target == nullptr)
        ++currentStep;
    if (parent == nullptr || currentStep >= (int) steps.size())
    {
        finish();
        return;
    }

    const auto& step = steps[(size_t) currentStep];
    const auto tipSize = measureTip(step.text);
    currentContent = std::make_unique<SxComponent>();
    currentContent->setSize(tipSize.getWidth(), tipSize.getHeight());
    auto* label = new juce::Label("tipLabel", step.text);
    label->setLookAndFeel(look.get());
    label->setBorderSize(juce::BorderSize<int>(5, 5, 5, 5));
    label->setMinimumHorizontalScale(0.9f);
    label->setFont(juce::Font(tipFontHeight));
    label->setColour(juce::Label::textColourId, juce::Colours::white);
    label->setJustificationType(juce::Justification::topLeft);
    label->setInterceptsMouseClicks(false, false);
    currentContent->addAndMakeVisible(label);
    label->setBounds(currentContent->getLocalBounds());

    auto* target = step.target.getComponent();
    // The box lives in the parent, so the target's area is converted to the parent's coordinates.
    const auto targetArea = parent->getLocalArea(target, target->getLocalBounds());
    currentBox = std::make_unique<SxWizardCallOutBox>(currentContent.get(), targetArea, parent, step.vertical);
    currentBox->opacity = 1.0f;
    currentBox->dismissListener = this;
    frame.enterPanelModalState(currentBox.get(), false);
}

void SxPopupWizardController::controlChanged(juce::Component* control)
{
    // The box is reporting from inside its own call, so it is left alive until the timer fires.
    if (control != nullptr && control == currentBox.get())
        startTimer(nextStepDelayMs);
}

void SxPopupWizardController::timerCallback()
{
    // A JUCE timer repeats until it is stopped; this one is meant to fire once per dismissal.
    stopTimer();
    showNextStep();
}

void SxPopupWizardController::finish()
{
    if (finished)
        return;
    // Set first, so a second call returns early and the deletion is posted only once.
    finished = true;
    stopTimer();
    currentBox.reset();
    currentContent.reset();
    sxtips::removeAndDeleteLater(frame, this);
}
