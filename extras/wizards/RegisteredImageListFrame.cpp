/*
 * Passes an image list's requests on to the registered SxFrame, which is looked up anew in each
 * call and never kept here. With no frame registered, the getters answer null and entering the
 * modal state does nothing. Callers must therefore test the pointers they get.
 */
#include "extras/wizards/RegisteredImageListFrame.h"

#include "ui/kit/SxFrame.h"

namespace
{
    SxFrame* registeredFrame() noexcept { return getRegisteredFrame(); }
}

RegisteredImageListFrame& RegisteredImageListFrame::get() noexcept
{
    static RegisteredImageListFrame instance;
    return instance;
}

juce::Component* RegisteredImageListFrame::getPopupParent()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? &frame->getPopupParent() : nullptr;
}

juce::Component* RegisteredImageListFrame::getEffectControlComponent()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? frame->getEffectControlComponent() : nullptr;
}

SxSettingsFile* RegisteredImageListFrame::getMainSettings()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? frame->getMainSettings() : nullptr;
}

void RegisteredImageListFrame::enterPanelModalState(juce::Component* component, bool panelModal)
{
    if (auto* frame = registeredFrame())
        frame->enterPanelModalState(component, panelModal);
}

bool RegisteredImageListFrame::exitPanelModalState(juce::Component* component)
{
    auto* frame = registeredFrame();
    // With no frame to pass the request to, false leaves ending the modal state to the caller.
    if (frame == nullptr)
        return false;
    frame->exitPanelModalState(component);
    return true;
}
