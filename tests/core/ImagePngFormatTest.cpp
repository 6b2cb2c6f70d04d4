/*
 * Checks PNG decoding through the registry and encoding through SxPngImageFormat. Source files
 * come from makePng, which takes options and a callback that supplies each pixel, so a test knows
 * what the decoded picture must hold. Written files are decoded again to compare colours, or
 * opened with libpng directly in readPhys, so that the stored resolution is judged without relying
 * on the decoder under test. Damaged files and files with extra chunks start from a good file that
 * is then cut, patched or extended.
 */
#include "ImageTestFixtures.h"

#include "core/SxImageFormatRegistry.h"
#include "core/SxPngImageFormat.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

using namespace ImageFixtures;

namespace
{
    // The casts wrap on larger images: at x = 7 red is 280 - 256 = 24. That does no harm here,
    // because the tests using this pattern look at resolution or at failure and never at its
    // colours.
    void gradient(int x, int y, uint8_t* rgba)
    {
        rgba[0] = (uint8_t) (x * 40);
        rgba[1] = (uint8_t) (y * 40);
        rgba[2] = (uint8_t) (255 - x * 20);
        rgba[3] = (uint8_t) (255 - y * 30);
    }

    juce::Image decodePng(const Bytes& bytes, juce::String* reason = nullptr)
    {
        return SxImageFormatRegistry::getInstance().loadFrom(bytes.data(), bytes.size(), reason);
    }

    Bytes encodePng(const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE(SxPngImageFormat().writeImageToStream(image, out));
        return fromBlock(out.getMemoryBlock());
    }

    struct Phys
    {
        bool present = false;
        png_uint_32 x = 0, y = 0;
        // Neither of libpng's two unit values (0 unknown, 1 metre), so a unit that was never read
        // cannot pass for a real one.
        int unit = -1;
    };

    // Reads the chunks ahead of the pixel data, which is where pHYs has to stand, and decodes no
    // pixels. On a libpng error the result keeps its defaults, so present stays false and the
    // caller's assertion fails.
    Phys readPhys(const Bytes& png)
    {
        Phys result;
        png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(reader);
        struct Source { const Bytes* bytes; size_t at; } source { &png, 0 };
        // With no error callbacks installed, png_error jumps back here with a non-zero value. The
        // block is then skipped and control reaches the destroy call, so both structs are freed on
        // either path.
        if (setjmp(png_jmpbuf(reader)) == 0)
        {
            // The lambda captures nothing because libpng takes a plain function pointer; its state
            // travels through the io pointer instead.
            png_set_read_fn(reader, &source, [](png_structp p, png_bytep data, png_size_t length)
            {
                auto* s = static_cast<Source*>(png_get_io_ptr(p));
                // The callback cannot return a short count, so running out of bytes has to be
                // raised as an error.
                if (s->at + length > s->bytes->size())
                    png_error(p, "short");
                std::memcpy(data, s->bytes->data() + s->at, length);
                s->at += length;
            });
            png_read_info(reader, info);
            result.present = png_get_pHYs(reader, info, &result.x, &result.y, &result.unit) != 0;
        }
        png_destroy_read_struct(&reader, &info, nullptr);
        return result;
    }
}

TEST(ImagePngFormat, ResolutionRoundTripsThroughPhys)
{
    struct Case { bool phys; uint32_t ppm; int unit; bool expectRes; double dpi; uint32_t written; };
    // With 0.0254 metres to the inch, 2835 pixels per metre are 72.009 dpi and 11811 are 299.9994,
    // hence the tolerance of 0.001. The first case must be written back as 2835, while a missing
    // resolution gives 2834, so the two outcomes can be told apart.
    const Case cases[] = {
        { true, 2835, 1, true, 72.009, 2835 },
        { true, 11811, 1, true, 299.999, 11811 },
        { true, 3780, 0, false, 0, 2834 },   // unit 0 is only an aspect ratio
        { false, 0, 1, false, 0, 2834 },     // written at trunc(72 x 39.3701)
    };

    for (const auto& c : cases)
    {
        PngOptions options;
        options.physChunk = c.phys;
        options.pixelsPerUnitX = options.pixelsPerUnitY = c.ppm;
        options.physUnit = c.unit;
        const auto image = decodePng(makePng(4, 3, options, gradient));
        ASSERT_TRUE(image.isValid()) << c.ppm;

        const auto* properties = image.getProperties();
        // A pHYs chunk without a physical unit must leave no resX behind, otherwise an aspect
        // ratio would be taken for a resolution.
        EXPECT_EQ(properties->contains("resX"), c.expectRes) << c.ppm;
        if (c.expectRes)
        {
            EXPECT_NEAR((double) properties->getWithDefault("resX", 0), c.dpi, 0.001);
            EXPECT_NEAR((double) properties->getWithDefault("resY", 0), c.dpi, 0.001);
        }

        const auto phys = readPhys(encodePng(image));
        ASSERT_TRUE(phys.present);
        EXPECT_EQ(phys.unit, PNG_RESOLUTION_METER);
        EXPECT_EQ(phys.x, c.written) << c.ppm;
        EXPECT_EQ(phys.y, c.written) << c.ppm;
    }
}

TEST(ImagePngFormat, AlphaAndTransparencyDecideTheFormat)
{
    struct Case { const char* what; PngOptions options; bool alpha; };
    PngOptions palette; palette.colourType = PNG_COLOR_TYPE_PALETTE;
    PngOptions paletteWithTrns = palette; paletteWithTrns.transparentIndex = true;
    PngOptions rgb;
    PngOptions rgba; rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    PngOptions greyAlpha; greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;

    const Case cases[] = {
        { "palette with tRNS", paletteWithTrns, true },
        { "palette", palette, false },
        { "RGB", rgb, false },
        { "RGBA", rgba, true },
        { "grey + alpha", greyAlpha, true },
    };

    for (const auto& c : cases)
    {
        // The callback asks for opaque pixels, so an ARGB result for RGBA or grey + alpha follows
        // from the colour type and not from the alpha values. For palette images the first byte is
        // the index, kept within the four entries.
        const auto image = decodePng(makePng(3, 2, c.options, [](int x, int, uint8_t* p) { p[0] = (uint8_t) (x % 4); p[3] = 255; }));
        ASSERT_TRUE(image.isValid()) << c.what;
        EXPECT_EQ(image.getFormat(), c.alpha ? juce::Image::ARGB : juce::Image::RGB) << c.what;
        EXPECT_EQ((bool) image.getProperties()->getWithDefault("originalImageHadAlpha", ! c.alpha), c.alpha) << c.what;
    }

    // Index 0 of the palette is red and fully transparent.
    const auto transparent = decodePng(makePng(2, 1, paletteWithTrns, [](int x, int, uint8_t* p) { p[0] = (uint8_t) x; }));
    EXPECT_EQ(transparent.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(transparent.getPixelAt(1, 0), juce::Colour(0, 255, 0));
}

TEST(ImagePngFormat, EveryColourTypeAndDepthDecodesToTheSamePicture)
{
    struct Case { int colourType; int bitDepth; bool interlaced; };
    // At 9 pixels wide, the 1, 2 and 4 bit rows end inside a byte (9, 18 and 36 bits), which
    // exercises the unpacking of partly used bytes. 9 x 7 is also large enough for all seven
    // interlace passes to contain pixels.
    const Case cases[] = {
        { PNG_COLOR_TYPE_GRAY, 1, false }, { PNG_COLOR_TYPE_GRAY, 2, false }, { PNG_COLOR_TYPE_GRAY, 4, false },
        { PNG_COLOR_TYPE_GRAY, 8, false }, { PNG_COLOR_TYPE_GRAY, 16, false }, { PNG_COLOR_TYPE_GRAY_ALPHA, 8, false },
        { PNG_COLOR_TYPE_GRAY_ALPHA, 16, false }, { PNG_COLOR_TYPE_RGB, 8, false }, { PNG_COLOR_TYPE_RGB, 16, false },
        { PNG_COLOR_TYPE_RGB_ALPHA, 8, false }, { PNG_COLOR_TYPE_RGB_ALPHA, 16, false }, { PNG_COLOR_TYPE_RGB, 8, true },
        { PNG_COLOR_TYPE_RGB_ALPHA, 8, true },
    };

    // Black and white only, so that every depth stores the values exactly.
    auto blackWhite = [](int x, int y, uint8_t* p)
    {
        // A checkerboard makes every pixel differ from its direct neighbours, so a shift by one
        // column or row is caught.
        const uint8_t v = ((x + y) % 2) ? 255 : 0;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    };

    for (const auto& c : cases)
    {
        PngOptions options;
        options.colourType = c.colourType;
        options.bitDepth = c.bitDepth;
        options.interlaced = c.interlaced;
        const auto image = decodePng(makePng(9, 7, options, blackWhite));
        ASSERT_TRUE(image.isValid()) << c.colourType << "/" << c.bitDepth;
        ASSERT_EQ(image.getWidth(), 9);
        ASSERT_EQ(image.getHeight(), 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const auto expected = ((x + y) % 2) ? juce::Colours::white : juce::Colours::black;
                ASSERT_EQ(image.getPixelAt(x, y), expected) << c.colourType << "/" << c.bitDepth << " at " << x << "," << y;
            }
    }
}

// The image holds premultiplied colours while PNG stores straight ones, so the writer has to
// divide by alpha. Blue 255 at alpha 128 is held as about 128; written without the division it
// would come back near 128, far outside the tolerance of 6.
TEST(ImagePngFormat, WriterKeepsStraightColoursOfPremultipliedImages)
{
    juce::Image image(juce::Image::ARGB, 2, 1, true);
    image.setPixelAt(0, 0, juce::Colour::fromRGBA(200, 100, 50, 255));
    image.setPixelAt(1, 0, juce::Colour::fromRGBA(0, 0, 255, 128));

    const auto back = decodePng(encodePng(image));
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.getPixelAt(0, 0), juce::Colour::fromRGBA(200, 100, 50, 255));
    EXPECT_EQ(back.getPixelAt(1, 0).getAlpha(), 128);
    // Two trips through 8-bit premultiplied storage cost a few steps.
    EXPECT_NEAR(back.getPixelAt(1, 0).getBlue(), 255, 6);
}

TEST(ImagePngFormat, DamagedFilesGiveNullWithAReason)
{
    PngOptions options;
    const auto good = makePng(20, 20, options, gradient);

    std::vector<Bytes> damaged;
    damaged.push_back(Bytes(good.begin(), good.begin() + 8));             // signature only
    // The signature and the IHDR chunk take 33 bytes, so the file ends 7 bytes into the next
    // chunk.
    damaged.push_back(Bytes(good.begin(), good.begin() + 40));            // header, no pixels
    // The closing IEND chunk accounts for 12 of the 30 bytes; the other 18 come off what stands
    // before it.
    damaged.push_back(Bytes(good.begin(), good.end() - 30));              // pixel data cut short
    Bytes badCrc = good;
    // 8 bytes of signature, 4 of length, 4 of type and 13 of header data put the checksum at
    // offset 29. The header values themselves stay valid, so only the checksum can give the damage
    // away.
    badCrc[29] ^= 0xff;                                                   // IHDR CRC
    damaged.push_back(badCrc);

    for (const auto& bytes : damaged)
    {
        juce::String reason;
        EXPECT_FALSE(decodePng(bytes, &reason).isValid()) << bytes.size();
        EXPECT_TRUE(reason.isNotEmpty());
    }
}

// The decode skips the ancillary chunks it has no use for without reading
// them into memory; transparency and resolution, which it uses, still count,
// and no other chunk, however large or malformed, changes the picture.
TEST(ImagePngFormat, UnusedChunksLeaveThePictureAsItIs)
{
    PngOptions options;
    options.colourType = 3; // palette
    options.transparentIndex = true;
    options.physChunk = true;
    options.pixelsPerUnitX = options.pixelsPerUnitY = 11811;
    // The indexes run through all four entries, including the transparent one, so losing the tRNS
    // chunk would change pixels.
    const auto plain = makePng(6, 4, options, [](int x, int y, uint8_t* rgba) { rgba[0] = (uint8_t) ((x + y) % 4); });

    // A keyword with its terminating zero and nothing after it. It begins the long text and also
    // serves as the whole body of chunks that need more than a keyword, such as pCAL.
    const Bytes keyword { 'C', 'o', 'm', 'm', 'e', 'n', 't', 0 };
    Bytes longText = keyword;
    longText.resize(9 * 1000 * 1000, 'x'); // more than libpng's own 8 MB chunk limit
    // Several bodies are invalid on purpose: sRGB intent 9 lies outside 0 to 3, and sBIT has one
    // byte where a palette image needs three.
    const std::vector<std::pair<std::string, Bytes>> chunks {
        { "gAMA", { 0, 0, 0xb1, 0x8f } }, { "cHRM", Bytes(32, 7) }, { "sRGB", { 9 } }, { "sBIT", { 5 } },
        { "iCCP", { 'x', 0, 0, 1, 2, 3 } }, { "bKGD", { 2 } }, { "hIST", { 0, 1 } }, { "tIME", Bytes(7, 1) },
        { "oFFs", Bytes(9, 0) }, { "pCAL", keyword }, { "sCAL", { 1, '1', 0, '1' } }, { "sPLT", keyword },
        { "eXIf", { 'M', 'M', 0, 42 } }, { "sTER", { 0 } }, { "tEXt", longText }, { "zTXt", { 'k', 0, 0, 1, 2 } },
        { "iTXt", keyword },
    };

    juce::String reason;
    const auto expected = decodePng(plain);
    const auto decoded = decodePng(insertPngChunks(plain, chunks), &reason);
    // Both images are asserted valid before their properties are dereferenced, since a null image
    // has no property set.
    ASSERT_TRUE(expected.isValid());
    ASSERT_TRUE(decoded.isValid()) << reason;
    EXPECT_EQ(decoded.getFormat(), juce::Image::ARGB);
    // Comparing the whole sets shows two things at once: the resolution is still there, and no
    // skipped chunk has added a property of its own.
    EXPECT_EQ(*decoded.getProperties(), *expected.getProperties());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(decoded.getPixelAt(x, y).getARGB(), expected.getPixelAt(x, y).getARGB()) << x << ", " << y;
}
