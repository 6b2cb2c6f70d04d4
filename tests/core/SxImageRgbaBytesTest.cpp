/*
 * Checks the life cycle, bounds and pixel layout of the RGBA raster, with shorter checks of the
 * byte mask and the float raster. Ownership runs through much of it: a raster either owns its
 * pixels or wraps the caller's memory, copies and clones own theirs, and a reference count decides
 * when release deletes a heap raster. Accesses outside the image must do no harm, and refused
 * sizes give an empty raster. Identifiers come from a counter shared by the process, so its
 * starting value is checked in a child process run from this same executable.
 */
#include "ImageTestFixtures.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "core/SxPixelLimit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    uint32_t pack(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        // Alpha is the lowest byte, so on a little-endian machine memory holds alpha, red, green,
        // blue in that order. The casts come before the shifts because a byte of 128 or more
        // shifted by 24 as an int would reach the sign bit. pack(10, 20, 30, 40) is 0x281e140a.
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Every pixel different: alpha x, red y, green x + y, blue 7.
    void fillPattern(SxImageRgbaBytes& image)
    {
        // The constant blue keeps even pixel (0, 0) non-zero, so it can be told from a cleared
        // one.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.setPixel(pack((uint8_t) x, (uint8_t) y, (uint8_t) (x + y), 7), x, y);
    }

    int countPixelsEqualTo(const SxImageRgbaBytes& image, uint32_t value)
    {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += image.getPixel(x, y) == value ? 1 : 0;
        return n;
    }

    // Lets a test see when the last release deletes a raster.
    class WatchedRaster : public SxImageRgbaBytes
    {
    public:
        WatchedRaster(int w, int h, bool& deletedFlag) : SxImageRgbaBytes(w, h), deleted(deletedFlag) {}
        ~WatchedRaster() override { deleted = true; }

    private:
        // Held by reference, so the flag must outlive the raster; the test below keeps it as a
        // local.
        bool& deleted;
    };

    const char* freshProcessVariable = "SX_RASTER_FRESH_PROCESS";
}

// Runs only inside the child process started below, where no raster exists yet.
TEST(SxRasterFreshProcess, IdentifiersStartAtOne)
{
    if (std::getenv(freshProcessVariable) == nullptr)
        GTEST_SKIP() << "runs in a fresh child process";

    // A raster without pixels also takes a number, which is why the second one is 2.
    SxImageRgbaBytes first;
    SxImageRgbaBytes second(3, 2);
    EXPECT_EQ(first.identifier, "1");
    EXPECT_EQ(second.identifier, "2");
}

TEST(SxImageRgbaBytes, TheFirstRastersOfAProcessAreNumberedOneAndTwo)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    ::setenv(freshProcessVariable, "1", 1);
    juce::ChildProcess child;
    // The filter keeps the child to this one test, since another test creating a raster first
    // would move the counter.
    const bool started = child.start(juce::StringArray { self.getFullPathName(),
                                                         "--gtest_filter=SxRasterFreshProcess.IdentifiersStartAtOne" });
    ::unsetenv(freshProcessVariable);
    // Checked only after the variable is removed, so a failed start doesn't leave it set for later
    // tests.
    ASSERT_TRUE(started);

    // Reading all output waits for the child to finish writing, so the exit code is asked for
    // afterwards.
    const auto output = child.readAllProcessOutput();
    EXPECT_EQ(child.getExitCode(), 0u) << output;
    // A skipped test also exits with 0, so the exit code alone proves little; this text appears
    // only if the test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output;
}

TEST(SxImageRgbaBytes, IdentifiersCountUpAcrossConstructorsAndClone)
{
    SxImageRgbaBytes a;
    SxImageRgbaBytes b(2, 2);
    std::vector<uint8_t> memory(16);
    SxImageRgbaBytes c(2, 2, memory.data());
    SxImageRgbaBytes d(b);
    SxImageRgbaBytes* e = b.clone();
    ASSERT_NE(e, nullptr);

    // Other tests may already have used up numbers, so the count is taken relative to the first
    // raster. clone() must use exactly one number, or e would not be start + 4.
    const int start = a.identifier.getIntValue();
    EXPECT_EQ(b.identifier, juce::String(start + 1));
    EXPECT_EQ(c.identifier, juce::String(start + 2));
    EXPECT_EQ(d.identifier, juce::String(start + 3));
    EXPECT_EQ(e->identifier, juce::String(start + 4));
    e->release();
}

TEST(SxImageRgbaBytes, ANewRasterHoldsZeroPixelsItOwns)
{
    SxImageRgbaBytes image(3, 2);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.getLineStride(), 12);
    EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 3, 2));
    EXPECT_TRUE(image.ownsPixels);
    EXPECT_FALSE(image.swappedToDisk);
    EXPECT_EQ(image.getReferenceCount(), 1);
    EXPECT_EQ(countPixelsEqualTo(image, 0), 6);

    SxImageRgbaBytes empty;
    EXPECT_EQ(empty.getPixels(), nullptr);
    EXPECT_FALSE(empty.ownsPixels);
    EXPECT_FALSE(empty.isValid());
}

TEST(SxImageRgbaBytes, ReadsOutsideTheImageAnswerZeroAndLeaveOutputsAlone)
{
    SxImageRgbaBytes image(4, 3);
    image.fill(0xffffffffu);

    // One step beyond each edge, then the extreme ints, where computing an offset before the
    // bounds check would overflow.
    const int outside[][2] = { { -1, 0 }, { 4, 0 }, { 0, -1 }, { 0, 3 }, { INT_MIN, INT_MAX } };
    for (const auto& p : outside)
    {
        EXPECT_EQ(image.getPixel(p[0], p[1]), 0u) << p[0] << ", " << p[1];
        // getPixelBytes overwrites its output with zeros outside the image, while
        // readPixelIfInside leaves it as it was.
        uint8_t bytes[4] = { 1, 2, 3, 4 };
        image.getPixelBytes(bytes, p[0], p[1]);
        EXPECT_EQ(std::memcmp(bytes, "\0\0\0\0", 4), 0);

        uint8_t untouched[4] = { 9, 8, 7, 6 };
        image.readPixelIfInside(untouched, p[0], p[1]);
        EXPECT_EQ(std::memcmp(untouched, "\x09\x08\x07\x06", 4), 0);
    }

    uint8_t inside[4] = {};
    image.readPixelIfInside(inside, 3, 2);
    EXPECT_EQ(std::memcmp(inside, "\xff\xff\xff\xff", 4), 0);
}

TEST(SxImageRgbaBytes, PixelsArePackedAlphaRedGreenBlue)
{
    SxImageRgbaBytes image(2, 2);
    const uint8_t bytes[4] = { 10, 20, 30, 40 };
    image.setPixelBytes(bytes, 1, 1);
    EXPECT_EQ(image.getPixel(1, 1), pack(10, 20, 30, 40));
    // Row 1 starts 2 * 4 = 8 bytes into the pixels, and pixel (1, 1) another 4 bytes on.
    EXPECT_EQ(std::memcmp(image.getRow(1) + 4, bytes, 4), 0);
    EXPECT_EQ(image.getRow(1), image.getPixels() + 8);
}

TEST(SxImageRgbaBytes, ReleaseDeletesOnlyAtTheLastReference)
{
    bool deleted = false;
    // On the heap because the last release deletes the object. The count starts at 1 for the
    // creator, so one retain needs two releases.
    auto* image = new WatchedRaster(2, 2, deleted);
    image->retain();
    EXPECT_EQ(image->getReferenceCount(), 2);

    image->release();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(image->getReferenceCount(), 1);

    image->release();
    EXPECT_TRUE(deleted);
}

TEST(SxImageRgbaBytes, AWrappingRasterNeverFreesTheCallersMemory)
{
    std::vector<uint8_t> memory(3 * 2 * 4, 0x5a);
    {
        // release() deletes the raster object, but the 24 bytes stay with the vector, whose
        // destructor would otherwise free them a second time.
        auto* wrapped = new SxImageRgbaBytes(3, 2, memory.data());
        EXPECT_FALSE(wrapped->ownsPixels);
        EXPECT_EQ(wrapped->getPixels(), memory.data());
        wrapped->setPixel(pack(1, 2, 3, 4), 2, 1);
        wrapped->release();
    }
    {
        SxImageRgbaBytes onStack(3, 2, memory.data());
        onStack.clear();
    }
    // Still ours and still writable (AddressSanitizer reports a free here).
    memory[23] = 1;
    // clear() on a wrapping raster writes straight through to the caller's memory, so the 0x5a is
    // gone.
    EXPECT_EQ(memory[0], 0);

    SxImageRgbaBytes nothing(3, 2, nullptr);
    EXPECT_FALSE(nothing.isValid());
}

TEST(SxImageRgbaBytes, CopiesOwnTheirPixelsAndMatchByteForByte)
{
    SxImageRgbaBytes source(5, 4);
    fillPattern(source);

    SxImageRgbaBytes copy(source);
    ASSERT_NE(copy.getPixels(), source.getPixels());
    EXPECT_TRUE(copy.ownsPixels);
    EXPECT_TRUE(copy.isEqualTo(source));

    SxImageRgbaBytes* cloned = source.clone();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getReferenceCount(), 1);
    EXPECT_TRUE(cloned->isEqualTo(source));
    cloned->setPixel(0, 4, 3);
    EXPECT_FALSE(cloned->isEqualTo(source));
    cloned->release();

    std::vector<uint8_t> memory(5 * 4 * 4);
    SxImageRgbaBytes wrapped(5, 4, memory.data());
    // Copying doesn't carry over the borrowed pointer: a copy of a wrapping raster owns its own
    // pixels.
    SxImageRgbaBytes copyOfWrapped(wrapped);
    EXPECT_TRUE(copyOfWrapped.ownsPixels);
    EXPECT_NE(copyOfWrapped.getPixels(), memory.data());
}

TEST(SxImageRgbaBytes, CopyPixelsFromFillsOnlyTheCommonArea)
{
    SxImageRgbaBytes small(2, 3);
    fillPattern(small);

    SxImageRgbaBytes big(4, 4);
    // The pattern can't produce this background, so it shows which pixels the copy left alone.
    big.fill(0xffffffffu);
    big.copyPixelsFrom(small);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.getPixel(x, y), (x < 2 && y < 3) ? small.getPixel(x, y) : 0xffffffffu) << x << "," << y;

    // A source larger than this raster writes only the part that fits.
    SxImageRgbaBytes tiny(1, 2);
    tiny.copyPixelsFrom(big);
    EXPECT_EQ(tiny.getPixel(0, 0), big.getPixel(0, 0));
    EXPECT_EQ(tiny.getPixel(0, 1), big.getPixel(0, 1));

    SxImageRgbaBytes empty;
    big.copyPixelsFrom(empty);
    EXPECT_EQ(big.getPixel(0, 0), small.getPixel(0, 0));
}

TEST(SxImageRgbaBytes, FillRectWritesOnlyInsideTheImage)
{
    struct Case { SxRect rect; int expectedCount; const char* what; };
    // Counts follow from inclusive, truncated bounds in a 10 x 6 image: columns 2 to 4 and rows 1
    // to 2 make 6, and 1.6 to 2.9 becomes columns 1 and 2. A rectangle that misses the image or is
    // reversed writes nothing, but a null or start value one stands for all 60 pixels, so a caller
    // must not use it to mean empty.
    const Case cases[] = {
        { { 2, 1, 4, 2 }, 6, "inside" },
        { { -3, -3, 1, 1 }, 4, "partly outside, top-left" },
        { { 8, 4, 20, 20 }, 4, "partly outside, bottom-right" },
        { { 120, 10, 130, 20 }, 0, "wholly right of the image" },
        { { -20, -20, -5, -5 }, 0, "wholly above-left" },
        { { 5, 1, 2, 3 }, 0, "right < left" },
        { { 1, 4, 3, 1 }, 0, "bottom < top" },
        { { 0, 0, 0, 0 }, 60, "null: the whole image" },
        { SxRect::emptyStart, 60, "empty start value: the whole image" },
        { { 1.6f, 0, 2.9f, 0 }, 2, "bounds truncated" },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaBytes image(10, 6);
        SxRect r = c.rect;
        image.fillRect(r, 0x11223344u);
        EXPECT_EQ(countPixelsEqualTo(image, 0x11223344u), c.expectedCount) << c.what;
        EXPECT_EQ(countPixelsEqualTo(image, 0), 60 - c.expectedCount) << c.what;
    }

    SxImageRgbaBytes image(10, 6);
    SxRect partly(8, 4, 20, 20);
    image.fillRect(partly, 1);
    EXPECT_TRUE(partly == SxRect(8, 4, 9, 5)) << "the caller's rect is clipped in place";
    for (int y = 4; y < 6; ++y)
        for (int x = 8; x < 10; ++x)
            EXPECT_EQ(image.getPixel(x, y), 1u);
}

TEST(SxImageRgbaBytes, RefusedSizesGiveAnEmptyRasterNeverASmallBuffer)
{
    struct Case { int w, h; const char* what; };
    // The danger is a size computed in 32 bits. 65536 * 65536 * 4 is 2^34 and wraps to 0, so a
    // tiny allocation could succeed while width and height still claimed a huge image. Two
    // negative sizes give a positive product, 10000, so testing the product alone is not enough.
    const Case cases[] = {
        { 0, 10, "zero width" },
        { 10, 0, "zero height" },
        { -3, 10, "negative width" },
        { -100, -100, "both negative: positive product" },
        { 40000, 40000, "x 4 overflows 32 bits" },
        { 65536, 65536, "x 4 wraps to zero in 32 bits" },
        { INT_MAX, 2, "product overflows 32 bits" },
        { 1, INT_MAX, "far above the pixel limit" },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaBytes image(c.w, c.h);
        EXPECT_FALSE(image.isValid()) << c.what;
        EXPECT_EQ(image.getPixels(), nullptr) << c.what;
        // Both sides go to 0 together with the null pixels, so loops over the size run no
        // iterations.
        EXPECT_EQ(image.width, 0) << c.what;
        EXPECT_EQ(image.height, 0) << c.what;
        EXPECT_EQ(image.getPixel(0, 0), 0u) << c.what;
        image.fill(0xffffffffu);    // nothing to write, nothing written
        image.fillRect(SxRect(), 1);
        image.flip(true);

        SxImageAlphaByte mask(c.w, c.h);
        EXPECT_FALSE(mask.isValid()) << c.what;
        EXPECT_EQ(mask.width, 0) << c.what;

        SxImageRgbaFloat floats(c.w, c.h);
        EXPECT_FALSE(floats.isValid()) << c.what;
        EXPECT_EQ(floats.width, 0) << c.what;
    }
}

TEST(SxImageRgbaBytes, ThePixelLimitBoundsEveryRaster)
{
    // The limit counts pixels, not bytes, and is inclusive: 100 passes while 101 or 110 fails, for
    // byte, RGBA and float rasters alike.
    ScopedPixelLimit limit(100);
    EXPECT_TRUE(SxImageRgbaBytes(10, 10).isValid());
    EXPECT_FALSE(SxImageRgbaBytes(10, 11).isValid());
    EXPECT_TRUE(SxImageAlphaByte(100, 1).isValid());
    EXPECT_FALSE(SxImageAlphaByte(101, 1).isValid());
    EXPECT_TRUE(SxImageRgbaFloat(1, 100).isValid());
    EXPECT_FALSE(SxImageRgbaFloat(1, 101).isValid());

    // Cloning a refused raster still gives an object that must be released; it is just empty. The
    // temporary it came from is gone after this line.
    SxImageRgbaBytes* none = SxImageRgbaBytes(10, 11).clone();
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isValid());
    none->release();
}

TEST(SxImageRgbaBytes, RowsAndColumnsRoundTrip)
{
    SxImageRgbaBytes image(3, 4);
    fillPattern(image);

    std::vector<uint8_t> row(3 * 4);
    image.getRowPixels(row.data(), 2);
    EXPECT_EQ(std::memcmp(row.data(), image.getRow(2), row.size()), 0);

    std::vector<uint32_t> column(4);
    image.getColumnPixels(column.data(), 1);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(column[(size_t) y], image.getPixel(1, y));

    std::vector<uint8_t> columnBytes(4 * 4);
    image.getColumnPixels(columnBytes.data(), 2);
    SxImageRgbaBytes other(3, 4);
    other.setColumnPixels(columnBytes.data(), 0);
    other.setColumnPixels(column.data(), 2);
    // Written after the columns, so row 3 replaces what they put there; the loop below therefore
    // stops at row 2.
    other.setRowPixels(row.data(), 3);
    for (int y = 0; y < 3; ++y)
    {
        EXPECT_EQ(other.getPixel(0, y), image.getPixel(2, y));
        EXPECT_EQ(other.getPixel(2, y), image.getPixel(1, y));
        EXPECT_EQ(other.getPixel(1, y), 0u);
    }
    EXPECT_EQ(other.getPixel(1, 3), image.getPixel(1, 2));

    // Columns outside the image read zeros and write nothing.
    image.getColumnPixels(column.data(), 7);
    EXPECT_EQ(column[0], 0u);
    other.setColumnPixels(column.data(), -1);
    other.setRowPixels(row.data(), 9);
}

TEST(SxImageRgbaBytes, ChannelsCopyInAndOutByNumber)
{
    SxImageRgbaBytes image(2, 2);
    image.fill(pack(1, 2, 3, 4));

    struct Case { int channel; uint8_t value; };
    // 0 to 3 select alpha, red, green and blue; the numbers tested outside that range, 7 and -1,
    // fall to blue.
    const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 7, 4 }, { -1, 4 } };
    for (const auto& c : cases)
    {
        SxImageAlphaByte mask(2, 2);
        image.getChannel(mask, c.channel);
        EXPECT_EQ(mask.getValue(1, 1), c.value) << "channel " << c.channel;
    }

    SxImageAlphaByte mask(2, 2);
    std::memset(mask.pixels, 200, 4);
    image.setChannel(mask, 2);
    EXPECT_EQ(image.getPixel(0, 1), pack(1, 2, 200, 4));
    image.setChannel(mask, 9);
    EXPECT_EQ(image.getPixel(0, 1), pack(1, 2, 200, 200));

    // A mask of another size is neither read nor written.
    SxImageAlphaByte wrongSize(3, 3);
    // The 3 x 3 mask holds zeros, so an accepted call would turn alpha from 1 to 0.
    image.setChannel(wrongSize, 0);
    image.getChannel(wrongSize, 0);
    EXPECT_EQ(image.getPixel(0, 0) & 0xff, 1u);
    EXPECT_EQ(wrongSize.getValue(0, 0), 0);
}

TEST(SxImageRgbaBytes, ClearFillAndEquality)
{
    SxImageRgbaBytes a(3, 3), b(3, 3), c(3, 2);
    a.fill(0xabcdef01u);
    EXPECT_EQ(countPixelsEqualTo(a, 0xabcdef01u), 9);
    EXPECT_FALSE(a.isEqualTo(b));
    a.clear();
    EXPECT_TRUE(a.isEqualTo(b));
    EXPECT_FALSE(a.isEqualTo(c));
}

TEST(SxImageRgbaBytes, FlipMirrorsRowsOrColumns)
{
    SxImageRgbaBytes image(3, 3);
    fillPattern(image);
    const SxImageRgbaBytes original(image);

    image.flip(true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.getPixel(x, y), original.getPixel(2 - x, y));
    EXPECT_EQ(image.getPixel(1, 0), original.getPixel(1, 0)) << "the middle column stays";

    // A second horizontal flip restores the pattern, so the next check sees the vertical flip
    // alone.
    image.flip(true);
    image.flip(false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.getPixel(x, y), original.getPixel(x, 2 - y));
}

TEST(SxImageRgbaBytes, BoundsAboveThreshold)
{
    SxImageRgbaBytes image(6, 5);
    EXPECT_TRUE(image.getBoundsAboveThreshold(0) == SxRect(6, 5, 0, 0)) << "nothing above: inverted bounds";

    // Only alpha is set in these pixels. Left and bottom come from (1, 3), top and right from (4,
    // 1); with threshold 10 the first pixel no longer counts because its alpha equals the
    // threshold.
    image.setPixel(pack(10, 0, 0, 0), 1, 3);
    image.setPixel(pack(200, 0, 0, 0), 4, 1);
    EXPECT_TRUE(image.getBoundsAboveThreshold(0) == SxRect(1, 1, 4, 3));
    EXPECT_TRUE(image.getBoundsAboveThreshold(10) == SxRect(4, 1, 4, 1)) << "strictly greater";
}

TEST(SxImageRgbaBytes, VectorAngleReadsRedMinusBlueAndGreenMinusAlpha)
{
    SxImageRgbaBytes image(2, 1);
    image.setPixel(pack(0, 100, 100, 0), 0, 0);   // vector (100, 100)
    // Equal parts of 100 give pi / 4, and (0.7, 0.2) truncates to pixel (0, 0).
    EXPECT_NEAR(image.vectorAngleAt(0.7f, 0.2f), juce::MathConstants<float>::pi / 4, 1e-6f);
    image.setPixel(pack(50, 0, 0, 0), 1, 0);      // vector (0, -50)
    EXPECT_NEAR(image.vectorAngleAt(1.0f, 0.0f), -juce::MathConstants<float>::pi / 2, 1e-6f);

    // The last entries don't fit an int or are NaN, so the range has to be tested before the
    // coordinate is converted.
    const float outside[][2] = { { -1.5f, 0 }, { 2.0f, 0 }, { 0, 1.0f }, { 3.0e20f, 0 }, { 0, -3.0e20f },
                                 { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& p : outside)
        EXPECT_EQ(image.vectorAngleAt(p[0], p[1]), 0.0f) << p[0] << ", " << p[1];
}

TEST(SxImageAlphaByte, ConstructionGreyRowsAndCheckedPixels)
{
    SxImageAlphaByte mask(4, 2);
    ASSERT_TRUE(mask.isValid());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mask.pixels[i], 0);

    SxImageRgbaBytes image(2, 1);
    image.setPixel(pack(255, 10, 20, 31), 0, 0);
    image.setPixel(pack(0, 255, 255, 254), 1, 0);
    SxImageAlphaByte grey(image);
    EXPECT_EQ(grey.getValue(0, 0), 20);
    EXPECT_EQ(grey.getValue(1, 0), 254);

    const uint8_t row[4] = { 1, 2, 3, 4 };
    mask.setRow(row, 1);
    uint8_t back[4] = {};
    mask.getRow(back, 1);
    EXPECT_EQ(std::memcmp(row, back, 4), 0);
    mask.setRow(row, 2);    // outside: ignored

    // The last argument is a marker that decides whether the write happens: 0 lets it through and
    // 255 blocks it.
    mask.setPixelChecked(9, 3, 0, 0);
    mask.setPixelChecked(8, 2, 0, 255);    // marker 255: nothing
    mask.setPixelChecked(7, 4, 0, 0);      // outside: nothing
    EXPECT_EQ(mask.getValue(3, 0), 9);
    EXPECT_EQ(mask.getValue(2, 0), 0);

    SxImageAlphaByte copy(mask);
    EXPECT_NE(copy.pixels, mask.pixels);
    EXPECT_EQ(std::memcmp(copy.pixels, mask.pixels, 8), 0);
}

TEST(SxImageAlphaByte, DrawLineSetsTheStepPixelsInsideTheMask)
{
    SxImageAlphaByte mask(8, 8);
    mask.drawLine({ 0, 0 }, { 7, 3 }, 255);    // shallow: one pixel per column
    // The row is x * 3 / 7 in integers: 2 * 3 / 7 = 0, 3 * 3 / 7 = 1, 5 * 3 / 7 = 2 and 7 * 3 / 7
    // = 3.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(mask.getValue(x, (x * 3) / 7), 255) << x;

    SxImageAlphaByte steep(8, 8);
    steep.drawLine({ 2, 7 }, { 0, 0 }, 9);     // steep: one pixel per row
    int set = 0;
    for (int i = 0; i < 64; ++i)
        set += steep.pixels[i] == 9 ? 1 : 0;
    EXPECT_EQ(set, 8);

    SxImageAlphaByte dot(4, 4);
    dot.drawLine({ 1.2f, 2.7f }, { 1.9f, 2.1f }, 5);
    EXPECT_EQ(dot.getValue(1, 2), 5);
    // Truncation would give column 0, so the test for outside has to look at the coordinate before
    // the cast.
    dot.drawLine({ -0.5f, 0.2f }, { -0.1f, 0.9f }, 6);    // same pixel, first point outside
    EXPECT_EQ(dot.getValue(0, 0), 0);

    // A line from far outside writes only the pixels that are inside.
    SxImageAlphaByte far(4, 4);
    far.drawLine({ -1.0e8f, 1 }, { 1.0e8f, 1 }, 3);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(far.getValue(x, 1), 3);
    EXPECT_EQ(far.getValue(0, 0), 0);
}

TEST(SxImageRgbaFloat, PixelsCopiesAndRectCopies)
{
    SxImageRgbaFloat image(3, 2);
    ASSERT_TRUE(image.isValid());
    EXPECT_TRUE(image.ownsPixels);
    EXPECT_EQ(image.getPixel(2, 1).v[3], 0.0f);

    image.setPixel(1, 2, 3, 4, 2, 1);
    EXPECT_EQ(image.getPixel(2, 1).v[2], 3.0f);
    EXPECT_EQ(image.getPixel(3, 1).v[0], 0.0f) << "outside reads zero";
    float out[4] = { 9, 9, 9, 9 };
    image.readPixelIfInside(out, -1, 0);
    EXPECT_EQ(out[0], 9.0f);

    SxImageRgbaFloat* copy = image.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPixel(2, 1).v[3], 4.0f);
    copy->clear();
    EXPECT_EQ(copy->getPixel(2, 1).v[3], 0.0f);
    copy->copyPixelsFrom(image);
    EXPECT_EQ(copy->getPixel(2, 1).v[0], 1.0f);
    copy->release();

    struct Case { SxRect rect; SxPoint dest; int copied; const char* what; };
    // Pixels move by the destination point minus the rectangle's left and top. In the second case
    // columns 0 and 1 land on 1 and 2 in both rows, four pixels. In the fourth, source pixel (0,
    // 0) lands on (4, 4), outside a 3 x 2 raster.
    const Case cases[] = {
        { { 2, 1, 2, 1 }, { 0, 0 }, 1, "one pixel" },
        { { 0, 0, 2, 1 }, { 1, 0 }, 4, "shifted right: one column falls off" },
        { { 0, 0, 2, 1 }, { -5, -5 }, 0, "lands wholly outside" },
        { { -4, -4, 10, 10 }, { 0, 0 }, 0, "source rect beyond the source, shifted off" },
        { { 0, 0, 1.0e20f, 1.0e20f }, { 0, 0 }, 6, "huge rect: the source's pixels only" },
        { { -3, 0, -0.5f, 1 }, { 0, 0 }, 0, "right left of column 0" },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaFloat source(3, 2), dest(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                source.setPixel(1, 1, 1, 1, x, y);
        // The rectangle is const here, so this call can't hand a truncated one back as the mask's
        // copyRectFrom does.
        dest.copyRectFrom(source, c.rect, c.dest);
        int copied = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                copied += dest.getPixel(x, y).v[0] == 1.0f ? 1 : 0;
        EXPECT_EQ(copied, c.copied) << c.what;
    }
}
