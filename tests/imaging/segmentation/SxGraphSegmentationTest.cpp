/*
 * Tests graph-based segmentation from the disjoint-set forest up to the calls that repaint a
 * raster. Pixels become elements of a forest, neighbours are joined by edges in order of weight,
 * and small regions are merged up to a minimum size. The regions are then painted with mean,
 * random or palette colours while the alpha of the raster is kept. Further tests cover refused
 * settings, the smoothing that comes before the graph, and the watershed entry.
 */
#include "imaging/segmentation/SxGraphSegmentation.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxCImgFilters.h"
#include "imaging/maths/SxSharedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace graphSegmentationTest
{
    // Alpha sits in the lowest byte, then red, green and blue. The arguments must lie in 0 to 255,
    // as a larger value would run into the next channel.
    uint32_t packColour(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Four flat blocks of clearly different colours, alpha by column.
    SxImageRgbaBytes* makeBlocks(int width, int height)
    {
        // The caller owns the returned image; the tests put it straight into an SxOwned.
        auto* image = new SxImageRgbaBytes(width, height);
        const uint32_t colours[] = { packColour(0, 10, 20, 30), packColour(0, 200, 40, 40), packColour(0, 30, 220, 60),
                                     packColour(0, 240, 240, 10) };
        // Integer division picks the block: in a 40 x 30 image, (25, 20) gives 50 / 40 + 2 * (40 /
        // 30) = 3. The colours have alpha 0, so the column's alpha, 50 to 249, can be put in with
        // a plain or.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(colours[(x * 2 / width) + 2 * (y * 2 / height)] | (uint32_t) (50 + x % 200), x, y);
        return image;
    }

    // Counts the distinct roots, which gives a region count that does not depend on the one the
    // segmentation reports.
    int regionsOf(SegmentForest& forest)
    {
        std::set<int32_t> roots;
        for (int32_t i = 0; i < forest.elementCount(); ++i)
            roots.insert(forest.find(i));
        return (int) roots.size();
    }

    // The number of pixels must be a multiple of the width, or the height is rounded down and the
    // copies run past the image's rows.
    GraphRgbImage rgbOf(std::initializer_list<std::array<uint8_t, 3>> pixels, int width)
    {
        GraphRgbImage rgb(width, (int) pixels.size() / width, true);
        size_t i = 0;
        for (const auto& p : pixels)
        {
            std::copy(p.begin(), p.end(), rgb.data.begin() + (std::ptrdiff_t) (i * 3));
            ++i;
        }
        return rgb;
    }

    TEST(GraphSegmentation, ForestFindAndJoin)
    {
        // Element 3 is not joined to anything, so the four sets go to three and then to two. Each
        // join is given roots, as 1 is the root of the first pair.
        SegmentForest forest(4);
        EXPECT_EQ(forest.setCount(), 4);
        forest.join(0, 1);   // equal ranks: 0 goes under 1
        EXPECT_EQ(forest.find(0), 1);
        EXPECT_EQ(forest.size(1), 2);
        forest.join(1, 2);   // rank 1 over rank 0: 2 goes under 1
        EXPECT_EQ(forest.find(2), 1);
        EXPECT_EQ(forest.size(1), 3);
        EXPECT_EQ(forest.setCount(), 2);
    }

    TEST(GraphSegmentation, RegionCountsAndMeanColours)
    {
        int count = 0;
        struct Case
        {
            const char* name;
            GraphRgbImage rgb;
            float k;
            int minSize;
            int regions;
        };
        GraphRgbImage flat(20, 10, true);
        std::fill(flat.data.begin(), flat.data.end(), (uint8_t) 90);
        GraphRgbImage noise(16, 16, true);
        uint32_t state = 5;
        for (auto& byte : noise.data)
        {
            state = state * 1664525u + 1013904223u;
            byte = (uint8_t) (state >> 24);
        }
        // One pixel has no edges. In the flat image each edge weighs 0, so even a tiny k joins
        // everything. A minimum size of 1000 exceeds the 256 noise pixels and forces all regions
        // together.
        const std::vector<Case> cases {
            { "1 x 1", rgbOf({ { 7, 8, 9 } }, 1), 300.0f, 0, 1 },
            { "flat, k 300", flat, 300.0f, 0, 1 },
            { "flat, k 0.001", flat, 0.001f, 0, 1 },
            { "min size beyond the image", noise, 1.0f, 1000, 1 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The last argument chooses the colours: false gives region means, true random
            // colours.
            auto forest = segmentRgbImage(c.rgb, 0.5f, c.k, c.minSize, count, false);
            ASSERT_NE(forest, nullptr);
            EXPECT_EQ(count, c.regions);
            EXPECT_EQ(regionsOf(*forest), c.regions);
        }
        auto single = segmentRgbImage(rgbOf({ { 7, 8, 9 } }, 1), 0.5f, 300.0f, 0, count, false);
        EXPECT_EQ(single->colour(0), packColour(255, 7, 8, 9));

        // Two pixels of red 0 and 1: one region whose mean truncates to 0.
        auto pair = segmentRgbImage(rgbOf({ { 0, 5, 5 }, { 1, 5, 5 } }, 2), 0.5f, 300.0f, 0, count, false);
        // The mean red is (0 + 1) / 2 = 0.5, which is stored as 0 and not rounded up.
        ASSERT_EQ(count, 1);
        EXPECT_EQ(pair->colour(pair->find(0)), packColour(255, 0, 5, 5));

        // With k = 0 only edges of weight 0 join: noise stays in many regions,
        // and a minimum size of 1 merges nothing more.
        int withMinSizeOne = 0;
        segmentRgbImage(noise, 0.0f, 0.0f, 0, count, false);
        segmentRgbImage(noise, 0.0f, 0.0f, 1, withMinSizeOne, false);
        // 256 is the number of pixels in the 16 x 16 noise, so no two neighbours were joined.
        EXPECT_EQ(count, 256);
        EXPECT_EQ(withMinSizeOne, count);
    }

    TEST(GraphSegmentation, EdgeOrderIsByWeight)
    {
        std::vector<GraphEdge> edges;
        uint32_t state = 9;
        for (int i = 0; i < 5000; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // A shift by 8 leaves 24 bits, which a float holds exactly, so weights lose nothing
            // before the division. The edges form a chain whose largest node is 5000, inside the
            // 6000 elements passed below.
            edges.push_back({ (float) (state >> 8) / 977.0f, i, i + 1 });
        }
        // The lightest edge is added last, so the list cannot be in order unless the call sorts
        // it.
        edges.push_back({ 0.0f, 1, 2 });
        auto forest = segmentGraph(6000, edges.size(), edges.data(), 1.0f);
        ASSERT_NE(forest, nullptr);
        // The edges are sorted in place in the caller's array; a caller that needs the first order
        // has to keep a copy.
        EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end(), compareGraphEdges));
    }

    TEST(GraphSegmentation, RasterEntriesKeepAlphaAndRegionsAreFlat)
    {
        SxOwned<SxImageRgbaBytes> image(makeBlocks(40, 30));
        // A second build gives the same pixels, which serves as the reference after the first
        // image is repainted.
        SxOwned<SxImageRgbaBytes> original(makeBlocks(40, 30));
        segmentGraphMeanColours(*image, 0.5f, 100.0f, 60.0f);
        std::set<uint32_t> colours;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                EXPECT_EQ(image->getPixel(x, y) & 0xffu, original->getPixel(x, y) & 0xffu);
                // Setting the alpha to 255 leaves just the colour to compare; otherwise the alpha
                // by column would make many more values.
                colours.insert(image->getPixel(x, y) | 0xffu);
            }
        EXPECT_EQ(colours.size(), 4u);
        EXPECT_EQ(image->getPixel(2, 2) | 0xffu, original->getPixel(2, 2) | 0xffu) << "a flat block keeps its colour";

        // Random colours: one colour per region, regions disjoint.
        std::srand(3);
        GraphRgbImage rgb = *graphImageFromRaster(*original);
        int count = 0;
        // The forest and the painted image come from two runs with equal settings. The random
        // colours may differ between runs, but the regions must not, so the forest can name the
        // region of each painted pixel.
        auto forest = segmentRgbImage(rgb, 0.5f, 100.0f, 60, count, true);
        auto painted = segmentRgbImageToColours(rgb, 0.5f, 100.0f, 60, count, true);
        ASSERT_NE(painted, nullptr);
        EXPECT_EQ(count, 4);
        std::map<int32_t, std::array<uint8_t, 3>> colourOfRoot;
        std::set<std::array<uint8_t, 3>> distinct;
        for (int32_t i = 0; i < forest->elementCount(); ++i)
        {
            std::array<uint8_t, 3> colour;
            std::copy(painted->data.begin() + i * 3, painted->data.begin() + i * 3 + 3, colour.begin());
            // The first pixel of a root stores its colour. For later pixels emplace changes
            // nothing and returns that first entry, which they must match.
            const auto entry = colourOfRoot.emplace(forest->find(i), colour);
            EXPECT_EQ(entry.first->second, colour);
            distinct.insert(colour);
        }
        EXPECT_EQ(distinct.size(), 4u);

        // Palette colours come from the palette; an empty palette changes nothing.
        const SxPackedPalette palette { packColour(255, 1, 2, 3), packColour(255, 4, 5, 6), packColour(255, 7, 8, 9) };
        SxOwned<SxImageRgbaBytes> toPalette(makeBlocks(40, 30));
        // Fixes the shared random sequence, so the choice of palette colours is the same in each
        // run.
        seedSharedRandom(12);
        segmentGraphPaletteColours(*toPalette, 0.5f, 100.0f, 20.0f, palette);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const uint32_t pixel = toPalette->getPixel(x, y);
                EXPECT_EQ(pixel & 0xffu, original->getPixel(x, y) & 0xffu);
                // The palette entries have alpha 255, while the raster keeps its own, so the alpha
                // is filled in before the search.
                EXPECT_NE(std::find(palette.begin(), palette.end(), pixel | 0xffu), palette.end());
            }
        SxOwned<SxImageRgbaBytes> untouched(makeBlocks(40, 30));
        segmentGraphPaletteColours(*untouched, 0.5f, 100.0f, 20.0f, {});
        EXPECT_TRUE(untouched->isEqualTo(*original));
    }

    TEST(GraphSegmentation, RefusedInputLeavesTheImage)
    {
        SxOwned<SxImageRgbaBytes> original(makeBlocks(12, 10));
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        // One setting at a time is not finite: k as NaN and as infinity, then the smoothing, then
        // the minimum size. NaN fails each ordered comparison, so a plain range test can let it
        // through, and converting it to an integer is undefined.
        for (const auto& settings : { std::array<float, 3> { 0.5f, nan, 10.0f }, std::array<float, 3> { 0.5f, inf, 10.0f },
                                      std::array<float, 3> { nan, 100.0f, 10.0f }, std::array<float, 3> { 0.5f, 100.0f, nan } })
        {
            SxOwned<SxImageRgbaBytes> image(makeBlocks(12, 10));
            segmentGraphMeanColours(*image, settings[0], settings[1], settings[2]);
            EXPECT_TRUE(image->isEqualTo(*original));
            EXPECT_EQ(segmentGraphForest(*image, settings[0], settings[1], settings[2]), nullptr);
        }
        // An image without pixels must give no forest, and the painting call must simply return.
        SxImageRgbaBytes empty;
        segmentGraphMeanColours(empty, 0.5f, 100.0f, 10.0f);
        EXPECT_EQ(segmentGraphForest(empty, 0.5f, 100.0f, 10.0f), nullptr);
    }

    TEST(GraphSegmentation, SmoothingKeepsAFlatPlaneAndTheKernelSumsToOne)
    {
        std::vector<float> kernel { 4.0f, 2.0f, 1.0f };
        normalizeKernel(kernel);
        // The kernel holds the centre and one side, so side weights count twice: 4 + 2 * (2 + 1) =
        // 10, and the weights become 0.4, 0.2 and 0.1.
        EXPECT_FLOAT_EQ(kernel[0] + 2.0f * (kernel[1] + kernel[2]), 1.0f);
        GraphFloatImage plane(7, 5, true);
        std::fill(plane.data.begin(), plane.data.end(), 42.0f);
        // Index 3 is the pixel (3, 0). Smoothing has to lower it below 42, while index 34, the far
        // corner (6, 4), stays within 0.5.
        plane.data[3] = 0.0f;
        auto smoothed = smoothFloatImage(plane, 1.5f);
        ASSERT_EQ(smoothed->width, 7);
        ASSERT_EQ(smoothed->height, 5);
        EXPECT_LT(smoothed->data[3], 42.0f);
        EXPECT_NEAR(smoothed->data[34], 42.0f, 0.5f);
        GraphFloatImage transposed(5, 7, true);
        // A kernel of one weight 1 changes no value, so this shows the transposition alone. The
        // target needs width and height swapped, 5 x 7 for a 7 x 5 source.
        convolveEvenTransposed(plane, transposed, { 1.0f });
        EXPECT_EQ(transposed.row(3)[0], 0.0f) << "source (3, 0) lands at row 3, column 0";
    }

    // The watershed entry: every strict minimum of the gradient seeds, as the
    // watershed with threshold 10 does; a uniform image has no minimum and
    // turns black with its alpha kept; an image below 3 x 3 is refused.
    TEST(GraphSegmentation, TheWatershedEntrySeedsAtEveryMinimum)
    {
        SxOwned<SxImageRgbaBytes> image(makeBlocks(24, 20)), expected(makeBlocks(24, 20));
        ASSERT_TRUE(watershedSegmentImage(*image, 1.5f));
        ASSERT_TRUE(watershedSegment(*expected, 10.0f, 1.5f));
        EXPECT_TRUE(image->isEqualTo(*expected));

        SxImageRgbaBytes uniform(8, 8);
        // Alpha 120 differs from 0 and 255, so the check below can tell a kept alpha from one that
        // was overwritten.
        uniform.fill(packColour(120, 90, 60, 30));
        ASSERT_TRUE(watershedSegmentImage(uniform, 0.0f));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(uniform.getPixel(x, y), packColour(120, 0, 0, 0)) << x << ", " << y;

        SxImageRgbaBytes small(2, 2);
        small.fill(packColour(255, 1, 2, 3));
        EXPECT_FALSE(watershedSegmentImage(small, 1.0f));
        // A refusal has to leave the pixels as they were, besides returning false.
        EXPECT_EQ(small.getPixel(1, 1), packColour(255, 1, 2, 3));
    }
}
