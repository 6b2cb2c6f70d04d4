/*
 * Loads a project into settings, photo and resolution, or leaves a reason in failure. The file
 * overload checks the path and size, then hands an open stream to the stream overload, which
 * resets the earlier photo and settings before parsing. A photo delivered as an image block is
 * used directly; otherwise it is decoded from the settings. Both routes end in the same resolution
 * check.
 */
#include "ProjectContents.h"

#include "PresetContainerFile.h"

#include "core/SxImageStorage.h"

#include <cmath>
#include <limits>

namespace
{
    const char* const notAProject = "It is not a project, or it is damaged.";
}

bool ProjectContents::read(const juce::File& file)
{
    if (file.isDirectory())
    {
        failure = "\"" + file.getFileName() + "\" is a folder, not a project.";
        return false;
    }
    if (! file.existsAsFile())
    {
        failure = "\"" + file.getFullPathName() + "\" does not exist.";
        return false;
    }
    // The container's offsets are 32-bit: anything longer was not written as a project.
    if (file.getSize() > std::numeric_limits<int32_t>::max())
    {
        failure = "\"" + file.getFileName() + "\" is too large to be a project.";
        return false;
    }

    juce::FileInputStream input(file);
    if (! input.openedOk())
    {
        failure = "\"" + file.getFileName() + "\" could not be opened: " + input.getStatus().getErrorMessage();
        return false;
    }
    if (read(input))
        return true;
    // The stream overload knows no file name, so its reason is completed with one here.
    failure = "\"" + file.getFileName() + "\" could not be read. " + failure;
    return false;
}

bool ProjectContents::read(juce::InputStream& input)
{
    failure = {};
    photo.reset();
    settings.clear();

    SxImageRgbaBytes* blockPhoto = nullptr;
    if (! readProjectContainer(input, settings, blockPhoto))
    {
        failure = notAProject;
        return false;
    }

    // Null for a tagged container, and also for an older project whose block gave no photo; both
    // go on to look in the settings.
    if (blockPhoto != nullptr)
    {
        // The older layout: the photo came from the block behind the XML.
        photo.reset(blockPhoto);
        resolutionX = readResolution(settings, widthResolutionKey);
        resolutionY = readResolution(settings, heightResolutionKey);
        if (photo->isValid())
            return true;
        // An invalid raster is dropped so that a failed read leaves photo null.
        photo.reset();
        failure = notAProject;
        return false;
    }

    if (takePhotoFrom(settings))
        return true;
    failure = "It holds no photo that can be read.";
    return false;
}

bool ProjectContents::takePhotoFrom(SxPropertySet& set)
{
    // photo takes over the loaded raster and lets go of any earlier one.
    photo.reset(loadImageFromPropertySet(set, photoKey));
    if (photo != nullptr && ! photo->isValid())
        photo.reset();
    if (photo == nullptr)
        return false;

    // The photo's text is the bulk of a project; the decoded photo replaces it.
    set.removeValue(juce::String(photoKey) + "_data");
    resolutionX = readResolution(set, widthResolutionKey);
    resolutionY = readResolution(set, heightResolutionKey);
    return true;
}

float ProjectContents::readResolution(const SxPropertySet& set, const juce::String& key)
{
    // A missing key yields 72. A stored 300 or exactly 1000000 is kept, while 0, -5, 2000000 and
    // NaN all become 72.
    const double value = set.readNumber(key, defaultResolution);
    if (! std::isfinite(value) || value <= 0.0 || value > largestResolution)
        return defaultResolution;
    return (float) value;
}
