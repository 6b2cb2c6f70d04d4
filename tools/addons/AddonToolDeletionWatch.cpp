#include "AddonToolDeletionWatch.h"

#include "layers/AddonCallback.h"
#include "layers/Layer.h"
#include "ui/kit/SxTool.h"

#include <algorithm>

AddonToolDeletionWatch::~AddonToolDeletionWatch()
{
    for (auto& component : watched)
        if (auto* live = component.getComponent())
            live->removeComponentListener(this);
}

void AddonToolDeletionWatch::watch(SxTool& tool)
{
    forget(nullptr);
    tool.addComponentListener(this);
    watched.emplace_back(&tool);
}

void AddonToolDeletionWatch::stopWatching(SxTool& tool)
{
    tool.removeComponentListener(this);
    forget(&tool);
}

void AddonToolDeletionWatch::forget(juce::Component* component)
{
    // Tools already deleted go with it.
    watched.erase(std::remove_if(watched.begin(), watched.end(),
                                 [component](const auto& entry) {
                                     return entry.getComponent() == nullptr || entry.getComponent() == component;
                                 }),
                  watched.end());
}

void AddonToolDeletionWatch::componentBeingDeleted(juce::Component& component)
{
    auto* owner = addon.getOwner();
    if (owner == nullptr)
        return;
    for (auto* tool : juce::Array<SxTool*>(owner->tools))
        if (static_cast<juce::Component*>(tool) == &component)
            owner->removeTool(tool);
}
