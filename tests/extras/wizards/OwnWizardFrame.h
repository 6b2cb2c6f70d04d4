#pragma once

#include "core/SxSettingsFile.h"
#include "extras/wizards/WizardFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A frame of a panel's or wizard's own, apart from the registered one: a
// pop-up parent and a side column (the test puts them on the screen), a
// settings file of its own beside the given file's name, and a record of
// everything it was asked.
class OwnWizardFrame : public WizardFrame
{
public:
    explicit OwnWizardFrame(const juce::File& settingsFile)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settings = std::make_unique<SxSettingsFile>(settingsFile, options);
    }

    juce::Component* getPopupParent() override { return &popupParent; }
    juce::Component* getEffectControlComponent() override { return &sideColumn; }
    SxSettingsFile* getMainSettings() override { return settings.get(); }
    void enterPanelModalState(juce::Component* component, bool) override
    {
        entered.add(component);
        component->enterModalState(false);
    }
    bool exitPanelModalState(juce::Component* component) override
    {
        exited.add(component);
        if (component != nullptr && component->isCurrentlyModal(false))
            component->exitModalState(0);
        return true;
    }

    bool openWebAddress(const juce::String& address) override
    {
        addresses.add(address);
        return true;
    }
    void openProductInfoPage() override { addresses.add("product page"); }
    bool isInterestedInDroppedFiles(const juce::StringArray& files) override
    {
        return files.size() > 0 && files[0].endsWithIgnoreCase(".jpg");
    }
    void openDroppedFiles(const juce::StringArray& files) override { dropped.addArray(files); }
    juce::Component* getCanvasComponent() override { return &canvas; }

    juce::Component popupParent { "ownPopupParent" };
    juce::Component sideColumn { "ownSideColumn" };
    juce::Component canvas { "ownCanvas" };
    std::unique_ptr<SxSettingsFile> settings;
    juce::Array<juce::Component*> entered, exited;
    juce::StringArray addresses, dropped;
};
