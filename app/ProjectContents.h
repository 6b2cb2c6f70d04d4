#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxSmartPtr.h"

#include <juce_core/juce_core.h>

// A project file's contents once read and checked, before any of it reaches
// the document: the settings (the layer stack's and the palette's keys) and
// the first-opened photo at full size with its resolution.
//
// "VER3" and "VER2" files carry the photo in the settings ("ORIG_IMAGE", the
// compressed image form); the older layout carries it as an image block
// behind its XML. Either way a project without a photo that decodes is
// refused, so a document is never replaced by a project that has none.
struct ProjectContents
{
    static constexpr const char* photoKey = "ORIG_IMAGE";
    static constexpr const char* widthResolutionKey = "doc_WidthDPI";
    static constexpr const char* heightResolutionKey = "doc_HeightDPI";
    static constexpr float defaultResolution = 72.0f;
    // Resolutions above this are taken for damage, like those not above 0.
    static constexpr double largestResolution = 1.0e6;

    SxPropertySet settings;
    SxOwned<SxImageRgbaBytes> photo;
    float resolutionX = defaultResolution, resolutionY = defaultResolution;
    // Why the last read failed, for the user; empty after a success.
    juce::String failure;

    // False, with failure set and photo null, for anything but a complete
    // project. The photo's text is dropped from settings once decoded.
    bool read(const juce::File& file);
    bool read(juce::InputStream& input);

    // The photo and resolution of a "VER3" or "VER2" set; false (photo null)
    // when "ORIG_IMAGE" is missing or does not decode.
    bool takePhotoFrom(SxPropertySet& set);

    // A stored resolution: 72 when missing, not a number, not above 0 or
    // beyond the largest.
    static float readResolution(const SxPropertySet& set, const juce::String& key);
};
