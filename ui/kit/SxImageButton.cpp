/*
 * Implements three kinds of image button. The plain one records the scaling, opacities and
 * overlays passed to setImages() and can load its pictures by key. The scale-to-fill one reads
 * that record in paintButton(), picks the picture for the current state and has placeImage() work
 * out where it goes; it also passes one dropped image path to its listener. The last keeps a
 * pressed flag across mouse events and reports to the registered frame, if there is one.
 */
#include "ui/kit/SxImageButton.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageComponent.h"

SxImageButton::SxImageButton(const juce::String& componentName) : juce::ImageButton(componentName)
{
    // The framework takes the name as the button text too; these show images only.
    setButtonText({});
}

// The framework does not delete children, so whatever is added here must be made with new and have
// no other owner.
SxImageButton::~SxImageButton() { deleteAllChildren(); }

void SxImageButton::setImages(bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                              bool preserveImageProportions, const juce::Image& normalImage,
                              float imageOpacityWhenNormal, juce::Colour overlayColourWhenNormal,
                              const juce::Image& overImage, float imageOpacityWhenOver,
                              juce::Colour overlayColourWhenOver, const juce::Image& downImage,
                              float imageOpacityWhenDown, juce::Colour overlayColourWhenDown,
                              float hitTestAlphaThreshold)
{
    // Recorded because the framework keeps its own copies private. Its setImages() is not virtual,
    // so a call through a juce::ImageButton pointer would bypass this record.
    imageSettings.scaleToFit = rescaleImagesWhenButtonSizeChanges;
    imageSettings.preserveProportions = preserveImageProportions;
    imageSettings.normalOpacity = imageOpacityWhenNormal;
    imageSettings.overOpacity = imageOpacityWhenOver;
    imageSettings.downOpacity = imageOpacityWhenDown;
    imageSettings.normalOverlay = overlayColourWhenNormal;
    imageSettings.overOverlay = overlayColourWhenOver;
    imageSettings.downOverlay = overlayColourWhenDown;
    juce::ImageButton::setImages(resizeButtonNowToFitThisImage, rescaleImagesWhenButtonSizeChanges,
                                 preserveImageProportions, normalImage, imageOpacityWhenNormal,
                                 overlayColourWhenNormal, overImage, imageOpacityWhenOver, overlayColourWhenOver,
                                 downImage, imageOpacityWhenDown, overlayColourWhenDown, hitTestAlphaThreshold);
}

void SxImageButton::setNormalImageKey(const juce::String& key)
{
    normalImageKey = key;
    reloadKeyedImages();
}

void SxImageButton::setOverImageKey(const juce::String& key)
{
    overImageKey = key;
    reloadKeyedImages();
}

void SxImageButton::reloadKeyedImages()
{
    // The keys can be set in either order: the first setter stops here and the second one loads
    // both images.
    if (normalImageKey.isEmpty() || overImageKey.isEmpty())
        return;

    const auto normal = sxLoadDevelopmentImage(normalImageKey);
    const auto over = sxLoadDevelopmentImage(overImageKey);
    // Both or neither: if one fails to load, the button keeps the images it had.
    if (normal.isNull() || over.isNull())
        return;

    setImages(false, true, false, normal, 1.0f, {}, over, 1.0f, {}, over, 1.0f, {}, 0.0f);
}

SxScaleToFillImageButton::SxScaleToFillImageButton(const juce::String& componentName)
    : SxImageButton(componentName)
{
}

bool SxScaleToFillImageButton::hasAcceptedImageEnding(const juce::String& path)
{
    for (const char* ending : { "JPG", "PNG", "JPEG", "TIF", "TIFF" })
        if (path.endsWithIgnoreCase(ending))
            return true;
    return false;
}

bool SxScaleToFillImageButton::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (! acceptsFileDrops)
        return false;
    for (const auto& path : files)
        if (hasAcceptedImageEnding(path))
            return true;
    return false;
}

void SxScaleToFillImageButton::filesDropped(const juce::StringArray& files, int, int)
{
    if (fileDropListener == nullptr)
        return;
    // The drag was accepted for any image among the files, so the image is
    // what goes over, not whatever happens to be first.
    for (const auto& path : files)
    {
        if (hasAcceptedImageEnding(path))
        {
            fileDropListener->fileDropped(path);
            return;
        }
    }
}

juce::Rectangle<int> SxScaleToFillImageButton::placeImage(int width, int height, int imageWidth, int imageHeight,
                                                          bool scaleToFit, bool preserveProportions)
{
    // Centred at its own size; a larger image gets a negative offset, as 80 wide in a 50 wide
    // button starts at -15.
    if (! scaleToFit)
        return { (width - imageWidth) / 2, (height - imageHeight) / 2, imageWidth, imageHeight };
    // Also guards the divisions below: by the image width, by the button width, and by a ratio
    // that is 0 for an image without height.
    if (! preserveProportions || imageWidth <= 0 || imageHeight <= 0 || width <= 0)
        return { 0, 0, width, height };

    const double imageRatio = (double) imageHeight / (double) imageWidth;
    int drawnWidth = width, drawnHeight = height;
    // The side that would fall short is enlarged. A 200 x 100 image in a 100 x 200 button has
    // ratio 0.5 against 2, so it is drawn 400 wide at x -150; a square image in a 200 x 100 button
    // is drawn 200 high at y -50.
    if ((double) height / (double) width > imageRatio)
        drawnWidth = juce::roundToInt((double) height / imageRatio);
    else
        drawnHeight = juce::roundToInt((double) width * imageRatio);
    return { (width - drawnWidth) / 2, (height - drawnHeight) / 2, drawnWidth, drawnHeight };
}

void SxScaleToFillImageButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const bool enabled = isEnabled();
    // A toggled-on button shows its down image even when disabled, and down wins over mouse-over.
    const bool showDown = (down && enabled) || getToggleState();
    const bool showOver = ! showDown && mouseOver && enabled;
    // The framework's getters fall back from down to over to normal, so a null image here means
    // there is no normal image either. Opacity and overlay still follow the state, not the image
    // that was found.
    auto image = showDown ? getDownImage() : (showOver ? getOverImage() : getNormalImage());
    if (image.isNull())
        return;

    // Kept for getImageBounds(), which therefore answers for the last paint that had an image.
    imageBounds = placeImage(getWidth(), getHeight(), image.getWidth(), image.getHeight(), imageSettings.scaleToFit,
                             imageSettings.preserveProportions);

    const float opacity = showDown ? imageSettings.downOpacity
                                   : (showOver ? imageSettings.overOpacity : imageSettings.normalOpacity);
    const auto overlay = showDown ? imageSettings.downOverlay
                                  : (showOver ? imageSettings.overOverlay : imageSettings.normalOverlay);
    getLookAndFeel().drawImageButton(g, &image, imageBounds.getX(), imageBounds.getY(), imageBounds.getWidth(),
                                     imageBounds.getHeight(), overlay, opacity, *this);
}

SxOriginalButton::SxOriginalButton(const juce::String& componentName) : juce::ImageButton(componentName) {}

SxOriginalButton::~SxOriginalButton() { deleteAllChildren(); }

void SxOriginalButton::tellFrame()
{
    // Looked up at each call, so the button also works while no frame is registered.
    if (auto* frame = getRegisteredFrame())
        frame->controlChanged(this);
}

void SxOriginalButton::mouseDown(const juce::MouseEvent& e)
{
    // The framework's handling comes first, so its button state is already updated when the frame
    // is told.
    juce::ImageButton::mouseDown(e);
    if (! isEnabled())
        return;
    // Set before the frame is told, so isPressedDown() answers true during that call.
    isPressed = true;
    tellFrame();
}

void SxOriginalButton::mouseUp(const juce::MouseEvent& e)
{
    juce::ImageButton::mouseUp(e);
    if (! isEnabled())
        return;
    isPressed = false;
    tellFrame();
}

void SxOriginalButton::mouseExit(const juce::MouseEvent& e)
{
    juce::ImageButton::mouseExit(e);
    // The flag is left set, so the frame still reads the button as pressed; mouseUp() is what
    // clears it.
    if (isEnabled() && isPressed)
        tellFrame();
}
