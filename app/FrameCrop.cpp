/*
 * Opens a crop pane over the stored copy of the photo as opened, cuts the chosen rectangle out of
 * that copy and makes the cut the new source image. Each crop starts from those original pixels,
 * not from the previous crop, and the last applied rectangle is kept as fractions so the next pane
 * can start from it. The original, the pane and the box are set up together when opening succeeds,
 * and both Apply and dismissal give them up through closeCropBox. A size passed to rawCopyWritten
 * is checked at the next opening; resetCropState wipes it, so it has to be recorded after a reset.
 */
#include "FrameCrop.h"

#include "GenericAppComponent.h"

#include "core/SxImageRgbaBytes.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxImageButton.h"
#include "ui/panels/CropController.h"

#include <cmath>
#include <cstring>

namespace
{
    // The pane's side is the main window's shorter side divided by this.
    constexpr double windowShareDivisor = 1.5;

    // Deletes a closed crop box and its pane on a later turn of the message
    // loop, exactly once: also when the loop ends before it is delivered.
    class CropBoxDisposal : public juce::CallbackMessage
    {
    public:
        CropBoxDisposal(std::unique_ptr<juce::Component> box, std::unique_ptr<juce::Component> pane)
            : paneToDelete(std::move(pane)), boxToDelete(std::move(box))
        {
        }

        void messageCallback() override
        {
            boxToDelete.reset();
            paneToDelete.reset();
        }

    private:
        // Declared pane first because members are destroyed in reverse: an undelivered message
        // then still deletes the box before the pane it shows, the same order as in
        // messageCallback.
        std::unique_ptr<juce::Component> paneToDelete;
        std::unique_ptr<juce::Component> boxToDelete;
    };

    // The finite check is needed because NaN fails both comparisons in jlimit and would pass
    // through. A right edge of 1.2 becomes 1.0, while a NaN right edge becomes its fallback, 1.0.
    float clampFraction(float value, float fallback)
    {
        return std::isfinite(value) ? juce::jlimit(0.0f, 1.0f, value) : fallback;
    }
}

FrameCrop::FrameCrop(GenericAppComponent& owner) : frame(owner) {}

FrameCrop::~FrameCrop() = default;

CropController* FrameCrop::getCropPane() const noexcept
{
    return dynamic_cast<CropController*>(cropPaneOwner.get());
}

SxCallOutBox* FrameCrop::getCropCallOutBox() const noexcept
{
    return dynamic_cast<SxCallOutBox*>(cropBoxOwner.get());
}

void FrameCrop::rawCopyWritten(int width, int height) noexcept
{
    cropOriginalWidth = width;
    cropOriginalHeight = height;
}

// Works by comparing pointers: the box means dismissal, the pane's button means apply or cancel,
// and its name tells which.
bool FrameCrop::handleCropControl(juce::Component* control)
{
    if (control == nullptr)
        return false;

    if (cropBoxOwner != nullptr && control == cropBoxOwner.get())
    {
        // Dismissed: a click outside, Escape on the box.
        closeCropBox();
        return true;
    }

    auto* pane = getCropPane();
    const auto name = control->getName();
    if (pane != nullptr && control == pane->getApplyButton())
    {
        // Escape inside the pane renames the button before reporting it.
        if (name == CropController::cancelButtonName)
            closeCropBox();
        else
            applyCrop();
        return true;
    }
    // A report of a pane that is no longer open.
    if (name == CropController::cancelButtonName)
        return true;

    if (name == "cropButton")
    {
        // The control counts as handled even when openCropPane refuses to open.
        openCropPane();
        return true;
    }
    return false;
}

bool FrameCrop::openCropPane()
{
    // Disabled controls mean a pane, a busy overlay or no photo.
    auto* button = frame.getLayout().findFrameChild("cropButton");
    if (isCropPaneOpen() || ! frame.getLayout().areControlsEnabled() || frame.getPhotoWorkflow().sourceImage == nullptr
        || button == nullptr)
        return false;

    SxOwned<SxImageRgbaBytes> original(new (std::nothrow) SxImageRgbaBytes());
    const bool readable = frame.getPhotoWorkflow().hasRawCopy() && original != nullptr
                          && original->loadRawFile(rawCopyFileName, false);
    // Without a recorded size, a readable copy of whatever size is accepted. With 4000 x 3000
    // recorded, a copy of 3000 x 4000 is refused.
    const bool sizeKnown = cropOriginalWidth > 0 && cropOriginalHeight > 0;
    const bool matches = readable
                         && (! sizeKnown || (original->width == cropOriginalWidth && original->height == cropOriginalHeight));
    if (! matches)
    {
        frame.showImageFileProblem(
            "Crop Unavailable", "The copy of the photo as it was opened is missing or damaged, so it cannot be cropped.");
        return false;
    }
    // Stored only after the checks, so a refused opening leaves the crop state as it was.
    cropOriginal = std::move(original);

    const auto* window = frame.getTopLevelComponent();
    // The pane is square: a 1200 x 900 window gives min(800, 600), so 600 a side.
    const int side = juce::jmin((int) (window->getWidth() / windowShareDivisor),
                                (int) (window->getHeight() / windowShareDivisor));
    auto pane = std::make_unique<CropController>();
    pane->setImage(cropOriginal.get());
    pane->owner = &frame;
    pane->setBounds(0, 0, side, side);
    pane->buildUI();
    // A null rectangle means that no crop has been applied since the last reset, so the pane keeps
    // its own starting selection.
    if (! cropRect.isNull())
        pane->setCropRect(cropRect, cropOption);

    // The button's bounds are relative to its parent, so they are converted to the frame's
    // coordinates for the call-out.
    const auto target = frame.getLocalArea(button->getParentComponent(), button->getBounds());
    auto box = std::make_unique<SxCallOutBox>(pane.get(), target, &frame, false);
    box->dismissListener = &frame;
    cropPaneOwner = std::move(pane);
    cropBoxOwner = std::move(box);

    frame.beginModalTool(cropBoxOwner.get());
    frame.enterPanelModalState(cropBoxOwner.get(), false);
    return true;
}

SxOwned<SxImageRgbaBytes> FrameCrop::cutCropFromOriginal(const SxImageRgbaBytes& original, const SxRect& normalised)
{
    if (! original.isValid())
        return nullptr;
    // The size is fixed before the position, so that the offset can be limited to what is left. On
    // 1000 x 800, the rectangle 0.25, 0.5, 0.75, 1.0 gives 500 x 400 at 250, 400. An empty or
    // inverted width becomes one pixel, and with left at 1.0 the offset is pulled back from 1000
    // to 999.
    const int width = juce::jlimit(1, original.width, (int) ((normalised.right - normalised.left) * (float) original.width));
    const int height =
        juce::jlimit(1, original.height, (int) ((normalised.bottom - normalised.top) * (float) original.height));
    const int x = juce::jlimit(0, original.width - width, (int) ((float) original.width * normalised.left));
    const int y = juce::jlimit(0, original.height - height, (int) ((float) original.height * normalised.top));

    SxOwned<SxImageRgbaBytes> cut(new (std::nothrow) SxImageRgbaBytes(width, height));
    if (cut == nullptr || ! cut->isValid())
        return nullptr;
    // Copied row by row because the rows of the original are usually longer than those of the cut;
    // a pixel takes four bytes.
    for (int row = 0; row < height; ++row)
        std::memcpy(cut->getRow(row), original.getRow(y + row) + (size_t) x * 4, (size_t) width * 4);
    return cut;
}

void FrameCrop::applyCrop()
{
    auto* pane = getCropPane();
    if (pane == nullptr || cropOriginal == nullptr)
    {
        closeCropBox();
        return;
    }

    // The render still working on the old images ends first.
    frame.getPhotoWorkflow().finishRunningRender();

    SxRect rect;
    auto option = CropInsideComponent::AspectMode::custom;
    pane->getCropRect(rect, option);
    rect = SxRect(clampFraction(rect.left, 0.0f), clampFraction(rect.top, 0.0f), clampFraction(rect.right, 1.0f),
                  clampFraction(rect.bottom, 1.0f));

    // Cut before anything is stored, so running out of memory leaves the source image and the last
    // crop unchanged.
    auto cut = cutCropFromOriginal(*cropOriginal, rect);
    if (cut == nullptr)
    {
        closeCropBox();
        frame.showImageFileProblem("Crop Failed", "There is not enough memory to crop the photo.");
        return;
    }

    cropRect = rect;
    cropOption = option;
    frame.getPhotoWorkflow().sourceImage = std::move(cut);
    closeCropBox();
    frame.resetForNewImage(true);
}

// A second call does nothing beyond dropping the original, so resetCropState can call this without
// checking for an open box.
void FrameCrop::closeCropBox()
{
    cropOriginal.reset();
    if (cropBoxOwner == nullptr && cropPaneOwner == nullptr)
        return;

    if (auto* pane = getCropPane())
        pane->owner = nullptr;
    if (auto* box = getCropCallOutBox())
    {
        // The listener is cleared first, so that hiding and removing the box cannot report another
        // dismissal to the frame.
        box->dismissListener = nullptr;
        // Passing false also counts a box that is modal but has another modal component in front
        // of it.
        if (box->isCurrentlyModal(false))
            frame.exitPanelModalState(box);
        box->setVisible(false);
        frame.removeChildComponent(box);
    }
    (new CropBoxDisposal(std::move(cropBoxOwner), std::move(cropPaneOwner)))->post();

    // Both owners were emptied by the moves above, so isCropPaneOpen already answers false here.
    frame.endModalTool();
    // A component can take the keyboard focus only while it is showing.
    if (frame.isShowing())
        frame.grabKeyboardFocus();
}

void FrameCrop::resetCropState()
{
    closeCropBox();
    cropRect = {};
    cropOption = CropInsideComponent::AspectMode::custom;
    cropOriginalWidth = cropOriginalHeight = 0;
}
