#include "GenericAppComponent.h"

#include "layers/Layer.h"

// --- Effect groups and the current effect ---

juce::String GenericAppComponent::getCurrentGroupName()
{
    auto* group = effectGroups[currentGroup];
    return group != nullptr ? group->name : juce::String();
}

juce::Image GenericAppComponent::getCurrentGroupIcon()
{
    auto* group = effectGroups[currentGroup];
    return group != nullptr ? group->icon : juce::Image();
}

int GenericAppComponent::getCurrentGroupIndex() { return currentGroup; }
const juce::OwnedArray<SxEffectGroup>& GenericAppComponent::getPresetCategories() { return effectGroups; }
void GenericAppComponent::setEffectLayer(Layer*, bool) {}
void GenericAppComponent::switchEffect(int, bool) {}
void GenericAppComponent::addEffectGroup(const juce::String& name, const juce::Image& icon,
                                         const juce::Array<Layer*>& effects)
{
    auto* group = effectGroups.add(new SxEffectGroup());
    group->name = name;
    group->icon = icon;
    group->effects = effects;
}
