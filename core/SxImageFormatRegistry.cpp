/*
 * Finds the codec for an image and runs it. Reading goes by content: file and memory sources are
 * wrapped in a stream, the codecs are asked in turn whether they understand it, and the first that
 * does decodes from the same position. Writing goes by format name instead. The codecs live in one
 * shared list, filled once at construction, whose order settles which of two matching codecs wins.
 * Failures come back as a null result and, when the caller gave a target, a sentence for the user.
 */
#include "SxImageFormatRegistry.h"

#include "RAWJuceImageFormat.h"
#include "SxGifImageFormat.h"
#include "SxImageRgbaBytes.h"
#include "SxJpegImageFormat.h"
#include "SxPngImageFormat.h"

namespace
{
    constexpr int fileReadBufferSize = 65536;

    void setFailureReason(juce::String* target, const juce::String& reason)
    {
        if (target != nullptr)
            *target = reason;
    }

    // A buffered stream over the file, or null (with the reason) when it is
    // a folder or can't be opened.
    std::unique_ptr<juce::InputStream> openImageFile(const juce::File& file, juce::String* failureReason)
    {
        // The folder test is needed besides openedOk, because some platforms let a folder be
        // opened for reading.
        auto fileStream = std::make_unique<juce::FileInputStream>(file);
        if (! fileStream->openedOk() || file.isDirectory())
        {
            setFailureReason(failureReason, "The file \"" + file.getFileName() + "\" could not be opened.");
            return nullptr;
        }
        // The final true makes the buffered stream delete the file stream, which is why ownership
        // is released to it here.
        return std::make_unique<juce::BufferedInputStream>(fileStream.release(), fileReadBufferSize, true);
    }

    const char* const unknownFormat = "The file is not an image in a format that can be read.";
    const char* const noImageData = "There is no image data.";
}

SxImageFormatRegistry::SxImageFormatRegistry()
{
    // This order is the search order of all three find methods, so moving a line can change which
    // codec handles a file.
    formats.push_back(std::make_unique<SxPngImageFormat>());
    formats.push_back(std::make_unique<SxJpegImageFormat>());
    formats.push_back(std::make_unique<SxGifImageFormat>());
    formats.push_back(std::make_unique<RAWJuceImageFormat>());
}

SxImageFormatRegistry& SxImageFormatRegistry::getInstance()
{
    // Built on the first call; C++ guarantees that concurrent first callers get the same finished
    // object.
    static SxImageFormatRegistry registry;
    return registry;
}

// The registry keeps ownership of the codec. A negative index, or one equal to the number of
// formats or above, gives null.
SxImageFileFormat* SxImageFormatRegistry::getFormat(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, getNumFormats()) ? formats[(size_t) index].get() : nullptr;
}

SxImageFileFormat* SxImageFormatRegistry::findFormatForStream(juce::InputStream& input) const
{
    // The search starts from the current position, not from zero, so an image embedded further
    // along in a stream can be recognised.
    const auto start = input.getPosition();

    for (const auto& format : formats)
    {
        const bool understood = format->canUnderstand(input);
        // Probing consumes bytes, so the stream is rewound even after a match: the decoder must
        // see the image from its first byte. A stream that can't seek back gives null, even if
        // this codec understood it, and the loaders then report an unknown format.
        if (! input.setPosition(start))
            return nullptr;
        if (understood)
            return format.get();
    }

    return nullptr;
}

// Goes by the name alone without opening the file, whereas the loaders here go by content.
SxImageFileFormat* SxImageFormatRegistry::findFormatForFileExtension(const juce::File& file) const
{
    for (const auto& format : formats)
        if (format->usesFileExtension(file))
            return format.get();
    return nullptr;
}

SxImageFileFormat* SxImageFormatRegistry::findFormatByName(const juce::String& formatName) const
{
    for (const auto& format : formats)
        if (format->getFormatName().equalsIgnoreCase(formatName))
            return format.get();
    return nullptr;
}

juce::Image SxImageFormatRegistry::loadFrom(juce::InputStream& input, juce::String* failureReason) const
{
    auto* format = findFormatForStream(input);
    if (format == nullptr)
    {
        setFailureReason(failureReason, unknownFormat);
        return {};
    }

    juce::String reason;
    auto image = format->decodeImageWithReason(input, reason);
    // A codec that fails without giving a reason still yields a sentence: with the format name
    // "PNG" it is "The PNG file is damaged or incomplete."
    if (! image.isValid())
        setFailureReason(failureReason, reason.isNotEmpty() ? reason : describeDamagedImage(format->getFormatName()));
    return image;
}

juce::Image SxImageFormatRegistry::loadFrom(const juce::File& file, juce::String* failureReason) const
{
    auto stream = openImageFile(file, failureReason);
    // On a null stream the reason has already been set by openImageFile.
    return stream != nullptr ? loadFrom(*stream, failureReason) : juce::Image();
}

juce::Image SxImageFormatRegistry::loadFrom(const void* data, size_t numBytes, juce::String* failureReason) const
{
    if (data == nullptr || numBytes == 0)
    {
        setFailureReason(failureReason, noImageData);
        return {};
    }

    // With false the stream reads the caller's buffer in place, so the bytes must stay valid until
    // this call returns.
    juce::MemoryInputStream stream(data, numBytes, false);
    return loadFrom(stream, failureReason);
}

SxImageRgbaBytes* SxImageFormatRegistry::loadRasterFrom(juce::InputStream& input, juce::String* failureReason,
                                                        juce::NamedValueSet* properties) const
{
    auto* format = findFormatForStream(input);
    if (format == nullptr)
    {
        setFailureReason(failureReason, unknownFormat);
        return nullptr;
    }

    juce::String reason;
    // The raster is passed on as the codec made it, so the caller takes over its reference.
    auto* raster = format->decodeRasterWithReason(input, reason, properties);
    if (raster == nullptr)
        setFailureReason(failureReason, reason.isNotEmpty() ? reason : describeDamagedImage(format->getFormatName()));
    return raster;
}

SxImageRgbaBytes* SxImageFormatRegistry::loadRasterFrom(const juce::File& file, juce::String* failureReason,
                                                        juce::NamedValueSet* properties) const
{
    auto stream = openImageFile(file, failureReason);
    return stream != nullptr ? loadRasterFrom(*stream, failureReason, properties) : nullptr;
}

SxImageRgbaBytes* SxImageFormatRegistry::loadRasterFrom(const void* data, size_t numBytes,
                                                        juce::String* failureReason,
                                                        juce::NamedValueSet* properties) const
{
    // Tested first so that empty input is reported as missing data, not as an unknown format.
    if (data == nullptr || numBytes == 0)
    {
        setFailureReason(failureReason, noImageData);
        return nullptr;
    }

    juce::MemoryInputStream stream(data, numBytes, false);
    return loadRasterFrom(stream, failureReason, properties);
}

bool SxImageFormatRegistry::write(const juce::Image& image, juce::OutputStream& output,
                                  const juce::String& formatName) const
{
    auto* format = findFormatByName(formatName);
    // The tests run left to right, so an unknown name or a null image answers false before
    // anything is written to output.
    return format != nullptr && image.isValid() && format->writeImageToStream(image, output);
}

bool SxImageFormatRegistry::write(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                                  juce::OutputStream& output, const juce::String& formatName) const
{
    auto* format = findFormatByName(formatName);
    return format != nullptr && raster.isValid() && format->writeRasterToStream(raster, properties, output);
}
