#pragma once

#include "core/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Writing finished images and settings files. Every write goes through
// AtomicFileWriter: a new temporary file in the target's folder, flushed,
// fsync'd and closed, and only then renamed over the target (which keeps its
// permission bits). On any failure the temporary file is removed and an
// existing target is left byte for byte.

enum class SxPhotoFileKind
{
    none,
    png,
    jpeg,
    tiff
};

// By the name's ending, ignoring case: "png", "jpg"/"jpeg", "tif"/"tiff".
SxPhotoFileKind photoFileKindForName(const juce::File& file);

// Runs writeTemporary on a fresh temporary file beside target and renames it
// over target when the writer answers true. False, with a reason, otherwise.
bool replaceFileSafely(const juce::File& target, const std::function<bool(const juce::File&)>& writeTemporary,
                       juce::String& failureReason);

// Writes the bytes as the whole file, safely.
bool replaceFileWithData(const juce::File& target, const void* data, size_t size, juce::String& failureReason);

// Uncompressed contiguous RGBA TIFF: tags 256, 257, 258 (8, 8, 8, 8), 259 = 1,
// 262 = 2, 277 = 4, 284 = 1, 282, 283 and 338 = 2 (unassociated alpha); no
// ResolutionUnit.
// Rows top first, each pixel R, G, B, A. Writes the path directly.
bool writeTiffImage(const SxImageRgbaBytes& image, const juce::File& file, float resolutionX, float resolutionY,
                    juce::String& failureReason);

// Writes the raster by the target's ending, safely: PNG (pHYs from "resX"/
// "resY"), JPEG at quality 85 (density and the kept markers from the
// properties) or TIFF. The caller flattens JPEG output first. Another ending
// writes nothing and answers false.
bool writePhotoFile(const SxImageRgbaBytes& image, const juce::File& target, const juce::NamedValueSet& properties,
                    float resolutionX, float resolutionY, juce::String& failureReason);
