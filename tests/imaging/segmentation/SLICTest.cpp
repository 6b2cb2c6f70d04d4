/*
 * Runs the SLIC segmentation on small synthetic images and checks the rules that callers rely on
 * rather than exact segment shapes. Labels must lie from 0 to one below the reported count, must
 * not depend on the thread count, and must stay untouched when the settings are refused. Hand-made
 * label arrays then drive the fragment folding and the contour drawing on their own, so their
 * results can be worked out by hand. The Lab conversion is compared with known colours.
 */
#include "imaging/segmentation/SLIC.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <set>

namespace slicTest
{
    // Builds tiles of 20 x 15 pixels with noise on top, the same for each run with the same seed.
    // Unsigned arithmetic wraps, and the masks keep each channel in its byte: the tile at x 119, y
    // 89 has base 5 * 40 + 5 * 30 = 350, which gives red 94 before noise and blue 161. Alpha is
    // 0x80, so a later check for 255 shows that it was written.
    SxImageRgbaBytes makeNoiseRaster(int width, int height, uint32_t seed)
    {
        SxImageRgbaBytes image(width, height);
        uint32_t state = seed;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                state = state * 1664525u + 1013904223u;
                const uint32_t base = (uint32_t) ((x / 20) * 40 + (y / 15) * 30);
                image.setPixel(0x80u | ((base + (state >> 28)) & 0xffu) << 8 | ((state >> 16) & 0x3fu) << 16
                                   | ((255 - base) & 0xffu) << 24,
                               x, y);
            }
        return image;
    }

    TEST(Slic, CountFormLabelsLieInRange)
    {
        // 400 superpixels on 10800 pixels would be 27 pixels each, a side of about 5, so this
        // count tests the lower bound of 10 on the step.
        for (int count : { 1, 12, 40, 400 })
        {
            SCOPED_TRACE(count);
            SxImageRgbaBytes image = makeNoiseRaster(120, 90, 3);
            std::vector<int32_t> labels(120 * 90);
            int labelCount = 0;
            SLIC slic;
            slic.segmentBySuperpixelCount(image.pixels, 120, 90, labels.data(), labelCount, count);
            ASSERT_GE(labelCount, 1);
            // The set is sorted, so its first and last entries are the smallest and largest label
            // in use.
            std::set<int32_t> used(labels.begin(), labels.end());
            EXPECT_GE(*used.begin(), 0);
            EXPECT_LT(*used.rbegin(), labelCount);
            EXPECT_GE(SLIC::stepForCount(120, 90, count), 10);
            EXPECT_EQ(SLIC::windowHalfSize(SLIC::stepForCount(120, 90, count)), SLIC::stepForCount(120, 90, count));
        }
    }

    TEST(Slic, SplitClusteringGivesTheLabelsOfOneThread)
    {
        SxImageRgbaBytes image = makeNoiseRaster(300, 200, 12);
        // The OpenCV thread count is shared by the whole process, so it is saved here and put back
        // at the end for the tests that follow.
        const int threads = cv::getNumThreads();
        auto labelsWith = [&](int threadCount, bool byCount) {
            cv::setNumThreads(threadCount);
            std::vector<int32_t> labels(300 * 200);
            int count = 0;
            SLIC slic;
            if (byCount)
                slic.segmentBySuperpixelCount(image.pixels, 300, 200, labels.data(), count, 60);
            else
                slic.segmentByStepSize(image.pixels, 300, 200, labels.data(), count, 12);
            return labels;
        };
        for (bool byCount : { true, false })
        {
            const auto single = labelsWith(1, byCount);
            // Asks for at least four threads even where OpenCV reports fewer, so that the two runs
            // do not use the same setting.
            const auto split = labelsWith(std::max(threads, 4), byCount);
            EXPECT_EQ(single, split) << (byCount ? "count form" : "step form");
        }
        cv::setNumThreads(threads);
    }

    TEST(Slic, StepFormAndSeedlessImages)
    {
        SxImageRgbaBytes image = makeNoiseRaster(100, 60, 8);
        std::vector<int32_t> labels(100 * 60);
        int labelCount = 0;
        SLIC slic;
        slic.segmentByStepSize(image.pixels, 100, 60, labels.data(), labelCount, 10);
        // The 100 x 60 image holds 60 cells of 10 x 10; the bound of 20 leaves room for fragments
        // that fold together.
        EXPECT_GE(labelCount, 20);
        for (int32_t label : labels)
            ASSERT_TRUE(label >= 0 && label < labelCount);

        struct Case
        {
            int width, height, count, step;
        };
        // The images are too thin or too small for the usual grid of seeds, or smaller than the
        // step of 500. A step of 0 selects the count form.
        for (const Case& c : { Case { 100, 2, 1, 0 }, Case { 1, 1, 5, 0 }, Case { 30, 20, 0, 500 } })
        {
            SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
            SxImageRgbaBytes small = makeNoiseRaster(c.width, c.height, 1);
            // The value 77 marks entries that were not written: it fails the check against the
            // label count as long as that count is 77 or less.
            std::vector<int32_t> out((size_t) c.width * c.height, 77);
            int count = 0;
            if (c.step != 0)
                slic.segmentByStepSize(small.pixels, c.width, c.height, out.data(), count, c.step);
            else
                slic.segmentBySuperpixelCount(small.pixels, c.width, c.height, out.data(), count, c.count);
            ASSERT_GE(count, 1);
            for (int32_t label : out)
                ASSERT_TRUE(label >= 0 && label < count);
        }

        // A count or step below 1 is refused.
        SxImageRgbaBytes small = makeNoiseRaster(30, 20, 1);
        const SxImageRgbaBytes before(small);
        for (int bad : { 0, -4 })
        {
            std::vector<int32_t> out(30 * 20, 77);
            // Starts at 5 so that the 0 expected after the first refused call shows that the count
            // was reset.
            int count = 5;
            slic.segmentBySuperpixelCount(small.pixels, 30, 20, out.data(), count, bad);
            EXPECT_EQ(count, 0);
            slic.segmentByStepSize(small.pixels, 30, 20, out.data(), count, bad);
            EXPECT_EQ(count, 0);
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int32_t v) { return v == 77; }));
            slicRandomColourImage(slic, small, bad);
            EXPECT_TRUE(small.isEqualTo(before));
        }
    }

    TEST(Slic, SmallFragmentsFoldIntoTheirNeighbour)
    {
        // 16 x 16 with K 1: fragments of at most 64 pixels fold.
        const int w = 16, h = 16;
        // 64 is a quarter of the 256 pixels that a single superpixel would cover here.
        ASSERT_EQ(SLIC::fragmentLimit(w, h, 1), 64);
        for (int size : { 64, 65 })
        {
            SCOPED_TRACE(size);
            std::vector<int32_t> labels((size_t) w * h, 5);
            // 64 pixels fill rows 12 to 15; the 65th is index 191, at row 11, column 15, and still
            // touches them from above.
            for (int i = 0; i < size; ++i)
                labels[(size_t) (255 - i)] = 9;   // the last rows, filled from the end
            std::vector<int32_t> connected;
            int count = 0;
            SLIC::enforceConnectivity(labels.data(), w, h, connected, count, 1);
            // At 64 the lower block folds into the label 0 above it and one label is left. At 65
            // it is past the limit and keeps its own label 1.
            EXPECT_EQ(count, size == 64 ? 1 : 2);
            EXPECT_EQ(connected[255], size == 64 ? 0 : 1);
        }
        // A too-small first fragment at the top-left takes label 0, and so
        // does the fragment after it.
        std::vector<int32_t> labels((size_t) w * h, 5);
        labels[0] = 9;
        std::vector<int32_t> connected;
        int count = 0;
        SLIC::enforceConnectivity(labels.data(), w, h, connected, count, 1);
        // The single pixel has no earlier neighbour to fold into, so it takes 0, and the count
        // does not move on before the next fragment.
        EXPECT_EQ(connected[0], 0);
        EXPECT_EQ(connected[1], 0);
        EXPECT_EQ(count, 1);
    }

    TEST(Slic, RandomColoursAreOpaqueAndContoursMarkOnlyLabelChanges)
    {
        SxImageRgbaBytes image = makeNoiseRaster(80, 60, 5);
        SLIC slic;
        slicRandomColourImage(slic, image, 20);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(image.getPixel(x, y) & 0xffu, 255u);

        const int w = 8, h = 6;
        std::vector<int32_t> labels((size_t) w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                labels[(size_t) y * w + x] = x < 4 ? 0 : 1;
        for (bool twoTone : { false, true })
        {
            SxImageRgbaBytes canvas(w, h);
            // The fill differs from the contour values, so any pixel still holding it was not
            // drawn on.
            canvas.fill(0x44444444u);
            if (twoTone)
                drawSegmentContoursTwoTone(canvas.pixels, labels.data(), w, h);
            else
                drawSegmentContours(canvas.pixels, labels.data(), w, h, 0xff0000ffu);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const uint32_t pixel = canvas.getPixel(x, y);
                    if (! twoTone)
                    {
                        // Column 3 is drawn first; column 4 then sees only marked pixels across.
                        EXPECT_EQ(pixel, x == 3 ? 0xff0000ffu : 0x44444444u) << x << ", " << y;
                    }
                    else
                    {
                        // The label changes between columns 3 and 4. These two take the inner
                        // tone, their outer neighbours 2 and 5 take the value 0, and the rest
                        // keeps the fill.
                        const uint32_t expected = x == 3 || x == 4 ? 0x00ffffffu : x == 2 || x == 5 ? 0u : 0x44444444u;
                        EXPECT_EQ(pixel, expected) << x << ", " << y;
                    }
                }
        }
    }

    TEST(Slic, LabOfKnownColours)
    {
        const auto white = convertRgbToLab(255, 255, 255);
        // The tolerance for a and b is wider than for L, as the rounded matrix and white point of
        // the usual formulas leave a small remainder.
        EXPECT_NEAR(white[0], 100.0, 1e-3);
        EXPECT_NEAR(white[1], 0.0, 1e-2);
        EXPECT_NEAR(white[2], 0.0, 1e-2);
        const auto black = convertRgbToLab(0, 0, 0);
        EXPECT_NEAR(black[0], 0.0, 1e-9);
        const auto red = convertRgbToLab(255, 0, 0);
        EXPECT_NEAR(red[0], 53.24, 0.05);
        EXPECT_NEAR(red[1], 80.09, 0.1);
        EXPECT_NEAR(red[2], 67.20, 0.1);
    }
}
