/*
 * Supplies the default route between the program's rasters and the framework's images, plus the
 * size check and failure sentences that decoders share. Decoding runs from stream to framework
 * image to raster; writing builds a framework image from the raster and hands it to the codec's
 * own writer. Image properties travel beside the pixels in both directions.
 */
#include "SxImageFileFormat.h"

#include "SxImageBridges.h"
#include "SxImageRgbaBytes.h"
#include "SxPixelLimit.h"

#include <memory>

// The 64-bit parameters take an unsigned 32-bit header size without wrapping: 4294967295 stays
// positive and reaches the limit test. On success failureReason is left as it was.
bool checkDecodedImageSize(int64_t width, int64_t height, juce::String& failureReason)
{
    if (width <= 0 || height <= 0)
    {
        failureReason = "The image has no pixels (its size is "
                        + juce::String(width) + " x " + juce::String(height) + ").";
        return false;
    }

    if (! SxPixelLimit::isAcceptableSize(width, height))
    {
        failureReason = "The image is too large: " + juce::String(width) + " x " + juce::String(height)
                        + " pixels is more than the limit of " + juce::String(SxPixelLimit::getMaxPixels())
                        + " pixels.";
        return false;
    }

    return true;
}

juce::String describeDamagedImage(const juce::String& formatName)
{
    return "The " + formatName + " file is damaged or incomplete.";
}

juce::String describeImageTooLargeForMemory(int64_t width, int64_t height)
{
    return "There is not enough memory for an image of " + juce::String(width) + " x " + juce::String(height)
           + " pixels.";
}

SxImageRgbaBytes* SxImageFileFormat::decodeRasterWithReason(juce::InputStream& input, juce::String& failureReason,
                                                            juce::NamedValueSet* properties)
{
    const auto image = decodeImageWithReason(input, failureReason);
    if (! image.isValid())
        return nullptr;

    // A failed allocation shows up as a null pointer or an invalid raster; both give the memory
    // message, and the unique_ptr frees an invalid one.
    std::unique_ptr<SxImageRgbaBytes> raster(new (std::nothrow) SxImageRgbaBytes(image));
    if (raster == nullptr || ! raster->isValid())
    {
        failureReason = describeImageTooLargeForMemory(image.getWidth(), image.getHeight());
        return nullptr;
    }

    // Reached only after success, so a failed decode leaves properties unchanged. The assignment
    // replaces the whole set and doesn't merge.
    if (properties != nullptr)
        if (const auto* decoded = image.getProperties())
            *properties = *decoded;
    return raster.release();
}

bool SxImageFileFormat::writeRasterToStream(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                                            juce::OutputStream& output)
{
    juce::Image image = toJuceImage(raster);
    // A null image has no property set to dereference below.
    if (! image.isValid())
        return false;
    *image.getProperties() = properties;
    return writeImageToStream(image, output);
}
