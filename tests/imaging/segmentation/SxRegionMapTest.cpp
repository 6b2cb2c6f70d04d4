/*
 * Builds region maps from tiny label images and checks their regions, neighbours, merging and
 * recolouring. A letter in the test rows stands for one region: fillFromRows writes it as a blue
 * value, and labelOf gives the label the map derives from that colour, so a, b, c and d become 1
 * to 4. MapFixture keeps the three images together and constructs the map once the labels are
 * filled in. Merging changes the map in place, so assertions after a merge build on those before
 * it.
 */
#include "imaging/segmentation/SxRegionMap.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

namespace regionMapTest
{
    uint32_t packColour(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // The added 1 keeps 0 from being a label, as black gives 1. White would give 0x1000000, which
    // no longer fits in three channels; WhiteSharesTheLabelOfFefefe shows how it is folded.
    int32_t labelOf(int r, int g, int b) { return r * 65536 + g * 256 + b + 1; }

    // A label image from rows of single-letter region names.
    void fillFromRows(SxImageRgbaBytes& image, const std::vector<std::string>& rows)
    {
        for (int y = 0; y < (int) rows.size(); ++y)
            for (int x = 0; x < (int) rows[(size_t) y].size(); ++x)
                image.setPixel(packColour(255, 0, 0, rows[(size_t) y][(size_t) x] - 'a'), x, y);
    }

    struct MapFixture
    {
        // rows needs at least one entry, because the length of rows[0] gives the width of all
        // three images.
        explicit MapFixture(const std::vector<std::string>& rows, SxPackedPalette palette = {})
            : labels((int) rows[0].size(), (int) rows.size()),
              colours((int) rows[0].size(), (int) rows.size()),
              output((int) rows[0].size(), (int) rows.size())
        {
            fillFromRows(labels, rows);
            // A pattern put in before the map is constructed, so a test can tell whether the
            // constructor cleared the output.
            output.fill(0x12345678u);
            map = std::make_unique<SxRegionMap>(colours, labels, output, palette, true, false, 1);
        }

        // Declared before map, so the images are destroyed after it.
        SxImageRgbaBytes labels, colours, output;
        std::unique_ptr<SxRegionMap> map;
    };

    TEST(RegionMap, OneColourIsOneRegionWithoutNeighbours)
    {
        MapFixture f({ "aaa", "aaa" });
        ASSERT_EQ(f.map->getLabels(), std::vector<int32_t> { 1 });
        EXPECT_EQ(f.map->findRegion(1)->pixels.size(), 6u);
        EXPECT_TRUE(f.map->getNeighbours(1).empty());
        EXPECT_TRUE(f.output.isEqualTo(SxImageRgbaBytes(3, 2))) << "no palette: the output is only cleared";
        int x, y, w, h;
        f.map->findRegion(1)->getBounds(x, y, w, h);
        // Width and height count pixels: columns 0 to 2 give 3 and rows 0 to 1 give 2.
        EXPECT_EQ(std::vector<int>({ x, y, w, h }), std::vector<int>({ 0, 0, 3, 2 }));
    }

    TEST(RegionMap, WhiteSharesTheLabelOfFefefe)
    {
        SxImageRgbaBytes labels(2, 1), colours(2, 1), output(2, 1);
        labels.setPixel(packColour(255, 255, 255, 255), 0, 0);
        labels.setPixel(packColour(7, 0xfe, 0xfe, 0xfe), 1, 0);
        SxRegionMap map(colours, labels, output, {}, false, false, 0);
        EXPECT_EQ(map.getLabels().size(), 1u);
        // The label itself is written back into the label image: 0xfefefe + 1 = 0xfefeff, spread
        // over red, green and blue. White ends up with the same value, and each pixel keeps its
        // own alpha, 255 and 7.
        EXPECT_EQ(labels.getPixel(0, 0), packColour(255, 0xfe, 0xfe, 0xff));
        EXPECT_EQ(labels.getPixel(1, 0), packColour(7, 0xfe, 0xfe, 0xff));
    }

    TEST(RegionMap, CornerNeighboursAndMerging)
    {
        MapFixture f({ "ab", "ba" });
        const int32_t a = labelOf(0, 0, 0), b = labelOf(0, 0, 1);
        EXPECT_EQ(f.map->getNeighbours(a), std::vector<int32_t> { b });

        // c touches b only at a corner; merging a (2 px) with b (2 px) keeps a.
        MapFixture g({ "aab", "ccb", "ddd" });
        const int32_t la = labelOf(0, 0, 0), lb = labelOf(0, 0, 1), lc = labelOf(0, 0, 2), ld = labelOf(0, 0, 3);
        EXPECT_EQ(g.map->getNeighbours(lc), (std::vector<int32_t> { la, lb, ld }));
        g.map->mergeRegions({ la, lb });
        EXPECT_EQ(g.map->findRegion(lb), nullptr);
        ASSERT_NE(g.map->findRegion(la), nullptr);
        EXPECT_EQ(g.map->findRegion(la)->pixels.size(), 4u);
        EXPECT_EQ(g.map->getLabels(), (std::vector<int32_t> { la, lc, ld }));
        // Before the merge a touched b and c but not d, two rows below it. It takes over d from b,
        // whose lower pixel borders the bottom row.
        EXPECT_EQ(g.map->getNeighbours(la), (std::vector<int32_t> { lc, ld }));
        // c had both a and b as neighbours; after the merge a must appear once and b not at all.
        EXPECT_EQ(g.map->getNeighbours(lc), (std::vector<int32_t> { la, ld }));
        EXPECT_EQ(g.map->getNeighbours(ld), (std::vector<int32_t> { la, lc }));
        EXPECT_TRUE(g.map->getNeighbours(lb).empty());

        // Unknown labels do nothing.
        g.map->mergeRegions({ la, 999 });
        EXPECT_EQ(g.map->findRegion(999), nullptr);
        EXPECT_TRUE(g.map->getNeighbours(999).empty());
        EXPECT_EQ(g.map->regionCount(), 3u);
    }

    TEST(RegionMap, SortBySizeThenLabel)
    {
        // Labels 4, 2 and 3 of 5, 9 and 5 pixels.
        MapFixture f({ "dddddcccccbbbbbbbbb" });
        const int32_t b = labelOf(0, 0, 1), c = labelOf(0, 0, 2), d = labelOf(0, 0, 3);
        ASSERT_EQ(std::vector<int32_t>({ b, c, d }), std::vector<int32_t>({ 2, 3, 4 }));
        EXPECT_EQ(f.map->getLabels(), (std::vector<int32_t> { b, c, d }));
        f.map->sortLabelsBySize();
        // The largest region comes first, b with 9 pixels. c and d tie at 5, so the lower label
        // decides and 3 goes before 4.
        EXPECT_EQ(f.map->getLabels(), (std::vector<int32_t> { b, c, d }));
    }

    TEST(RegionMap, SnapTakesTheEarlierOfEquallyNearPaletteColours)
    {
        MapFixture f({ "ab" });
        SxColorRegion* region = f.map->findRegion(labelOf(0, 0, 0));
        region->colour = { 100.0f, 100.0f, 100.0f };
        // Both entries are 10 away from the region's red of 100, one above and one below, so only
        // their position in the list can decide.
        f.map->snapColorsToPalette({ packColour(255, 110, 100, 100), packColour(255, 90, 100, 100) });
        EXPECT_EQ(region->colour, (std::array<float, 3> { 110.0f, 100.0f, 100.0f }));
    }

    TEST(RegionMap, PaletteRecolouringPaintsAndMergesByColour)
    {
        // Colours: left half dark, right half light.
        SxImageRgbaBytes labels(4, 2), colours(4, 2), output(4, 2);
        fillFromRows(labels, { "aabb", "ccdd" });
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                colours.setPixel(x < 2 ? packColour(9, 10, 10, 10) : packColour(9, 240, 240, 240), x, y);
        const SxPackedPalette palette { packColour(255, 0, 0, 0), packColour(255, 255, 255, 255) };
        // Left colours of 10 are nearest to black and right ones of 240 to white. So a joins c and
        // b joins d, four regions becoming two, and the output takes the palette's alpha of 255
        // rather than the 9 of the colour image.
        SxRegionMap map(colours, labels, output, palette, true, true, 5);
        EXPECT_EQ(map.getLabels().size(), 2u) << "regions of the same palette colour merge";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(output.getPixel(x, y), x < 2 ? packColour(255, 0, 0, 0) : packColour(255, 255, 255, 255));
    }

    TEST(RegionMap, UniformNeighboursMerge)
    {
        MapFixture f({ "aab", "ccb" });
        SxImageRgbaBytes image(3, 2);
        image.fill(packColour(255, 5, 5, 5));
        // These two pixels are exactly region c, so each region is uniform within itself and c
        // alone differs from the others.
        image.setPixel(packColour(255, 9, 9, 9), 0, 1);
        image.setPixel(packColour(255, 9, 9, 9), 1, 1);
        EXPECT_TRUE(f.map->isRegionUniform(image, labelOf(0, 0, 0)));
        EXPECT_FALSE(f.map->isRegionUniform(image, 4242));
        f.map->mergeUniformRegions(image);
        EXPECT_EQ(f.map->regionCount(), 2u) << "a and b share a colour, c does not";
        const SxColorRegion* merged = f.map->findRegion(labelOf(0, 0, 0));
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->pixels.size(), 4u);
    }

    TEST(RegionMap, SmallerImagesAreNeitherReadNorPainted)
    {
        SxImageRgbaBytes labels(4, 4), colours(2, 2), output(2, 2);
        fillFromRows(labels, { "aabb", "aabb", "ccdd", "ccdd" });
        output.fill(0x11223344u);
        SxRegionMap map(colours, labels, output, { packColour(255, 1, 2, 3) }, true, true, 0);
        EXPECT_EQ(map.regionCount(), 4u);
        // The regions still come from the 4 x 4 labels, but the 2 x 2 output is not even cleared,
        // although a palette is given. (1, 1) lies inside it, so painting would show here.
        EXPECT_EQ(output.getPixel(1, 1), 0x11223344u);
    }

    TEST(RegionMap, PointListBounds)
    {
        int x, y, w, h;
        pointListBounds({ { 5, 2 }, { 3, 7 }, { 4, 4 } }, x, y, w, h);
        // Both ends count: x runs from 3 to 5, which is 3 wide, and y from 2 to 7, which is 6
        // high.
        EXPECT_EQ(std::vector<int>({ x, y, w, h }), std::vector<int>({ 3, 2, 3, 6 }));
        EXPECT_EQ(orderedLabelPair(9, 2), std::make_pair(2, 9));
    }
}
