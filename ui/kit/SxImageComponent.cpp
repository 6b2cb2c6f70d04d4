/*
 * Loads development pictures by key from one fixed folder and shows them in an image component;
 * the image buttons use the same loader.
 */
#include "ui/kit/SxImageComponent.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxImageBridges.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"

#ifndef SX_KIT_DEVELOPMENT_FOLDER
#define SX_KIT_DEVELOPMENT_FOLDER ""
#endif

juce::File sxGetDevelopmentImageFolder()
{
    const juce::String path(SX_KIT_DEVELOPMENT_FOLDER);
    // A path that is not absolute becomes the empty File, which sxLoadDevelopmentImage() treats as
    // having no folder.
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

juce::Image sxLoadDevelopmentImage(const juce::String& key)
{
    const auto folder = sxGetDevelopmentImageFolder();
    if (key.isEmpty() || folder == juce::File())
        return {};

    const auto file = folder.getChildFile(key);
    SxOwned<SxImageRgbaBytes> raster(loadImageByName(file.getFullPathName()));
    if (raster == nullptr || ! raster->isValid())
        return {};
    return toJuceImage(*raster);
}

SxImageComponent::SxImageComponent(const juce::String& componentName) : juce::ImageComponent(componentName) {}

SxImageComponent::~SxImageComponent() { deleteAllChildren(); }

void SxImageComponent::setImageKey(const juce::String& key)
{
    // Stored before the load is tried, so getImageKey() gives the new key even when the old
    // picture stays.
    imageKey = key;
    const auto image = sxLoadDevelopmentImage(key);
    if (image.isValid())
        setImage(image);
}
