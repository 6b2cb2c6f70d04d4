/*
 * Tests the Sobel edge filters, the edge outline built on a mask, and the two forms that take a
 * working size. Small masks with a known step have their expected values worked out by hand.
 * Larger blob masks are run in several ways, on one thread and on many, in place and into another
 * size, and the results must agree. buildEdgeOutline also changes its source, so the tests hand it
 * copies and keep the original for comparison.
 */
#include "LineMaskFixtures.h"

#include "imaging/blur/SxMedianFilter.h"
#include "imaging/mask/SxEdgeOutline.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <limits>

// The tests sit in the fixtures' namespace, which keeps their helpers out of
// the other files of a unity batch.
namespace lineMaskFixtures
{

// The step lies between columns 5 and 6, so only those two columns have both values in their
// three-by-three window. The outermost rows and columns are expected to be 0 even where the step
// crosses them.
TEST(EdgeOutline, SobelIsZeroOnFlatAreasAndFullBesideAStep)
{
    auto flat = filledMask(12, 9, 131);
    SxImageAlphaByte out(12, 9);
    sobelEdgesTo(out, *flat);
    EXPECT_EQ(countWhere(out, [](uint8_t v) { return v == 0; }), 12 * 9);

    auto step = verticalStep(12, 9, 6);
    sobelEdgesTo(out, *step);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const bool border = x == 0 || y == 0 || x == 11 || y == 8;
            const bool beside = x == 5 || x == 6;
            ASSERT_EQ(out.getValue(x, y), ! border && beside ? 255 : 0) << x << "," << y;
        }

    // In place, across threads, and into a smaller destination.
    auto blob = blobs(300, 200);
    SxImageAlphaByte alone(300, 200), banded(300, 200), smaller(100, 50);
    onOneAndManyThreads([&] { sobelEdgesTo(alone, *blob); }, [&] { sobelEdgesTo(banded, *blob); });
    EXPECT_TRUE(sameMask(alone, banded));
    // This call must come before the in-place one, which replaces the blob with its edges.
    sobelEdgesTo(smaller, *blob);
    sobelEdgesTo(*blob, *blob);
    EXPECT_TRUE(sameMask(*blob, alone));
    // The smaller result is the top left part of the full one: its last row and column are worked
    // out from source pixels beyond them, not zeroed as a border.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(smaller.getValue(x, y), alone.getValue(x, y));
}

TEST(EdgeOutline, RgbaSobelWorksPerChannelAndKeepsAlpha)
{
    SxImageRgbaBytes image(10, 8), out(10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
        {
            uint8_t* p = image.getRow(y) + x * 4;
            p[0] = 255;
            p[1] = x >= 5 ? 255 : 0; // a vertical step in red
            p[2] = y >= 4 ? 40 : 0;  // a small horizontal step in green
            p[3] = 77;               // flat blue
        }
    // The lowest byte, 0x44, lands in p[0]. The image's own alpha is 255, so both a copied and a
    // cleared alpha would show.
    out.fill(0x11223344u);
    sobelEdgesRgba(out, image);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const uint8_t* p = out.getRow(y) + x * 4;
            const bool inner = x > 0 && y > 0 && x < 9 && y < 7;
            EXPECT_EQ(p[0], 0x44) << "alpha untouched";
            EXPECT_EQ(p[1], inner && (x == 4 || x == 5) ? 255 : 0) << x << "," << y;
            // The weights on one side of the window add up to 1 + 2 + 1 = 4, so a step of 40 gives
            // 160. The red step of 255 would give 1020 and stops at 255.
            EXPECT_EQ(p[2], inner && (y == 3 || y == 4) ? 160 : 0) << x << "," << y;
            EXPECT_EQ(p[3], 0);
        }
}

TEST(EdgeOutline, PolarityChangesOnlyTheSourceAndDarkFillPushesTowardWhite)
{
    auto original = blobs(80, 60);
    // Each call gets its own copy because the source is overwritten: with true it ends as the
    // median, with false as the median inverted.
    auto keptSource = copyOf(*original), flippedSource = copyOf(*original);
    SxImageAlphaByte kept(80, 60), flipped(80, 60);
    buildEdgeOutline(kept, *keptSource, 1.0f, 0.3f, 0.0f, true, 1.0f);
    buildEdgeOutline(flipped, *flippedSource, 1.0f, 0.3f, 0.0f, false, 1.0f);
    EXPECT_TRUE(sameMask(kept, flipped));
    EXPECT_GT(countWhere(kept, [](uint8_t v) { return v > 100; }), 0) << "the outline has lines";
    auto invertedBack = copyOf(*flippedSource);
    invertedBack->invertInRect();
    EXPECT_TRUE(sameMask(*invertedBack, *keptSource));
    SxImageAlphaByte median(80, 60);
    medianFilterAlpha(median, *original, 5); // trunc((9 x 0.3 + 3) x 1)
    EXPECT_TRUE(sameMask(*keptSource, median)) << "the source becomes its median";
    // Makes sure that the median does change this mask, otherwise the check before it would also
    // pass on an untouched source.
    EXPECT_FALSE(sameMask(median, *original));

    // Dark fill: the dark areas (below 27 c) rise toward 255.
    auto filledSource = copyOf(*original);
    SxImageAlphaByte filled(80, 60);
    buildEdgeOutline(filled, *filledSource, 1.0f, 0.3f, 2.0f, true, 1.0f);
    EXPECT_GT(filled.getValue(2, 2), kept.getValue(2, 2) + 100) << "far inside the dark background";
    // Pixel (24, 21) is the exact centre of the first disc, 0.3 x 80 and 0.35 x 60, whose radius
    // is about 8 pixels.
    EXPECT_EQ(filled.getValue(24, 21), kept.getValue(24, 21)) << "inside a light disc";
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_GE(filled.getValue(x, y), kept.getValue(x, y)) << x << "," << y;

    // The same raster as source and destination ends as the outline.
    auto same = copyOf(*original);
    buildEdgeOutline(*same, *same, 1.0f, 0.3f, 0.0f, true, 1.0f);
    EXPECT_TRUE(sameMask(*same, kept));
}

TEST(EdgeOutline, SettingsThatAreNotFiniteChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto original = blobs(30, 20);
    for (int which = 0; which < 4; ++which)
    {
        float settings[4] = { 1.0f, 0.5f, 0.0f, 1.0f };
        // One setting at a time becomes NaN while the others stay usable, so each needs its own
        // check in the function.
        settings[which] = nan;
        auto source = copyOf(*original);
        SxImageAlphaByte out(30, 20);
        // The 9 marks the destination: all 600 pixels must still hold it afterwards, so not even a
        // clear is allowed before the settings are checked.
        out.fillRect(SxRect::forImage(30, 20), 9);
        buildEdgeOutline(out, *source, settings[0], settings[1], settings[2], true, settings[3]);
        EXPECT_TRUE(sameMask(*source, *original)) << which;
        EXPECT_EQ(countWhere(out, [](uint8_t v) { return v == 9; }), 600) << which;
    }
    auto mask = copyOf(*original);
    buildEdgeOutlineAtWorkingSize(*mask, 1.0f, 0.5f, nan);
    edgeSketchMask(*mask, *original, nan, 100.0f);
    EXPECT_TRUE(sameMask(*mask, *original));
}

TEST(EdgeOutline, WorkingSizeFormsGiveNothingOnAFlatMaskAtItsOwnSize)
{
    // Both sides are longer than the 1000 passed as the last argument, yet the mask must come back
    // at 3000 by 2000.
    auto flat = filledMask(3000, 2000, 180);
    buildEdgeOutlineAtWorkingSize(*flat, 1.0f, 0.5f, 1000.0f);
    EXPECT_EQ(flat->width, 3000);
    EXPECT_EQ(flat->height, 2000);
    EXPECT_EQ(countWhere(*flat, [](uint8_t v) { return v == 0; }), 3000 * 2000);

    auto flatSource = filledMask(3000, 2000, 180);
    SxImageAlphaByte sketch(3000, 2000);
    // The 44 shows that the sketch writes every pixel, since a pixel passed over would not be 0.
    sketch.fillRect(SxRect::forImage(3000, 2000), 44);
    edgeSketchMask(sketch, *flatSource, 1.0f, 1000.0f);
    EXPECT_EQ(countWhere(sketch, [](uint8_t v) { return v == 0; }), 3000 * 2000);
}

TEST(EdgeOutline, WorkingSizeFormsDrawLinesWhereTheMaskHasEdges)
{
    auto step = verticalStep(400, 300, 200);
    SxImageAlphaByte sketch(400, 300);
    // The sketch reads the step before the outline below overwrites it in place.
    edgeSketchMask(sketch, *step, 1.0f, 100.0f);
    EXPECT_GT(sketch.getValue(200, 150), 100);
    // Columns 50 and 350 lie 150 pixels from the step, on flat ground on either side.
    EXPECT_EQ(sketch.getValue(50, 150), 0);
    EXPECT_EQ(sketch.getValue(350, 150), 0);

    buildEdgeOutlineAtWorkingSize(*step, 1.0f, 0.5f, 100.0f);
    EXPECT_GT(step->getValue(200, 150), 100);
    EXPECT_EQ(step->getValue(50, 150), 0);
    EXPECT_EQ(step->getValue(350, 150), 0);

    for (const int side : { 1, 2 })
    {
        // At one or two pixels a side there is no pixel with a full ring of neighbours, so no edge
        // can be found.
        auto tiny = filledMask(side, side, 255);
        buildEdgeOutlineAtWorkingSize(*tiny, 1.0f, 0.5f, 10.0f);
        SxImageAlphaByte out(side, side);
        edgeSketchMask(out, *tiny, 1.0f, 10.0f);
        EXPECT_EQ(out.getValue(0, 0), 0) << side;
    }
}
} // namespace lineMaskFixtures
