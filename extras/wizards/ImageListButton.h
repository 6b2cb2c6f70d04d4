#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/SxColorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxCallOutBox;

// The large preview of a thumbnail: its picture stretched over a dark square.
class ImageListButtonHoverOverComponent : public SxColorComponent
{
public:
    explicit ImageListButtonHoverOverComponent(const juce::Image& picture);
};

// A thumbnail that shows a large preview in a call-out box while the pointer
// rests on it. One preview box exists in the process at a time.
class ImageListButton : public juce::ImageButton
{
public:
    explicit ImageListButton(const juce::String& componentName);
    ~ImageListButton() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    bool isPreviewShown() const noexcept { return hoverComponent != nullptr; }

    static constexpr int previewDurationMs = 10000;

private:
    void dismissPreview();
    static void dismissOpenPreview();

    std::unique_ptr<ImageListButtonHoverOverComponent> hoverComponent;
    static juce::Component::SafePointer<SxCallOutBox> openPreviewBox;
    static ImageListButton* previewOwner;
    // Last, so that it stops before the preview goes.
    DeferredCall previewTimeout { [this] { dismissPreview(); } };
};
