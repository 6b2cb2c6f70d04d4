#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class SxImageRgbaBytes;

// Names of the image properties that the decoders attach to a decoded
// framework image and that the writers read back (Image::getProperties()).
namespace SxImageProperty
{
    inline constexpr const char* resolutionX = "resX";
    inline constexpr const char* resolutionY = "resY";
    inline constexpr const char* originalImageHadAlpha = "originalImageHadAlpha";
    inline constexpr const char* markerCount = "markerCount";
    inline constexpr const char* markerCodePrefix = "Marker";
    inline constexpr const char* markerDataPrefix = "MarkerData";
}

// The program's image codecs: framework formats whose decoders also say why
// they failed, so that callers can tell the user ("The image is too large ...").
class SxImageFileFormat : public juce::ImageFileFormat
{
public:
    // A null image on failure, with failureReason set to a sentence for the user.
    virtual juce::Image decodeImageWithReason(juce::InputStream& input, juce::String& failureReason) = 0;

    juce::Image decodeImage(juce::InputStream& input) override
    {
        juce::String ignored;
        return decodeImageWithReason(input, ignored);
    }

    // The same decode into a new raster (reference count 1, the caller's),
    // the image properties copied to properties when given. Null on failure,
    // with failureReason set. By default the framework image is decoded and
    // converted; a format that can fill the raster's memory itself overrides
    // this and skips the framework image and the copy.
    virtual SxImageRgbaBytes* decodeRasterWithReason(juce::InputStream& input, juce::String& failureReason,
                                                    juce::NamedValueSet* properties);

    // Writes the raster with the given image properties ("resX", "resY", the
    // JPEG markers ...), the same bytes as writing its framework image
    // (toJuceImage) with those properties. By default that image is made; a
    // format that reads the raster a band of rows at a time overrides this
    // and skips the full-size copy.
    virtual bool writeRasterToStream(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                                     juce::OutputStream& output);
};

// Checks a size read from a file header against the shared pixel limit.
// On refusal sets failureReason and answers false.
bool checkDecodedImageSize(int64_t width, int64_t height, juce::String& failureReason);

// The sentence used when a file's header is damaged or incomplete.
juce::String describeDamagedImage(const juce::String& formatName);

// The sentence used when the pixels of an image of that size can't be allocated.
juce::String describeImageTooLargeForMemory(int64_t width, int64_t height);
