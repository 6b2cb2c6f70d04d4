/*
 * Passes the requests of panels and wizards on to the registered SxFrame. The frame is looked up
 * anew in each call and never kept here, so a caller may hold this object while frames come and
 * go. With no frame registered, getters answer null, questions answer false and commands do
 * nothing.
 */
#include "extras/wizards/RegisteredWizardFrame.h"

#include "ui/kit/SxFrame.h"

namespace
{
    SxFrame* registeredFrame() noexcept { return getRegisteredFrame(); }
}

RegisteredWizardFrame& RegisteredWizardFrame::get() noexcept
{
    // Built on the first call; the language lets only one thread build it, even when several
    // arrive together.
    static RegisteredWizardFrame instance;
    return instance;
}

juce::Component* RegisteredWizardFrame::getPopupParent()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? &frame->getPopupParent() : nullptr;
}

juce::Component* RegisteredWizardFrame::getEffectControlComponent()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? frame->getEffectControlComponent() : nullptr;
}

SxSettingsFile* RegisteredWizardFrame::getMainSettings()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? frame->getMainSettings() : nullptr;
}

void RegisteredWizardFrame::enterPanelModalState(juce::Component* component, bool panelModal)
{
    if (auto* frame = registeredFrame())
        frame->enterPanelModalState(component, panelModal);
}

bool RegisteredWizardFrame::exitPanelModalState(juce::Component* component)
{
    auto* frame = registeredFrame();
    if (frame == nullptr)
        return false;
    // The frame's own call gives no answer that is used here: true means only that a frame was
    // there to take the request.
    frame->exitPanelModalState(component);
    return true;
}

bool RegisteredWizardFrame::openWebAddress(const juce::String& address)
{
    auto* frame = registeredFrame();
    // False can mean either that there is no frame or that the frame itself answered false.
    return frame != nullptr && frame->openWebAddress(address);
}

void RegisteredWizardFrame::openProductInfoPage()
{
    if (auto* frame = registeredFrame())
        frame->openProductInfoPage();
}

bool RegisteredWizardFrame::isInterestedInDroppedFiles(const juce::StringArray& files)
{
    auto* frame = registeredFrame();
    return frame != nullptr && frame->isInterestedInDroppedFiles(files);
}

void RegisteredWizardFrame::openDroppedFiles(const juce::StringArray& files)
{
    if (auto* frame = registeredFrame())
        frame->openDroppedFiles(files);
}

juce::Component* RegisteredWizardFrame::getCanvasComponent()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? frame->getCanvasComponent() : nullptr;
}
