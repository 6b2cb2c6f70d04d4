/*
 * Checks the median filters against a plain reference that counts the values of each window, and
 * the strip planner against the rules its strips must keep. Tests draw a scene or fill a raster
 * with seeded noise, run a filter and compare the bytes. Images and masks are turned into one
 * common byte form first, so a single reference serves both. The in-place forms overwrite their
 * source, so the expected bytes are computed before those calls. Worker threads are tested
 * directly and also looked up in the process's thread list, to see that none outlives a call.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxMedianFilter.h"
#include "imaging/blur/detail/MedianFilterThreads.h"
#include "imaging/maths/SxSharedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace medianfiltertest
{
// A raster's bytes with its size, whatever the raster kind.
struct Bytes
{
    std::vector<uint8_t> data;
    int width = 0, height = 0, channels = 1;
};

// Copies the pixels as one block, so it relies on rows stored without padding, as the reference's
// indexing does too.
Bytes bytesOf(const SxImageRgbaBytes& image)
{
    return { { image.pixels, image.pixels + (size_t) image.width * image.height * 4 }, image.width, image.height, 4 };
}

Bytes bytesOf(const SxImageAlphaByte& mask)
{
    return { { mask.pixels, mask.pixels + (size_t) mask.width * mask.height }, mask.width, mask.height, 1 };
}

// The source rows or columns that the window lo..hi covers, each with how
// often it is counted: the edge ones repeat outward.
std::vector<std::pair<int, int>> windowRepeats(int lo, int hi, int size)
{
    // For lo = -2, hi = 2 and size 4 the result is row 0 three times and rows 1 and 2 once each.
    // The counts add up to hi - lo + 1. The window must touch the raster, or there is no edge
    // entry to add to; a centre inside the raster ensures that.
    std::vector<std::pair<int, int>> repeats;
    for (int i = std::max(lo, 0); i <= std::min(hi, size - 1); ++i)
        repeats.push_back({ i, 1 });
    if (lo < 0)
        repeats.front().second += -lo;
    // Both edges may apply to the same entry: with size 1 and a radius of 2, the single row is
    // counted 1 + 2 + 2 = 5 times.
    if (hi > size - 1)
        repeats.back().second += hi - (size - 1);
    return repeats;
}

// The median of every (2r + 1)^2 window, edges repeated outward: the window's
// values counted, then the middle one of them in order.
Bytes referenceMedian(const Bytes& source, int r)
{
    Bytes out = source;
    // The zero-based rank of the median: (2r + 1)^2 values have 2r^2 + 2r below the middle one.
    // For r = 1 that is 4, the fifth of nine.
    const int middle = 2 * r * r + 2 * r;
    for (int y = 0; y < source.height; ++y)
    {
        const auto rows = windowRepeats(y - r, y + r, source.height);
        for (int x = 0; x < source.width; ++x)
        {
            const auto columns = windowRepeats(x - r, x + r, source.width);
            for (int c = 0; c < source.channels; ++c)
            {
                // A source pixel is counted as often as its row repeats times its column repeats,
                // so a corner pixel under r = 1 counts 2 x 2 = 4 times in its own window.
                long long counts[256] = {};
                for (const auto& row : rows)
                    for (const auto& column : columns)
                        counts[source.data[((size_t) row.first * source.width + column.first) * source.channels + c]] +=
                            (long long) row.second * column.second;
                long long seen = 0;
                int value = 0;
                // Stops at the first value whose running count passes the rank. The counts add up
                // to the whole window, which is more than the rank, so value stays below 256.
                while (seen + counts[value] <= middle)
                    seen += counts[value++];
                out.data[((size_t) y * source.width + x) * source.channels + c] = (uint8_t) value;
            }
        }
    }
    return out;
}

// Restarts the shared generator, so the same seed and size give the same bytes whatever ran
// before. Floats below 1 scale to at most just under 256 and fit the byte.
void fillWithNoise(uint8_t* pixels, size_t count, int32_t seed)
{
    seedSharedRandom(seed);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (uint8_t) (sharedRandomFloat() * 256.0f);
}

SxImageRgbaBytes noiseImage(int w, int h, int32_t seed)
{
    SxImageRgbaBytes image(w, h);
    fillWithNoise(image.pixels, (size_t) w * h * 4, seed);
    return image;
}

SxImageAlphaByte noiseMask(int w, int h, int32_t seed)
{
    SxImageAlphaByte mask(w, h);
    fillWithNoise(mask.pixels, (size_t) w * h, seed);
    return mask;
}

// Rasters drawn by a test: a background and a bright rectangle.
struct Scene
{
    const char* name;
    int width, height;
    uint8_t background, bright;
    int left, top, right, bottom; // inclusive bounds of the bright area; left > right: none
    int radius;
    // Tells whether any pixel of the filtered mask still has the bright value. For constant scenes
    // bright equals the background, so it is true.
    bool brightSurvives;
};

// All channels of a pixel get the same value, alpha included, so an image and a mask drawn from
// one scene carry the same picture.
void draw(uint8_t* pixels, int channels, const Scene& s)
{
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            const bool inside = x >= s.left && x <= s.right && y >= s.top && y <= s.bottom;
            std::memset(pixels + ((size_t) y * s.width + x) * channels, inside ? s.bright : s.background,
                        (size_t) channels);
        }
}

// Names of the process's threads as the kernel shows them.
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    // Linux lists each thread of the process as a directory here. Where that cannot be opened, the
    // list stays empty.
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
        {
            // Skips the entries for the directory itself and its parent.
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}

// The kernel keeps only the first 15 characters of a thread name, so the full worker names would
// never match. The 12-character prefix survives the cut and covers both the colour and the alpha
// worker.
bool anyMedianWorkerAlive()
{
    const auto names = threadNames();
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& n) { return n.rfind("MedianFilter", 0) == 0; });
}

TEST(MedianFilterTest, SmallCasesMatchTheNaiveMedianForImagesAndMasks)
{
    const Scene scenes[] = {
        { "constant, radius 0", 9, 7, 77, 77, 1, 1, 0, 0, 0, true },
        { "constant, radius 1", 9, 7, 77, 77, 1, 1, 0, 0, 1, true },
        { "constant, radius 3", 9, 7, 200, 200, 1, 1, 0, 0, 3, true },
        { "constant, radius 6 (window beyond the image)", 9, 7, 13, 13, 1, 1, 0, 0, 6, true },
        { "single pixel, radius 0", 9, 9, 0, 255, 4, 4, 4, 4, 0, true },
        { "single pixel, radius 1", 9, 9, 0, 255, 4, 4, 4, 4, 1, false },
        { "single corner pixel, radius 1", 9, 9, 0, 255, 0, 0, 0, 0, 1, false },
        { "line 2 wide, radius 1", 12, 10, 0, 255, 5, 0, 6, 9, 1, true },
        { "line 2 wide, radius 2", 12, 10, 0, 255, 5, 0, 6, 9, 2, false },
    };
    for (const auto& s : scenes)
    {
        SCOPED_TRACE(s.name);
        SxImageRgbaBytes image(s.width, s.height);
        SxImageAlphaByte mask(s.width, s.height);
        draw(image.pixels, 4, s);
        draw(mask.pixels, 1, s);

        SxImageRgbaBytes imageOut(s.width, s.height);
        SxImageAlphaByte maskOut(s.width, s.height);
        medianFilterRgba(imageOut, image, s.radius);
        medianFilterAlpha(maskOut, mask, s.radius);
        EXPECT_EQ(bytesOf(imageOut).data, referenceMedian(bytesOf(image), s.radius).data);
        EXPECT_EQ(bytesOf(maskOut).data, referenceMedian(bytesOf(mask), s.radius).data);

        const bool anyBright = std::find(maskOut.pixels, maskOut.pixels + s.width * s.height, s.bright)
                               != maskOut.pixels + s.width * s.height;
        // Checked apart from the reference, so a mistake shared by the filter and the reference
        // would still show.
        EXPECT_EQ(anyBright, s.brightSurvives);
        if (s.radius == 0)
        {
            EXPECT_EQ(bytesOf(imageOut).data, bytesOf(image).data);
            EXPECT_EQ(bytesOf(maskOut).data, bytesOf(mask).data);
        }

        // Source and destination are the same raster here. This comes last because it destroys the
        // sources that the checks above need.
        medianFilterRgba(image, image, s.radius);
        medianFilterAlpha(mask, mask, s.radius);
        EXPECT_EQ(bytesOf(image).data, bytesOf(imageOut).data) << "in place";
        EXPECT_EQ(bytesOf(mask).data, bytesOf(maskOut).data) << "in place";
    }
}

TEST(MedianFilterTest, EveryChannelOfNoiseMatchesTheNaiveMedianAlphaIncluded)
{
    // The image and the mask have swapped, unequal sides, so a mix-up of width and height cannot
    // pass unnoticed.
    for (int r : { 1, 2, 5 })
    {
        SCOPED_TRACE(r);
        const auto image = noiseImage(23, 17, 5 + r);
        SxImageRgbaBytes out(23, 17);
        medianFilterRgba(out, image, r);
        EXPECT_EQ(bytesOf(out).data, referenceMedian(bytesOf(image), r).data);

        const auto mask = noiseMask(17, 23, 50 + r);
        SxImageAlphaByte maskOut(17, 23);
        medianFilterAlpha(maskOut, mask, r);
        EXPECT_EQ(bytesOf(maskOut).data, referenceMedian(bytesOf(mask), r).data);
    }
}

TEST(MedianFilterTest, StripsOverlapByTwiceTheRadiusAndStayWithinTheBudget)
{
    // This width needs several strips at radius 7, which exercises the first, an inner and the
    // last strip.
    const auto strips = planMedianStrips(1200, 7, medianStripMemoryBudget);
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_EQ(strips.front().firstColumn, 0);
    // Only the outer edges of the image repeat their pixels; an inner edge has real neighbours in
    // the next strip.
    EXPECT_TRUE(strips.front().padLeft);
    EXPECT_TRUE(strips.back().padRight);
    EXPECT_EQ(strips.back().firstColumn + strips.back().width, 1200);
    for (size_t i = 0; i < strips.size(); ++i)
    {
        // The budget divided by the bytes of one histogram is the widest strip allowed.
        EXPECT_LE(strips[i].width, medianStripMemoryBudget / medianHistogramBytes);
        if (i > 0)
        {
            // A column needs r neighbours on either side. With an overlap of 2r, one strip's
            // complete columns end r before its right edge, exactly where the next strip's begin,
            // so no column is lost or done twice.
            EXPECT_EQ(strips[i - 1].firstColumn + strips[i - 1].width - strips[i].firstColumn, 14);
            EXPECT_FALSE(strips[i].padLeft);
        }
        if (i + 1 < strips.size())
        {
            EXPECT_FALSE(strips[i].padRight);
        }
    }

    // Images no wider than 2r, and radii whose overlap a budgeted strip
    // cannot hold, take one strip over the whole width.
    struct OneStrip { int width, radius; };
    // Widths 10, 16 and 480 are at most 2r, with 16 and 480 exactly on the limit. Width 700
    // exceeds 2r = 600, but falls under the overlap rule.
    for (const auto& c : { OneStrip { 10, 8 }, OneStrip { 16, 8 }, OneStrip { 700, 300 }, OneStrip { 480, 240 } })
    {
        SCOPED_TRACE(std::to_string(c.width) + " at r = " + std::to_string(c.radius));
        const auto one = planMedianStrips(c.width, c.radius, medianStripMemoryBudget);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].width, c.width);
        EXPECT_TRUE(one[0].padLeft && one[0].padRight);
    }

    // Large radii on wide images: finitely many strips, each writing columns.
    for (int r : { 240, 241, 300 })
    {
        SCOPED_TRACE(r);
        const auto wide = planMedianStrips(5000, r, medianStripMemoryBudget);
        ASSERT_GE(wide.size(), 2u);
        // A strip advances by its width less 2r, so one barely wider than the overlap would creep
        // along: at r = 240, strips of 481 columns would need about 4500 steps. The upper bound
        // rules that out.
        EXPECT_LE(wide.size(), 10u);
        for (size_t i = 1; i < wide.size(); ++i)
            EXPECT_EQ(wide[i - 1].firstColumn + wide[i - 1].width - wide[i].firstColumn, 2 * r);
        EXPECT_EQ(wide.back().firstColumn + wide.back().width, 5000);
    }
}

TEST(MedianFilterTest, StripedAndOversizedCasesMatchTheNaiveMedian)
{
    struct Case { int width, height, radius; };
    // One case each for several strips, for a window of 17 that is larger than the image, and for
    // an overlap too large for the budget.
    for (const auto& c : { Case { 1200, 37, 7 }, Case { 10, 9, 8 }, Case { 700, 20, 300 } })
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at r = "
                     + std::to_string(c.radius));
        const auto image = noiseImage(c.width, c.height, c.width + c.radius);
        SxImageRgbaBytes out(c.width, c.height);
        medianFilterRgba(out, image, c.radius);
        EXPECT_EQ(bytesOf(out).data, referenceMedian(bytesOf(image), c.radius).data);
    }
}

TEST(MedianFilterTest, AWideMaskMatchesTheNaiveMedian)
{
    const auto mask = noiseMask(40000, 3, 40000);
    SxImageAlphaByte out(40000, 3);
    medianFilterAlpha(out, mask, 1);
    EXPECT_EQ(bytesOf(out).data, referenceMedian(bytesOf(mask), 1).data);
}

TEST(MedianFilterTest, TwoPartFormMatchesTheOnePartMedianOnEveryRow)
{
    struct Case { int width, height, radius; };
    // The radii 25 and 40 lie on either side of 30, half the height, so the second window reaches
    // across more than a whole half. Heights 1 and 2 leave little or nothing to divide.
    const Case cases[] = { { 300, 60, 25 }, { 300, 60, 40 }, { 31, 1, 3 }, { 31, 2, 3 }, { 31, 2, 1 }, { 40, 5, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at r = "
                     + std::to_string(c.radius));
        auto image = noiseImage(c.width, c.height, c.height * 3 + c.radius);
        // Taken before the call, which overwrites the image.
        const auto expected = referenceMedian(bytesOf(image), c.radius);
        medianFilterRgbaTwoPart(image, c.radius);
        EXPECT_EQ(bytesOf(image).data, expected.data);

        auto mask = noiseMask(c.width, c.height, c.height * 7 + c.radius);
        const auto expectedMask = referenceMedian(bytesOf(mask), c.radius);
        medianFilterAlphaTwoPart(mask, c.radius);
        EXPECT_EQ(bytesOf(mask).data, expectedMask.data);

        // The whole image was compared above; this repeats the rows around the middle so that a
        // failure names the row where the halves meet.
        if (c.height == 60 && c.radius == 25)
        {
            const size_t rowBytes = (size_t) c.width * 4;
            for (int row = 29; row <= 31; ++row)
                EXPECT_TRUE(std::equal(image.pixels + row * rowBytes, image.pixels + (row + 1) * rowBytes,
                                       expected.data.begin() + (long) (row * rowBytes)))
                    << "seam row " << row;
        }
        // The call must have waited for its threads, since one still running could write to the
        // raster after the return.
        EXPECT_FALSE(anyMedianWorkerAlive());
    }
}

TEST(MedianFilterTest, WorkersCarryTheirNamesAndFilterTheirPart)
{
    auto part = noiseImage(20, 12, 3);
    const auto expected = referenceMedian(bytesOf(part), 2);
    // The worker filters the raster it is given in place, so the result appears in part itself.
    MedianFilterColorThread colour(part, 2);
    EXPECT_EQ(colour.getThreadName(), juce::String("MedianFilterColorThread"));
    ASSERT_TRUE(colour.startThread());
    // A timeout of -1 waits without limit. The pixels may be read only after this, while no thread
    // is writing them.
    ASSERT_TRUE(colour.waitForThreadToExit(-1));
    EXPECT_EQ(bytesOf(part).data, expected.data);

    auto maskPart = noiseMask(12, 20, 4);
    const auto expectedMask = referenceMedian(bytesOf(maskPart), 3);
    MedianFilterAlphaThread alpha(maskPart, 3);
    EXPECT_EQ(alpha.getThreadName(), juce::String("MedianFilterAlphaThread"));
    ASSERT_TRUE(alpha.startThread());
    ASSERT_TRUE(alpha.waitForThreadToExit(-1));
    EXPECT_EQ(bytesOf(maskPart).data, expectedMask.data);
}

TEST(MedianFilterTest, BadInputDoesNothingOrClipsToTheSharedArea)
{
    // Empty rasters on either side.
    SxImageRgbaBytes empty;
    auto image = noiseImage(8, 6, 1);
    const auto before = bytesOf(image);
    // An empty source must leave the destination untouched, so the image can go on serving as the
    // source for the checks below.
    medianFilterRgba(image, empty, 2);
    EXPECT_EQ(bytesOf(image).data, before.data);
    medianFilterRgba(empty, image, 2);
    medianFilterRgbaTwoPart(empty, 2);
    SxImageAlphaByte emptyMask;
    medianFilterAlphaTwoPart(emptyMask, 3);
    // Null pointers come with plausible sizes here, so the sizes alone cannot reveal that there is
    // nothing to filter.
    medianFilterInStrips(nullptr, nullptr, 10, 10, 10, 10, 1, 1, medianStripMemoryBudget);

    // A negative radius copies.
    SxImageRgbaBytes copy(8, 6);
    medianFilterRgba(copy, image, -4);
    EXPECT_EQ(bytesOf(copy).data, before.data);

    // Destinations of another size get the shared area of the source's median.
    const auto expected = referenceMedian(before, 2);
    struct Size { int width, height; };
    // Smaller on both sides, larger on both, and narrower but taller, so each side is clipped on
    // its own.
    for (const auto& size : { Size { 5, 4 }, Size { 12, 9 }, Size { 3, 10 } })
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        SxImageRgbaBytes out(size.width, size.height);
        // A recognisable filler shows whether pixels outside the shared area were written.
        out.fill(0x11223344u);
        medianFilterRgba(out, image, 2);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                const bool shared = x < 8 && y < 6;
                uint32_t want = 0x11223344u;
                // Copies the four bytes as they lie in memory, so the comparison does not depend
                // on channel order.
                if (shared)
                    std::memcpy(&want, expected.data.data() + ((size_t) y * 8 + x) * 4, 4);
                ASSERT_EQ(out.getPixel(x, y), want) << x << ", " << y;
            }
    }
}

// The small windows go to OpenCV's sorting networks; the strip road they
// replace (one strip, both edges repeated) is the reference, byte for byte,
// on odd sizes, single pixels and lines, where the edges fill most windows.
TEST(MedianFilterTest, SmallWindowsGiveTheStripRoadBytes)
{
    // Sizes go down to a single pixel, whose 5 x 5 window is that one value counted 25 times.
    const struct
    {
        int width, height;
    } sizes[] = { { 1, 1 }, { 1, 9 }, { 13, 1 }, { 2, 2 }, { 3, 5 }, { 17, 11 }, { 33, 4 }, { 250, 37 } };
    unsigned seed = 3;
    for (const auto& size : sizes)
        for (int r : { 1, 2 })
        {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " r " << r);
            const auto image = noiseImage(size.width, size.height, seed++);
            SxImageRgbaBytes ours(size.width, size.height), strip(size.width, size.height);
            medianFilterRgba(ours, image, r);
            // The strides are in bytes, hence four per pixel here and one per pixel for the mask
            // below. The two flags mark both sides as true image edges, which lets one strip stand
            // for the whole image.
            medianFilterStrip(image.pixels, strip.pixels, size.width, size.height, size.width * 4, size.width * 4, r, 4,
                              true, true);
            EXPECT_EQ(bytesOf(ours).data, bytesOf(strip).data);

            const auto mask = noiseMask(size.width, size.height, seed++);
            SxImageAlphaByte oursMask(size.width, size.height), stripMask(size.width, size.height);
            medianFilterAlpha(oursMask, mask, r);
            medianFilterStrip(mask.pixels, stripMask.pixels, size.width, size.height, size.width, size.width, r, 1, true,
                              true);
            EXPECT_EQ(bytesOf(oursMask).data, bytesOf(stripMask).data);
        }
}

} // namespace medianfiltertest
