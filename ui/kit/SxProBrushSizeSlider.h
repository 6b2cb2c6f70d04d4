#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxLabelSliderPro.h"

class SxColorComponent;
class SxHorizontalCallOutBox;

// A white disc as wide as the brush at the canvas's current zoom.
class SxBrushSizeComponent : public SxComponent
{
public:
    // Starts as a child of the frame's pop-up parent until another parent takes it.
    explicit SxBrushSizeComponent(int brushSize);

    virtual void setBrushSize(int newSize) { brushSize = newSize; }
    int getBrushSize() const noexcept { return brushSize; }
    // The disc's diameter: size x zoom x 0.9 - 2.
    float discDiameter() const;

    void paint(juce::Graphics& g) override;

private:
    int brushSize;
};

// A pro slider row whose changes show the brush in a call-out box beside
// it; the box closes a second after the last change.
class SxProBrushSizeSlider : public SxLabelSliderPro
{
public:
    // The unused flag is passed on to the row, which ignores it.
    SxProBrushSizeSlider(const juce::String& componentName, juce::Component* popupParent, const juce::String& caption,
                         bool unused = false);
    ~SxProBrushSizeSlider() override;

    void sliderValueChanged(juce::Slider* changed) override;

    SxHorizontalCallOutBox* getCallOut() const noexcept { return callOut; }
    SxColorComponent* getPreviewBackdrop() const noexcept { return previewBackdrop; }
    SxBrushSizeComponent* getPreview() const noexcept { return preview; }
    // Closes the preview closeDelayMs after the last change.
    DeferredCall& getPreviewClose() noexcept { return previewClose; }

    static constexpr int closeDelayMs = 1000;

private:
    void closePreview();

    SxBrushSizeComponent* preview = nullptr;
    SxColorComponent* previewBackdrop = nullptr;
    SxHorizontalCallOutBox* callOut = nullptr;
    // Last, so that it stops before the preview goes.
    DeferredCall previewClose { [this] { closePreview(); } };
};
