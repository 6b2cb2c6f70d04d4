/*
 * Reads what the news service delivers: the list, the item documents and the pictures. The
 * functions keep no state, and input they cannot accept comes back as an empty optional or a null
 * image. decodeNewsPicture takes the size from the file's header bytes and checks it against the
 * limits before the decoder runs, then compares it with the decoded result. Only PNG, GIF and JPEG
 * headers are recognised, so other formats are refused.
 */
#include "online/SxNewsDocuments.h"

#include "core/SxImageBridges.h"
#include "core/SxImageFileLoader.h"
#include "core/SxPropertySet.h"
#include "core/SxPublisherFetch.h"
#include "core/SxUntrustedText.h"

#include <cstring>

namespace
{
    const juce::uint8* bytes(const void* data) { return static_cast<const juce::uint8*>(data); }

    int bigEndian16(const juce::uint8* p) { return (p[0] << 8) | p[1]; }
    juce::int64 bigEndian32(const juce::uint8* p)
    {
        // Widened before shifting, since a first byte of 0x80 or more would overflow an int: 80 00
        // 00 00 must give 2147483648, which sizeIfSane then refuses.
        return ((juce::int64) p[0] << 24) | ((juce::int64) p[1] << 16) | ((juce::int64) p[2] << 8) | p[3];
    }

    std::optional<juce::Point<int>> sizeIfSane(juce::int64 width, juce::int64 height)
    {
        if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff)
            return std::nullopt;
        return juce::Point<int>((int) width, (int) height);
    }

    std::optional<juce::Point<int>> peekPng(const juce::uint8* p, size_t size)
    {
        static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        // 24 bytes reach just to the end of the height: "IHDR" is at 12, the width at 16 and the
        // height at 20.
        if (size < 24 || std::memcmp(p, signature, sizeof(signature)) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
            return std::nullopt;
        return sizeIfSane(bigEndian32(p + 16), bigEndian32(p + 20));
    }

    std::optional<juce::Point<int>> peekGif(const juce::uint8* p, size_t size)
    {
        if (size < 10 || (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0))
            return std::nullopt;
        // GIF stores the low byte first: 40 01 is 64 + 256 = 320.
        return sizeIfSane(p[6] | (p[7] << 8), p[8] | (p[9] << 8));
    }

    bool isStartOfFrame(int marker)
    {
        // The three excluded values lie inside the range but mark other segments, which carry no
        // picture size.
        return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    }

    std::optional<juce::Point<int>> peekJpeg(const juce::uint8* p, size_t size)
    {
        if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
            return std::nullopt;
        size_t at = 2;
        // Each step needs four bytes: the marker's two and the length's two.
        while (at + 4 <= size)
        {
            if (p[at] != 0xff)
                return std::nullopt;
            const int marker = p[at + 1];
            // Repeated 0xff bytes are padding, so move one byte and look again.
            if (marker == 0xff)
            {
                ++at;
                continue;
            }
            // These markers have no length field; reading one would take the next marker for a
            // length.
            if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
            {
                at += 2;
                continue;
            }
            const auto length = (size_t) bigEndian16(p + at + 2);
            // The length counts its own two bytes, so a smaller value is malformed.
            if (length < 2)
                return std::nullopt;
            if (isStartOfFrame(marker))
            {
                if (at + 9 > size)
                    return std::nullopt;
                // The height comes before the width here, hence offset 7 first. The last byte read
                // is at + 8, which is why nine are required.
                return sizeIfSane(bigEndian16(p + at + 7), bigEndian16(p + at + 5));
            }
            // Picture data or the end came before any frame header, so the size is unknown.
            if (marker == 0xda || marker == 0xd9)
                return std::nullopt;
            // A segment at 2 with length 16 leads to 20. A length past the end stops the loop and
            // gives no size.
            at += 2 + length;
        }
        return std::nullopt;
    }

    juce::String readText(const SxPropertySet& set, const char* key)
    {
        return set.getValue(key, {});
    }
}

std::optional<int> newsItemIdFromAddress(const juce::String& address)
{
    const auto text = address.trim();
    if (! isWebAddress(text))
        return std::nullopt;
    auto path = text.fromFirstOccurrenceOf("://", false, false);
    // Cut before the last "/" is sought, as a query may contain one. A path ending in
    // "news/123.plist?a=b/7" gives "123.plist", then "123", then 123.
    path = path.upToFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);
    // Without this, an address of only a numeric host would pass for an item id.
    if (! path.containsChar('/'))
        return std::nullopt;
    const auto segment = path.fromLastOccurrenceOf("/", false, false);
    const auto stem = segment.containsChar('.') ? segment.upToFirstOccurrenceOf(".", false, false) : segment;
    if (stem.isEmpty() || stem.length() > 9 || ! stem.containsOnly("0123456789"))
        return std::nullopt;
    return SxUntrustedText::readInt(stem);
}

juce::StringArray readNewsListLines(const juce::MemoryBlock& answer)
{
    juce::StringArray lines;
    lines.addLines(SxUntrustedText::fromTextFileBytes(answer.getData(), answer.getSize()));
    lines.trim();
    lines.removeEmptyStrings();
    // Blank lines are already gone, so they do not count towards the limit.
    if (lines.size() > SxNewsLimits::maxListLines)
        lines.removeRange(SxNewsLimits::maxListLines, lines.size());
    return lines;
}

std::optional<SxNewsItemFields> readNewsItemDocument(const juce::MemoryBlock& document)
{
    auto xml = SxPropertySet::parseXmlText(SxUntrustedText::fromTextFileBytes(document.getData(), document.getSize()));
    if (xml == nullptr || ! xml->hasTagName("plist"))
        return std::nullopt;
    SxPropertySet set;
    set.fromPlistXml(*xml);

    SxNewsItemFields fields;
    // A missing id reads as 0 and missing texts as empty; the caller still gets the fields.
    fields.newsId = set.readInt("newsID", 0);
    fields.imageAddress = readText(set, "imageURL");
    fields.pageAddress = readText(set, "navigateToURL");
    fields.blacklistString = readText(set, "blacklistString");
    fields.whitelistString = readText(set, "whitelistString");
    return fields;
}

std::optional<juce::Point<int>> peekPictureSize(const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;
    if (auto png = peekPng(bytes(data), size))
        return png;
    if (auto gif = peekGif(bytes(data), size))
        return gif;
    return peekJpeg(bytes(data), size);
}

juce::Image decodeNewsPicture(const void* data, size_t size)
{
    if (size == 0 || size > SxNewsLimits::maxPictureBytes)
        return {};
    const auto dimensions = peekPictureSize(data, size);
    // The cast makes the product 64-bit, so it cannot overflow before the comparison.
    if (! dimensions || dimensions->x > SxNewsLimits::maxPictureSide || dimensions->y > SxNewsLimits::maxPictureSide
        || (juce::int64) dimensions->x * dimensions->y > SxNewsLimits::maxPicturePixels)
        return {};
    auto* raster = loadImageFromMemory(data, size);
    if (raster == nullptr)
        return {};
    auto image = toJuceImage(*raster);
    // Released right after the conversion, so both returns below leave no raster behind.
    raster->release();
    // Refuses a picture whose decoded size is not the one checked above. A null image from the
    // conversion fails here too, as its sides are 0.
    if (image.getWidth() != dimensions->x || image.getHeight() != dimensions->y)
        return {};
    return image;
}
