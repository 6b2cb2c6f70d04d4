#pragma once

#include "SxImageFileFormat.h"

#include <memory>
#include <vector>

// The one list of image formats that every reader and writer of photos uses,
// tried in the order PNG, JPEG, GIF, JRA. (The framework's own
// ImageFileFormat::loadFrom would skip the image properties and the pixel
// limit, so photos never go through it.) The formats hold no per-call state
// and may be used from several threads at once.
class SxImageFormatRegistry
{
public:
    static SxImageFormatRegistry& getInstance();

    int getNumFormats() const noexcept { return (int) formats.size(); }
    SxImageFileFormat* getFormat(int index) const noexcept;

    // The first format that understands the stream; the stream's position is
    // put back where it was. Null when none does.
    SxImageFileFormat* findFormatForStream(juce::InputStream& input) const;
    SxImageFileFormat* findFormatForFileExtension(const juce::File& file) const;
    SxImageFileFormat* findFormatByName(const juce::String& formatName) const;

    // Null images on failure, with a reason for the user when one is asked for.
    juce::Image loadFrom(juce::InputStream& input, juce::String* failureReason = nullptr) const;
    juce::Image loadFrom(const juce::File& file, juce::String* failureReason = nullptr) const;
    juce::Image loadFrom(const void* data, size_t numBytes, juce::String* failureReason = nullptr) const;

    // The same reads decoded straight into a new raster (reference count 1,
    // the caller's), with the decoder's image properties ("resX", "resY",
    // the JPEG markers ...) copied to properties when given. Null on failure.
    SxImageRgbaBytes* loadRasterFrom(juce::InputStream& input, juce::String* failureReason = nullptr,
                                     juce::NamedValueSet* properties = nullptr) const;
    SxImageRgbaBytes* loadRasterFrom(const juce::File& file, juce::String* failureReason = nullptr,
                                     juce::NamedValueSet* properties = nullptr) const;
    SxImageRgbaBytes* loadRasterFrom(const void* data, size_t numBytes, juce::String* failureReason = nullptr,
                                     juce::NamedValueSet* properties = nullptr) const;

    // Writes with the named format ("PNG", "JPEG", "JRA"); false when there is
    // no such writer or the write fails.
    bool write(const juce::Image& image, juce::OutputStream& output, const juce::String& formatName) const;
    // The same bytes as writing the raster's framework image with those
    // properties, without a full-size copy for PNG and JPEG.
    bool write(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties, juce::OutputStream& output,
               const juce::String& formatName) const;

private:
    SxImageFormatRegistry();

    std::vector<std::unique_ptr<SxImageFileFormat>> formats;
};
