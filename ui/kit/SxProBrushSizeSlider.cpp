/*
 * Shows a disc of the brush's size in a call-out box while a slider row is being changed. The
 * first change builds backdrop, disc and box; later ones only resize the disc and restart the
 * closing delay. When that runs out, closePreview removes all three, and the next change starts
 * again.
 */
#include "ui/kit/SxProBrushSizeSlider.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxFrame.h"

SxBrushSizeComponent::SxBrushSizeComponent(int size) : brushSize(size)
{
    setInterceptsMouseClicks(false, false);
    if (auto* parent = getFramePopupParent())
        parent->addAndMakeVisible(this);
}

float SxBrushSizeComponent::discDiameter() const
{
    auto* frame = getRegisteredFrame();
    const float zoom = frame != nullptr ? frame->getCanvasZoom() : 1.0f;
    // Size 20 at zoom 1 gives 16. Size 2 gives -0.2, for which paint draws nothing.
    return (float) brushSize * zoom * 0.9f - 2.0f;
}

void SxBrushSizeComponent::paint(juce::Graphics& g)
{
    const float d = discDiameter();
    if (d <= 0.0f)
        return;
    g.setColour(juce::Colours::white);
    g.fillEllipse((float) (getWidth() / 2) - d / 2.0f, (float) (getHeight() / 2) - d / 2.0f, d, d);
}

SxProBrushSizeSlider::SxProBrushSizeSlider(const juce::String& componentName, juce::Component* popupParent,
                                           const juce::String& caption, bool unused)
    : SxLabelSliderPro(componentName, popupParent, caption, unused)
{
}

SxProBrushSizeSlider::~SxProBrushSizeSlider()
{
    // Does nothing more if the preview has already closed, since the pointers are null by then.
    closePreview();
}

void SxProBrushSizeSlider::sliderValueChanged(juce::Slider* changed)
{
    if (changed != slider)
        return;
    // The fraction is dropped, so 12.7 becomes 12.
    const int size = (int) slider->getValue();
    // The three preview pointers are set and cleared together, so a null box means there is no
    // preview, and the disc is valid after this block.
    if (callOut == nullptr)
    {
        previewBackdrop = new SxColorComponent();
        setBoundsFromExpression(previewBackdrop, "0,0, 150, 150");
        previewBackdrop->setColour(sxPackColour(255, 0, 0, 0));
        if (preview == nullptr)
            preview = new SxBrushSizeComponent(size);
        // Moves the disc here from the pop-up parent, where its constructor put it.
        previewBackdrop->addAndMakeVisible(preview);
        setBoundsFromExpression(preview, "0,0, 150, 150");

        auto* frame = getRegisteredFrame();
        // The box needs the row's area in the pop-up parent's coordinates.
        const auto target = frame != nullptr ? frame->getPopupParent().getLocalArea(this, getLocalBounds()) : getBounds();
        callOut = new SxHorizontalCallOutBox(previewBackdrop, target, getFramePopupParent(), false);
        callOut->setVisible(true);
    }
    preview->setBrushSize(size);
    preview->repaint();
    // Changes at 0 and 600 ms close the box at 1600 ms.
    previewClose.start(closeDelayMs);
    refreshNumber();
}

void SxProBrushSizeSlider::closePreview()
{
    // The box lets go of the backdrop; the backdrop takes the preview with it.
    delete callOut;
    callOut = nullptr;
    delete previewBackdrop;
    previewBackdrop = nullptr;
    preview = nullptr;
}
