#include "GenericAppComponent.h"

#include "FrameStandIns.h"

// --- Frame layout and control handling ---

void GenericAppComponent::hideTooltips() {}
void GenericAppComponent::showTooltips() {}
void GenericAppComponent::enableControls() { controlsEnabled = true; }
void GenericAppComponent::disableControls() { controlsEnabled = false; }
void GenericAppComponent::showOriginal(bool shouldShow) { showingOriginal = shouldShow; }
bool GenericAppComponent::isShowingOriginal() const { return showingOriginal; }
void GenericAppComponent::buildUserInterface()
{
    if (newsButton == nullptr)
    {
        ownedNewsButton = std::make_unique<SimpleNotifyButton>("newsButton");
        newsButton = ownedNewsButton.get();
        addChildComponent(newsButton);
        newsButton->setBounds(getWidth() - 80, 4, 40, 26);
    }
}

void GenericAppComponent::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;

    const auto name = control->getName();
    if (name == "pluginQuitAlertApplyButton")
        saveImage();
    else if (name == "pluginQuitAlertQuitButton")
    {
        quitRequested = true;
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->quit();
    }
}


bool GenericAppComponent::handleLayoutTimer(int) { return false; }
