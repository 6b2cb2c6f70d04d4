// The hand-off's reading and writing of the exchange records inside a frame:
// the host's modes and plane layouts in and out, the selection, the colour
// profile, and the records that must end the hand-off with no result.

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "HandOffFixture.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <lcms2.h>

#include <cstring>
#include <functional>

namespace
{
    // Replaces the two calls that would reach the host with recorders: applying the image counts
    // up, and ending the process stores the exit code, so a failing hand-off can be checked
    // without the test program quitting.
    class HandOffFrame : public GenericAppComponent
    {
    public:
        HandOffFrame()
        {
            // Set in the constructor so that the host kind is in place before a test loads its
            // first record.
            handOff.hostKind = HostKind::plugIn;
            profile.productName = "Tessaryn Art";
        }
        void applyHostImage() override { ++applied; }
        void endProcessForHost(int exitCode) override { endedWith = exitCode; }
        using GenericAppComponent::buildHandOffPaths;
        using GenericAppComponent::readHandOffImage;

        // Counts calls to applyHostImage; tests that reuse the frame over several records must
        // reset it first.
        int applied = 0;
        // Last exit code passed on; 0 doubles as "not ended", so it can't tell an ending with code
        // 0 from no ending.
        int endedWith = 0;
    };

    // Alpha comes first, matching the byte order inside the raster, whereas the host samples in
    // the tables below run colour first and alpha after it.
    struct Argb
    {
        int a, r, g, b;
    };

    Argb pixelAt(const SxImageRgbaBytes& image, int x, int y)
    {
        // Four bytes per pixel, so x = 3 starts at byte 12 of the row. Neither x nor y is checked
        // against the image.
        const uint8_t* p = image.getRow(y) + x * 4;
        return { p[0], p[1], p[2], p[3] };
    }

    // Each test gets its own temporary folder and its own frame. Data runs from a fixture to the
    // record file, from there through the hand-off into the frame's source image and mask, and,
    // for handBack, out again as host rows.
    class HandOffExchangeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile picks an unused name without creating anything, which leaves the name
            // free to become a directory. If that fails, the ASSERT ends SetUp and the test body
            // doesn't run.
            folder = juce::File::createTempFile("handoff");
            ASSERT_TRUE(folder.createDirectory());
            record = folder.getChildFile(".KorvImg.dat");
        }
        void TearDown() override { folder.deleteRecursively(); }

        // Writes the record anew on every call, which is needed because a successful load deletes
        // it. Uses EXPECT since gtest's ASSERT macros can't be used in a function that returns a
        // value.
        bool load(const HandOffFixture& fixture)
        {
            EXPECT_TRUE(fixture.writeTo(record));
            return frame.getHandOff().loadHostImage(record.getFullPathName(), false);
        }

        // Loads the fixture, fills a raster of the same size with one colour and returns the rows
        // converted for the host. The load has to come first: the conversion depends on the mode,
        // planes, mask and profile of the image last read.
        std::vector<uint8_t> handBack(const HandOffFixture& fixture, Argb resultPixel)
        {
            EXPECT_TRUE(load(fixture));
            auto* source = frame.getSourceImage();
            SxImageRgbaBytes result(source->width, source->height);
            for (int y = 0; y < result.height; ++y)
                for (int x = 0; x < result.width; ++x)
                {
                    const uint8_t bytes[4] = { (uint8_t) resultPixel.a, (uint8_t) resultPixel.r,
                                               (uint8_t) resultPixel.g, (uint8_t) resultPixel.b };
                    result.setPixelBytes(bytes, x, y);
                }
            // The rows are left in hostResultRows and copied out, so a later load or conversion
            // can't change what the test compares.
            EXPECT_TRUE(frame.getHandOff().convertResultForHost(result));
            return frame.getHandOff().hostResultRows;
        }

        juce::File folder, record;
        HandOffFrame frame;
    };

    // One host pixel repeated over the image, the raster pixel it should become, and the mask
    // value it should leave, where 0 lets the result through and 255 protects the host's pixel.
    struct ReadCase
    {
        const char* name;
        int mode, planes;
        std::vector<uint16_t> samples;
        Argb expected;
        int expectedMask;
    };
}

TEST_F(HandOffExchangeTest, EveryModeAndPlaneLayoutReadsIntoTheRasterSkippingRowPadding)
{
    // 16-bit samples run from 0 to 32768 and are cut down, not rounded: 16384 x 255 / 32768 =
    // 127.5 gives 127, and 1000 gives 7. Values over 32768 clamp to 255. A fifth plane is inverted
    // into the mask, so 200 becomes 55, and a 16-bit 32768 becomes 0.
    const ReadCase cases[] = {
        { "grey", 1, 1, { 77 }, { 255, 77, 77, 77 }, 0 },
        { "grey with alpha", 1, 2, { 77, 128 }, { 128, 77, 77, 77 }, 0 },
        { "grey16 white", 10, 1, { 32768 }, { 255, 255, 255, 255 }, 0 },
        { "grey16 half", 10, 1, { 16384 }, { 255, 127, 127, 127 }, 0 },
        { "grey16 above range", 10, 1, { 65535 }, { 255, 255, 255, 255 }, 0 },
        { "grey16 with alpha", 10, 2, { 16384, 16384 }, { 127, 127, 127, 127 }, 0 },
        { "rgb", 3, 3, { 10, 20, 30 }, { 255, 10, 20, 30 }, 0 },
        { "rgba", 3, 4, { 10, 20, 30, 128 }, { 128, 10, 20, 30 }, 0 },
        { "rgba and mask plane", 3, 5, { 10, 20, 30, 128, 200 }, { 128, 10, 20, 30 }, 55 },
        { "rgb16", 11, 3, { 16384, 1000, 32768 }, { 255, 127, 7, 255 }, 0 },
        { "rgba16", 11, 4, { 16384, 1000, 0, 32768 }, { 255, 127, 7, 0 }, 0 },
        { "rgba16 and mask plane", 11, 5, { 16384, 1000, 0, 32768, 32768 }, { 255, 127, 7, 0 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Modes 10 and 11 store two bytes per sample, modes 1 and 3 one.
        const int sampleBytes = c.mode >= 10 ? 2 : 1;
        const int width = 3, height = 2;
        // Five extra bytes end each row. A reader that stepped by pixel size instead of row bytes
        // would take its second row from the wrong offset, which is why the image has more than
        // one row.
        auto fixture = HandOffFixture::image(width, height, c.mode, c.planes, width * c.planes * sampleBytes + 5,
                                             c.samples, 0xEE);
        ASSERT_TRUE(load(fixture));
        const auto* image = frame.getSourceImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, width);
        ASSERT_EQ(image->height, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto p = pixelAt(*image, x, y);
                EXPECT_EQ(p.a, c.expected.a);
                EXPECT_EQ(p.r, c.expected.r);
                EXPECT_EQ(p.g, c.expected.g);
                EXPECT_EQ(p.b, c.expected.b);
                EXPECT_EQ(frame.getPhotoWorkflow().hostMask.get()->getValue(x, y), c.expectedMask);
            }
        EXPECT_FALSE(record.exists()) << "the record is consumed";
    }
}

TEST_F(HandOffExchangeTest, TheHostSelectionLandsAtItsRectangleAndProtectsTheRest)
{
    // The rectangle is half-open: right and bottom are the first column and row outside it. A
    // hostByte of -1 means the record carries no mask at all.
    struct MaskCase
    {
        const char* name;
        int planes;
        int left, top, right, bottom, stride;
        int hostByte;
        int inside, outside;
    };
    // The host's byte is inverted: 255, selected, becomes 0, and everything outside the rectangle
    // becomes 255. In the last case the fifth plane is 0 and would protect the whole image by
    // itself, so a mask of 0 shows that the mask block wins over the plane.
    const MaskCase cases[] = {
        { "no selection", 3, 0, 0, 0, 0, 0, -1, 0, 0 },
        { "whole image selected", 3, 0, 0, 64, 48, 64, 255, 0, 0 },
        { "whole image unselected", 3, 0, 0, 64, 48, 64, 0, 255, 255 },
        { "a smaller rectangle", 3, 8, 4, 24, 20, 16, 255, 0, 255 },
        { "host mask over a mask plane", 5, 0, 0, 64, 48, 64, 255, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> pixel { 1, 2, 3, 255, 0 };
        // Cuts the pixel to the plane count: three planes keep 1, 2, 3, five also keep the alpha
        // and mask samples.
        pixel.resize((size_t) c.planes);
        auto fixture = HandOffFixture::image(64, 48, 3, c.planes, 64 * c.planes, pixel);
        if (c.hostByte >= 0)
            fixture.setMask(c.left, c.top, c.right, c.bottom, c.stride, (uint8_t) c.hostByte);
        ASSERT_TRUE(load(fixture));
        const auto* mask = frame.getPhotoWorkflow().hostMask.get();
        ASSERT_NE(mask, nullptr);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const bool inside = c.hostByte < 0 || (x >= c.left && x < c.right && y >= c.top && y < c.bottom);
                ASSERT_EQ(mask->getValue(x, y), inside ? c.inside : c.outside) << x << "," << y;
            }
    }
}

TEST_F(HandOffExchangeTest, TheResultIsWrittenInTheHostsModeAndPlaneLayout)
{
    // hostPixel is what the host sent, result is the colour handed back, and written holds one
    // pixel's expected samples in host plane order.
    struct WriteCase
    {
        const char* name;
        int mode, planes;
        std::vector<uint16_t> hostPixel;
        Argb result;
        std::vector<int> written;
    };
    // Without an alpha plane the colour is laid over black: 200 x 128 / 255 gives 100. Grey of 30,
    // 60, 90 is 60. Grey16 scales by 128, so white is 32640, while rgb16 scales by 32768 / 255, so
    // 127 gives 16319 and 7 gives 899. In the 8-bit five-plane case the mask plane of 0 protects
    // the pixel, so the host's 1, 2, 3 return instead of the result.
    const WriteCase cases[] = {
        { "grey over black", 1, 1, { 9 }, { 128, 200, 200, 200 }, { 100 } },
        { "grey transparent", 1, 1, { 9 }, { 0, 200, 200, 200 }, { 0 } },
        { "grey with alpha", 1, 2, { 9, 255 }, { 128, 30, 60, 90 }, { 60, 128 } },
        { "rgb transparent is black", 3, 3, { 1, 2, 3 }, { 0, 50, 60, 70 }, { 0, 0, 0 } },
        { "rgba", 3, 4, { 1, 2, 3, 255 }, { 128, 50, 60, 70 }, { 50, 60, 70, 128 } },
        { "rgba keeps the host's mask plane", 3, 5, { 1, 2, 3, 255, 0 }, { 255, 50, 60, 70 }, { 1, 2, 3, 255, 0 } },
        { "grey16 white", 10, 1, { 1 }, { 255, 255, 255, 255 }, { 32640 } },
        { "grey16 with alpha", 10, 2, { 1, 32768 }, { 255, 30, 60, 90 }, { 60 * 128, 32768 } },
        { "rgb16", 11, 3, { 1, 2, 3 }, { 255, 255, 127, 7 }, { 32768, 16319, 899 } },
        { "rgb16 black", 11, 3, { 1, 2, 3 }, { 255, 0, 0, 0 }, { 0, 0, 0 } },
        { "rgba16", 11, 4, { 1, 2, 3, 32768 }, { 255, 255, 127, 7 }, { 32768, 16319, 899, 32768 } },
        { "rgba16 mask plane re-inverted", 11, 5, { 1, 2, 3, 32768, 32768 }, { 255, 255, 127, 7 },
          { 32768, 16319, 899, 32768, 32768 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int sampleBytes = c.mode >= 10 ? 2 : 1;
        // Three bytes of padding make the row length differ from the sample bytes, so the checks
        // below must step by rowBytes.
        const int rowBytes = 2 * c.planes * sampleBytes + 3;
        const auto rows = handBack(HandOffFixture::image(2, 2, c.mode, c.planes, rowBytes, c.hostPixel, 0xEE), c.result);
        ASSERT_EQ(rows.size(), (size_t) (2 * rowBytes));
        for (int y = 0; y < 2; ++y)
        {
            const uint8_t* row = rows.data() + y * rowBytes;
            for (int s = 0; s < 2 * c.planes; ++s)
            {
                const int expected = c.written[(size_t) (s % c.planes)];
                // 16-bit samples are put together low byte first.
                const int value = sampleBytes == 1 ? row[s] : (row[s * 2] | (row[s * 2 + 1] << 8));
                EXPECT_EQ(value, expected) << "sample " << s;
            }
            // The host's padding isn't carried over; the written rows have zeros there.
            for (int pad = 2 * c.planes * sampleBytes; pad < rowBytes; ++pad)
                EXPECT_EQ(row[pad], 0);
        }
    }
}

TEST_F(HandOffExchangeTest, ProtectedPixelsRoundTripAndAResultOfAnotherSizeIsRefused)
{
    auto fixture = HandOffFixture::image(4, 3, 11, 3, 24, { 16384, 1000, 0 });
    // A host byte of 0 over the whole image protects every pixel, so the white result must not
    // show.
    fixture.setMask(0, 0, 4, 3, 4, 0);
    const auto rows = handBack(fixture, { 255, 255, 255, 255 });
    // Protected pixels still pass through the 8-bit raster, so 16-bit values return with less
    // precision: 16384 becomes 127 and then 16319, 1000 becomes 7 and then 899.
    const uint16_t expected[] = { 16319, 899, 0 };
    for (size_t s = 0; s < 12 * 3; ++s)
        EXPECT_EQ(rows[s * 2] | (rows[s * 2 + 1] << 8), expected[s % 3]);

    // The source loaded above is still 4 x 3, so a width of 5 alone is enough for refusal.
    SxImageRgbaBytes other(5, 3);
    EXPECT_FALSE(frame.getHandOff().convertResultForHost(other));
}

namespace
{
    // sRGB's primaries and D65 white with a straight tone curve, so a conversion to sRGB must
    // change mid-tones visibly.
    cmsHPROFILE linearRgbProfile()
    {
        const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
        const cmsCIExyYTRIPLE primaries { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } };
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        // One curve serves all three channels and is therefore freed once; the profile holds its
        // own copy.
        cmsToneCurve* curves[3] = { linear, linear, linear };
        auto* profile = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(linear);
        return profile;
    }

    // A well-formed profile of the wrong colour space for an RGB image.
    cmsHPROFILE greyProfile()
    {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
        auto* profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        cmsFreeToneCurve(curve);
        return profile;
    }
}

TEST_F(HandOffExchangeTest, TheHostProfileConvertsInAndOutAndAnUnusableOneConvertsNothing)
{
    const std::vector<uint16_t> hostPixel { 40, 120, 200, 128 };

    // An sRGB profile should leave the colours within one step of rounding, and alpha must not be
    // touched by the conversion.
    auto srgb = HandOffFixture::image(8, 4, 3, 4, 32, hostPixel);
    srgb.profile = profileBytes(cmsCreate_sRGBProfile());
    ASSERT_TRUE(load(srgb));
    auto p = pixelAt(*frame.getSourceImage(), 3, 2);
    EXPECT_NEAR(p.r, 40, 1);
    EXPECT_NEAR(p.g, 120, 1);
    EXPECT_NEAR(p.b, 200, 1);
    EXPECT_EQ(p.a, 128);

    auto linear = HandOffFixture::image(8, 4, 3, 3, 24, { 40, 120, 200 });
    linear.profile = profileBytes(linearRgbProfile());
    // Protecting everything makes handBack return the host's own pixels, which tests the way out:
    // they were converted on reading and must be converted back to within 2 of the sent bytes,
    // although the result passed in is black.
    linear.setMask(0, 0, 8, 4, 8, 0);
    ASSERT_TRUE(load(linear));
    p = pixelAt(*frame.getSourceImage(), 3, 2);
    EXPECT_TRUE(p.r != 40 || p.g != 120 || p.b != 200);
    const auto back = handBack(linear, { 255, 0, 0, 0 });
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], linear.rows[i], 2) << i;

    auto truncated = profileBytes(cmsCreate_sRGBProfile());
    truncated.resize(truncated.size() / 2);
    // Three ways to be unusable: bytes that are no profile, a profile cut in half, and a valid one
    // for grey. Each must be ignored without failing the load, so the comparisons are exact, with
    // no tolerance.
    const std::vector<std::vector<uint8_t>> unusable { std::vector<uint8_t>(300, 0x5A), truncated,
                                                       profileBytes(greyProfile()) };
    for (const auto& profile : unusable)
    {
        auto fixture = HandOffFixture::image(8, 4, 3, 3, 24, { 40, 120, 200 });
        fixture.profile = profile;
        ASSERT_TRUE(load(fixture));
        p = pixelAt(*frame.getSourceImage(), 1, 1);
        EXPECT_EQ(p.r, 40);
        EXPECT_EQ(p.g, 120);
        EXPECT_EQ(p.b, 200);
        const auto rows = handBack(fixture, { 255, 40, 120, 200 });
        EXPECT_EQ(rows, fixture.rows);
    }
}

TEST_F(HandOffExchangeTest, AnUnsoundRecordEndsTheHandOffWith174AndNoResult)
{
    AppTestEnvironment environment;
    // HOME must point at the temporary folder before the paths are built, so that the frame looks
    // for its records beside the ones written here.
    environment.set("HOME", folder.getFullPathName().toStdString());
    frame.buildHandOffPaths();
    const auto flag = folder.getChildFile(".KorvFlag.dat");
    // The length is passed explicitly because the literal contains NUL bytes.
    ASSERT_TRUE(flag.replaceWithData("\x20\0\0\0", 4));

    const auto good = [] {
        // The sound base for the cases: 4 x 3 pixels, three planes, 12 bytes per row and so 36
        // bytes of samples.
        auto fixture = HandOffFixture::image(4, 3, 3, 3, 12, { 1, 2, 3 });
        return fixture;
    };
    struct BadCase
    {
        const char* name;
        std::function<juce::MemoryBlock()> bytes;
    };
    // Changes one header field and leaves the sample block as it was, so each such case has a
    // single cause.
    const auto withField = [good](int field, int32_t value) {
        auto fixture = good();
        fixture.fields[field] = value;
        return fixture.bytes();
    };
    // Each entry breaks one rule against the base: 30 bytes are fewer than 3 x 12, row bytes of 11
    // are below 4 x 3, top 5 lies under bottom 3, and hiPlane 1 with loPlane 0 means two planes,
    // which mode 3 doesn't accept.
    const BadCase cases[] = {
        { "truncated image block", [good] { auto b = good().bytes(); b.setSize(b.getSize() - 10); return b; } },
        { "block below height x row bytes", [good] { auto f = good(); f.rows.resize(30); return f.bytes(); } },
        { "row bytes below the pixels", [withField] { return withField(HandOffFixture::rowBytes, 11); } },
        { "right at left", [withField] { return withField(HandOffFixture::right, 0); } },
        { "bottom above top", [withField] { return withField(HandOffFixture::top, 5); } },
        { "negative edge", [withField] { return withField(HandOffFixture::left, -1); } },
        { "lo plane 1", [withField] { return withField(HandOffFixture::loPlane, 1); } },
        { "rgb with 2 planes", [withField] { return withField(HandOffFixture::hiPlane, 1); } },
        { "mode 7", [withField] { return withField(HandOffFixture::mode, 7); } },
        { "string count beyond the file", [] {
              juce::MemoryOutputStream out;
              // Claims 100000 bytes where nine follow, so the count must be checked against what
              // is left in the file.
              out.writeInt(100000);
              out.write("Tessaryn", 9);
              return out.getMemoryBlock();
          } },
        { "string without NUL", [good] {
              auto b = good().bytes();
              // The record opens with a four-byte count and then eight letters, which puts the
              // string's closing NUL at offset 12.
              static_cast<char*>(b.getData())[4 + 8] = 'X';
              return b;
          } },
        { "action count 0x7FFFFFFF", [good] {
              auto b = good().bytes();
              const int32_t huge = 0x7FFFFFFF;
              // The action count follows that NUL, at 4 + 9 = 13.
              std::memcpy(static_cast<char*>(b.getData()) + 13, &huge, 4);
              return b;
          } },
        { "short mask block", [good] {
              auto f = good();
              f.setMask(0, 0, 4, 3, 4, 255);
              // The mask needs 3 rows of 4 bytes, 12 in all, and has 8.
              f.maskRows.resize(8);
              return f.bytes();
          } },
        { "mask rectangle outside the image", [good] {
              auto f = good();
              // The rectangle has a sound size of 4 x 3 but starts beyond the image's right and
              // bottom edges.
              f.setMask(10, 10, 14, 13, 4, 255);
              return f.bytes();
          } },
        { "sizes above INT32_MAX", [good] {
              auto f = good();
              // Each field fits in 32 bits, but width x 3 planes is 6442450941, so a size check
              // done in 32-bit arithmetic would overflow.
              f.fields[HandOffFixture::right] = 0x7FFFFFFF;
              f.fields[HandOffFixture::bottom] = 0x7FFFFFFF;
              f.fields[HandOffFixture::rowBytes] = 0x7FFFFFFF;
              return f.bytes();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto bytes = c.bytes();
        ASSERT_TRUE(record.replaceWithData(bytes.getData(), bytes.getSize()));
        // The frame is shared by all cases, so both recorders are cleared to keep an earlier
        // ending from passing for this one.
        frame.endedWith = 0;
        frame.applied = 0;
        frame.readHandOffImage();
        EXPECT_EQ(frame.endedWith, 174);
        EXPECT_EQ(frame.applied, 0);
        EXPECT_FALSE(folder.getChildFile(".KorvData.dat").exists());
        juce::MemoryBlock left;
        ASSERT_TRUE(record.loadFileAsData(left));
        // Unlike a successful load, which consumes the record, a refused one leaves it byte for
        // byte as the host wrote it.
        EXPECT_EQ(left, bytes) << "no result was written";
        juce::MemoryBlock flagBytes;
        flag.loadFileAsData(flagBytes);
        // The flag file must also keep its four bytes unchanged.
        EXPECT_EQ(flagBytes, juce::MemoryBlock("\x20\0\0\0", 4));
    }
}
