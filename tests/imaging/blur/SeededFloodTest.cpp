/*
 * Holds floodFromNonZeroSeeds and watershedSegment to the results of CImg's watershed. The first
 * test floods random seeds and priorities both ways and compares the labels. The segmentation test
 * rebuilds the whole chain with CImg: grey image, gradient, optional blur, seeds at local minima,
 * then the flood. Mismatched array sizes are tested separately and must change nothing.
 */
#include "imaging/blur/SxCImgFilters.h"
#include "imaging/blur/detail/SxSeededFlood.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using cimg_library::CImg;

namespace seeded_flood_test
{
    // Advances the caller's state, so the order of the calls decides the test data. The low 8 bits
    // are dropped before use.
    uint32_t nextRandom(uint32_t& state)
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    // Random seeds (about one pixel in seedEvery) and priorities on few
    // levels, so that many queued pixels tie.
    struct FloodCase
    {
        int width, height, seedEvery, levels;
    };

TEST(SeededFlood, FloodsAsCImgsWatershedDoes)
{
    for (const FloodCase c : { FloodCase { 1, 1, 1, 3 }, FloodCase { 1, 1, 1000, 3 }, FloodCase { 9, 1, 4, 2 },
                               FloodCase { 1, 11, 3, 2 }, FloodCase { 7, 5, 6, 3 }, FloodCase { 33, 17, 20, 4 },
                               FloodCase { 61, 47, 50, 1 }, FloodCase { 61, 47, 9, 256 }, FloodCase { 128, 96, 300, 5 } })
    {
        uint32_t state = (uint32_t) (c.width * 7919 + c.height * 31 + c.levels);
        CImg<unsigned int> expected(c.width, c.height, 1, 1, 0);
        CImg<float> priority(c.width, c.height, 1, 1);
        cimg_forXY(expected, x, y)
        {
            // Adding 1 keeps a seed's label from being 0, which means unlabelled. With seedEvery 1
            // each pixel is a seed.
            if (nextRandom(state) % (uint32_t) c.seedEvery == 0)
                expected(x, y) = 1 + nextRandom(state) % 200;
            // Four levels give 0, -0.25, -0.5 and -0.75. With one level all priorities are equal,
            // and the queue's order alone decides the result.
            priority(x, y) = (float) (nextRandom(state) % (uint32_t) c.levels) * -0.25f;
        }
        // The seeds must be copied before the watershed call, which overwrites expected with the
        // flooded labels.
        std::vector<uint32_t> values(expected.data(), expected.data() + expected.size());
        const std::vector<float> order(priority.data(), priority.data() + priority.size());
        expected.watershed(priority, false);

        floodFromNonZeroSeeds(values, order, c.width, c.height);
        const std::vector<uint32_t> cimgValues(expected.data(), expected.data() + expected.size());
        EXPECT_EQ(values, cimgValues) << c.width << " x " << c.height << ", seeds 1 in " << c.seedEvery << ", "
                                      << c.levels << " levels";
    }
}

TEST(SeededFlood, MismatchedSizesChangeNothing)
{
    std::vector<uint32_t> values { 0, 5, 0, 0 };
    const std::vector<uint32_t> before = values;
    // First there are 3 priorities for 4 values, then two arrays of 4 for a 3 x 2 image that needs
    // 6.
    floodFromNonZeroSeeds(values, std::vector<float>(3, 0.0f), 2, 2);
    EXPECT_EQ(values, before);
    floodFromNonZeroSeeds(values, std::vector<float>(4, 0.0f), 3, 2);
    EXPECT_EQ(values, before);
}

    // The segmentation as it was: every channel flooded by CImg on its own.
    SxImageRgbaBytes segmentedThroughCImg(const SxImageRgbaBytes& image, float threshold, float sigma)
    {
        CImg<float> grey(image.width, image.height, 1, 1);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const uint8_t* p = image.getRow(y) + x * 4;
                // The mean is cut to a whole number before scaling: 10, 20 and 31 give 61 / 3 =
                // 20, then 20 / 255. Dividing in floating point would change the gradient and
                // could move seeds.
                grey(x, y) = (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f;
            }
        // EXPECT_TRUE is used because the ASSERT macros return without a value, which a function
        // returning an image can't do.
        EXPECT_TRUE(gradientMagnitudeCImg(grey, sigma, 1.0f, false));
        const int w = image.width, h = image.height;
        CImg<unsigned char> planes;
        EXPECT_TRUE(cimgFromRgba(image, planes));
        if (sigma != 0.0f)
            planes.blur(sigma, sigma, 0.0f, 1u, false);
        cimg_forXY(grey, x, y)
        {
            // Border pixels use the neighbours of the nearest inner pixel. On an edge away from
            // the corners, one of those neighbours is the pixel itself, and e < e is false, so it
            // is never a seed. A corner isn't compared with itself and can be one. std::clamp
            // needs its lower bound not above the upper, so both sides must be at least 3.
            const int cx = std::clamp(x, 1, w - 2), cy = std::clamp(y, 1, h - 2);
            const float e = grey(x, y);
            const bool seed = e < threshold && e < grey(cx - 1, cy) && e < grey(cx + 1, cy) && e < grey(cx, cy - 1)
                              && e < grey(cx, cy + 1);
            // Clears every channel, alpha included, wherever the pixel isn't a seed.
            cimg_forC(planes, c) planes(x, y, 0, c) *= (unsigned char) (seed ? 1 : 0);
        }
        // The flood takes the highest priority first, so negating makes it start in the flattest
        // places. The seed test above needs the values before this change of sign.
        grey *= -1.0f;
        planes.watershed(grey, false);
        SxImageRgbaBytes out(image);
        EXPECT_TRUE(rgbaFromCImg(out, planes));
        return out;
    }

    // Soft blobs, with one channel black over part of the image, so that some
    // seeds are zero in it and that channel floods from fewer seeds.
    SxImageRgbaBytes blobs(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        uint32_t state = (uint32_t) (width * 131 + height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = image.getRow(y) + x * 4;
                p[0] = (uint8_t) nextRandom(state);
                // The remainder less 5 runs from -5 to 5, so this channel stays between 28 and
                // 228.
                p[1] = (uint8_t) (128 + 100 * ((x * 5 + y * 3) % 11 - 5) / 5);
                p[2] = (uint8_t) (x < width / 3 ? 0 : (x * y * 7) % 251);
                p[3] = (uint8_t) (nextRandom(state) % 256);
            }
        return image;
    }

TEST(SeededFlood, WatershedSegmentGivesTheBytesOfCImgsFlood)
{
    struct Case { int width, height; float threshold, sigma; };
    // The 3 x 3 case has a single inner pixel. A sigma of 0 skips the reference's blur of the
    // planes.
    for (const Case c : { Case { 3, 3, 1.0f, 0.0f }, Case { 5, 3, 1.0f, 0.0f }, Case { 31, 17, 0.5f, 0.0f },
                          Case { 31, 17, 0.2f, 1.5f }, Case { 64, 33, 1.0f, 0.7f }, Case { 17, 29, 0.0f, 0.0f } })
    {
        const SxImageRgbaBytes source = blobs(c.width, c.height);
        SxImageRgbaBytes segmented(source);
        ASSERT_TRUE(watershedSegment(segmented, c.threshold, c.sigma));
        const SxImageRgbaBytes expected = segmentedThroughCImg(source, c.threshold, c.sigma);
        EXPECT_TRUE(segmented.isEqualTo(expected)) << c.width << " x " << c.height << " threshold " << c.threshold
                                                   << " sigma " << c.sigma;
    }
}
}
