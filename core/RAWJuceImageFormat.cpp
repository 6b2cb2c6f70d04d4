/*
 * Stores an image as a 15-byte header followed by its raw rows, and reads it back without
 * converting any pixels. Reader and writer both take the row length from lineStrideFor, so
 * changing it makes existing data unreadable. Failures give a null image with a reason when
 * decoding, and false when writing.
 */
#include "RAWJuceImageFormat.h"

#include <cstring>
#include <vector>

int RAWJuceImageFormat::lineStrideFor(juce::Image::PixelFormat format, int width) noexcept
{
    const int pixelStride = format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1);
    // Rounds up to a multiple of 4: 5 RGB pixels need 15 bytes and get 16.
    return (pixelStride * juce::jmax(1, width) + 3) & ~3;
}

bool RAWJuceImageFormat::canUnderstand(juce::InputStream& input)
{
    char magic[3] {};
    // Consumes three bytes, so the stream must be rewound before decoding, which reads the header
    // from its start.
    return input.read(magic, 3) == 3 && std::memcmp(magic, "JRA", 3) == 0;
}

bool RAWJuceImageFormat::usesFileExtension(const juce::File& file)
{
    return file.hasFileExtension("jra");
}

juce::Image RAWJuceImageFormat::decodeImageWithReason(juce::InputStream& input, juce::String& failureReason)
{
    failureReason.clear();
    const auto damaged = describeDamagedImage("JRA");

    uint8_t header[15] {};
    if (input.read(header, 15) != 15 || std::memcmp(header, "JRA", 3) != 0)
    {
        failureReason = damaged;
        return {};
    }

    const int width = (int) juce::ByteOrder::littleEndianInt(header + 3);
    const int height = (int) juce::ByteOrder::littleEndianInt(header + 7);
    const bool hasAlpha = juce::ByteOrder::littleEndianInt(header + 11) != 0;

    if (! checkDecodedImageSize(width, height, failureReason))
        return {};

    const auto format = hasAlpha ? juce::Image::ARGB : juce::Image::RGB;
    const int fileStride = lineStrideFor(format, width);
    // Asks for a software image explicitly, because its 3-byte RGB and 4-byte ARGB pixels match
    // the stored rows; a native type may lay them out differently.
    juce::Image image(format, width, height, hasAlpha, juce::SoftwareImageType());

    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    // Stays empty when the strides agree, and rows are then read straight into the image.
    // Otherwise each row passes through this buffer and only its pixel bytes are copied on.
    std::vector<uint8_t> row(bitmap.lineStride == fileStride ? 0 : (size_t) fileStride);

    for (int y = 0; y < height; ++y)
    {
        uint8_t* target = row.empty() ? bitmap.getLinePointer(y) : row.data();
        if (input.read(target, fileStride) != fileStride)
        {
            failureReason = damaged;
            return {};
        }
        if (! row.empty())
            std::memcpy(bitmap.getLinePointer(y), row.data(), (size_t) bitmap.width * (size_t) bitmap.pixelStride);
    }

    return image;
}

bool RAWJuceImageFormat::writeImageToStream(const juce::Image& sourceImage, juce::OutputStream& output)
{
    if (! sourceImage.isValid())
        return false;

    // Without this a single-channel image would be flagged as having alpha, and the reader would
    // expect 4 bytes a pixel.
    const auto image = sourceImage.getFormat() == juce::Image::SingleChannel
                           ? sourceImage.convertedToFormat(juce::Image::ARGB)
                           : sourceImage;
    const auto format = image.getFormat();
    const int width = image.getWidth();
    const int height = image.getHeight();
    const int fileStride = lineStrideFor(format, width);

    if (! (output.write("JRA", 3) && output.writeInt(width) && output.writeInt(height)
           && output.writeInt(format == juce::Image::RGB ? 0 : 1)))
        return false;

    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    const size_t rowBytes = (size_t) width * (size_t) bitmap.pixelStride;
    // Starts zeroed, and only pixel bytes are copied over it, so the padding is written as zeros.
    std::vector<uint8_t> row((size_t) fileStride, 0);

    for (int y = 0; y < height; ++y)
    {
        std::memcpy(row.data(), bitmap.getLinePointer(y), rowBytes);
        // A failure here leaves the header and earlier rows in the stream, so the caller must
        // discard the output on false.
        if (! output.write(row.data(), (size_t) fileStride))
            return false;
    }

    return true;
}
