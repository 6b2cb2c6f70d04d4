#pragma once

#include "ui/kit/SxComponent.h"

// A caption row holding one or two tool buttons on an embedded divider strip.
// The tools become children of the strip and are deleted with it.
class SxToolHoldingComponent : public SxComponent
{
public:
    // A null first tool builds an empty component (no bounds, no children).
    SxToolHoldingComponent(const juce::String& componentName, const juce::String& caption,
                           juce::Component* firstTool, juce::Component* secondTool);
    ~SxToolHoldingComponent() override;

    const juce::Array<juce::Component*>& getTools() const noexcept { return tools; }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }
    juce::ImageComponent* getDivider() const noexcept { return divider; }

private:
    juce::Array<juce::Component*> tools;
    juce::Label* captionLabel = nullptr;
    juce::ImageComponent* divider = nullptr;
};
