#include "GenericAppComponent.h"

// --- Preset strip ---

std::unique_ptr<juce::Component> GenericAppComponent::createPresetStrip()
{
    auto strip = std::make_unique<juce::Component>("presetControlComponent");
    strip->setSize(getWidth(), 155);
    return strip;
}
