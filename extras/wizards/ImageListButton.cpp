/*
 * Shows a thumbnail's enlarged picture in a call-out box while the pointer is over it. Entering a
 * button closes whichever preview is open, then builds the picture component and its box; leaving,
 * releasing the mouse or a timeout takes them down. The box pointer and its owner are static, so
 * all buttons share one preview slot.
 */
#include "extras/wizards/ImageListButton.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxPackedColour.h"

juce::Component::SafePointer<SxCallOutBox> ImageListButton::openPreviewBox;
ImageListButton* ImageListButton::previewOwner = nullptr;

ImageListButtonHoverOverComponent::ImageListButtonHoverOverComponent(const juce::Image& picture)
{
    setName("hoverOverComponent");
    setSize(300, 300);
    setColour(sxPackColour(juce::Colour(52, 52, 52)));
    auto* image = new juce::ImageComponent();
    image->setImage(picture, juce::RectanglePlacement::stretchToFit);
    image->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(image);
    setBoundsFromExpression(image, "0, 0, parent.width, parent.height");
    setInterceptsMouseClicks(false, false);
}

ImageListButton::ImageListButton(const juce::String& componentName) : juce::ImageButton(componentName) {}

ImageListButton::~ImageListButton()
{
    const auto* frame = getRegisteredFrame();
    // Only the owner may close the shared box, so destroying another thumbnail leaves the current
    // preview alone.
    if (previewOwner == this && (frame == nullptr || !frame->isQuitRequested()))
        dismissOpenPreview();
    if (previewOwner == this)
        previewOwner = nullptr;
    hoverComponent.reset();
}

void ImageListButton::dismissOpenPreview()
{
    // The box goes before the hover component it was built on, which the owning button holds; the
    // safe pointer reads null if the box was already deleted elsewhere.
    if (auto* box = openPreviewBox.getComponent())
        delete box;
    openPreviewBox = nullptr;
    if (previewOwner != nullptr)
    {
        previewOwner->hoverComponent.reset();
        previewOwner->previewTimeout.stop();
        previewOwner = nullptr;
    }
}

void ImageListButton::dismissPreview()
{
    if (previewOwner == this)
        dismissOpenPreview();
    hoverComponent.reset();
    previewTimeout.stop();
}

void ImageListButton::mouseEnter(const juce::MouseEvent& event)
{
    juce::ImageButton::mouseEnter(event);
    dismissOpenPreview();
    auto* parent = getFramePopupParent();
    if (parent == nullptr)
        return;
    if (hoverComponent == nullptr)
        hoverComponent = std::make_unique<ImageListButtonHoverOverComponent>(getNormalImage());
    // getBounds() is relative to the button's parent, so the area is converted from that parent's
    // space.
    const auto area = parent->getLocalArea(getParentComponent(), getBounds());
    openPreviewBox = new SxCallOutBox(hoverComponent.get(), area, parent, false);
    previewOwner = this;
    previewTimeout.start(previewDurationMs);
}

void ImageListButton::mouseExit(const juce::MouseEvent& event)
{
    dismissPreview();
    juce::ImageButton::mouseExit(event);
}

void ImageListButton::mouseUp(const juce::MouseEvent& event)
{
    // Dismissed first, because the base call can trigger the click and its listeners.
    dismissPreview();
    juce::ImageButton::mouseUp(event);
}
