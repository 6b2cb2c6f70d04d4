/*
 * Checks a field of per-pixel displacements in two halves: brush dabs and strokes that change the
 * field, and the rendering that reads an image through it. A cell holds an offset to the place a
 * pixel is fetched from, so a negative dx shows what lies to the left. The tests own the cells and
 * lend them to the field through a pointer, with guard cells behind them to catch writes past the
 * end. Rendering scales the offset, samples at the target and falls back to the pixel itself when
 * the target is outside the destination's bounds.
 */
#include "imaging/strokes/WarpField.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    // A whole number this small is exact in a float, so the guards can be compared with != and
    // need no tolerance.
    constexpr float warpGuardValue = 12345.0f;
    constexpr int warpGuardCells = 64;

    // A field over its own cells, followed by guard cells that no operation
    // may touch.
    struct OwnedField
    {
        // The whole vector starts as guard values, then the loop overwrites the part that belongs
        // to the field. For 10 x 8 the field takes floats 0 to 159 and the guards keep 160 to 287.
        OwnedField(int width, int height, float dx = 0.0f, float dy = 0.0f)
            : cells((size_t) width * (size_t) height * 2 + warpGuardCells * 2, warpGuardValue)
        {
            for (size_t i = 0; i < (size_t) width * (size_t) height; ++i)
            {
                cells[i * 2] = dx;
                cells[i * 2 + 1] = dy;
            }
            // The field points into this object's own vector. Moving the object keeps the buffer
            // and so the pointer, but a memberwise copy would still point at the cells of the
            // original.
            field.displacements = cells.data();
            field.width = width;
            field.height = height;
        }

        // Cells are stored by rows as pairs of dx and dy. With a width of 100, cell (60, 50) is
        // number 5060, so dx is float 10120 and dy is 10121.
        float dx(int x, int y) const { return cells[((size_t) y * (size_t) field.width + (size_t) x) * 2]; }
        float dy(int x, int y) const { return cells[((size_t) y * (size_t) field.width + (size_t) x) * 2 + 1]; }

        bool guardsIntact() const
        {
            for (size_t i = cells.size() - warpGuardCells * 2; i < cells.size(); ++i)
                if (cells[i] != warpGuardValue)
                    return false;
            return true;
        }

        std::vector<float> cells;
        WarpField field;
    };

    // Offsets reach up to 6 pixels either way. The standard leaves the algorithm of
    // uniform_real_distribution to the library, so the same seed may give other values elsewhere;
    // tests should compare with a saved copy or a computed result, not with fixed numbers.
    OwnedField seededField(int width, int height, unsigned seed)
    {
        OwnedField owned(width, height);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> offset(-6.0f, 6.0f);
        for (size_t i = 0; i < (size_t) width * (size_t) height * 2; ++i)
            owned.cells[i] = offset(random);
        // Elided or moved on return, so the pointer inside the field still matches the cells.
        return owned;
    }

    SxImageRgbaBytes seededImage(int width, int height, unsigned seed)
    {
        SxImageRgbaBytes image(width, height);
        std::mt19937 random(seed);
        for (size_t i = 0; i < (size_t) width * (size_t) height * 4; ++i)
            image.pixels[i] = (uint8_t) random();
        return image;
    }

    // Compares the four bytes of one pixel from each image. Coordinates are not checked, so they
    // must lie inside.
    bool samePixel(const SxImageRgbaBytes& a, int ax, int ay, const SxImageRgbaBytes& b, int bx, int by)
    {
        return std::memcmp(a.getRow(ay) + ax * 4, b.getRow(by) + bx * 4, 4) == 0;
    }

    // A hard brush: every stamp value inside the disc is 255.
    struct HardBrush
    {
        // Builds the stamp at once, so that the dabs and getStamp in the tests find it ready.
        explicit HardBrush(float diameter) : brush(diameter, 0.0f, 1.0f) { brush.buildStamp(); }
        SxBrush brush;
    };
}

TEST(WarpDab, PushWithoutMovementAndOnePointStrokesChangeNothing)
{
    // Random cells rather than zeros: even a push by nothing that resampled the field would alter
    // them, and the comparison is exact.
    OwnedField owned = seededField(60, 50, 7);
    const std::vector<float> before = owned.cells;
    HardBrush hard(21.0f);
    owned.field.applyDab({ 30.0f, 25.0f }, { 30.0f, 25.0f }, 1.0f, hard.brush, WarpMode::push);
    EXPECT_EQ(owned.cells, before);

    WarpStroke stroke;
    // A push needs a movement between two points, and a single point has none.
    stroke.points = { { 20.5f, 18.0f } };
    stroke.diameter = 30.0f;
    stroke.mode = WarpMode::push;
    owned.field.applyStroke(stroke);
    EXPECT_EQ(owned.cells, before);
}

TEST(WarpDab, RestoreHalvesUnderTheFullStampAndRepeatedStrokesApproachNone)
{
    OwnedField owned(80, 80, 4.0f, -3.0f);
    HardBrush hard(21.0f);
    const SxImageAlphaByte* stamp = hard.brush.getStamp(1.0f);
    ASSERT_NE(stamp, nullptr);
    owned.field.applyDab({ 40.0f, 40.0f }, { 40.0f, 40.0f }, 1.0f, hard.brush, WarpMode::restore);
    // The stamp is centred with integer division: at a width of 21 the left edge is 40 - 10 = 30
    // and the columns run from 30 to 50.
    const int left = 40 - stamp->width / 2, top = 40 - stamp->height / 2;
    int halved = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
        {
            const bool under = x >= left && y >= top && x < left + stamp->width && y < top + stamp->height;
            const uint8_t value = under ? stamp->getRowPointer(y - top)[x - left] : 0;
            // Full stamp values must halve the cell and zero must leave it alone. Values in
            // between, on the rim, are not checked.
            if (value == 255)
            {
                ++halved;
                ASSERT_FLOAT_EQ(owned.dx(x, y), 2.0f);
                ASSERT_FLOAT_EQ(owned.dy(x, y), -1.5f);
            }
            else if (value == 0)
            {
                ASSERT_FLOAT_EQ(owned.dx(x, y), 4.0f);
                ASSERT_FLOAT_EQ(owned.dy(x, y), -3.0f);
            }
        }
    // Makes sure that the loop really met full stamp values. A disc 21 wide covers about 346
    // pixels, so 200 leaves room for the rim.
    EXPECT_GT(halved, 200);

    WarpStroke stroke;
    stroke.points = { { 20.0f, 40.0f }, { 60.0f, 40.0f } };
    stroke.diameter = 30.0f;
    stroke.mode = WarpMode::restore;
    // Nine halvings are enough to bring 4 below 0.01, as 4 / 512 is about 0.008; twelve strokes
    // leave a margin.
    const std::vector<WarpStroke> strokes(12, stroke);
    owned.field.applyStrokes(strokes);
    for (int x = 25; x <= 55; x += 5)
    {
        EXPECT_LT(std::abs(owned.dx(x, 40)), 0.01f) << x;
        EXPECT_LT(std::abs(owned.dy(x, 40)), 0.01f) << x;
    }
    // 35 rows above the stroke, whose radius is 15, so the cell keeps its first value.
    EXPECT_FLOAT_EQ(owned.dx(40, 5), 4.0f);
}

TEST(WarpDab, BloatAndPinchMoveTowardAndAwayFromTheCentreWhichStays)
{
    // Stamp 41 wide: half size 20, so (60, 50) lies half-way out of (50, 50).
    HardBrush hard(41.0f);
    struct Case
    {
        WarpMode mode;
        // w scales the distance from the centre: 0.9 for bloat and 1.1 for pinch at half-way out.
        // Bloat therefore fetches (60, 50) from x = 59, nearer the centre, which enlarges the
        // content.
        float expectedDx; // (w - 1) x 10
    };
    for (const Case& c : { Case { WarpMode::bloat, -1.0f }, Case { WarpMode::pinch, 1.0f } })
    {
        OwnedField owned(100, 100);
        owned.field.applyDab({ 50.0f, 50.0f }, { 50.0f, 50.0f }, 1.0f, hard.brush, c.mode);
        EXPECT_NEAR(owned.dx(60, 50), c.expectedDx, 1e-5f) << (int) c.mode;
        EXPECT_NEAR(owned.dy(60, 50), 0.0f, 1e-5f);
        // Above the centre the offset is -10, so the same factor gives the opposite sign: for
        // bloat (0.9 - 1) x -10 = +1.
        EXPECT_NEAR(owned.dy(50, 40), -c.expectedDx, 1e-5f);
    }
    // The centre has no radius to scale or turn, so its displacement must be exactly zero.
    for (WarpMode mode : { WarpMode::bloat, WarpMode::pinch, WarpMode::twirlOneWay, WarpMode::twirlOtherWay })
    {
        OwnedField owned(100, 100);
        owned.field.applyDab({ 50.0f, 50.0f }, { 50.0f, 50.0f }, 1.0f, hard.brush, mode);
        EXPECT_EQ(owned.dx(50, 50), 0.0f) << (int) mode;
        EXPECT_EQ(owned.dy(50, 50), 0.0f) << (int) mode;
    }
}

TEST(WarpDab, TheTwoTwirlsTurnOppositeWays)
{
    HardBrush hard(41.0f);
    OwnedField one(100, 100), other(100, 100);
    one.field.applyDab({ 50.0f, 50.0f }, { 50.0f, 50.0f }, 1.0f, hard.brush, WarpMode::twirlOneWay);
    other.field.applyDab({ 50.0f, 50.0f }, { 50.0f, 50.0f }, 1.0f, hard.brush, WarpMode::twirlOtherWay);
    // Beside the centre on the x axis the turn shows across the radius, in y.
    EXPECT_GT(std::abs(one.dy(55, 50)), 0.3f);
    // Turning the offset (5, 0) by an angle a moves it by 5 (cos a - 1) in x and 5 sin a in y.
    // Reversing the angle flips the sine but not the cosine, so dy changes sign and dx agrees.
    // Below the centre the two axes swap roles.
    EXPECT_NEAR(one.dy(55, 50), -other.dy(55, 50), 1e-4f);
    EXPECT_NEAR(one.dx(55, 50), other.dx(55, 50), 1e-4f);
    EXPECT_GT(std::abs(one.dx(50, 55)), 0.3f);
    EXPECT_NEAR(one.dx(50, 55), -other.dx(50, 55), 1e-4f);
}

TEST(WarpDab, DabsAtTheEdgesTouchOnlyCellsInsideTheField)
{
    HardBrush hard(31.0f);
    // The first three dabs overlap an edge: with a half size of 15, the one at x = -10 still
    // reaches column 5. The fourth misses the field entirely, and 1e30 does not fit in an int, so
    // a plain conversion to a cell index would not do.
    for (const SxPoint& centre : { SxPoint(2.0f, 3.0f), SxPoint(-10.0f, 12.0f), SxPoint(38.0f, 28.0f),
                                   SxPoint(-100.0f, -100.0f), SxPoint(1e30f, 5.0f) })
        for (int mode = (int) WarpMode::restore; mode <= (int) WarpMode::twirlOtherWay; ++mode)
        {
            OwnedField owned(40, 30, 1.0f, 1.0f);
            // The second point differs from the centre so that a push has a movement to apply.
            owned.field.applyDab(centre, { centre.x - 3.0f, centre.y + 2.0f }, 1.0f, hard.brush, (WarpMode) mode);
            EXPECT_TRUE(owned.guardsIntact()) << centre.x << ", " << centre.y << " mode " << mode;
            for (size_t i = 0; i < (size_t) 40 * 30 * 2; ++i)
                ASSERT_TRUE(std::isfinite(owned.cells[i]));
        }
}

TEST(WarpDab, BadModesDiametersAndPointsChangeNothing)
{
    OwnedField owned = seededField(50, 50, 3);
    const std::vector<float> before = owned.cells;
    HardBrush hard(21.0f);
    // Numbers outside the enumeration must be ignored, not treated as some default mode.
    for (int mode : { -1, 6, 99 })
        owned.field.applyDab({ 25.0f, 25.0f }, { 20.0f, 22.0f }, 1.0f, hard.brush, (WarpMode) mode);
    const float nan = std::nanf("");
    owned.field.applyDab({ nan, 25.0f }, { 20.0f, 22.0f }, 1.0f, hard.brush, WarpMode::push);
    owned.field.applyDab({ 25.0f, 25.0f }, { 20.0f, nan }, 1.0f, hard.brush, WarpMode::push);

    WarpStroke stroke;
    stroke.points = { { 10.0f, 10.0f }, { 40.0f, 40.0f } };
    stroke.mode = WarpMode::push;
    // 0.99 sits just under one pixel; NaN fails every ordered comparison, so a test such as
    // diameter < 1 would let it through.
    for (float diameter : { 0.0f, 0.99f, -5.0f, nan })
    {
        stroke.diameter = diameter;
        owned.field.applyStroke(stroke);
    }
    // The diameter is valid again, so the unknown mode is what stops this stroke.
    stroke.diameter = 20.0f;
    stroke.mode = (WarpMode) 7;
    owned.field.applyStroke(stroke);
    EXPECT_EQ(owned.cells, before);

    // Points that are not finite are left out of the stroke.
    stroke.mode = WarpMode::push;
    // The bad point lies between two good ones, where joining it to a neighbour would spread NaN
    // into the cells.
    stroke.points = { { 10.0f, 25.0f }, { nan, nan }, { 40.0f, 25.0f } };
    owned.field.applyStroke(stroke);
    for (float v : owned.cells)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(WarpStrokes, PushDragsTheContentAlongTheStroke)
{
    OwnedField owned(100, 100);
    WarpStroke stroke;
    stroke.points = { { 30.0f, 50.0f }, { 70.0f, 50.0f } };
    stroke.diameter = 24.0f;
    stroke.mode = WarpMode::push;
    owned.field.applyStroke(stroke);
    // Pixels along the path now show what lay behind them.
    EXPECT_LT(owned.dx(60, 50), -0.5f);
    EXPECT_NEAR(owned.dy(60, 50), 0.0f, 0.05f);
    // 30 rows from the path with a brush radius of 12, so the cell is not merely small but exactly
    // zero.
    EXPECT_EQ(owned.dx(60, 20), 0.0f);
    EXPECT_TRUE(owned.guardsIntact());
}

TEST(WarpRender, ZeroFieldCopiesAndConstantShiftsMoveByWholePixels)
{
    const SxImageRgbaBytes source = seededImage(37, 23, 11);
    OwnedField zero(37, 23);
    SxImageRgbaBytes out(37, 23);
    applyWarpField(out, source, zero.field, 1.0f);
    EXPECT_TRUE(out.isEqualTo(source));

    // A shift of 1 at full scale and a shift of 2 at half scale name the same target, so the two
    // results must match byte for byte.
    OwnedField one(37, 23, 1.0f, 0.0f), two(37, 23, 2.0f, 0.0f);
    SxImageRgbaBytes shifted(37, 23), halfScaled(37, 23);
    applyWarpField(shifted, source, one.field, 1.0f);
    applyWarpField(halfScaled, source, two.field, 0.5f);
    EXPECT_TRUE(shifted.isEqualTo(halfScaled));
    for (int y = 0; y < 23; ++y)
    {
        for (int x = 0; x < 36; ++x)
            ASSERT_TRUE(samePixel(shifted, x, y, source, x + 1, y)) << x << ", " << y;
        // The last column would fetch from x = 37, outside the image, and so shows its own pixel.
        ASSERT_TRUE(samePixel(shifted, 36, y, source, 36, y));
    }

    // In place gives the same as a separate destination.
    SxImageRgbaBytes inPlace(source);
    applyWarpField(inPlace, inPlace, one.field, 1.0f);
    EXPECT_TRUE(inPlace.isEqualTo(shifted));
}

TEST(WarpRender, RectanglesLimitTheWrittenPixels)
{
    const SxImageRgbaBytes source = seededImage(30, 20, 5);
    OwnedField field(30, 20, 1.0f, 1.0f);
    SxImageRgbaBytes whole(30, 20);
    applyWarpField(whole, source, field.field, 1.0f);
    struct Case
    {
        SxRect rect;
        int left, top, right, bottom;
    };
    // Edges are cut to whole numbers and the right and bottom ones are included: 4.7 to 10.9
    // writes columns 4 to 10. Edges beyond the image are clamped to it, and a default or
    // emptyStart rectangle means the whole image.
    const Case cases[] = {
        { SxRect(4.7f, 3.2f, 10.9f, 8.0f), 4, 3, 10, 8 },
        { SxRect(-5.0f, 15.0f, 100.0f, 40.0f), 0, 15, 29, 19 },
        { SxRect(), 0, 0, 29, 19 },
        { SxRect::emptyStart, 0, 0, 29, 19 },
        { SxRect(12.0f, 5.0f, 8.0f, 9.0f), 12, 5, 8, 9 }, // right of left: nothing
    };
    for (const Case& c : cases)
    {
        SxImageRgbaBytes out(30, 20);
        // The four bytes are equal, so the marker reads the same in any channel order. Pixels
        // outside the rectangle must still hold it.
        out.fill(0x5a5a5a5a);
        applyWarpField(out, source, field.field, 1.0f, &c.rect);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                if (inside)
                    ASSERT_TRUE(samePixel(out, x, y, whole, x, y)) << x << ", " << y;
                else
                    ASSERT_EQ(out.getPixel(x, y), 0x5a5a5a5au) << x << ", " << y;
            }
    }
}

TEST(WarpRender, MissingCellsBadDisplacementsAndSmallSourcesShowThePixelItself)
{
    const SxImageRgbaBytes source = seededImage(20, 20, 9);
    OwnedField small(10, 8, 3.0f, 2.0f);
    // Floats 0 and 3 are the dx of cell (0, 0) and the dy of cell (1, 0), so each component is
    // tried with a bad value.
    small.cells[0] = std::nanf("");
    small.cells[3] = INFINITY;
    SxImageRgbaBytes out(20, 20);
    applyWarpField(out, source, small.field, 1.0f);
    EXPECT_TRUE(samePixel(out, 0, 0, source, 0, 0));  // NaN dx
    EXPECT_TRUE(samePixel(out, 1, 0, source, 1, 0));  // infinite dy
    // A sound cell next to the bad ones still applies: (2 + 3, 0 + 2) is (5, 2).
    EXPECT_TRUE(samePixel(out, 2, 0, source, 5, 2));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // The field covers 10 x 8 cells; pixels beyond it have no displacement and stay in
            // place.
            if (x >= 10 || y >= 8)
            {
                ASSERT_TRUE(samePixel(out, x, y, source, x, y)) << x << ", " << y;
            }
        }

    // A source smaller than the destination: sampling clamps to it, and the
    // pixels beyond it with targets outside come out transparent black.
    const SxImageRgbaBytes tiny = seededImage(4, 4, 2);
    OwnedField away(20, 20, 100.0f, 0.0f);
    SxImageRgbaBytes wide(20, 20);
    // Starts out opaque white, so the transparent black expected below must really have been
    // written.
    wide.fill(0xffffffffu);
    applyWarpField(wide, tiny, away.field, 1.0f);
    EXPECT_TRUE(samePixel(wide, 2, 2, tiny, 2, 2));
    EXPECT_EQ(wide.getPixel(10, 10), 0u);
    OwnedField zero(20, 20);
    applyWarpField(wide, tiny, zero.field, 1.0f);
    // The target (10, 1) is inside the destination, so it is sampled, and clamping to the 4 pixel
    // wide source gives column 3.
    EXPECT_TRUE(samePixel(wide, 10, 1, tiny, 3, 1));

    // Empty and single-pixel images, and a field without cells.
    SxImageRgbaBytes empty, single(1, 1);
    WarpField none;
    // An empty destination leaves nothing to write; the call just has to return.
    applyWarpField(empty, source, zero.field, 1.0f);
    applyWarpField(single, empty, zero.field, 1.0f);
    EXPECT_EQ(single.getPixel(0, 0), 0u);
    applyWarpField(out, source, none, 1.0f);
    EXPECT_TRUE(out.isEqualTo(source));
}

TEST(WarpRender, FractionalDisplacementsSampleBilinearlyAsTheRasterDoes)
{
    const SxImageRgbaBytes source = seededImage(41, 29, 13);
    const SxImageRgbaBytes smaller = seededImage(30, 17, 14);
    const OwnedField field = seededField(41, 29, 15);
    for (const SxImageRgbaBytes* from : { &source, &smaller })
        for (float scale : { 1.0f, 0.37f, -2.5f })
        {
            // The expected pixel is worked out again here in three steps: sample a target inside
            // the destination, else keep the pixel at (x, y) if the source has one, else leave
            // four zeros.
            SxImageRgbaBytes out(41, 29);
            applyWarpField(out, *from, field.field, scale);
            for (int y = 0; y < 29; ++y)
                for (int x = 0; x < 41; ++x)
                {
                    const float sx = (float) x + scale * field.dx(x, y), sy = (float) y + scale * field.dy(x, y);
                    uint8_t expected[4] = {};
                    // The bounds are those of the destination even for the 30 x 17 source. There,
                    // pixel x = 35 with a target of 33.5 is sampled with clamping, but with a
                    // target of 45 it comes out as zeros, since the source has no column 35.
                    if (sx >= 0.0f && sx < 41.0f && sy >= 0.0f && sy < 29.0f)
                        from->sample(expected, sx, sy, SxRgbaSample::bilinear);
                    else if (from->isInside(x, y))
                        from->getPixelBytes(expected, x, y);
                    ASSERT_EQ(std::memcmp(out.getRow(y) + x * 4, expected, 4), 0) << x << ", " << y;
                }
        }
}
