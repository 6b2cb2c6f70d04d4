#include "GenericAppComponent.h"

#include "ui/kit/SxMainLookAndFeel.h"

#include <atomic>

namespace
{
    std::atomic<GenericAppComponent*> theFrame { nullptr };
}

GenericAppComponent* getGenericAppComponent() noexcept { return theFrame.load(); }

GenericAppComponent::GenericAppComponent()
{
    theFrame.store(this);

    mainLook = &getSharedMainLookAndFeel();
    setLookAndFeel(mainLook);
    juce::LookAndFeel::setDefaultLookAndFeel(mainLook);
}

GenericAppComponent::~GenericAppComponent()
{
    setLookAndFeel(nullptr);
    GenericAppComponent* expected = this;
    theFrame.compare_exchange_strong(expected, nullptr);
}

juce::String GenericAppComponent::getProductName() const { return "Generic App"; }

// --- Operations the widget kit uses ---
juce::Component* GenericAppComponent::getCanvasComponent() { return nullptr; }

juce::Component* GenericAppComponent::getEffectControlComponent()
{
    for (auto* child : getChildren())
        if (child->getName() == "effectControlComponent")
            return child;
    return nullptr;
}

juce::Component* GenericAppComponent::getDialogHostComponent() { return this; }

juce::PropertiesFile* GenericAppComponent::getMainSettings() { return nullptr; }

int GenericAppComponent::getMaxLayerCount() const { return 10; }

bool GenericAppComponent::usesToolTabBar() const { return false; }

void GenericAppComponent::enableControls() { controlsEnabled = true; }

void GenericAppComponent::disableControls() { controlsEnabled = false; }

void GenericAppComponent::enterPanelModalState(juce::Component* component, bool shouldBePanelModal)
{
    if (component == nullptr)
        return;

    panelModal = shouldBePanelModal;
    component->enterModalState(false, nullptr, false);
    disableControls();
}

void GenericAppComponent::exitPanelModalState(juce::Component* component)
{
    if (component != nullptr && component->isCurrentlyModal(false))
        component->exitModalState(1);

    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        panelModal = false;
        return;
    }

    panelModal = true;
    enableControls();
}

void GenericAppComponent::controlChanged(juce::Component*) {}
