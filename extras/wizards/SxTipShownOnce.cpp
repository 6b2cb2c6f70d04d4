/*
 * Decides whether a tip may open, records that it has been shown and takes it down again. Tips ask
 * first and mark afterwards, under the same key. Removal happens in two stages, hiding and
 * detaching now and deleting by a posted call, so a tip can ask for it from its own event handler
 * or constructor.
 */
#include "extras/wizards/SxTipShownOnce.h"

#include "core/SxSettingsFile.h"
#include "extras/wizards/PanelFrame.h"

namespace sxtips
{
    bool shouldShow(PanelFrame& frame, const juce::String& key, bool force)
    {
        if (frame.getPopupParent() == nullptr)
            return false;
        if (force)
            return true;
        auto* settings = frame.getMainSettings();
        // Without settings there is no record, so the tip counts as not yet shown each time.
        return settings == nullptr || settings->getBoolValue(key, true);
    }

    void markShown(PanelFrame& frame, const juce::String& key)
    {
        auto* settings = frame.getMainSettings();
        if (settings == nullptr)
            return;
        settings->setValue(key, juce::String());
        settings->saveIfNeeded();
    }

    void removeAndDeleteLater(PanelFrame& frame, juce::Component* component)
    {
        if (component == nullptr)
            return;
        // The modal state ends before the component is detached. The frame is asked first, and the
        // component leaves the state itself if the frame reports false.
        if (component->isCurrentlyModal(false) && ! frame.exitPanelModalState(component))
            component->exitModalState(0);
        component->setVisible(false);
        if (auto* parent = component->getParentComponent())
            parent->removeChildComponent(component);
        // If something else deletes the component before the call runs, the pointer is null and
        // the delete does nothing.
        juce::Component::SafePointer<juce::Component> doomed(component);
        juce::MessageManager::callAsync([doomed] { delete doomed.getComponent(); });
    }

    bool pictureTipOpens(PanelFrame& frame, juce::Component* tip, bool& closing, const juce::String& key,
                         bool force, const juce::Image& picture)
    {
        if (! shouldShow(frame, key, force))
        {
            closing = true;
            removeAndDeleteLater(frame, tip);
            return false;
        }
        // Halving drops the fraction, so a picture 1 pixel wide comes to 0 and is refused; 2 by 2
        // is the smallest that opens.
        if (! picture.isValid() || picture.getWidth() / 2 < 1 || picture.getHeight() / 2 < 1)
        {
            markShown(frame, key);
            closing = true;
            removeAndDeleteLater(frame, tip);
            return false;
        }
        return true;
    }
}
