/*
 * Takes a picture from a dialog, a drop, a path or a caller, draws a square thumbnail of it on a
 * button and passes loaded files on to listeners. A picked or dropped file goes through
 * loadFromFile(), which shrinks a copy with reducedSize() and gives it to setImage(); that covers
 * the thumbnail by way of coverRect() and ends in showPicture(). Masks take a parallel route
 * through setMaskImage(). The button's own normal image is the record of what is shown, while
 * hasImage tells a loaded picture from the placeholder.
 */
#include "ui/kit/SxCustomImageComponent.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageBridges.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"
#include "core/SxSmartPtr.h"
#include "core/SxPixelOps.h"
#include "ui/kit/SxBorderComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"

namespace
{
// Larger than the 200 thumbnail, so a square picture is still scaled down, not up, in the second
// step.
constexpr int reductionSide = 300;

using OwnedRaster = SxOwned<SxImageRgbaBytes>;
using OwnedMask = SxOwned<SxImageAlphaByte>;

// Where a width x height image lands when it covers the thumbnail: its aspect
// kept, centred, the overflow outside the thumbnail.
SxRect coverRect(int width, int height)
{
    // A 300 x 150 image is enlarged to 400 x 200 and starts at x -100, so 100 columns fall outside
    // on either side.
    auto rect = SxRect::forImage(width, height);
    aspectFillRect(rect, SxRect::forImage(SxCustomImageComponent::thumbnailSize, SxCustomImageComponent::thumbnailSize));
    return rect;
}
}

SxCustomImageComponent::SxCustomImageComponent(const juce::String&, const juce::String& caption)
    : SxComponent(juce::String())
{
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + 60");

    captionLabel = new juce::Label("SxLabelColorPickerLabel", caption);
    captionLabel->setFont(juce::Font(12.0f, juce::Font::plain));
    captionLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    captionLabel->setInterceptsMouseClicks(false, false);
    captionLabel->setJustificationType(juce::Justification::right);
    addAndMakeVisible(captionLabel);
    // The label ends 70 from the right edge, 15 short of the picture button, which starts 55 from
    // it.
    setBoundsFromExpression(captionLabel, "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23");

    // The placeholder and the button must both exist before showPlaceholder(), which puts the one
    // on the other.
    placeholder = sxGetInterfaceArt("box_big_drag_here");
    loadButton = new SxImageButton("SxCustomImageComponentButton");
    showPlaceholder();
    addAndMakeVisible(loadButton);
    setBoundsFromExpression(loadButton, "parent.width - 50 - 5, 10, left + 50, top + 50");
    loadButton->addListener(this);

    // The close button sits in the well's top-left corner.
    const auto cross = sxGetInterfaceArt("butn_close");
    closeButton = new SxImageButton("SxCustomImageComponentCloseButton");
    closeButton->setImages(false, true, true, cross, 1.0f, {}, cross, 1.0f, {}, cross, 1.0f, {}, 0.0f);
    // Added without being made visible, so it stays hidden until a picture is set. As a child of
    // the picture button it is placed in that button's coordinates and deleted by that button's
    // destructor.
    loadButton->addChildComponent(closeButton);
    setBoundsFromExpression(closeButton, "0, 0, left + 23, top + 23");
    closeButton->addListener(this);

    // Added last, so it is painted over the other children; it ignores the mouse so that clicks
    // still reach the buttons beneath.
    auto* border = new SxBorderComponent(juce::Colour(150, 150, 150));
    border->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(border);
    setBoundsFromExpression(border, "0, 0, left + parent.width, top + parent.height");
}

SxCustomImageComponent::~SxCustomImageComponent()
{
    // The dialog goes first, while the well is still whole. The children were made with new and
    // the framework does not delete them, so they are deleted here; the member pointers to them
    // own nothing.
    fileChooser.reset();
    deleteAllChildren();
}

juce::Point<int> SxCustomImageComponent::reducedSize(int width, int height)
{
    // An empty size has no aspect to keep, and a zero side would be divided by below.
    if (width <= 0 || height <= 0)
        return {};
    juce::int64 newWidth = reductionSide;
    // Starts from a width of 300: 1200 x 600 gives 600 * 300 / 1200 = 150, so 300 x 150. The
    // 64-bit product cannot overflow for tall images. Smaller images are enlarged: 30 x 15 also
    // becomes 300 x 150.
    juce::int64 newHeight = (juce::int64) height * reductionSide / width;
    if (newHeight > reductionSide)
    {
        // Too tall, so the height is fixed instead: 600 x 1200 first gives a height of 600, then
        // becomes 150 x 300.
        newHeight = reductionSide;
        newWidth = (juce::int64) width * reductionSide / height;
    }
    // Integer division can reach 0 for very thin images: 5000 x 2 gives a height of 0, raised to 1
    // here.
    return { (int) juce::jmax((juce::int64) 1, newWidth), (int) juce::jmax((juce::int64) 1, newHeight) };
}

void SxCustomImageComponent::showPicture(const juce::Image& picture)
{
    // The same picture serves all three states; only the opacity rises from 0.9 to 1.0 under the
    // mouse. The button is not resized, since its bounds come from an expression, and a threshold
    // of 0 keeps transparent parts clickable.
    loadButton->setImages(false, true, true, picture, 0.9f, {}, picture, 1.0f, {}, picture, 1.0f, {}, 0.0f);
    loadButton->repaint();
}

void SxCustomImageComponent::showPlaceholder() { showPicture(placeholder); }

juce::Image SxCustomImageComponent::getShownPicture() const { return loadButton->getNormalImage(); }

void SxCustomImageComponent::setImage(SxImageRgbaBytes* image)
{
    if (image == nullptr || ! image->isValid())
    {
        hasImage = false;
        showPlaceholder();
        return;
    }
    // Made and checked before any state changes, so a failed buffer leaves the well as it was.
    OwnedRaster thumbnail(new SxImageRgbaBytes(thumbnailSize, thumbnailSize));
    if (! thumbnail->isValid())
        return;
    hasImage = true;
    thumbnail->drawScaled(*image, SxRect::forImage(image->width, image->height),
                          coverRect(image->width, image->height), SxRgbaResample::box);
    showPicture(toJuceImage(*thumbnail));
    closeButton->setVisible(true);
}

void SxCustomImageComponent::setMaskImage(SxImageAlphaByte* mask)
{
    if (mask == nullptr || ! mask->isValid())
    {
        hasImage = false;
        showPlaceholder();
        return;
    }
    OwnedMask scaled(new SxImageAlphaByte(thumbnailSize, thumbnailSize));
    OwnedRaster grey(new SxImageRgbaBytes(thumbnailSize, thumbnailSize));
    if (! grey->isValid() || ! scaled->isValid())
        return;
    hasImage = true;
    auto sourceRect = SxRect::forImage(mask->width, mask->height);
    auto destRect = coverRect(mask->width, mask->height);
    // Scaled as a single channel first and turned into grey afterwards, so both buffers have to be
    // valid before hasImage is set.
    scaled->drawScaled(*mask, sourceRect, destRect, SxMaskResample::box);
    setGreyFromAlpha(*grey, *scaled);
    showPicture(toJuceImage(*grey));
    closeButton->setVisible(true);
}

void SxCustomImageComponent::clear()
{
    hasImage = false;
    closeButton->setVisible(false);
    showPlaceholder();
    // The callbacks run over a copy, so a listener may add or remove entries in the list
    // meanwhile. A removed one is still told in this round and must stay alive until it ends.
    const auto toTell = listeners;
    for (auto* listener : toTell)
        listener->customImageLoaded(nullptr, {});
}

void SxCustomImageComponent::browseForImage()
{
    // A held chooser means the dialog is still open, so a second click does nothing.
    if (fileChooser != nullptr)
        return;
    fileChooser = std::make_unique<juce::FileChooser>("Image Selection", juce::File(),
                                                      "*.jpg;*.jpeg;*.png;*.tiff;*.tif", false);
    // Becomes null when the well is deleted, so a dialog that answers later finds nothing to call.
    juce::Component::SafePointer<SxCustomImageComponent> safeThis(this);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [safeThis](const juce::FileChooser& chooser)
                             {
                                 if (safeThis != nullptr)
                                     safeThis->chooserFinished(chooser);
                             });
}

void SxCustomImageComponent::chooserFinished(const juce::FileChooser& chooser)
{
    // The result is copied out before the chooser is let go. The member is null before listeners
    // are told, so one of them may open a new dialog from its callback.
    const auto chosen = chooser.getResult();
    // The chooser is deleted on a later turn: it is still running this call.
    if (auto* finished = fileChooser.release())
        juce::MessageManager::callAsync([finished] { delete finished; });

    if (chosen == juce::File())
    {
        const auto toTell = listeners;
        for (auto* listener : toTell)
            listener->customImageCancelled();
        return;
    }
    loadFromFile(chosen, true);
}

void SxCustomImageComponent::loadFromPath(const juce::String& path, bool notify)
{
    // A relative path counts as no file, because juce::File expects an absolute one.
    const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    if (file != juce::File() && file.existsAsFile())
        loadFromFile(file, notify);
    else
        clear();
}

void SxCustomImageComponent::loadFromFile(const juce::File& file, bool notify)
{
    const auto path = file.existsAsFile() ? file.getFullPathName() : juce::String();
    const auto toTell = listeners;
    for (auto* listener : toTell)
    {
        // A listener that declines gets the path without the cost of decoding. With notify off
        // nobody is asked or told, but the well is still updated.
        if (notify && ! listener->wantsLoadedImage())
        {
            listener->customImageLoaded(nullptr, file.getFullPathName());
            continue;
        }

        // Decoded afresh for each listener, so what one does to its image does not reach the next.
        OwnedRaster image(loadImageFile(file));
        if (image == nullptr || ! image->isValid())
            continue; // skipped silently, the well stays as it was

        // The reduced copy serves only the thumbnail; the listener is lent the image at full size.
        const auto size = reducedSize(image->width, image->height);
        OwnedRaster reduced(new SxImageRgbaBytes(size.x, size.y));
        if (reduced->isValid())
        {
            reduced->drawScaled(*image, SxRect::forImage(image->width, image->height),
                                SxRect::forImage(size.x, size.y), SxRgbaResample::bilinear);
            setImage(reduced.get());
        }

        if (notify)
            listener->customImageLoaded(image.get(), path);
    }
}

void SxCustomImageComponent::buttonClicked(juce::Button* button)
{
    if (button == closeButton)
    {
        // Listeners hear of the close first, then get the null image from clear().
        const auto toTell = listeners;
        for (auto* listener : toTell)
            listener->customImageClosed();
        clear();
    }
    else if (button == loadButton)
    {
        browseForImage();
    }
}

bool SxCustomImageComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    // One image is enough to accept a mixed drag. filesDropped() uses the same test, so it finds
    // that file again.
    for (const auto& path : files)
        if (SxScaleToFillImageButton::hasAcceptedImageEnding(path))
            return true;
    return false;
}

void SxCustomImageComponent::filesDropped(const juce::StringArray& files, int, int)
{
    // The first path that is an image, not merely the first path.
    for (const auto& path : files)
        if (SxScaleToFillImageButton::hasAcceptedImageEnding(path))
        {
            loadFromFile(juce::File(path), true);
            return;
        }
}
