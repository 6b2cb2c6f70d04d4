/*
 * Lets the user lay a picture over the working image and move it on the canvas. Opening registers
 * the wizard as the canvas's paint callback, builds the controls and makes a placement tool the
 * frame's current tool. A picture from the image well goes through imageLoaded, which copies it,
 * fits it into the working image and tells the delegate. The tool gets sourcePlacement from
 * getPlacements, and paintOnDocument draws with that same placement. Both closeDown and the
 * destructor unhook the tool and the paint callback.
 */
#include "SelectSourceWizard.h"

#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/LayerCallback.h"
#include "tools/SxPlacementTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxSlideInComponent.h"
#include "ui/panels/SxOverlayCanvasFrame.h"

#include <algorithm>

namespace
{
    // Null when no frame is registered, and also when the registered frame is no LayerCallback.
    LayerCallback* registeredFrameAsLayerCallback() { return dynamic_cast<LayerCallback*>(getRegisteredFrame()); }

    // An image far larger than its place (a camera picture over the working
    // image) is drawn from a copy reduced to twice the placed size, so that
    // every paint during a drag does not resample the whole picture.
    juce::Image makeDrawingCopy(const SxImageRgbaBytes& image, int placedWidth, int placedHeight)
    {
        juce::Image picture = toJuceImage(image);
        const int maxWidth = juce::jmax(1, placedWidth * 2), maxHeight = juce::jmax(1, placedHeight * 2);
        // Both sides must exceed the limit before a copy is made. Placed at 800 x 600, the limit
        // is 1600 x 1200: a 4000 x 3000 picture is reduced to that, a 4000 x 1000 one stays as it
        // is.
        if (image.width <= maxWidth || image.height <= maxHeight)
            return picture;
        return picture.rescaled(maxWidth, maxHeight, juce::Graphics::highResamplingQuality);
    }

    // Clears whichever tool is current, not just the wizard's own.
    void clearCurrentTool()
    {
        if (auto* frame = registeredFrameAsLayerCallback())
            frame->setCurrentTool(nullptr);
    }
}

// Gives the largest centred rectangle with the image's proportions, enlarging small images too;
// empty for a size of zero or less. A 4000 x 3000 image in 800 x 800: l = 2999 * 799 / 3999 = 599,
// which is within bottom = 799, so the full width is used and y = (799 - 599) / 2 = 100. The
// result is 0, 100, 800 x 600.
juce::Rectangle<int> fitSourceImageRect(int width, int height, int workingWidth, int workingHeight)
{
    if (width <= 0 || height <= 0 || workingWidth <= 0 || workingHeight <= 0)
        return {};
    // An image one pixel wide would divide by zero below. With either side at one pixel the image
    // keeps its own size at the top left.
    if (width == 1 || height == 1)
        return { 0, 0, width, height };

    // Inclusive extents, in 64 bits so that large images cannot overflow.
    const juce::int64 a = height - 1, b = width - 1;
    const juce::int64 right = workingWidth - 1, bottom = workingHeight - 1;
    const juce::int64 l = a * right / b;
    const juce::int64 fittedWidth = bottom < l ? b * bottom / a : right;
    const juce::int64 fittedHeight = std::min(bottom, l);
    const int x = (int) ((right - fittedWidth) / 2), y = (int) ((bottom - fittedHeight) / 2);
    return { x, y, (int) fittedWidth + 1, (int) fittedHeight + 1 };
}

//==============================================================================
SelectSourceWizard::SelectSourceWizard(SelectSourceDelegate* owner) : SxComponent(juce::String()), delegate(owner)
{
    // An owner that is a component is also followed through delegateRow, which
    // tellDelegateImageChanged checks before calling it. Any other owner is not followed and must
    // outlive the wizard's notifications.
    if (auto* row = dynamic_cast<juce::Component*>(owner))
    {
        delegateRow = row;
        delegateIsComponent = true;
    }
    setWantsKeyboardFocus(true);
}

SelectSourceWizard::~SelectSourceWizard()
{
    // Only the wizard's own registration is taken back; another callback set since then stays.
    if (auto* overlay = canvas(); overlay != nullptr && overlay->getCanvasPaintCallback() == this)
        overlay->setCanvasPaintCallback(nullptr);
    // The frame must let go of the tool before the tool is deleted below.
    if (placementTool != nullptr && placementTool->isActive())
        clearCurrentTool();
    placementTool.reset();
    if (imageWell != nullptr)
        imageWell->listeners.removeAllInstancesOf(this);
    releaseSourceImage();
}

SxOverlayCanvasFrame* SelectSourceWizard::canvas() const { return getRegisteredOverlayCanvasFrame(); }

void SelectSourceWizard::showInfoPanel(bool) {}

void SelectSourceWizard::open(juce::Component* host, SxOwned<SxImageRgbaBytes> initialImage)
{
    sourceImage = std::move(initialImage);
    if (auto* overlay = canvas())
        overlay->setCanvasPaintCallback(this);
    const int hostWidth = host != nullptr ? host->getWidth() : 0;
    // The host's present width goes in as a number, so a later resize of the host does not change
    // it; the height follows the parent. A null host gives width 0.
    setBoundsFromExpression(this, "0, 0, " + juce::String(hostWidth) + ", parent.height");
    buildUI();

    auto* slideIn = new SxSlideInComponentDocumentActive("maskSlideinComponent", this);
    slideIn->openPanel("Source Wizard", this, "Apply", true);
    // Keys come here first (Escape); the rest go on up to the frame.
    if (isShowing())
        grabKeyboardFocus();
}

void SelectSourceWizard::buildUI()
{
    auto* column = new SxLayoutComponent(true, false);
    column->resetLayout(-2, 3);
    addAndMakeVisible(column);
    setBoundsFromExpression(column, "0, 0, left + parent.width, top + parent.height");

    auto* row = new SxComponent("imageRow");
    setBoundsFromExpression(row, "0, 0, left + parent.width, top + 60");

    imageWell = new SxCustomImageComponent("customImageComponent", "Source Image");
    imageWell->setName("customImageComponent");
    imageWell->listeners.add(this);
    row->addAndMakeVisible(imageWell);
    // The load button covers the whole well, so a click anywhere on it loads a picture.
    if (imageWell->loadButton != nullptr)
        setBoundsFromExpression(imageWell->loadButton, "0, 0, left + parent.width, top + parent.height");
    setBoundsFromExpression(imageWell, "parent.width - 60, 0, left + 50, top + 49");

    auto* label = new juce::Label("imageLabel", "Load Custom Image");
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::right);
    row->addAndMakeVisible(label);
    setBoundsFromExpression(label, "0, 15, left + 190, top + 20");

    column->addControl(row, true);
    column->finishLayout();

    createPlacementTool();
    infoCall.start(infoTimerMs);
}

void SelectSourceWizard::createPlacementTool()
{
    // Comes first because the assignment below deletes any earlier placement tool, which the frame
    // may still have as its current one.
    clearCurrentTool();
    const juce::Image normal = sxGetInterfaceArt("icon_Mtab_selection_image");
    const juce::Image down = sxGetInterfaceArt("icon_Mtab_selection_image_active");
    placementTool = std::make_unique<SxPlacementTool>("placementTool", normal, normal, down);
    setBoundsFromExpression(placementTool.get(), "0, 0, left + 50, top + 27");
    placementTool->callback = this;
    placementTool->setTooltip("Use this to move around your source image.");
    placementTool->toggleSelectionOnEmptyClick = true;
    auto* overlay = canvas();
    placementTool->setDocument(overlay != nullptr ? overlay->getOverlayToolCanvas() : nullptr);
    // The tool becomes current last, when its callback and document are already set.
    if (auto* frame = registeredFrameAsLayerCallback())
        frame->setCurrentTool(placementTool.get());
}

//==============================================================================
bool SelectSourceWizard::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    // Dismissed as by a click outside, so that the slide-in, the tool and the
    // overlay all go with the wizard.
    if (auto* slideIn = findParentComponentOfClass<SxSlideInComponent>())
        slideIn->inputAttemptWhenModal();
    else
        closeDown();
    return true;
}

void SelectSourceWizard::controlChanged(juce::Component* control)
{
    if (control != nullptr && control->getName() == "infoButton")
        showInfoPanel(true);
}

void SelectSourceWizard::buttonClicked(juce::Button* button) { controlChanged(button); }
void SelectSourceWizard::uiControlChanged(juce::Component* control) { controlChanged(control); }

// Closing and dismissing run the same clean-up; neither drops the source image or undoes its
// placement.
void SelectSourceWizard::slideInClosed(SxSlideInComponent*) { closeDown(); }
void SelectSourceWizard::slideInDismissed(SxSlideInComponent*) { closeDown(); }

void SelectSourceWizard::closeDown()
{
    clearCurrentTool();
    auto* overlay = canvas();
    if (overlay == nullptr)
        return;
    // The callback goes before the repaint is asked for, so that the canvas is redrawn without the
    // overlay.
    if (overlay->getCanvasPaintCallback() == this)
        overlay->setCanvasPaintCallback(nullptr);
    overlay->repaintOverlaidCanvasLater();
}

//==============================================================================
void SelectSourceWizard::customImageLoaded(SxImageRgbaBytes* image, juce::String path)
{
    // The well clears itself with a null image and an empty path.
    if (image == nullptr)
        imageRemoved();
    else
        imageLoaded(image, path);
}

void SelectSourceWizard::customImageClosed() { imageRemoved(); }

// All checks and the copy come before the old image is released, so a failed load leaves the
// previous picture and placement as they were.
void SelectSourceWizard::imageLoaded(SxImageRgbaBytes* image, const juce::String&)
{
    auto* frame = registeredFrameAsLayerCallback();
    auto* working = frame != nullptr ? frame->getWorkingImage() : nullptr;
    if (image == nullptr || ! image->isValid() || working == nullptr || ! working->isValid())
        return;

    const auto fitted = fitSourceImageRect(image->width, image->height, working->width, working->height);
    if (fitted.isEmpty())
        return;

    SxOwned<SxImageRgbaBytes> copy(image->clone());
    if (copy == nullptr)
        return;
    releaseSourceImage();
    sourceImage = std::move(copy);

    const SxPoint size((float) fitted.getWidth(), (float) fitted.getHeight(), 1.0f);
    sourcePlacement.size = size;
    // The fitted rectangle 0, 100, 800 x 600 gives the centre 400, 400.
    sourcePlacement.centre = SxPoint((float) fitted.getX() + size.x / 2.0f, (float) fitted.getY() + size.y / 2.0f, 1.0f);
    sourcePlacement.orientation = 0.0;
    sourcePlacement.selected = true;
    sourcePlacement.updateCorners();

    sourcePicture = makeDrawingCopy(*sourceImage, fitted.getWidth(), fitted.getHeight());
    // Told only when image, placement and drawing copy are all in place, as the delegate may read
    // them at once.
    tellDelegateImageChanged();
    if (auto* overlay = canvas())
        overlay->repaintOverlaidCanvas();
}

// The delegate is not told of a removal, and sourcePlacement keeps its last values.
void SelectSourceWizard::imageRemoved()
{
    releaseSourceImage();
    if (auto* overlay = canvas())
        overlay->repaintOverlaidCanvas();
}

// The drawing copy is made from the image, so the two go together.
void SelectSourceWizard::releaseSourceImage()
{
    sourceImage.reset();
    sourcePicture = {};
}

void SelectSourceWizard::tellDelegateImageChanged()
{
    if (delegate == nullptr || (delegateIsComponent && delegateRow == nullptr))
        return;
    delegate->sourceImageChanged(this);
}

//==============================================================================
SxPlacementList SelectSourceWizard::getPlacements(SxPlacementTool*)
{
    // The invisible 1 x 1 placement of an empty wizard is never offered.
    if (sourceImage == nullptr)
        return {};
    // A pointer to the member itself, so what the tool changes there is what paintOnDocument draws
    // next.
    return { &sourcePlacement };
}

void SelectSourceWizard::paintOnDocument(GenericAppDocument* document, juce::Graphics& g)
{
    // The document only has to be present; the drawing takes nothing from it.
    if (document == nullptr || sourceImage == nullptr || ! sourcePicture.isValid())
        return;
    // The drawing copy may be smaller than the image: map it onto the image first.
    const auto toImage = juce::AffineTransform::scale((float) sourceImage->width / (float) sourcePicture.getWidth(),
                                                      (float) sourceImage->height / (float) sourcePicture.getHeight());
    auto* overlay = canvas();
    if (overlay == nullptr)
        return;
    // A 4000 x 3000 image drawn from a 1600 x 1200 copy is first scaled by 2.5 on both axes,
    // because the canvas transform expects the full image's coordinates.
    const auto transform = toImage.followedBy(overlay->getCanvasPlacementToView(sourcePlacement, *sourceImage));
    // Keeps the quality and opacity set here from reaching whatever is painted afterwards.
    const juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.setOpacity(overlayOpacity);
    g.drawImageTransformed(sourcePicture, transform, false);
}
