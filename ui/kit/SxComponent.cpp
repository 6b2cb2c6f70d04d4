#include "ui/kit/SxComponent.h"

SxComponent::SxComponent(const juce::String& componentName) : juce::Component(componentName) {}

SxComponent::~SxComponent() { deleteAllChildren(); }

void SxComponent::inputAttemptWhenModal()
{
    // Without a listener an outside click is simply ignored: no beep, and the
    // modal state stays as it is.
    if (modalInputCallback != nullptr)
        modalInputCallback->modalInputAttempted(this);
}

//==============================================================================
SxUIComponent::SxUIComponent(const juce::String& componentName) : SxComponent(componentName) {}

namespace
{
    void appendDescendantsForUpdate(const juce::Component& parent, juce::Array<juce::Component*>& out)
    {
        const int count = parent.getNumChildComponents();
        for (int i = count; --i >= 0;)
            out.add(parent.getChildComponent(i));
        for (int i = count; --i >= 0;)
            appendDescendantsForUpdate(*parent.getChildComponent(i), out);
    }
}

juce::Array<juce::Component*> SxUIComponent::collectDescendantsForUpdate() const
{
    juce::Array<juce::Component*> result;
    appendDescendantsForUpdate(*this, result);
    return result;
}

void SxUIComponent::updateComponent()
{
    // Collected first, so that a control which rebuilds its own children while
    // it updates cannot upset the walk.
    juce::Array<juce::Component::SafePointer<juce::Component>> targets;
    for (auto* component : collectDescendantsForUpdate())
        targets.add(component);

    for (auto& target : targets)
        if (auto* updatable = dynamic_cast<SxUpdateComponent*>(target.getComponent()))
            updatable->updateComponent();
}

//==============================================================================
SxPaintComponent::SxPaintComponent(const juce::String& componentName, SxPaintComponentCallback* callback)
    : SxComponent(componentName), paintCallback(callback)
{
}

void SxPaintComponent::paint(juce::Graphics& g)
{
    if (paintCallback != nullptr)
        paintCallback->paintComponent(this, g);
}
