#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of the canvas tools: an image button that is its own tool-bar
// button and, while it is the frame's current tool, receives the canvas's
// mouse, key and paint calls. Its owner (a layer, an add-on or the frame)
// deletes it.
class SxTool : public juce::ImageButton
{
public:
    explicit SxTool(const juce::String& componentName = {}) : juce::ImageButton(componentName) {}
    ~SxTool() override = default;

    // Set by the frame when the tool becomes or stops being its current tool.
    virtual void setActive(bool shouldBeActive) { active = shouldBeActive; }

    // True while the tool is the frame's current tool.
    bool isActive() const noexcept { return active; }

protected:
    bool active = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTool)
};
