/*
 * Tests the helpers that work on an array with one label per pixel: renumbering, counting,
 * painting, contour drawing, and the brightness comparison of colours. Negative labels stand for
 * pixels outside any segment; they keep their value, are not counted and are painted black. The
 * painting calls change the image in place and keep its alpha, while the contour call returns a
 * new image.
 */
#include "imaging/segmentation/SxLabelImages.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace labelImagesTest
{
    uint32_t packColour(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    TEST(LabelImages, RelabelAndCountFollowFirstAppearanceAndSkipNegativeLabels)
    {
        struct Case
        {
            const char* name;
            std::vector<int32_t> labels;
            std::vector<int32_t> relabelled;
            uint32_t distinct;
        };
        // In the first row 5 appears first and becomes 0, 2 becomes 1 and 0 becomes 2, so 5 2 5 0
        // 2 turns into 0 1 0 2 1. In the third, 4 and 8 become 0 and 1 around the negative
        // entries.
        const std::vector<Case> cases {
            { "row 5 2 5 0 2", { 5, 2, 5, 0, 2 }, { 0, 1, 0, 2, 1 }, 3 },
            { "row 7 7 3 9", { 7, 7, 3, 9 }, { 0, 0, 1, 2 }, 3 },
            { "negative labels stay and are not counted", { -1, 4, -3, 4, 8 }, { -1, 0, -3, 0, 1 }, 2 },
            { "only negative", { -1, -1 }, { -1, -1 }, 0 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(countDistinctLabels(c.labels.data(), 1, (int) c.labels.size()), c.distinct);
            std::vector<int32_t> labels = c.labels;
            relabelConsecutive(labels.data(), 1, (int) labels.size());
            EXPECT_EQ(labels, c.relabelled);
        }
        EXPECT_EQ(countDistinctLabels(nullptr, 3, 3), 0u);
        // There is no result to compare; the call passes by returning without touching the null
        // array.
        relabelConsecutive(nullptr, 3, 3);
    }

    TEST(LabelImages, MeanPaintTruncatesKeepsAlphaAndBlackensNegativeLabels)
    {
        SxImageRgbaBytes image(4, 1);
        const int reds[] = { 20, 21, 25, 200 };
        for (int x = 0; x < 4; ++x)
            image.setPixel(packColour(10 + x, reds[x], 2 * x, 7), x, 0);
        // The single segment has label 3, with 0 to 2 unused, so the labels need not be
        // consecutive.
        const int32_t labels[] = { 3, 3, 3, -1 };
        paintLabelsMean(labels, image);
        // Red is (20 + 21 + 25) / 3 = 22 and green (0 + 2 + 4) / 3 = 2. The 200 of the last pixel
        // has a negative label and takes no part.
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.getPixel(x, 0), packColour(10 + x, 22, 2, 7)) << x;
        EXPECT_EQ(image.getPixel(3, 0), packColour(13, 0, 0, 0));
    }

    TEST(LabelImages, RandomPaintGivesOneColourPerLabelAndBlackForNegative)
    {
        const int w = 30, h = 20;
        SxImageRgbaBytes image(w, h);
        image.fill(packColour(77, 1, 2, 3));
        std::vector<int32_t> labels((size_t) w * h);
        // Columns 0 to 2 are negative. The rest forms four bands of rows by four of columns, with
        // labels up to 3 * 4 + 3 = 15.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                labels[(size_t) y * w + x] = x < 3 ? -1 : (y / 5) * 4 + x / 8;
        // Fixes the std::rand sequence, so that the check for distinct colours does not pass or
        // fail by chance from run to run.
        std::srand(42);
        paintLabelsRandom(labels.data(), image);
        std::map<int32_t, uint32_t> colourOf;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint32_t colour = image.getPixel(x, y);
                EXPECT_EQ(colour & 0xffu, 77u) << "alpha stays";
                const int32_t label = labels[(size_t) y * w + x];
                if (label < 0)
                {
                    // The whole pixel equals 77 when the three colour bytes are 0 and just the
                    // alpha is left.
                    EXPECT_EQ(colour, 77u);
                }
                else if (! colourOf.emplace(label, colour).second)
                {
                    // Reached when the label already has an entry; emplace kept the first colour,
                    // and this pixel must match it.
                    EXPECT_EQ(colourOf[label], colour) << label;
                }
            }
        std::vector<uint32_t> colours;
        for (const auto& entry : colourOf)
            colours.push_back(entry.second);
        // std::unique compares neighbours, so equal colours have to be brought together first. It
        // returns the end when there are no repeats.
        std::sort(colours.begin(), colours.end());
        EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end()) << "labels get their own colours";
    }

    TEST(LabelImages, ContoursMarkBothSidesOfABoundaryAndNothingForTheBorder)
    {
        const int w = 6, h = 4;
        SxImageRgbaBytes image(w, h);
        image.fill(packColour(255, 100, 100, 100));
        std::vector<int32_t> labels((size_t) w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                labels[(size_t) y * w + x] = x < 3 ? 0 : 1;
        // The returned image belongs to the caller, and SxOwned frees it.
        SxOwned<SxImageRgbaBytes> drawn(drawLabelContours(labels.data(), image, { 1, 2, 3 }));
        ASSERT_NE(drawn, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool boundary = x == 2 || x == 3;
                // The triple 1, 2, 3 arrives as blue 1, green 2 and red 3, with alpha 0. Columns 2
                // and 3 lie on either side of the label change; the outer edge of the image is not
                // marked.
                EXPECT_EQ(drawn->getPixel(x, y), boundary ? packColour(0, 3, 2, 1) : packColour(255, 100, 100, 100))
                    << x << ", " << y;
            }
        EXPECT_EQ(image.getPixel(2, 0), packColour(255, 100, 100, 100)) << "the source is not changed";
    }

    TEST(LabelImages, BrightnessOrder)
    {
        const uint32_t white = packColour(255, 255, 255, 255);
        for (uint32_t other : { packColour(255, 254, 255, 255), packColour(255, 0, 0, 0), packColour(255, 255, 255, 0),
                                packColour(255, 0, 255, 255) })
        {
            EXPECT_TRUE(isBrighter(white, other));
            EXPECT_FALSE(isBrighter(other, white));
        }
        // Full green ranks above full red, so the channels do not weigh the same.
        EXPECT_TRUE(isBrighter(packColour(255, 0, 255, 0), packColour(255, 255, 0, 0)));
        EXPECT_TRUE(isBrighterFloat({ 0.0f, 255.0f, 0.0f }, { 255.0f, 0.0f, 0.0f }));
        // The order is strict: a colour is not brighter than itself, which sorting with this
        // comparison requires.
        for (uint32_t colour : { white, packColour(255, 0, 0, 0), packColour(9, 10, 20, 30) })
            EXPECT_FALSE(isBrighter(colour, colour));
        EXPECT_FALSE(isBrighterFloat({ 10.0f, 20.0f, 30.0f }, { 10.0f, 20.0f, 30.0f }));
        EXPECT_FALSE(isBrighter(packColour(0, 10, 20, 30), packColour(255, 10, 20, 30))) << "alpha takes no part";
    }
}
