#include "GenericAppComponent.h"

namespace
{
    const char* const defaultSettingsTitle = "Default Settings";
    const char* const defaultSettingsMessage =
        "Your current layers and effects have been saved as a default setting. The next time you open an image "
        "these settings will be applied automatically";
}

// --- Presets ---

void GenericAppComponent::pickRandomArchivePreset() {}
void GenericAppComponent::defineCurrentSettingsAsDefaults() {}
void GenericAppComponent::showSavePresetDialog() {}
void GenericAppComponent::savePreset(const juce::String&) {}
void GenericAppComponent::rebuildDefaultPresets() {}

bool GenericAppComponent::handlePresetTimer(int timerId)
{
    switch (timerId)
    {
        case defaultSettingsSavedTimer:
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, defaultSettingsTitle,
                                                   defaultSettingsMessage);
            return true;
        case presetThumbnailsTimer:
            // Only frames that render preset thumbnails have work here.
            return true;
        default:
            return false;
    }
}
