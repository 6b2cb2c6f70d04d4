/*
 * Builds the crop pane and passes its outcome to the owner. The crop rectangle and aspect mode
 * live in cropArea: setCropRect and getCropRect go through to it, and a click on a segment changes
 * its mode. Apply reports to the owner at once, while Escape detaches the pane and leaves the
 * report to a posted message. buildUI has to run before setCropRect, which otherwise drops its
 * values.
 */
#include "ui/panels/CropController.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxScrollingSegmentController.h"
#include "ui/panels/CancelCropDialogMessage.h"
#include "ui/panels/CropInsideComponent.h"

namespace
{
    const juce::Colour captionColour(250, 250, 250);
    constexpr int segmentButtonWidth = 100;

    SxColorComponent* makeFill(const juce::String& name, juce::uint8 grey)
    {
        auto* fill = new SxColorComponent();
        fill->setName(name);
        fill->setColour(sxPackColour(juce::Colour(grey, grey, grey)));
        return fill;
    }
}

CropController::CropController() : SxComponent(juce::String())
{
    // A click anywhere in the pane gives it the keyboard focus, so that
    // Escape after a drag reaches keyPressed.
    setWantsKeyboardFocus(true);
}

CropController::~CropController() = default;

void CropController::buildUI()
{
    // cropArea is the last child made, so its presence means the pane is complete and a second
    // call changes nothing.
    if (cropArea != nullptr)
        return;

    auto* background = makeFill("cropBackground", 32);
    // Later siblings are drawn over earlier ones, so the fill that covers the whole pane goes in
    // first.
    addAndMakeVisible(background);
    setBoundsFromExpression(background, "0, 0, left + parent.width, top+parent.height");

    auto* titleBar = makeFill("cropTitleBar", 72);
    addAndMakeVisible(titleBar);
    setBoundsFromExpression(titleBar, "0, 0, left + parent.width, top + 26");

    auto* title = new SxLabel("presetEffectTitleLabel", "Crop");
    title->setColour(juce::Label::textColourId, captionColour);
    title->setFont(juce::Font(14.0f));
    title->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(title);
    setBoundsFromExpression(title, "(parent.width / 2) - (width / 2), 3, left + 190, top + 23");

    buildApplyButton();

    aspectSegments = new SxScrollingSegmentController(true);
    aspectSegments->setName("cropAspectSegments");
    aspectSegments->segmentWidth = segmentButtonWidth;
    aspectSegments->callback = this;
    // The order must follow the AspectMode values, because setCropRect and segmentChanged cast
    // between the mode and the segment's index.
    aspectSegments->addSegment("Custom");
    aspectSegments->addSegment("Square");
    addAndMakeVisible(aspectSegments);
    setBoundsFromExpression(aspectSegments, "0, parent.height - 76, left + parent.width, top + 27");
    aspectSegments->buildButtons();

    cropArea = new CropInsideComponent(this);
    cropArea->setName("cropArea");
    addAndMakeVisible(cropArea);
    // The third and fourth terms are the right and bottom edges. In a pane 400 wide and 500 high
    // the area runs from 4 to 396 across and from 27 to 421 down, which ends 3 above the segments
    // at 424.
    setBoundsFromExpression(cropArea, "4, 27, left+parent.width - 8, top + parent.height - (79 + 27)");

    setVisible(true);
    cropArea->layoutImage();
}

void CropController::buildApplyButton()
{
    applyButton = new SxImageButton(applyButtonName);
    const auto normal = sxGetInterfaceArt("butn_iphone-dialog");
    const auto down = sxGetInterfaceArt("butn_iphone-dialog-down");
    applyButton->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {}, 0.0f);
    applyButton->addListener(this);
    addAndMakeVisible(applyButton);
    // In a pane 500 high the button runs from 460 to 491, 9 below the segments, which end at 451.
    setBoundsFromExpression(applyButton, "(parent.width / 2) - (width / 2), parent.height - 31 - 10 + 1, left + 92, top + 31");

    auto* caption = new SxLabel("cancelImageListLabel", "Apply");
    caption->setFont(juce::Font(12.0f));
    caption->setColour(juce::Label::textColourId, captionColour);
    caption->setJustificationType(juce::Justification::centred);
    // The caption lies over the button and would otherwise take the clicks meant for it.
    caption->setInterceptsMouseClicks(false, false);
    caption->setSize(190, 23);
    caption->setCentrePosition(applyButton->getLocalBounds().getCentre());
    applyButton->addAndMakeVisible(caption);
}

void CropController::setCropRect(const SxRect& normalisedRect, CropInsideComponent::AspectMode aspectMode)
{
    if (aspectSegments != nullptr)
        aspectSegments->setSelectedSegment((int) aspectMode);
    if (cropArea == nullptr)
        return;
    cropArea->setAspectMode(aspectMode);
    // The rectangle is set after the mode, so it has the last word over whatever the mode change
    // does to the crop.
    cropArea->setNormalisedCropRect(normalisedRect.left, normalisedRect.top, normalisedRect.right,
                                    normalisedRect.bottom);
}

void CropController::getCropRect(SxRect& normalisedRect, CropInsideComponent::AspectMode& aspectMode) const
{
    if (cropArea == nullptr)
    {
        // Until buildUI has run, the answer is the whole image, 0 to 1 on both axes.
        normalisedRect = SxRect(0.0f, 0.0f, 1.0f, 1.0f);
        aspectMode = CropInsideComponent::AspectMode::custom;
        return;
    }
    aspectMode = cropArea->getAspectMode();
    normalisedRect = cropArea->getNormalisedCropRect();
}

// Escape takes the pane off its parent, which does not delete it. The pane and its Apply button
// must live until the posted message arrives, or the owner hears nothing. Other keys return false,
// and JUCE then offers them to the parent.
bool CropController::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    // The owner hears of it on a later turn, outside this key handler.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    (new CancelCropDialogMessage(this))->post();
    return true;
}

void CropController::buttonClicked(juce::Button* button)
{
    // Without an owner a press has no effect.
    if (button == applyButton && owner != nullptr)
        owner->controlChanged(applyButton);
}

void CropController::segmentChanged(int index, SegmentController*)
{
    // buildUI makes the segments before cropArea, so a change reported in between is dropped here.
    if (cropArea != nullptr)
        cropArea->setAspectMode((CropInsideComponent::AspectMode) index);
}
