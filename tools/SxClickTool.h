#pragma once

#include "core/SxGeometry.h"
#include "ui/kit/SxTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxClickTool;

// The click tool's owner.
class SxClickToolCallback
{
public:
    virtual ~SxClickToolCallback() = default;

    // A release that was a click: its image point (weight 1) and whether
    // Shift was held.
    virtual void toolClicked(SxClickTool* tool, const SxPoint& imagePoint, bool shiftHeld) = 0;
};

// A canvas tool that reports where it was clicked. A release that ends a
// two-finger gesture is no click, nor is the release of the last finger.
class SxClickTool : public SxTool
{
public:
    SxClickTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                const juce::Image& downImage, SxClickToolCallback* owner);
    ~SxClickTool() override;

    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseUp(const juce::MouseEvent& event) override;

    SxClickToolCallback* getCallback() const noexcept { return callback; }
    bool isGestureHandled() const noexcept { return gestureHandled; }

private:
    SxClickToolCallback* callback = nullptr;
    bool gestureHandled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxClickTool)
};
