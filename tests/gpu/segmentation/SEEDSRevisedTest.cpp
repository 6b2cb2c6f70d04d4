/*
 * Tests the superpixel segmenters SEEDSRevised and SEEDSRevisedMeanPixels on small images made in
 * memory. A test builds an image, constructs a segmenter with the GPU Lab converter, calls
 * initialize and then iterate, and reads the labels back. The constructor alone settles the grid,
 * so level and superpixel counts can be read before initialize. Where the two classes must agree
 * they go through the same checks, and the mean-pixel class is also compared with sums and
 * energies worked out here from a separate Lab copy.
 */
#include "../GpuTestSupport.h"

#include "gpu/ops/LabOps.h"
#include "gpu/segmentation/SxSeedsLab.h"
#include "imaging/segmentation/SEEDSRevised.h"
#include "imaging/segmentation/SEEDSRevisedMeanPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace seedsRevisedTest
{
    // Colours are packed with alpha in the low byte, so 0x808080ff is an opaque mid grey.
    RasterPtr makeFlat(int width, int height, uint32_t colour)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        image->fill(colour);
        return image;
    }

    // Colour a left of splitColumn, colour b from it on.
    RasterPtr makeSplit(int width, int height, int splitColumn)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(x < splitColumn ? 0x204080ffu : 0x40d0f0ffu, x, y);
        return image;
    }

    // Copies the labels, so a result can be compared after its segmenter is gone. A null label
    // pointer gives an empty vector, which expectValidLabels reports as a size mismatch when the
    // image has pixels.
    std::vector<int32_t> labelsOf(const SEEDSRevised& seeds)
    {
        const int32_t* labels = seeds.getLabels();
        if (labels == nullptr)
            return {};
        return { labels, labels + (size_t) seeds.getWidth() * seeds.getHeight() };
    }

    // Passes when there is one label per pixel and each is below the superpixel count; with 24
    // superpixels the valid labels are 0 to 23. A superpixel that owns no pixel is not reported.
    // The ASSERT macros return without a value, so this function has to be void.
    void expectValidLabels(const SEEDSRevised& seeds, const char* name)
    {
        const std::vector<int32_t> labels = labelsOf(seeds);
        ASSERT_EQ(labels.size(), (size_t) seeds.getWidth() * seeds.getHeight()) << name;
        ASSERT_GE(seeds.getNumberOfSuperpixels(), 1) << name;
        for (int32_t label : labels)
        {
            ASSERT_GE(label, 0) << name;
            ASSERT_LT(label, seeds.getNumberOfSuperpixels()) << name;
        }
    }

    // Rows on which the labels change between columns 129 and 130.
    double shareOfRowsSplitAt130(const SEEDSRevised& seeds)
    {
        // The pointer is indexed without a check, so the segmenter must have labels and its image
        // must be at least 131 columns wide. The result is a share from 0 to 1: 180 split rows out
        // of 200 give 0.9.
        const int32_t* labels = seeds.getLabels();
        int split = 0;
        for (int y = 0; y < seeds.getHeight(); ++y)
            split += labels[(size_t) y * seeds.getWidth() + 129] != labels[(size_t) y * seeds.getWidth() + 130];
        return (double) split / seeds.getHeight();
    }

    // The block levels alone: pixels never move.
    template <typename Base>
    class BlocksOnly : public Base
    {
    public:
        using Base::Base;
        // Replaces the pixel step of whichever class is the base, so that differing labels could
        // only come from the block moves.
        void updatePixel(int, int) override {}
    };

    // The top-level block is the smallest block doubled once for each further level, and the
    // superpixels are the whole top-level blocks that fit into the image.
    TEST(GpuSeeds, ParameterSearchChoosesBlocksAndLevels)
    {
        GpuTestSession session;
        struct Case
        {
            int width, height, wanted, blockWidth, blockHeight, levels, superpixels;
        };
        // For 300 x 200 the 3 x 3 block grows over 5 levels to 48 x 48, which fits 6 x 4 times and
        // gives 24. For 800 x 600 the 2 x 2 block grows over 6 levels to 64 x 64, which fits 12 x
        // 9 times, so 108 superpixels result although 100 were asked for.
        for (const Case& c : { Case { 300, 200, 24, 3, 3, 5, 24 }, Case { 1000, 500, 50, 3, 3, 6, 50 },
                               Case { 800, 600, 100, 2, 2, 6, 108 }, Case { 640, 480, 1, 3, 2, 8, 1 },
                               Case { 640, 480, 400, 4, 3, 4, 400 } })
        {
            SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height) + ", K " + juce::String(c.wanted));
            const auto image = makeFlat(c.width, c.height, 0x808080ffu);
            SEEDSRevised seeds(*image, convertRgbToLabForSeeds, c.wanted, 5, 0, 0.0f);
            ASSERT_TRUE(seeds.isReady());
            EXPECT_EQ(seeds.getMinimumBlockWidth(), c.blockWidth);
            EXPECT_EQ(seeds.getMinimumBlockHeight(), c.blockHeight);
            EXPECT_EQ(seeds.getNumberOfLevels(), c.levels);
            EXPECT_EQ(seeds.getNumberOfSuperpixels(), c.superpixels);
            for (int level = 1; level <= c.levels; ++level)
            {
                // Level 1 is the smallest block, hence the shift by level - 1: a width of 3 gives
                // 3, 6, 12, 24 and 48 on levels 1 to 5.
                const int bw = c.blockWidth << (level - 1), bh = c.blockHeight << (level - 1);
                EXPECT_EQ(seeds.blockWidthAtLevel(level), bw);
                EXPECT_EQ(seeds.blockHeightAtLevel(level), bh);
                EXPECT_EQ(seeds.columnsAtLevel(level), c.width / bw);
                EXPECT_EQ(seeds.rowsAtLevel(level), c.height / bh);
            }
        }
    }

    // With no spatial term every distance to a flat superpixel's mean is 0.
    TEST(GpuSeeds, UniformImageKeepsTheRegularGrid)
    {
        GpuTestSession session;
        const auto image = makeFlat(300, 200, 0x5090c0ffu);
        for (bool meanPixels : { false, true })
        {
            SCOPED_TRACE(meanPixels ? "mean pixels" : "histograms");
            std::unique_ptr<SEEDSRevised> seeds;
            if (meanPixels)
                seeds.reset(new SEEDSRevisedMeanPixels(*image, convertRgbToLabForSeeds, 24, 5, 0, 0.0f, 0.0f));
            else
                seeds.reset(new SEEDSRevised(*image, convertRgbToLabForSeeds, 24, 5, 0, 0.0f));
            seeds->initialize();
            seeds->iterate(2);
            // Level 0 is the pixel level, one below the smallest blocks.
            EXPECT_EQ(seeds->getCurrentLevel(), 0);
            const std::vector<int32_t> labels = labelsOf(*seeds);
            ASSERT_EQ(labels.size(), 300u * 200u);
            // The 48 x 48 blocks form 6 columns and 4 rows, and the two min calls give the
            // leftover pixels to the last column and row. At (295, 199) the divisions give 6 and
            // 4, which are held at 5 and 3, so the label is 3 * 6 + 5 = 23.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    ASSERT_EQ(labels[(size_t) y * 300 + x], std::min(y / 48, 3) * 6 + std::min(x / 48, 5))
                        << x << ", " << y;
        }
    }

    // The colour edge at column 130 lies on no block boundary: the top-level blocks meet at 96 and
    // 144, the smallest ones at 129 and 132. Block moves alone cannot place it, so the pixel step
    // has to part column 129 from 130 and 131. Each class runs twice because equal input must give
    // equal labels.
    TEST(GpuSeeds, TwoColoursSplitAtTheirBoundaryRepeatably)
    {
        GpuTestSession session;
        const auto image = makeSplit(300, 200, 130);
        for (bool meanPixels : { false, true })
        {
            SCOPED_TRACE(meanPixels ? "mean pixels" : "histograms");
            std::vector<int32_t> first;
            for (int run = 0; run < 2; ++run)
            {
                std::unique_ptr<SEEDSRevised> seeds;
                if (meanPixels)
                    seeds.reset(new SEEDSRevisedMeanPixels(*image, convertRgbToLabForSeeds, 24, 5, 1, 0.1f, 0.25f));
                else
                    seeds.reset(new SEEDSRevised(*image, convertRgbToLabForSeeds, 24, 5, 1, 0.1f));
                seeds->initialize();
                seeds->iterate(2);
                expectValidLabels(*seeds, "split");
                // Up to a tenth of the rows may miss the edge.
                EXPECT_GE(shareOfRowsSplitAt130(*seeds), 0.9);
                if (run == 0)
                    first = labelsOf(*seeds);
                else
                    EXPECT_EQ(labelsOf(*seeds), first) << "the same labels run to run";
            }
        }
    }

    // This constructor takes the level count and the block size directly instead of a wanted
    // superpixel count.
    TEST(GpuSeeds, OneLevelMakesTheSmallestBlocksTheSuperpixels)
    {
        GpuTestSession session;
        const auto image = makeSplit(90, 60, 40);
        SEEDSRevised seeds(*image, convertRgbToLabForSeeds, 1, 3, 3, 5, 0, 0.0f);
        EXPECT_EQ(seeds.getNumberOfSuperpixels(), 30 * 20);
        seeds.initialize();
        EXPECT_EQ(seeds.getCurrentLevel(), 0) << "initialize expands the blocks to pixels";
        const std::vector<int32_t> grid = labelsOf(seeds);
        // Labels run row by row: the pixel at column 40, row 10 lies in block column 13 and block
        // row 3, which gives 3 * 30 + 13 = 103.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x)
                ASSERT_EQ(grid[(size_t) y * 90 + x], (y / 3) * 30 + x / 3);
        seeds.iterate(1);
        expectValidLabels(seeds, "one level");
        EXPECT_GE(seeds.getCurrentLevel(), 0);
    }

    // Recomputes the energy of the pixel at row 10, column 20. It is the squared distance to the
    // superpixel's mean, with colour divided by 3 * 255 * 255 = 195075 and position by 96 * 96 +
    // 64 * 64 = 13312, so that both parts are on a comparable scale before the weight blends them.
    TEST(GpuSeeds, MeanPixelEnergiesFollowTheSpatialWeight)
    {
        GpuTestSession session;
        const auto image = makeNoiseImage(96, 64, 5);
        // The conversion works in place, so it is given a copy and the segmenter still receives
        // the original colours.
        const auto lab = copyOf(*image);
        ASSERT_TRUE(convertRgbToLabGpu(*lab));
        // 0 and -1 must both switch the spatial term off, 1 leaves nothing but the spatial term,
        // and 0.25 counts position a quarter and colour three quarters.
        for (float weight : { 0.0f, -1.0f, 1.0f, 0.25f })
        {
            SCOPED_TRACE(weight);
            SEEDSRevisedMeanPixels seeds(*image, convertRgbToLabForSeeds, 2, 2, 5, 3, 0, 0.0f, weight);
            seeds.initialize();
            seeds.iterate(0);
            ASSERT_TRUE(seeds.meansReady());
            const int label = seeds.getLabels()[10 * 96 + 20];
            // Sums 0 to 2 belong to pixel bytes 3, 2 and 1, sum 3 to the column and sum 4 to the
            // row. Byte 0 is alpha and takes no part.
            const auto sums = seeds.superpixelFeatureSums(label);
            const float n = (float) seeds.superpixelPixelCount(label);
            const uint8_t* p = lab->getRow(10) + 20 * 4;
            const float colour = (std::pow(sums[0] / n - p[3], 2.0f) + std::pow(sums[1] / n - p[2], 2.0f)
                                  + std::pow(sums[2] / n - p[1], 2.0f))
                                 / (3.0f * 65025.0f);
            const float spatial = (std::pow(sums[4] / n - 10.0f, 2.0f) + std::pow(sums[3] / n - 20.0f, 2.0f))
                                  / (96.0f * 96.0f + 64.0f * 64.0f);
            const float expected = weight > 0.0f ? weight * spatial + (1.0f - weight) * colour : colour;
            // The energy calls name a superpixel by its row and column in the top-level grid, so
            // the label is split by the number of columns there.
            const int columns = seeds.columnsAtLevel(seeds.getNumberOfLevels());
            EXPECT_NEAR(seeds.pixelOwnEnergy(10, 20, label / columns, label % columns), expected, 1e-6f);
            EXPECT_FLOAT_EQ(seeds.pixelNeighbourEnergy(10, 20, label / columns, label % columns),
                            seeds.pixelOwnEnergy(10, 20, label / columns, label % columns));
        }
    }

    // Feeds chosen distances straight to pixelMoveGain: first the one to the pixel's own
    // superpixel, then the one to the neighbour's. The gain is their difference, so a positive
    // value favours the move and equal distances give 0.
    TEST(GpuSeeds, MeanPixelGainIsTheDropInDistance)
    {
        GpuTestSession session;
        const auto image = makeSplit(60, 40, 30);
        SEEDSRevisedMeanPixels plain(*image, convertRgbToLabForSeeds, 2, 2, 5, 2, 0, 0.0f, 0.0f);
        plain.initialize();
        plain.iterate(0);
        EXPECT_FLOAT_EQ(plain.pixelMoveGain(5, 5, 5, 6, 0.5f, 0.2f), 0.3f) << "moves when the neighbour is nearer";
        EXPECT_FLOAT_EQ(plain.pixelMoveGain(5, 5, 5, 6, 0.2f, 0.5f), -0.3f);
        EXPECT_FLOAT_EQ(plain.pixelMoveGain(5, 5, 5, 6, 0.2f, 0.2f), 0.0f);

        // With a window the distances are shared out over the labels in it:
        // a 4 x 3 window around (2, 2)-(2, 3), all inside one 8 x 8 cell.
        SEEDSRevisedMeanPixels windowed(*image, convertRgbToLabForSeeds, 2, 2, 5, 3, 1, 0.0f, 0.0f);
        windowed.initialize();
        windowed.iterate(0);
        // The window holds 12 pixels of a single label, so each distance is divided by 12: 0.1 -
        // 0.05 = 0.05.
        EXPECT_FLOAT_EQ(windowed.pixelMoveGain(2, 2, 2, 3, 1.2f, 0.6f), 1.2f / 12.0f - 0.6f / 12.0f);
    }

    // The spatial weight may affect single-pixel moves only. With the pixel step switched off in
    // both classes, the labels have to match exactly at each weight.
    TEST(GpuSeeds, BlocksMoveAsInTheBaseClassAtAnySpatialWeight)
    {
        GpuTestSession session;
        const auto image = makeNoiseImage(160, 120, 9);
        BlocksOnly<SEEDSRevised> base(*image, convertRgbToLabForSeeds, 60, 5, 1, 0.1f);
        base.initialize();
        base.iterate(2);
        for (float weight : { 0.0f, 0.25f, 1.0f })
        {
            BlocksOnly<SEEDSRevisedMeanPixels> derived(*image, convertRgbToLabForSeeds, 60, 5, 1, 0.1f, weight);
            derived.initialize();
            derived.iterate(2);
            EXPECT_EQ(labelsOf(derived), labelsOf(base)) << weight;
        }
    }

    // Builds the sums and counts afresh from the final labels. A pixel move that updated just one
    // of the two superpixels involved would show up as a difference.
    TEST(GpuSeeds, SumsAndCountsFollowThePixelMoves)
    {
        GpuTestSession session;
        const auto image = makeNoiseImage(120, 80, 3);
        const auto lab = copyOf(*image);
        ASSERT_TRUE(convertRgbToLabGpu(*lab));
        SEEDSRevisedMeanPixels seeds(*image, convertRgbToLabForSeeds, 40, 5, 1, 0.1f, 0.25f);
        seeds.initialize();
        seeds.iterate(2);
        expectValidLabels(seeds, "noise");
        const int superpixels = seeds.getNumberOfSuperpixels();
        std::vector<SEEDSRevisedMeanPixels::Features> sums((size_t) superpixels, SEEDSRevisedMeanPixels::Features {});
        std::vector<int> counts((size_t) superpixels, 0);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const int label = seeds.getLabels()[(size_t) y * 120 + x];
                const uint8_t* p = lab->getRow(y) + (size_t) x * 4;
                // The order has to match superpixelFeatureSums, or unlike features would be
                // compared.
                const float features[] = { (float) p[3], (float) p[2], (float) p[1], (float) x, (float) y };
                for (int k = 0; k < 5; ++k)
                    sums[(size_t) label][(size_t) k] += features[k];
                ++counts[(size_t) label];
            }
        for (int label = 0; label < superpixels; ++label)
        {
            EXPECT_EQ(seeds.superpixelPixelCount(label), counts[(size_t) label]) << label;
            // The sums are floats, so their tolerance grows with their size: a sum of 50000 may be
            // off by 50, while sums below 1 are allowed 0.001.
            const auto kept = seeds.superpixelFeatureSums(label);
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR(kept[(size_t) k], sums[(size_t) label][(size_t) k], 1e-3f * std::max(1.0f, sums[(size_t) label][(size_t) k]))
                    << label << " feature " << k;
        }
    }

    // Images too small for the wanted grid and settings out of range must still give a ready
    // segmenter that ends at pixel level.
    TEST(GpuSeeds, SmallImagesAndBadSettingsEndWithValidLabels)
    {
        GpuTestSession session;
        struct Case
        {
            const char* name;
            int width, height;
            // A factory, because the image is only made inside the loop and the cases mix both
            // classes and both constructors.
            std::function<std::unique_ptr<SEEDSRevised>(const SxImageRgbaBytes&)> make;
            int iterations;
        };
        // Six levels of 4 x 4 blocks would make the top block 4 << 5 = 128 pixels wide, twice the
        // side of the 64 x 64 image.
        const std::vector<Case> cases {
            { "3 x 3, K 400", 3, 3, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevised>(i, convertRgbToLabForSeeds, 400, 5, 0, 0.0f); }, 2 },
            { "64 x 64, 6 levels of 4 x 4", 64, 64,
              [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevised>(i, convertRgbToLabForSeeds, 6, 4, 4, 5, 1, 0.1f); }, 2 },
            { "1 x 1", 1, 1, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevisedMeanPixels>(i, convertRgbToLabForSeeds, 10, 5, 1, 0.1f, 0.25f); }, 2 },
            { "1 x 50", 1, 50, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevisedMeanPixels>(i, convertRgbToLabForSeeds, 10, 5, 1, 0.1f, 0.25f); }, 2 },
            { "K 0", 40, 30, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevised>(i, convertRgbToLabForSeeds, 0, 5, 0, 0.0f); }, 1 },
            { "K -7", 40, 30, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevised>(i, convertRgbToLabForSeeds, -7, 5, 0, 0.0f); }, 1 },
            { "bins 0", 40, 30, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevised>(i, convertRgbToLabForSeeds, 12, 0, 0, 0.0f); }, 1 },
            { "bins 99", 40, 30, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevisedMeanPixels>(i, convertRgbToLabForSeeds, 12, 99, 1, 0.1f, 0.5f); }, 1 },
            { "iterations -3", 40, 30, [](const SxImageRgbaBytes& i) { return std::make_unique<SEEDSRevisedMeanPixels>(i, convertRgbToLabForSeeds, 12, 5, 1, 0.1f, 0.5f); }, -3 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const auto image = makeNoiseImage(c.width, c.height, 4);
            auto seeds = c.make(*image);
            ASSERT_TRUE(seeds->isReady());
            seeds->initialize();
            seeds->iterate(c.iterations);
            EXPECT_EQ(seeds->getCurrentLevel(), 0);
            expectValidLabels(*seeds, c.name);
        }
        // The 2 x 2 block is larger than this image, so a plain division would give 1 / 2 = 0
        // columns.
        const auto tiny = makeFlat(1, 1, 0xffu);
        SEEDSRevised one(*tiny, convertRgbToLabForSeeds, 5, 2, 2, 5, 0, 0.0f);
        EXPECT_EQ(one.getNumberOfSuperpixels(), 1) << "one superpixel covers an image below one block";
    }

    // A default-constructed image has no pixels. initialize and iterate may still be called on the
    // segmenter that is not ready, and the label pointer stays null.
    TEST(GpuSeeds, EmptyImageIsNotReadyAndDoesNothing)
    {
        GpuTestSession session;
        SxImageRgbaBytes empty;
        SEEDSRevisedMeanPixels seeds(empty, convertRgbToLabForSeeds, 10, 5, 1, 0.1f, 0.25f);
        EXPECT_FALSE(seeds.isReady());
        seeds.initialize();
        seeds.iterate(2);
        EXPECT_EQ(seeds.getLabels(), nullptr);
    }
}
