#include "SxImageFormatRegistry.h"

#include "RAWJuceImageFormat.h"
#include "SxGifImageFormat.h"
#include "SxJpegImageFormat.h"
#include "SxPngImageFormat.h"

namespace
{
    constexpr int fileReadBufferSize = 65536;

    void setReason(juce::String* target, const juce::String& reason)
    {
        if (target != nullptr)
            *target = reason;
    }
}

SxImageFormatRegistry::SxImageFormatRegistry()
{
    formats.push_back(std::make_unique<SxPngImageFormat>());
    formats.push_back(std::make_unique<SxJpegImageFormat>());
    formats.push_back(std::make_unique<SxGifImageFormat>());
    formats.push_back(std::make_unique<RAWJuceImageFormat>());
}

SxImageFormatRegistry& SxImageFormatRegistry::getInstance()
{
    static SxImageFormatRegistry registry;
    return registry;
}

SxImageFileFormat* SxImageFormatRegistry::getFormat(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, getNumFormats()) ? formats[(size_t) index].get() : nullptr;
}

SxImageFileFormat* SxImageFormatRegistry::findFormatForStream(juce::InputStream& input) const
{
    const auto start = input.getPosition();

    for (const auto& format : formats)
    {
        const bool understood = format->canUnderstand(input);
        if (! input.setPosition(start))
            return nullptr;
        if (understood)
            return format.get();
    }

    return nullptr;
}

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
        setReason(failureReason, "The file is not an image in a format that can be read.");
        return {};
    }

    juce::String reason;
    auto image = format->decodeImageWithReason(input, reason);
    if (! image.isValid())
        setReason(failureReason, reason.isNotEmpty() ? reason : describeDamagedImage(format->getFormatName()));
    return image;
}

juce::Image SxImageFormatRegistry::loadFrom(const juce::File& file, juce::String* failureReason) const
{
    auto fileStream = std::make_unique<juce::FileInputStream>(file);
    if (! fileStream->openedOk() || file.isDirectory())
    {
        setReason(failureReason, "The file \"" + file.getFileName() + "\" could not be opened.");
        return {};
    }

    juce::BufferedInputStream buffered(fileStream.release(), fileReadBufferSize, true);
    return loadFrom(buffered, failureReason);
}

juce::Image SxImageFormatRegistry::loadFrom(const void* data, size_t numBytes, juce::String* failureReason) const
{
    if (data == nullptr || numBytes == 0)
    {
        setReason(failureReason, "There is no image data.");
        return {};
    }

    juce::MemoryInputStream stream(data, numBytes, false);
    return loadFrom(stream, failureReason);
}

bool SxImageFormatRegistry::write(const juce::Image& image, juce::OutputStream& output,
                                  const juce::String& formatName) const
{
    auto* format = findFormatByName(formatName);
    return format != nullptr && image.isValid() && format->writeImageToStream(image, output);
}
