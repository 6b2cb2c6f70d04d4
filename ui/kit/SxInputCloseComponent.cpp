#include "ui/kit/SxInputCloseComponent.h"

#include "ui/kit/SxFrame.h"

SxInputCloseComponent::SxInputCloseComponent(const juce::String& componentName) : SxComponent(componentName)
{
    if (auto* frame = getRegisteredFrame())
        frame->enterPanelModalState(this, false);
    else
        enterModalState(false);
}

void SxInputCloseComponent::inputAttemptWhenModal()
{
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(this);
    else
        exitModalState(1);

    // An owner may close the box itself when it hears of the click; it must
    // not be deleted twice.
    juce::Component::SafePointer<SxInputCloseComponent> self(this);
    if (modalInputCallback != nullptr)
        modalInputCallback->modalInputAttempted(this);

    // The framework touches nothing of the modal component after this call.
    if (self != nullptr)
        delete this;
}
