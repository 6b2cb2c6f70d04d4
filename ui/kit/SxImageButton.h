#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A framework image button with two image keys that can load its images from
// the development image folder by name. It remembers the image settings it
// was given, so that subclasses can draw by them. It deletes its children
// (last first) when it goes.
class SxImageButton : public juce::ImageButton, public SxUpdateComponent
{
public:
    explicit SxImageButton(const juce::String& componentName);
    ~SxImageButton() override;

    // The framework's image setting, kept for the subclasses' drawing as well.
    void setImages(bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                   bool preserveImageProportions, const juce::Image& normalImage, float imageOpacityWhenNormal,
                   juce::Colour overlayColourWhenNormal, const juce::Image& overImage, float imageOpacityWhenOver,
                   juce::Colour overlayColourWhenOver, const juce::Image& downImage, float imageOpacityWhenDown,
                   juce::Colour overlayColourWhenDown, float hitTestAlphaThreshold = 0.0f);

    virtual void setNormalImageKey(const juce::String& key);
    // The over key's image is used for the mouse-over and the pressed image.
    virtual void setOverImageKey(const juce::String& key);
    // Nothing while either key is empty; otherwise loads both images and, when
    // both load, shows them stretched over the button at full opacity.
    virtual void reloadKeyedImages();

    const juce::String& getNormalImageKey() const noexcept { return normalImageKey; }
    const juce::String& getOverImageKey() const noexcept { return overImageKey; }

protected:
    struct ImageSettings
    {
        bool scaleToFit = true;
        bool preserveProportions = true;
        float normalOpacity = 1.0f, overOpacity = 1.0f, downOpacity = 1.0f;
        juce::Colour normalOverlay, overOverlay, downOverlay;
    };
    ImageSettings imageSettings;

private:
    juce::String normalImageKey, overImageKey;
};

// Told the full path of a file dropped on an SxScaleToFillImageButton.
class SxFileDropListener
{
public:
    virtual void fileDropped(const juce::String& fullPath) = 0;

protected:
    ~SxFileDropListener() = default;
};

// An image button whose image covers the whole button (the overflow cut off)
// when it keeps proportions, and that can take an image file dropped on it.
class SxScaleToFillImageButton : public SxImageButton, public juce::FileDragAndDropTarget
{
public:
    explicit SxScaleToFillImageButton(const juce::String& componentName);

    // Drops are off at construction.
    void setAcceptsFileDrops(bool shouldAccept) noexcept { acceptsFileDrops = shouldAccept; }
    bool getAcceptsFileDrops() const noexcept { return acceptsFileDrops; }
    // Not owned; null for none.
    void setFileDropListener(SxFileDropListener* listener) noexcept { fileDropListener = listener; }

    // True for a path ending in "JPG", "PNG", "JPEG", "TIF" or "TIFF", any case.
    static bool hasAcceptedImageEnding(const juce::String& path);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    // Hands over the first path with an accepted ending.
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Where the last paint put the image, in button coordinates.
    juce::Rectangle<int> getImageBounds() const noexcept { return imageBounds; }
    // The rectangle the image is drawn into for a button of this size.
    static juce::Rectangle<int> placeImage(int buttonWidth, int buttonHeight, int imageWidth, int imageHeight,
                                           bool scaleToFit, bool preserveProportions);

    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

private:
    bool acceptsFileDrops = false;
    SxFileDropListener* fileDropListener = nullptr;
    juce::Rectangle<int> imageBounds;
};

// An image button that tells the frame when it is pressed, released, and
// left while pressed (the frame reads its down state to compare with the
// original photo).
class SxOriginalButton : public juce::ImageButton, public SxUpdateComponent
{
public:
    explicit SxOriginalButton(const juce::String& componentName);
    ~SxOriginalButton() override;

    bool isPressedDown() const noexcept { return isPressed; }

    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void tellFrame();

    bool isPressed = false;
};
