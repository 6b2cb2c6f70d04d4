#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/SxSlider.h"

class SxColorComponent;
class SxHorizontalCallOutBox;

// A white disc of the brush size, centred in the box.
class SxBrushPreviewBox : public SxComponent
{
public:
    explicit SxBrushPreviewBox(int size);

    virtual void setBrushSize(int newSize) { size = newSize; }
    int getBrushSize() const noexcept { return size; }

    void paint(juce::Graphics& g) override;

protected:
    int size = 0;
};

// A sample image seen through a brush-sized circle on black; both scale with
// the canvas zoom.
class SxBrushStrokesPreviewBox : public SxBrushPreviewBox
{
public:
    SxBrushStrokesPreviewBox(int size, int strokes);

    virtual void setStrokeCount(int count) { strokes = count; }
    int getStrokeCount() const noexcept { return strokes; }

    void paint(juce::Graphics& g) override;

protected:
    int strokes = 0;
};

// A slider that notifies on every step and, while it moves, shows the brush
// size in a call-out next to it; the call-out closes one second after the
// last change.
class SxBrushSizeSlider : public SxSlider
{
public:
    explicit SxBrushSizeSlider(const juce::String& componentName);
    ~SxBrushSizeSlider() override;

    static constexpr int closeDelayMs = 1000;

    void sliderValueChanged(juce::Slider* changed) override;

    SxHorizontalCallOutBox* getCallOut() const noexcept { return callOut; }
    SxColorComponent* getPreviewBackdrop() const noexcept { return previewBackdrop; }
    SxBrushPreviewBox* getPreview() const noexcept { return preview; }
    // Closes the preview closeDelayMs after the last change.
    DeferredCall& getPreviewClose() noexcept { return previewClose; }

protected:
    virtual SxBrushPreviewBox* createPreview(int value);
    virtual void updatePreview(int value);
    void showPreview(double value);
    void closePreview();

    SxHorizontalCallOutBox* callOut = nullptr;
    SxColorComponent* previewBackdrop = nullptr;
    SxBrushPreviewBox* preview = nullptr;
    // Last, so that it stops before the preview goes.
    DeferredCall previewClose { [this] { closePreview(); } };
};

// The brush-size slider in a captioned row laid out as SxLabelSlider.
class SxBrushSizeLabelSlider : public SxBrushSizeSlider
{
public:
    SxBrushSizeLabelSlider(const juce::String& componentName, juce::Component* popupParent,
                           const juce::String& captionText, bool compactLayout);

    void setCompactLayout(bool shouldBeCompact);
    bool isCompactLayout() const noexcept { return compact; }
    SxLabel* getCaption() const noexcept { return caption; }

protected:
    SxLabel* caption = nullptr;
    bool compact = false;
};

// A stroke-count slider whose preview shows a sample image through a circle
// of the brush size.
class SxBrushImageSizeSlider : public SxBrushSizeSlider
{
public:
    explicit SxBrushImageSizeSlider(const juce::String& componentName);

    void setBrushSize(int size) noexcept { brushSize = size; }
    int getBrushSize() const noexcept { return brushSize; }

protected:
    SxBrushPreviewBox* createPreview(int value) override;
    void updatePreview(int value) override;

    int brushSize = 0;
};
