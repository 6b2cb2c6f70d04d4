/*
 * Runs a modal crop call-out from opening to its own deletion. showCropCallOut takes the source,
 * makes a smaller preview, builds the children and puts itself in a box; the inside component then
 * holds the crop as fractions of the picture. Apply turns these fractions into source pixels, cuts
 * the full-size source and offers the result to the owner. Apply, Escape and the box's dismissal
 * all end in finish, which deletes the controller later, so it has to be created with new.
 */
#include "extras/wizards/CropWithRatioController.h"

#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"
#include "extras/wizards/CropWithRatioInsideComponent.h"
#include "extras/wizards/SxPanelFrameParts.h"
#include "ui/kit/ColorComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

#include <cmath>

namespace
{
SxColorComponent* addCropBar(juce::Component& parent, const char* bounds)
{
    auto* bar = new SxColorComponent();
    bar->setColour(sxPackColour(juce::Colour(72, 72, 72)));
    parent.addAndMakeVisible(bar);
    setBoundsFromExpression(bar, bounds);
    return bar;
}
} // namespace

CropWithRatioController::CropWithRatioController(CropWithRatioControllerCallback* cropOwner) : owner(cropOwner) {}

CropWithRatioController::~CropWithRatioController()
{
    // The controller is the box's content. It is taken out and the box destroyed while this object
    // is still whole, so the box cannot report to or touch a half-destroyed controller.
    if (box != nullptr)
    {
        box->dismissListener = nullptr;
        box->removeChildComponent(this);
        box.reset();
    }
}

void CropWithRatioController::showCropCallOut(SxImageRgbaBytes* sourceImage, const SxRect& initialCrop,
                                               const SxImageRgbaBytes* referenceImage, juce::Component* anchor)
{
    // Ownership is taken before any check, so the early exit frees the source as well. After this
    // call the caller must not assume that the controller still exists.
    source.reset(sourceImage);
    auto* frame = getRegisteredFrame();
    if (source == nullptr || source->width <= 0 || source->height <= 0 || anchor == nullptr || frame == nullptr)
    {
        delete this;
        return;
    }
    // Not owned: it has to stay alive as long as the controller, since its size is read again
    // during drags.
    reference = referenceImage;
    auto& parent = frame->getPopupParent();
    auto* window = parent.getTopLevelComponent();
    // The smaller window side decides: a 1200 by 900 window gives a side of 600, and a preview of
    // up to 900 by 900.
    const int side = juce::jmin((int) ((float) window->getWidth() / previewScale),
                                (int) ((float) window->getHeight() / previewScale));
    setSize(side, side);

    preview = makePreview(*source, side);

    // Needs the size and the source set above: the children's bounds are worked out from the one,
    // the picture's place from the other.
    buildInterface();
    const float w = (float) source->width, h = (float) source->height;
    // Divided by the full width and height, the same factors getCropRect multiplies by. Pixel 50
    // of 200 becomes 0.25.
    inside->setCropNormalized({ initialCrop.left / w, initialCrop.top / h, initialCrop.right / w, initialCrop.bottom / h });
    // Has an effect only if the crop covers the whole picture; a smaller initial crop stays as
    // given.
    inside->fitCropToAspect();

    box = std::make_unique<SxCallOutBox>(this, parent.getLocalArea(anchor, anchor->getLocalBounds()), &parent, false);
    box->dismissListener = this;
    frame->enterPanelModalState(box.get(), false);
    // Focus is taken after the box is up, so that Escape reaches keyPressed.
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
}

void CropWithRatioController::buildInterface()
{
    // Children are added from back to front: the fill first, the crop area last.
    auto* fill = new ColorComponent();
    fill->colour = juce::Colour(32, 32, 32);
    fill->setOpaque(true);
    addAndMakeVisible(fill);
    setBoundsFromExpression(fill, "0, 0, left + parent.width, top+parent.height");
    addCropBar(*this, "0, 0, left + parent.width, top + 26");
    addCropBar(*this, "0, parent.height - 59, parent.width, parent.height");
    auto* title = addTitleLabel(*this, "Crop", "(parent.width / 2) - (width / 2), 3, left + 190, top + 23");
    // Centres with the literal 190, so the place does not depend on the title's width beforehand.
    setBoundsFromExpression(title, "(parent.width / 2) - (190 / 2), 3, left + 190, top + 23");

    applyButton = new SxThreeImageButton("applyButton", "Apply", true);
    applyButton->addListener(this);
    addAndMakeVisible(applyButton);
    setBoundsFromExpression(applyButton, "(parent.width / 2) - (92 / 2), parent.height - 31 - 10 + 1, left + 92, top + 23");

    inside = new CropWithRatioInsideComponent(*this);
    inside->setOpaque(false);
    addAndMakeVisible(inside);
    setBoundsFromExpression(inside, "4, 27, left+parent.width - 8, parent.height - 59");
    // Has to follow the bounds, since the layout does nothing in an empty component.
    inside->layOutImageRect();
}

juce::Image CropWithRatioController::makePreview(const SxImageRgbaBytes& source, int side)
{
    SxRect fitted(0.0f, 0.0f, (float) source.width, (float) source.height);
    aspectFitRect(fitted, SxRect(0.0f, 0.0f, previewScale * (float) side, previewScale * (float) side));
    // Here right minus left is the size itself. A 5000 by 1 source would shrink to a height below
    // one pixel, so each side is held to at least 1.
    const int previewWidth = juce::jmax(1, (int) (fitted.right - fitted.left));
    const int previewHeight = juce::jmax(1, (int) (fitted.bottom - fitted.top));
    SxImageRgbaBytes scaled(previewWidth, previewHeight);
    // These rectangles name their last pixel, hence the minus 1.
    scaled.drawScaled(source, SxRect(0.0f, 0.0f, (float) source.width - 1.0f, (float) source.height - 1.0f),
                      SxRect(0.0f, 0.0f, (float) previewWidth - 1.0f, (float) previewHeight - 1.0f),
                      SxRgbaResample::automatic);
    return toJuceImage(scaled);
}

std::unique_ptr<SxImageRgbaBytes> CropWithRatioController::cutCrop(const SxImageRgbaBytes& source, SxRect cut)
{
    // A cut narrower than a pixel still takes one pixel.
    cut.left = juce::jlimit(0.0f, (float) source.width - 1.0f, cut.left);
    cut.top = juce::jlimit(0.0f, (float) source.height - 1.0f, cut.top);
    // Limited after left, which is its lower limit, so an inverted cut cannot give a negative
    // size. With a source 100 wide, a cut from 90 to 100 ends at 99 and is 10 pixels wide.
    cut.right = juce::jlimit(cut.left, (float) source.width - 1.0f, cut.right);
    cut.bottom = juce::jlimit(cut.top, (float) source.height - 1.0f, cut.bottom);
    auto cropped = std::make_unique<SxImageRgbaBytes>((int) (cut.right - cut.left) + 1, (int) (cut.bottom - cut.top) + 1);
    cropped->copyRectFrom(source, cut, SxPoint(0.0f, 0.0f));
    return cropped;
}

SxRect CropWithRatioController::getCropRect() const
{
    if (inside == nullptr || source == nullptr)
        return {};
    const auto crop = inside->getCropNormalized();
    const float w = (float) source->width, h = (float) source->height;
    // A fraction of 1 gives the full width, one past the last pixel; cutCrop brings it back.
    return { std::trunc(crop.left * w), std::trunc(crop.top * h), std::trunc(crop.right * w), std::trunc(crop.bottom * h) };
}

void CropWithRatioController::apply()
{
    // From here on the box can no longer start finish while the owner's callback runs.
    if (box != nullptr)
        box->dismissListener = nullptr;
    if (owner == nullptr || source == nullptr)
    {
        finish();
        return;
    }
    auto cropped = cutCrop(*source, getCropRect());
    // With the source gone, a second apply cannot cut again; it goes straight to finish.
    source.reset();
    // The owner may delete the controller inside its callback, and the pointer then turns null.
    juce::Component::SafePointer<CropWithRatioController> self(this);
    auto* handed = cropped.release();
    // True passes the image to the owner. After false it is deleted here, so the owner must not
    // keep the pointer.
    if (!owner->cropApplied(this, handed))
        delete handed;
    if (self != nullptr)
        finish();
}

void CropWithRatioController::finish()
{
    // Several routes can lead here in one closing; only the first one acts.
    if (finished)
        return;
    finished = true;
    if (box != nullptr)
    {
        box->dismissListener = nullptr;
        // The false also counts a box that is modal beneath another modal component.
        if (box->isCurrentlyModal(false))
        {
            if (auto* frame = getRegisteredFrame())
                frame->exitPanelModalState(box.get());
            else
                box->exitModalState(0);
        }
        box->setVisible(false);
    }
    // The box's report, a button's click or a key handler is still running.
    juce::Component::SafePointer<CropWithRatioController> self(this);
    // Deletion waits for a later message. If something else deletes the controller first, the
    // pointer is null and the delete does nothing.
    juce::MessageManager::callAsync([self] { delete self.getComponent(); });
}

void CropWithRatioController::controlChanged(juce::Component* control)
{
    // Needed because the button and the box can be null themselves, and a null control would match
    // them.
    if (control == nullptr)
        return;
    if (control == applyButton)
        apply();
    else if (control == box.get())
        finish();
}

bool CropWithRatioController::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    finish();
    return true;
}
