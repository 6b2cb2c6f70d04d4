/*
 * Saves a settings set and a JPEG thumbnail as one container file, and reads that form, an older
 * tagged form and XML back. The settings readers and the project reader share one tag check, which
 * either consumes the tag and its pairs or puts the input back so that XML or the older project
 * layout can be tried from the same place. Readers add entries to the caller's set without
 * clearing it. Writing encodes the thumbnail first, then streams header, settings and JPEG, and
 * finally returns to the header to fill in where the JPEG lies.
 */
#include "PresetContainerFile.h"
#include "PresetFileV3.h"

#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"
#include "core/SxJpegImageFormat.h"
#include "core/SxPropertyPairs.h"
#include "core/SxResampling.h"
#include "core/SxUntrustedText.h"
#include "platform/AtomicFileWriter.h"

#include <limits>

namespace
{
    // Alpha sits in the lowest byte, so 0x7f7f7fff is grey 127 at full alpha.
    constexpr uint32_t opaqueBlack = 0x000000ffu;
    constexpr uint32_t opaqueGrey = 0x7f7f7fffu;

    // Four bytes as a little-endian value; 0 when the input cannot supply them.
    int32_t readTag(juce::InputStream& input)
    {
        char bytes[4];
        if (input.read(bytes, 4) != 4)
            return 0;
        return (int32_t) juce::ByteOrder::littleEndianInt(bytes);
    }

    // The rest of the input as the pair block; a cut file never gives a
    // shortened value.
    void readPairs(juce::InputStream& input, SxPropertySet& set)
    {
        juce::MemoryBlock rest;
        input.readIntoMemoryBlock(rest);
        SxPropertyPairs::readComplete(static_cast<const char*>(rest.getData()), rest.getSize(),
                                      [&](const juce::String& key, const juce::String& value) { set.setString(key, value); });
    }

    bool fillFromXmlText(const juce::String& text, SxPropertySet& set)
    {
        auto element = SxPropertySet::parseXmlText(text);
        if (element == nullptr)
            return false;
        set.fromPlistXml(*element);
        return true;
    }

    // Looks at the whole set, so entries the caller left in it count too; pass an empty set to
    // learn what the input gave.
    bool hasEntries(SxPropertySet& set) { return set.getAllProperties().size() > 0; }

    enum class TaggedForm
    {
        read,       // a "VER3" or "VER2" container; its pairs are in the set
        untagged,   // neither tag; the input is back where the tag began
        unreadable  // neither tag, and the input could not be put back
    };

    // The tagged forms every reader shares, from the input's position.
    TaggedForm readTaggedForm(juce::InputStream& input, SxPropertySet& set)
    {
        // The input need not be at its beginning, so the place is remembered rather than assumed
        // to be 0.
        const auto start = input.getPosition();
        // Input shorter than four bytes gives 0, which equals neither tag, so it takes the
        // untagged path.
        const auto tag = readTag(input);
        if (tag == PresetFileV3::tag)
        {
            // The thumbnail's offset and length; the settings never need them.
            input.skipNextBytes(8);
            readPairs(input, set);
            return TaggedForm::read;
        }
        if (tag == PresetFileV3::olderTag)
        {
            // This form has no offset and length, so the pairs begin right behind the four tag
            // bytes.
            readPairs(input, set);
            return TaggedForm::read;
        }
        // The four bytes may be the first characters of XML, such as "<?xm", and the next reader
        // needs them back.
        return input.setPosition(start) ? TaggedForm::untagged : TaggedForm::unreadable;
    }

    // The tagged forms, then XML from the tag's position. True when the input
    // was one of the three forms.
    bool readTaggedOrXml(juce::InputStream& input, SxPropertySet& set)
    {
        switch (readTaggedForm(input, set))
        {
            case TaggedForm::read: return true;
            case TaggedForm::unreadable: return false;
            case TaggedForm::untagged: break;
        }
        return fillFromXmlText(SxUntrustedText::readRemaining(input), set);
    }

    bool encodeThumbnail(const SxImageRgbaBytes* stackImage, juce::MemoryOutputStream& jpeg)
    {
        auto* thumbnail = makeContainerThumbnail(stackImage);
        if (thumbnail == nullptr)
            return false;
        const auto picture = toJuceImage(*thumbnail);
        // Released before the validity check, so both outcomes give up the raster.
        thumbnail->release();
        if (! picture.isValid())
            return false;

        SxJpegImageFormat format;
        format.setQuality(PresetFileV3::thumbnailQuality);
        // An encoder that reports success but wrote nothing still counts as a failure, so no
        // container gets an empty thumbnail.
        return format.writeImageToStream(picture, jpeg) && jpeg.getDataSize() > 0;
    }
}

SxImageRgbaBytes* makeContainerThumbnail(const SxImageRgbaBytes* stackImage)
{
    constexpr int side = PresetFileV3::thumbnailSide;
    const int w = stackImage != nullptr ? stackImage->width : 0;
    const int h = stackImage != nullptr ? stackImage->height : 0;

    // Rectangle edges name the last pixel, not the one behind it: a width of 800 runs from 0 to
    // 799.
    const SxRect source((float) 0, 0.0f, (float) (w - 1), (float) (h - 1));
    const SxRect square(0.0f, 0.0f, (float) (side - 1), (float) (side - 1));
    SxRect cover = source;
    if (w > 0 && h > 0)
    {
        // The shorter side is fitted to 400 and the longer one overflows. For 800 x 600 the aspect
        // is 1.333 and 400 / 1.333 = 300 is below 400, so the cover is 533.33 wide and 400 high.
        // Its left edge is -66.67 and its right edge 465.67, which puts 66.67 pixels outside the
        // square on either side.
        const double aspect = (double) w / (double) h;
        double coverWidth = side, coverHeight = side;
        if ((double) side > (double) side / aspect)
            coverWidth = side * aspect;
        else
            coverHeight = side / aspect;
        cover.left = (float) (square.left - (coverWidth - side) / 2.0);
        cover.top = (float) (square.top - (coverHeight - side) / 2.0);
        cover.right = (float) (cover.left + coverWidth - 1.0);
        cover.bottom = (float) (cover.top + coverHeight - 1.0);
    }

    auto* drawn = new SxImageRgbaBytes(side, side);
    auto* thumbnail = new SxImageRgbaBytes(side, side);
    // Each raster holds its own reference, so both are given up even when only one of them is
    // invalid.
    if (! drawn->isValid() || ! thumbnail->isValid())
    {
        drawn->release();
        thumbnail->release();
        return nullptr;
    }

    // Without a usable image nothing is drawn on this canvas, and the thumbnail comes out black.
    drawn->fill(opaqueBlack);
    if (w > 0 && h > 0 && stackImage->isValid())
        drawn->drawScaled(*stackImage, source, cover, SxRgbaResample::box);

    thumbnail->fill(opaqueGrey);
    thumbnail->compositeOver(*drawn);
    drawn->release();
    return thumbnail;
}

bool writeContainerFile(const juce::File& file, const SxPropertySet& set, const SxImageRgbaBytes* stackImage)
{
    if (file == juce::File() || file.isDirectory())
        return false;
    if (! file.getParentDirectory().createDirectory())
        return false;

    // Encoded before the writer exists, so a thumbnail that fails never starts a write to the
    // target.
    juce::MemoryOutputStream jpeg;
    if (! encodeThumbnail(stackImage, jpeg))
        return false;

    AtomicFileWriter writer(file, PresetFileV3::writeBufferSize);
    auto& output = writer.getStream();
    // The two zeros reserve the offset and length fields, whose values are known only after the
    // settings and the JPEG have been written.
    bool ok = output.writeInt(PresetFileV3::tag) && output.writeInt(0) && output.writeInt(0)
              && set.writeToStream(output);
    // With 1000 bytes of settings this is 12 + 1000 = 1012; a JPEG of 20000 bytes then ends the
    // file at 21012.
    const auto thumbnailOffset = output.getPosition();
    ok = ok && output.write(jpeg.getData(), jpeg.getDataSize());
    const auto thumbnailLength = output.getPosition() - thumbnailOffset;
    // The size test has to precede the seek, while the position still marks the end of the file.
    // It keeps both values within their signed 32-bit fields.
    ok = ok && output.getPosition() <= std::numeric_limits<int32_t>::max()
         && output.setPosition(4) && output.writeInt((int) thumbnailOffset) && output.writeInt((int) thumbnailLength);
    if (! ok)
        writer.fail({});
    return writer.commit();
}

bool readContainerSettings(juce::InputStream& input, SxPropertySet& set)
{
    // The answer is ignored because the entries decide: a recognised form without any is still
    // false here.
    readTaggedOrXml(input, set);
    return hasEntries(set);
}

bool readContainerSettings(const void* data, size_t size, SxPropertySet& set)
{
    if (data == nullptr || size == 0)
        return false;
    // The false makes the stream read the caller's memory in place, so data must stay valid until
    // the call returns.
    juce::MemoryInputStream input(data, size, false);
    return readContainerSettings(input, set);
}

ContainerContents readContainerSettings(const juce::File& file, SxPropertySet& set, juce::String& text)
{
    text.clear();
    if (! file.existsAsFile())
        return ContainerContents::nothing;

    {
        // The inner scope closes this stream before the file is loaded a second time as text.
        juce::FileInputStream input(file);
        if (! input.openedOk())
            return ContainerContents::nothing;
        // A container or XML that parsed but holds no entries gives nothing; it is not offered as
        // text.
        if (readTaggedOrXml(input, set))
            return hasEntries(set) ? ContainerContents::settings : ContainerContents::nothing;
    }

    text = SxUntrustedText::loadFile(file);
    return text.isNotEmpty() ? ContainerContents::text : ContainerContents::nothing;
}

juce::Image readContainerThumbnail(const juce::File& file)
{
    juce::FileInputStream input(file);
    if (! input.openedOk())
        return {};

    PresetFileV3 header;
    if (! header.readHeader(input))
        return {};
    // An offset below 12 would point into the header, and one equal to the file's length would
    // leave no byte to decode.
    if (header.thumbnailOffset < PresetFileV3::headerSize || header.thumbnailOffset >= input.getTotalLength()
        || ! input.setPosition(header.thumbnailOffset))
        return {};

    SxJpegImageFormat format;
    // The format test consumes bytes, so the input goes back to the JPEG's start before decoding.
    if (! format.canUnderstand(input) || ! input.setPosition(header.thumbnailOffset))
        return {};
    juce::String reason;
    return format.decodeImageWithReason(input, reason);
}

bool readProjectContainer(juce::InputStream& input, SxPropertySet& set, SxImageRgbaBytes*& photo)
{
    photo = nullptr;
    switch (readTaggedForm(input, set))
    {
        case TaggedForm::read: return true;
        case TaggedForm::unreadable: return false;
        case TaggedForm::untagged: break;
    }
    // Steps over the four bytes that the tag check read and put back.
    input.readInt();

    // The XML runs up to its NUL; a file without one is not this layout.
    // Read through a buffer, then the source is put just behind the NUL.
    juce::MemoryOutputStream xmlBytes;
    bool terminated = false;
    {
        // The buffer reads up to 65536 bytes ahead, so the input's own position runs past the NUL.
        // The false leaves the input owned by the caller.
        juce::BufferedInputStream buffered(&input, 65536, false);
        while (! buffered.isExhausted())
        {
            const char c = buffered.readByte();
            if (c == 0)
            {
                terminated = true;
                break;
            }
            xmlBytes.writeByte(c);
        }
        // The buffered position counts only the bytes handed out. With 500 bytes of XML starting
        // at 4, the NUL is at 504 and the image block begins at 505.
        if (! terminated || ! input.setPosition(buffered.getPosition()))
            return false;
    }
    if (! fillFromXmlText(SxUntrustedText::fromBytes(xmlBytes.getData(), xmlBytes.getDataSize()), set))
        return false;

    // The result is true even if no photo came back, so the caller has to check photo for null.
    photo = readImageBlockFromStream(input);
    return true;
}
