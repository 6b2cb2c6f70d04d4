#include "ImageTestFixtures.h"

#include "core/SxImageFileLoader.h"
#include "core/SxImageFormatRegistry.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

using namespace ImageFixtures;

// Each decoder checks the size its header claims against the shared pixel
// limit before it allocates pixels. The files below claim far more pixels
// than they hold.

namespace
{
    constexpr size_t pixelBufferBytes = 4 * 1024 * 1024; // well below 1500 x 1500 x 3

    void put32(Bytes& bytes, size_t at, uint32_t value, bool bigEndian)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + (size_t) i] = (uint8_t) (value >> (bigEndian ? 8 * (3 - i) : 8 * i));
    }

    // Signature, IHDR and the start of an IDAT, then the file ends.
    Bytes pngClaiming(uint32_t width, uint32_t height)
    {
        Bytes png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        Bytes header(13, 0);
        put32(header, 0, width, true);
        put32(header, 4, height, true);
        header[8] = 8;  // bit depth
        header[9] = 2;  // RGB
        appendPngChunk(png, "IHDR", header);
        appendPngChunk(png, "IDAT", { 0x78, 0x9c, 0x62, 0x60 });
        return png;
    }

    // A real small JPEG whose SOF claims another size.
    Bytes jpegClaiming(uint16_t width, uint16_t height)
    {
        JpegOptions options;
        auto jpeg = makeJpeg(16, 16, options, [](int x, int, uint8_t* p) { p[0] = (uint8_t) (x * 16); });
        for (size_t i = 2; i + 9 < jpeg.size(); ++i)
            if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0)
            {
                jpeg[i + 5] = (uint8_t) (height >> 8);
                jpeg[i + 6] = (uint8_t) height;
                jpeg[i + 7] = (uint8_t) (width >> 8);
                jpeg[i + 8] = (uint8_t) width;
                break;
            }
        return jpeg;
    }

    // Sizes a test can fill get complete frame data (the decoder refuses
    // frames whose data run out); larger claims patch a small file.
    Bytes gifClaiming(uint16_t width, uint16_t height)
    {
        if ((int64_t) width * height <= 2000 * 2000)
            return makeGif(width, height, false, std::vector<uint8_t>((size_t) width * height, 1));

        auto gif = makeGif(2, 2, false, { 0, 1, 2, 3 });
        gif[6] = (uint8_t) width; gif[7] = (uint8_t) (width >> 8);
        gif[8] = (uint8_t) height; gif[9] = (uint8_t) (height >> 8);
        const size_t descriptor = 13 + 12 + 8;
        gif[descriptor + 5] = (uint8_t) width; gif[descriptor + 6] = (uint8_t) (width >> 8);
        gif[descriptor + 7] = (uint8_t) height; gif[descriptor + 8] = (uint8_t) (height >> 8);
        return gif;
    }

    Bytes jraClaiming(uint32_t width, uint32_t height)
    {
        Bytes jra { 'J', 'R', 'A' };
        jra.resize(15 + 64, 0);
        put32(jra, 3, width, false);
        put32(jra, 7, height, false);
        return jra;
    }

    Bytes tiffClaiming(uint32_t width, uint32_t height)
    {
        ScopedTestFolder folder;
        const auto file = folder.getFile("small.tif");
        writeTiff(file, 4, 4, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 200; });
        auto tiff = readFile(file);
        EXPECT_TRUE(patchTiffSize(tiff, width, height));
        return tiff;
    }

    struct Outcome
    {
        bool decoded = false;
        juce::String reason;
        int largeAllocations = 0;
    };

    // TIFF bytes go through the file loader; the rest through the registry.
    Outcome load(const Bytes& bytes, bool isTiff)
    {
        Outcome outcome;
        if (isTiff)
        {
            ScopedTestFolder folder;
            const auto file = folder.getFile("claim.tif");
            writeFile(file, bytes);
            LargeAllocationWatch watch(pixelBufferBytes);
            std::unique_ptr<SxImageRgbaBytes> image(loadImageFile(file, &outcome.reason));
            outcome.largeAllocations = watch.getCount();
            outcome.decoded = image != nullptr;
            return outcome;
        }

        LargeAllocationWatch watch(pixelBufferBytes);
        const auto image = SxImageFormatRegistry::getInstance().loadFrom(bytes.data(), bytes.size(), &outcome.reason);
        outcome.largeAllocations = watch.getCount();
        outcome.decoded = image.isValid();
        return outcome;
    }

    using Size = std::pair<uint32_t, uint32_t>;

    struct Claim
    {
        const char* format;
        bool isTiff;
        std::function<Bytes(uint32_t, uint32_t)> make;
        std::vector<Size> hugeSizes; // within what the header can state
    };

    std::vector<Claim> claims()
    {
        // JPEG sides stop at 65500 and GIF sides at 65535, so only their
        // products can exceed the default limit.
        return {
            { "PNG", false, [](uint32_t w, uint32_t h) { return pngClaiming(w, h); }, { { 0x7fffffff, 1 }, { 20000, 20000 } } },
            { "JPEG", false, [](uint32_t w, uint32_t h) { return jpegClaiming((uint16_t) w, (uint16_t) h); }, { { 65500, 65500 } } },
            { "GIF", false, [](uint32_t w, uint32_t h) { return gifClaiming((uint16_t) w, (uint16_t) h); }, { { 65535, 65535 } } },
            { "JRA", false, [](uint32_t w, uint32_t h) { return jraClaiming(w, h); }, { { 0x7fffffff, 1 }, { 0x7fffffff, 0x7fffffff } } },
            { "TIFF", true, [](uint32_t w, uint32_t h) { return tiffClaiming(w, h); }, { { 0x7fffffff, 1 }, { 20000, 20000 } } },
        };
    }
}

TEST(ImageSizeLimit, HugeHeadersAreRefusedBeforeAnyPixelBuffer)
{
    for (const auto& claim : claims())
        for (const auto& size : claim.hugeSizes)
        {
            const auto outcome = load(claim.make(size.first, size.second), claim.isTiff);
            EXPECT_FALSE(outcome.decoded) << claim.format;
            EXPECT_TRUE(outcome.reason.contains("too large"))
                << claim.format << " " << size.first << " x " << size.second << ": " << outcome.reason;
            EXPECT_EQ(outcome.largeAllocations, 0) << claim.format;
        }
}

TEST(ImageSizeLimit, LoweredLimitRefusesWhatTheDefaultWouldAllocate)
{
    for (const auto& claim : claims())
    {
        const auto bytes = claim.make(1500, 1500);

        {
            ScopedPixelLimit limit(1000 * 1000);
            const auto refused = load(bytes, claim.isTiff);
            EXPECT_FALSE(refused.decoded) << claim.format;
            EXPECT_TRUE(refused.reason.contains("too large")) << claim.format << ": " << refused.reason;
            EXPECT_EQ(refused.largeAllocations, 0) << claim.format;
        }

        // Under the default limit the same header is believed, and the decoder
        // allocates its pixels before it finds the data missing: this is what
        // the check above prevents.
        const auto believed = load(bytes, claim.isTiff);
        EXPECT_GE(believed.largeAllocations, 1) << claim.format;
        EXPECT_FALSE(believed.reason.contains("too large")) << claim.format;
    }
}

// Chunks, tags and strip tables can claim more bytes than the file holds. A
// decoder that allocates a claim before reading it finds out a gigabyte
// later; each claim here is about 1 GiB in a file of under 200 bytes. Claims
// of pieces the decoder has no use for change nothing, the others make the
// file damaged.
TEST(ImageSizeLimit, ChunksAndTagsClaimingMoreThanTheFileHoldsAllocateNothingLarge)
{
    constexpr uint32_t gibibyte = 1u << 30;
    constexpr uint32_t manyRows = 100 * 1000 * 1000; // a pixel count within the limit
    struct Case
    {
        std::string name;
        Bytes bytes;
        bool isTiff, opens;
    };

    std::vector<Case> cases;
    for (const char* type : { "tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf" })
        cases.push_back({ type, makePngClaimingChunk(type, gibibyte), false, false });
    cases.push_back({ "TIFF description", makeGreyTiff({ { TIFFTAG_IMAGEDESCRIPTION, TIFF_ASCII, gibibyte, 4096 } }),
                      true, true });
    cases.push_back({ "TIFF unknown tag", makeGreyTiff({ { 65000, TIFF_LONG, gibibyte / 4, 4096 } }), true, true });
    cases.push_back({ "TIFF LZW strip",
                      makeGreyTiff({ { TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_LZW },
                                     { TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, gibibyte } }),
                      true, false });
    cases.push_back({ "TIFF strip table",
                      makeGreyTiff({ { TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, manyRows },
                                     { TIFFTAG_STRIPOFFSETS, TIFF_LONG, manyRows, 4096 },
                                     { TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, manyRows, 8192 } }),
                      true, false });

    for (const auto& c : cases)
    {
        const auto outcome = load(c.bytes, c.isTiff);
        EXPECT_EQ(outcome.decoded, c.opens) << c.name << ": " << outcome.reason;
        EXPECT_EQ(outcome.largeAllocations, 0) << c.name;
        EXPECT_TRUE(c.opens || outcome.reason.isNotEmpty()) << c.name;
    }
}
