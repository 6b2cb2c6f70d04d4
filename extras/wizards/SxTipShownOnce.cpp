#include "extras/wizards/SxTipShownOnce.h"

#include "core/SxSettingsFile.h"
#include "ui/kit/SxFrame.h"

namespace sxtips
{
    bool shouldShow(const juce::String& key, bool force)
    {
        auto* frame = getRegisteredFrame();
        if (frame == nullptr)
            return false;
        if (force)
            return true;
        auto* settings = frame->getMainSettings();
        return settings == nullptr || settings->getBoolValue(key, true);
    }

    void markShown(const juce::String& key)
    {
        auto* frame = getRegisteredFrame();
        auto* settings = frame != nullptr ? frame->getMainSettings() : nullptr;
        if (settings == nullptr)
            return;
        settings->setValue(key, juce::String());
        settings->saveIfNeeded();
    }

    void removeAndDeleteLater(juce::Component* component)
    {
        if (component == nullptr)
            return;
        if (component->isCurrentlyModal(false))
        {
            if (auto* frame = getRegisteredFrame())
                frame->exitPanelModalState(component);
            else
                component->exitModalState(0);
        }
        component->setVisible(false);
        if (auto* parent = component->getParentComponent())
            parent->removeChildComponent(component);
        juce::Component::SafePointer<juce::Component> doomed(component);
        juce::MessageManager::callAsync([doomed] { delete doomed.getComponent(); });
    }

    bool pictureTipOpens(juce::Component* tip, bool& closing, const juce::String& key, bool force,
                         const juce::Image& picture)
    {
        if (! shouldShow(key, force))
        {
            closing = true;
            removeAndDeleteLater(tip);
            return false;
        }
        if (! picture.isValid() || picture.getWidth() / 2 < 1 || picture.getHeight() / 2 < 1)
        {
            markShown(key);
            closing = true;
            removeAndDeleteLater(tip);
            return false;
        }
        return true;
    }
}
