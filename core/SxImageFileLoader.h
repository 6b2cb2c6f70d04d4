#pragma once

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

// Reading image files and encoded image bytes into rasters. Every loader
// answers a new raster (reference count 1) that the caller owns, or null; the
// optional failureReason then holds a sentence the caller can show.

// TIFF (by a name ending in "TIF" or "TIFF", any case) through libtiff's RGBA
// reader, every other file through the image format registry; JPEG files
// (names ending in "JPG" or "JPEG") are turned and mirrored upright by their
// EXIF orientation (left as decoded when memory for that runs out).
SxImageRgbaBytes* loadImageFile(const juce::File& file, juce::String* failureReason = nullptr);

// A TIFF file through libtiff's RGBA reader, turned and mirrored upright by
// its Orientation tag, pixels as the reader delivers them; 8-bit RGB strips
// marked unassociated alpha are read as stored instead, since that reader
// premultiplies them.
SxImageRgbaBytes* loadTiffImageFile(const juce::File& file, juce::String* failureReason = nullptr);

// True when the name ends with "TIF"/"TIFF" (or "JPG"/"JPEG"), ignoring case.
bool hasTiffFileName(const juce::File& file);
bool hasJpegFileName(const juce::File& file);

// The "Image Selection" open dialog; an empty File when the user cancels.
// useNativeDialog false, or a desktop without a native dialog, gives the
// program's own (SxFileOpenDialog), where a typed path to a photo opens it.
juce::File chooseImageFile(bool useNativeDialog = true);
SxImageRgbaBytes* chooseAndLoadImageFile();

// Decodes the stream when one is given, otherwise the bytes.
SxImageRgbaBytes* loadImageFromMemory(const void* data, size_t numBytes, juce::InputStream* stream = nullptr,
                                      juce::String* failureReason = nullptr);
// Each mask byte is (red + green + blue) / 3 of the straight-alpha pixel.
SxImageAlphaByte* loadAlphaImageFromMemory(const void* data, size_t numBytes, juce::InputStream* stream = nullptr);
