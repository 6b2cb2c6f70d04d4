/*
 * Checks the complete mosaic through its public calls: settings are turned into a parameter
 * record, a grid is laid and moved, and tiles are painted into the image and into an optional
 * mask. With neatness 1 the grid is regular and exact pixels can be predicted. With lower values
 * the result depends on a draw counter shared by all runs, so tests that compare two runs restart
 * it. The rest covers concurrent callers, borders, masks of another size and refused settings.
 */
#include "imaging/mosaic/SxMosaic.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include "MosaicTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace
{
    bool sameMosaicPixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) { return a.isEqualTo(b); }

    bool sameMosaicMasks(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.getValue(x, y) != b.getValue(x, y))
                    return false;
        return a.width == b.width && a.height == b.height;
    }

    // In C++ the remainder takes the sign of the left operand, so -7 % 15 is -7. Adding m brings
    // it to 8, the right place within a repeating pattern for pixels before its first offset.
    int positiveModulo(int v, int m) { return ((v % m) + m) % m; }

    // An image and a mask of the same size for one run. The image starts as mosaicTestScene, which
    // gives equal pictures for equal sizes, so differences between runs come from the mosaic.
    struct MosaicRun
    {
        MosaicRun(int width, int height) : image(mosaicTestScene(width, height)), mask(width, height) {}

        SxImageRgbaBytes image;
        SxImageAlphaByte mask;
    };

    MosaicRun renderedScene(float tileSize, float tileSpacing, float neatness)
    {
        MosaicRun run(90, 70);
        // The counter runs on from earlier mosaics, so without this restart two runs with equal
        // settings would differ.
        resetMosaicDrawCounterForTesting();
        EXPECT_TRUE(renderMosaic(run.image, &run.mask, tileSize, tileSpacing, neatness, false));
        return run;
    }

    SxMosaicParameters mosaicTestRecord(MosaicTileType type, float tileSize, float tileSpacing)
    {
        SxMosaicParameters p;
        p.tileType = type;
        p.tileSize = tileSize;
        p.tileSpacing = tileSpacing;
        // Neatness 1 keeps the tiles in their regular places. With no antialiasing and black
        // paint, a pixel is either exactly black or untouched, which the coverage counts need.
        p.tileNeatness = 1.0f;
        p.antialiasing = 0;
        p.colourVariation = 0.0f;
        p.paintTilesBlack = 1;
        return p;
    }
}

TEST(Mosaic, ShrinkScaleFollowsTheSpacing)
{
    struct Case
    {
        float size, spacing, expected;
    };
    // The scale is (size - spacing) / size but never below 0.5: 12 / 15 = 0.8, while 6 / 15 = 0.4
    // is raised to 0.5. A tile therefore never vanishes, however wide the spacing.
    for (const Case& c : { Case { 15, 0, 1.0f }, Case { 15, 3, 0.8f }, Case { 15, 7.5f, 0.5f }, Case { 15, 9, 0.5f },
                           Case { 16, 15, 0.5f } })
        EXPECT_FLOAT_EQ(mosaicShrinkScale(c.size, c.spacing), c.expected) << c.size << " " << c.spacing;
}

// On a flat, half-transparent image with neatness 1 the grid stays regular:
// tile (r, c) spans 15c + 7.5 .. 15c + 22.5 shrunk about its centre. Covered
// pixels (offsets first .. first + length - 1 of every 15) become opaque
// black, the gaps keep the image; the mask holds 255 over the same rows and
// all but the first of those columns, which the polygon fill leaves.
TEST(Mosaic, TilesPaintBlackAndFillTheMaskLeavingGapsBySpacing)
{
    struct Case
    {
        float spacing;
        int first, length;
    };
    const MosaicTestPixel flat = { 90, 40, 120, 200 };
    const MosaicTestPixel black = { 255, 0, 0, 0 };
    // Spacing 3 scales by 0.8, so a half width of 7.5 becomes 6 and a tile spans 9..21, which is
    // 12 pixels from offset 9. Spacing 12 stops at 0.5 and spans 11.25..18.75. The table matches
    // ends cut to 11 and 18 with the last left out, so 7 pixels.
    for (const Case& c : { Case { 0.0f, 7, 15 }, Case { 3.0f, 9, 12 }, Case { 12.0f, 11, 7 } })
    {
        SxImageRgbaBytes image(75, 60);
        fillMosaicTestImage(image, flat);
        SxImageAlphaByte mask(75, 60);
        // The mask starts at 77 so that the zeros expected in the gaps prove that the call clears
        // old contents. The rectangle's right and bottom are inclusive.
        mask.fillRect(SxRect { 0, 0, 74, 59 }, 77);
        ASSERT_TRUE(renderMosaic(image, &mask, 15.0f, c.spacing, 1.0f, true));
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 75; ++x)
            {
                // The grid starts half a tile in, so the same offsets apply in x and y, and the
                // first pixels of the image belong to a tile that begins outside it.
                const int kx = positiveModulo(x - c.first, 15), ky = positiveModulo(y - c.first, 15);
                const bool covered = kx < c.length && ky < c.length;
                ASSERT_EQ(mosaicTestPixelAt(image, x, y), covered ? black : flat)
                    << "spacing " << c.spacing << " at " << x << "," << y;
                // Even with spacing 0, where the image has no gaps at all, the mask shows a free
                // column between neighbouring tiles.
                const bool masked = covered && kx >= 1;
                ASSERT_EQ(mask.getValue(x, y), masked ? 255 : 0) << "spacing " << c.spacing << " at " << x << "," << y;
            }
    }
}

TEST(Mosaic, FlatImageKeepsItsColourInEveryTile)
{
    SxImageRgbaBytes image(64, 40);
    const MosaicTestPixel flat = { 255, 12, 200, 99 };
    fillMosaicTestImage(image, flat);
    SxImageAlphaByte mask(64, 40);
    // Neatness 0.65 moves the vertices by drawn amounts, but the mean of equal pixels is the same
    // for any tile shape, so the counter needs no restart.
    ASSERT_TRUE(renderMosaic(image, &mask, 10.0f, 2.0f, 0.65f, false));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(mosaicTestPixelAt(image, x, y), flat) << x << "," << y;
    // Comparing pixels alone would also pass if nothing had been painted. The mask tells the
    // difference: spacing 2 on size 10 leaves tiles about 0.8 x 0.8 = 0.64 of the area.
    int masked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            masked += mask.getValue(x, y) == 255 ? 1 : 0;
    EXPECT_GT(masked, 64 * 40 / 2) << "tiles were laid";
}

// Red alternates 200 and 100 from column to column; the stripes have no
// edge inside, and every tile of size 16 covers an even number of columns,
// so every tile takes red 150.
TEST(Mosaic, TilesTakeTheMeanColourOfThePixelsTheyCover)
{
    SxImageRgbaBytes image(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // The pixels to the left and right of any inner column are equal, so the opposite
            // signs of the derivative kernel cancel. Tiles cut by the border fit too: the first
            // covers columns 0..7, four of each red, and (200 + 100) / 2 = 150.
            const MosaicTestPixel p = { 255, (uint8_t) (x % 2 == 0 ? 200 : 100), 40, 7 };
            image.setPixelBytes(p.data(), x, y);
        }
    // Spacing 0 matters, because a gap would let the original stripes through.
    ASSERT_TRUE(renderMosaic(image, nullptr, 16.0f, 0.0f, 1.0f, false));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(mosaicTestPixelAt(image, x, y), (MosaicTestPixel { 255, 150, 40, 7 })) << x << "," << y;
}

TEST(Mosaic, TileSizeBelowFourActsAsFour)
{
    const MosaicRun two = renderedScene(2.0f, 1.0f, 0.65f);
    {
        // The limit is applied when the record is built, so the renderer already receives 4.
        const SxMosaicParameters record = squareMosaicParameters(2.0f, 1.0f, 0.65f, false);
        EXPECT_EQ(record.tileSize, 4.0f);
        EXPECT_EQ(record.tileType, MosaicTileType::squares);
        EXPECT_EQ(record.antialiasing, 0);
        EXPECT_EQ(record.colourVariation, 0.0f);
        EXPECT_EQ(record.tileHeight, 4.0f) << "other fields keep their start values";
    }
    const MosaicRun four = renderedScene(4.0f, 1.0f, 0.65f);
    const MosaicRun five = renderedScene(5.0f, 1.0f, 0.65f);
    EXPECT_TRUE(sameMosaicPixels(two.image, four.image));
    EXPECT_TRUE(sameMosaicMasks(two.mask, four.mask));
    // Size 5 must look different, otherwise the equal pictures above would say nothing about the
    // tile size.
    EXPECT_FALSE(sameMosaicPixels(two.image, five.image));
}

TEST(Mosaic, SameCounterStartGivesTheSameMosaic)
{
    // Neatness 0.5 makes the draws shape the tiles, so equality here depends on the restart in
    // renderedScene.
    const MosaicRun first = renderedScene(12.0f, 1.5f, 0.5f);
    const MosaicRun second = renderedScene(12.0f, 1.5f, 0.5f);
    EXPECT_TRUE(sameMosaicPixels(first.image, second.image));
    EXPECT_TRUE(sameMosaicMasks(first.mask, second.mask));
}

// Two mosaics at once: one waits for the other, so the pair equals the
// two runs one after the other from the same counter start.
TEST(Mosaic, TwoCallersTakeTurns)
{
    // These two runs are the reference. The counter is restarted once before both, so the second
    // run continues with the draws after those of the first.
    MosaicRun firstAlone(90, 70), secondAlone(90, 70);
    resetMosaicDrawCounterForTesting();
    ASSERT_TRUE(renderMosaic(firstAlone.image, &firstAlone.mask, 12.0f, 1.0f, 0.3f, false));
    ASSERT_TRUE(renderMosaic(secondAlone.image, &secondAlone.mask, 12.0f, 1.0f, 0.3f, false));
    // If both runs gave the same picture, the check at the end could not tell one order from the
    // other.
    ASSERT_FALSE(sameMosaicPixels(firstAlone.image, secondAlone.image)) << "the draws differ between the runs";

    MosaicRun a(90, 70), b(90, 70);
    resetMosaicDrawCounterForTesting();
    // The lambda writes to b by reference, so b may be read only after the join.
    std::thread other([&b] { renderMosaic(b.image, &b.mask, 12.0f, 1.0f, 0.3f, false); });
    renderMosaic(a.image, &a.mask, 12.0f, 1.0f, 0.3f, false);
    other.join();
    // Either thread may get its turn first, so both orders are accepted. Draws mixed between the
    // two runs would match neither.
    const bool aFirst = sameMosaicPixels(a.image, firstAlone.image) && sameMosaicPixels(b.image, secondAlone.image);
    const bool bFirst = sameMosaicPixels(b.image, firstAlone.image) && sameMosaicPixels(a.image, secondAlone.image);
    EXPECT_TRUE(aFirst || bFirst);
}

// With height 91 and tile 15 the last row of tiles starts at 97.5, wholly
// below the image, and is skipped; the row above still reaches the bottom.
TEST(Mosaic, BorderTilesWithoutInsidePixelsAreSkipped)
{
    SxImageRgbaBytes image(60, 91);
    fillMosaicTestImage(image, { 255, 50, 60, 70 });
    SxImageAlphaByte mask(60, 91);
    // The last tile that reaches the image spans 82.5..97.5, shrunk by 14 / 15 to 83..97, so it
    // covers row 90. Column 15 is the centre of a tile and well away from the gaps.
    ASSERT_TRUE(renderMosaic(image, &mask, 15.0f, 1.0f, 1.0f, true));
    EXPECT_EQ(mosaicTestPixelAt(image, 15, 90), (MosaicTestPixel { 255, 0, 0, 0 }));
    EXPECT_EQ(mask.getValue(15, 90), 255);
}

TEST(Mosaic, EveryTileTypeCoversTheImageWhenTilesTouch)
{
    for (MosaicTileType type : { MosaicTileType::squares, MosaicTileType::hexagons, MosaicTileType::octagons,
                                 MosaicTileType::triangles })
        for (float size : { 9.0f, 20.0f })
        {
            SxImageRgbaBytes image(70, 53);
            fillMosaicTestImage(image, { 255, 250, 250, 250 });
            // With spacing 0 the tiles must meet without a seam, so a single pixel that is not
            // black means a hole between two shapes.
            ASSERT_TRUE(renderMosaicWithParameters(image, nullptr, mosaicTestRecord(type, size, 0.0f)));
            int uncovered = 0;
            for (int y = 0; y < 53; ++y)
                for (int x = 0; x < 70; ++x)
                    uncovered += mosaicTestPixelAt(image, x, y) != MosaicTestPixel { 255, 0, 0, 0 } ? 1 : 0;
            EXPECT_EQ(uncovered, 0) << "type " << (int) type << " size " << size;
        }
}

// The mask's polygon fill steps the edges from whole-pixel ends, so along a
// slanted side it may reach a pixel or two past the painted tile, never
// further. Near the top and left border, where tiles start at negative
// coordinates, its truncation toward zero shifts a shape by one more: the
// check leaves a band of 3 pixels along the border.
TEST(Mosaic, EveryTileTypeLeavesGapsWithSpacing)
{
    for (MosaicTileType type : { MosaicTileType::squares, MosaicTileType::hexagons, MosaicTileType::octagons,
                                 MosaicTileType::triangles })
    {
        SxImageRgbaBytes image(70, 53);
        fillMosaicTestImage(image, { 255, 250, 250, 250 });
        SxImageAlphaByte mask(70, 53);
        ASSERT_TRUE(renderMosaicWithParameters(image, &mask, mosaicTestRecord(type, 20.0f, 8.0f)));
        // The search below looks up to two pixels beyond the image, so positions outside it have
        // to count as not black before the pixel is read.
        auto isBlack = [&image](int x, int y) {
            return image.isInside(x, y) && mosaicTestPixelAt(image, x, y) == MosaicTestPixel { 255, 0, 0, 0 };
        };
        int black = 0, kept = 0, farFromTiles = 0, maskedFarFromTiles = 0;
        for (int y = 0; y < 53; ++y)
            for (int x = 0; x < 70; ++x)
            {
                black += isBlack(x, y) ? 1 : 0;
                kept += isBlack(x, y) ? 0 : 1;
                bool nearTile = false;
                // A 5 x 5 search around the pixel allows for the slack of two pixels in the mask.
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        nearTile = nearTile || isBlack(x + dx, y + dy);
                if (nearTile || x < 3 || y < 3 || x >= 67 || y >= 50)
                    continue;
                ++farFromTiles;
                maskedFarFromTiles += mask.getValue(x, y) != 0 ? 1 : 0;
            }
        // This is a loose bound showing that tiles were painted: spacing 8 on size 20 scales by
        // 0.6, so about 0.36 of the area is black, against the quarter needed to pass.
        EXPECT_GT(black, kept / 3) << "type " << (int) type;
        // Without pixels far from a tile, the mask check that follows would pass without testing
        // anything.
        EXPECT_GT(farFromTiles, 0) << "type " << (int) type;
        EXPECT_EQ(maskedFarFromTiles, 0) << "type " << (int) type;
    }
}

TEST(Mosaic, UnusableSettingsAreRefusedAndChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float size, spacing, neatness;
    };
    // Size -1 is refused although sizes such as 2 are raised to 4, so the check has to come before
    // the limit is applied.
    for (const Case& c : { Case { nan, 1, 0.5f }, Case { -1, 1, 0.5f }, Case { inf, 1, 0.5f }, Case { 15, -1, 0.5f },
                           Case { 15, inf, 0.5f }, Case { 15, nan, 0.5f }, Case { 15, 1, nan }, Case { 15, 1, inf } })
    {
        SxImageRgbaBytes image = mosaicTestScene(30, 20);
        SxImageAlphaByte mask(30, 20);
        mask.fillRect(SxRect { 0, 0, 29, 19 }, 9);
        EXPECT_FALSE(renderMosaic(image, &mask, c.size, c.spacing, c.neatness, true));
        EXPECT_TRUE(sameMosaicPixels(image, mosaicTestScene(30, 20)));
        // The mask keeps its 9, so the settings must be checked before the mask is cleared.
        EXPECT_EQ(mask.getValue(10, 10), 9);
    }
    SxImageRgbaBytes empty;
    EXPECT_FALSE(renderMosaic(empty, nullptr, 15.0f, 1.0f, 0.5f, true));
    SxImageRgbaBytes image = mosaicTestScene(30, 20);
    // A tile type cast from an unknown number and a light direction that is NaN are refused too,
    // although the tile size and spacing are fine.
    SxMosaicParameters badType = mosaicTestRecord((MosaicTileType) 9, 15.0f, 1.0f);
    EXPECT_FALSE(renderMosaicWithParameters(image, nullptr, badType));
    SxMosaicParameters badLight = mosaicTestRecord(MosaicTileType::squares, 15.0f, 1.0f);
    badLight.lightDirection = nan;
    EXPECT_FALSE(renderMosaicWithParameters(image, nullptr, badLight));
}

TEST(Mosaic, MaskOfAnotherSizeTakesTheOverlap)
{
    // One mask is narrower and taller than the image, the other wider and shorter, so each
    // direction is cut once by the mask and once by the image.
    for (const auto& size : { std::pair<int, int> { 20, 100 }, std::pair<int, int> { 200, 15 } })
    {
        SxImageRgbaBytes image(60, 45);
        fillMosaicTestImage(image, { 255, 10, 20, 30 });
        SxImageAlphaByte mask(size.first, size.second);
        ASSERT_TRUE(renderMosaic(image, &mask, 10.0f, 2.0f, 1.0f, true));
        // The tile around (10, 10) spans 5..15, shrunk by 0.8 to 6..14, so column 10 is inside it
        // and column 15 is in the gap before the next tile at 16. Both points lie in the shared
        // area for both sizes.
        EXPECT_EQ(mask.getValue(10, 10), 255) << size.first;
        EXPECT_EQ(mask.getValue(15, 10), 0) << size.first;
    }
}
