#pragma once

#include "ui/kit/SxTool.h"

// Moves and zooms the canvas view, never the image: a one-finger or mouse
// drag pans once it has passed 8 pixels, two fingers pinch-zoom (0.125 to 3)
// and pan in every host kind, and a double click toggles between the fitted
// view and a close-up.
class SxPanTool : public SxTool
{
public:
    explicit SxPanTool(const juce::String& componentName = "panTool", const juce::Image& normalImage = {},
                       const juce::Image& overImage = {}, const juce::Image& downImage = {});
    ~SxPanTool() override;

    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;
    void documentMouseUp(const juce::MouseEvent& event) override;

    // While set, single-touch and mouse drags pan.
    bool pansWithOneFinger() const noexcept { return oneFingerPan; }
    void setPansWithOneFinger(bool shouldPan) noexcept { oneFingerPan = shouldPan; }

    // The tool-bar pictures of the interface art: normal, over and down.
    static juce::Image getArtImage(int state);

private:
    bool hasLastPoint() const noexcept { return lastX != 0 && lastY != 0; }
    void clearLastPoint() noexcept { lastX = lastY = 0; }
    float fit85() const;

    bool oneFingerPan = true;
    int lastX = 0, lastY = 0;
    bool dragging = false;
    float fingerDistance = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxPanTool)
};
