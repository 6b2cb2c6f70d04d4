/*
 * Checks line, circle, disc, rounded-rectangle and thick-line drawing on the RGBA raster and the
 * byte mask, pixel by pixel. Tests draw into new rasters and compare the result with a listed
 * pixel set, a reference drawing, or a copy kept from before the call. The circle reference plots
 * a midpoint walk directly, while the disc reference turns the same walk into drawLine spans, so
 * the disc comparison also depends on drawLine. Clipping is tested with shapes that cross, miss or
 * enclose the raster.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace
{
    // Must be non-zero: a new raster holds zeros, so this is how a drawn pixel is told from an
    // untouched one.
    constexpr uint32_t ink = 0xff3322ffu;

    using PixelSet = std::set<std::pair<int, int>>;

    PixelSet pixelsWithValue(const SxImageRgbaBytes& image, uint32_t value)
    {
        PixelSet found;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.getPixel(x, y) == value)
                    found.insert({ x, y });
        return found;
    }

    // The incremental midpoint walk, step by step, as the reference that the
    // drawing's jump-to-any-step form must reproduce.
    template <typename Step>
    void referenceWalk(int r, Step&& step)
    {
        // f is the midpoint test for the next column and g stays at -2y, so both change by
        // additions alone. f >= 0 means the midpoint is outside the circle and y must drop first.
        // For r = 2 the walk starts at f = -1, g = -4 and reports (1, 2), then (2, 1), where x < y
        // fails. A radius of 0 or less reports nothing.
        int x = 0, y = r, f = 1 - r, g = -2 * r;
        while (x < y)
        {
            if (f >= 0)
            {
                --y;
                f += g + 2;
                g += 2;
            }
            f += 2 * x + 3;
            ++x;
            step(x, y);
        }
    }

    void referenceCircle(SxImageRgbaBytes& image, float cx, float cy, float radius, uint32_t value)
    {
        const int r = (int) radius;
        auto plot = [&](float fx, float fy)
        {
            // The cast cuts toward zero before the inside test, so a point slightly left of or
            // above the raster still lands on its edge: centre 0.4 with offset -1 gives -0.6,
            // which becomes column 0.
            const int column = (int) fx, row = (int) fy;
            if (image.isInside(column, row))
                image.setPixel(value, column, row);
        };
        // The walk's first step already has x = 1, so the four axis points are plotted here. For a
        // radius that truncates to 0 they all fall on the centre.
        plot(cx, cy + (float) r);
        plot(cx, cy - (float) r);
        plot(cx + (float) r, cy);
        plot(cx - (float) r, cy);
        referenceWalk(r, [&](int x, int y)
        {
            for (int sx : { 1, -1 })
                for (int sy : { 1, -1 })
                {
                    plot(cx + (float) (sx * x), cy + (float) (sy * y));
                    plot(cx + (float) (sx * y), cy + (float) (sy * x));
                }
        });
    }

    void referenceDisc(SxImageRgbaBytes& image, float cx, float cy, float radius, uint32_t value)
    {
        const float r = (float) (int) radius;
        // For radius 2 and up the walk gives no span for the centre row, so the horizontal line
        // here supplies it. With a negative radius no walk step runs and these two lines are the
        // entire result: a cross.
        image.drawLine({ cx, cy - r }, { cx, cy + r }, value);
        image.drawLine({ cx - r, cy }, { cx + r, cy }, value);
        referenceWalk((int) radius, [&](int x, int y)
        {
            for (int sy : { 1, -1 })
            {
                image.drawLine({ cx - (float) x, cy + (float) (sy * y) }, { cx + (float) x, cy + (float) (sy * y) }, value);
                image.drawLine({ cx - (float) y, cy + (float) (sy * x) }, { cx + (float) y, cy + (float) (sy * x) }, value);
            }
        });
    }
}

TEST(SxImageDrawing, LinesSetExactlyThePixelsOfTheTruncatedWalk)
{
    struct Case
    {
        SxPoint from, to;
        PixelSet expected;
    };
    PixelSet steep;
    // Column for each row of the line (0, 0) to (3, 10), cut to an integer: row * 3 / 10 gives 9 /
    // 10 = 0 at row 3, 12 / 10 = 1 at row 4 and 21 / 10 = 2 at row 7.
    const int columns[] = { 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3 };
    for (int row = 0; row <= 10; ++row)
        steep.insert({ columns[row], row });
    PixelSet rowFive;
    for (int x = 0; x <= 10; ++x)
        rowFive.insert({ x, 5 });
    // The long diagonal passes through (0, 0), so the twelve pixels (i, i) are what a 12 x 12
    // raster shows of its 100000 steps.
    PixelSet diagonal;
    for (int i = 0; i < 12; ++i)
        diagonal.insert({ i, i });

    const Case cases[] = {
        { { 2.9f, 3.9f }, { 2.1f, 3.2f }, { { 2, 3 } } },
        { { -10.0f, 5.0f }, { 10.0f, 5.0f }, rowFive },
        { { 0.0f, 0.0f }, { 3.0f, 10.0f }, steep },
        // Products of the walk exceed 32 bits here.
        { { -50000.0f, -50000.0f }, { 50000.0f, 50000.0f }, diagonal },
        { { 50000.0f, -50000.0f }, { 50000.0f, 50000.0f }, {} },
        // A single point outside the raster, even one truncating to 0.
        { { -0.5f, 3.0f }, { -0.2f, 3.4f }, {} },
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes image(12, 12);
        image.drawLine(c.from, c.to, ink);
        EXPECT_EQ(pixelsWithValue(image, ink), c.expected)
            << "line (" << c.from.x << ", " << c.from.y << ") - (" << c.to.x << ", " << c.to.y << ")";
    }
}

TEST(SxImageDrawing, NonFiniteCoordinatesDrawNothing)
{
    // Converting NaN or infinity to an int is undefined in C++, so the drawing has to reject these
    // before it truncates. The calls share one raster, and a single stray pixel fails the check.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    SxImageRgbaBytes image(8, 8);
    image.drawLine({ nan, 1.0f }, { 3.0f, 3.0f }, ink);
    image.drawLine({ 0.0f, 0.0f }, { inf, 3.0f }, ink);
    image.drawCircle({ 4.0f, 4.0f }, nan, ink);
    image.fillCircle({ 4.0f, 4.0f }, inf, ink);
    image.fillCircle({ nan, 4.0f }, 3.0f, ink);
    image.drawCircle({ 4.0f, -inf }, 3.0f, ink);
    EXPECT_TRUE(pixelsWithValue(image, ink).empty());
}

TEST(SxImageDrawing, CircleOfRadiusZeroSetsOnlyTheCentre)
{
    SxImageRgbaBytes outline(9, 9), disc(9, 9);
    // 0.7 truncates to radius 0 and (4.5, 3.2) to pixel (4, 3), so the outline must match the disc
    // of radius 0.
    outline.drawCircle({ 4.5f, 3.2f }, 0.7f, ink);
    disc.fillCircle({ 4.5f, 3.2f }, 0.0f, ink);
    EXPECT_EQ(pixelsWithValue(outline, ink), (PixelSet { { 4, 3 } }));
    EXPECT_EQ(pixelsWithValue(disc, ink), (PixelSet { { 4, 3 } }));
}

TEST(SxImageDrawing, CirclesMatchTheIncrementalMidpointWalk)
{
    struct Case
    {
        float cx, cy, radius;
    };
    // Radii 64 and 180 reach past the raster's corners, about 28 pixels from (20, 20), so the
    // outline is empty and the disc fills everything. Radius -4 gives four points as outline and a
    // cross of 17 pixels as disc.
    const Case cases[] = {
        { 20.0f, 20.0f, 1.0f },   { 20.0f, 20.0f, 2.0f },   { 20.0f, 20.0f, 7.0f },   { 20.5f, 19.25f, 13.9f },
        { 20.0f, 20.0f, 23.0f },  { 3.0f, 35.0f, 18.0f },   { -6.5f, 10.0f, 15.0f },  { 44.0f, -9.75f, 30.0f },
        { 20.0f, 20.0f, 64.0f },  { 0.4f, 0.4f, 5.0f },     { 20.0f, 20.0f, -4.0f },  { 20.0f, 20.0f, 180.0f },
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes expectedOutline(40, 40), outline(40, 40), expectedDisc(40, 40), disc(40, 40);
        referenceCircle(expectedOutline, c.cx, c.cy, c.radius, ink);
        outline.drawCircle({ c.cx, c.cy }, c.radius, ink);
        referenceDisc(expectedDisc, c.cx, c.cy, c.radius, ink);
        disc.fillCircle({ c.cx, c.cy }, c.radius, ink);
        EXPECT_TRUE(outline.isEqualTo(expectedOutline)) << "outline at " << c.cx << ", " << c.cy << " r " << c.radius;
        EXPECT_TRUE(disc.isEqualTo(expectedDisc)) << "disc at " << c.cx << ", " << c.cy << " r " << c.radius;
    }
}

TEST(SxImageDrawing, FilledCircleCrossingTheEdgeWritesOnlyTheInsidePart)
{
    // The same disc drawn into a large raster and, shifted, into a small one
    // that cuts it: the small raster holds exactly the overlapping part.
    SxImageRgbaBytes large(40, 40), small(10, 10);
    // The large disc spans columns 16 to 28 and rows 15 to 27, so it is not clipped. Whole-number
    // centres matter: with fractions, truncation toward zero would treat the small raster's
    // negative coordinates differently.
    large.fillCircle({ 22.0f, 21.0f }, 6.0f, ink);
    small.fillCircle({ 2.0f, 1.0f }, 6.0f, ink);

    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            ASSERT_EQ(small.getPixel(x, y), large.getPixel(x + 20, y + 20)) << x << ", " << y;
    EXPECT_EQ(small.getPixel(0, 0), ink);
    EXPECT_EQ(small.getPixel(9, 9), 0u);
}

TEST(SxImageDrawing, HugeCirclesOnlyTouchTheRasterWhereTheyPass)
{
    // A disc of radius 10^6 whose left edge crosses a small raster: the edge
    // near x = 3 is drawn, and the work stays bounded by the raster.
    SxImageRgbaBytes disc(20, 10), ring(20, 10);
    // Whole numbers near 10^6 are exact in a float, so the left edge falls on 1000003 - 1000000 =
    // 3. Within five rows of the centre the curve leaves that column by only about 0.00001, so it
    // looks like a straight vertical edge.
    disc.fillCircle({ 1000003.0f, 5.0f }, 1000000.0f, ink);
    ring.drawCircle({ 1000003.0f, 5.0f }, 1000000.0f, ink);

    EXPECT_EQ(disc.getPixel(2, 5), 0u);
    EXPECT_EQ(disc.getPixel(3, 5), ink);
    EXPECT_EQ(disc.getPixel(19, 0), ink);
    EXPECT_EQ(ring.getPixel(3, 5), ink);
    EXPECT_EQ(ring.getPixel(10, 5), 0u);

    // Wholly outside, or larger than any raster: nothing.
    SxImageRgbaBytes untouched(20, 10);
    untouched.fillCircle({ -500.0f, 5.0f }, 100.0f, ink);
    // 3.0e9 is above the largest 32-bit int, 2147483647. The rule tested is that such a radius is
    // refused, even though a true disc of that size would cover the raster.
    untouched.drawCircle({ 10.0f, 5.0f }, 3.0e9f, ink);
    untouched.fillCircle({ 10.0f, 5.0f }, 3.0e9f, ink);
    EXPECT_TRUE(pixelsWithValue(untouched, ink).empty());
}

namespace
{
    constexpr uint32_t fillColour = 0x204060ffu;      // opaque: red 0x60, green 0x40, blue 0x20
    constexpr uint32_t outlineColour = 0x10e0f0ffu;

    // Alpha 100, colour 200: a premultiplied round trip would bring it back as 198.
    void fillWithTranslucentPattern(SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                // With at most 40 columns and 32 rows, x * 5 and y * 7 stay at or below 195 and
                // 217, so no byte wraps and each pixel has its own value.
                const uint8_t bytes[4] = { 100, 200, (uint8_t) (x * 5), (uint8_t) (y * 7) };
                image.setPixelBytes(bytes, x, y);
            }
    }

    bool isOutside(int x, int y, const SxRect& r)
    {
        // Right and bottom are inclusive: for a rectangle ending at 29, column 29 belongs to it
        // and column 30 does not.
        return x < (int) r.left || x > (int) r.right || y < (int) r.top || y > (int) r.bottom;
    }
}

TEST(SxImageDrawing, RoundedRectanglesFillAndOutlineExactlyAndLeaveTheRestAlone)
{
    struct Case
    {
        float cornerSize, thickness;
    };
    const Case cases[] = { { 4.0f, 2.0f }, { 0.0f, 2.0f }, { 6.0f, 3.0f }, { 0.0f, 1.0f } };
    // Tall enough that even the largest corner leaves straight sides at row 17.
    const SxRect rect { 10.0f, 8.0f, 29.0f, 27.0f };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes before(40, 32), image(40, 32);
        fillWithTranslucentPattern(before);
        image.copyPixelsFrom(before);
        image.drawRoundedRect(rect, fillColour, outlineColour, c.cornerSize, c.thickness);

        // With thickness 2 the outline takes rows 8 and 9 and the fill starts at row 10. Column 20
        // and row 17 stay clear of even a corner of size 6.
        const int border = (int) c.thickness;
        EXPECT_EQ(image.getPixel(20, 15), fillColour) << "corner " << c.cornerSize;
        EXPECT_EQ(image.getPixel(20, 8), outlineColour);
        EXPECT_EQ(image.getPixel(20, 8 + border - 1), outlineColour);
        EXPECT_EQ(image.getPixel(10, 17), outlineColour);
        EXPECT_EQ(image.getPixel(29, 17), outlineColour);
        EXPECT_EQ(image.getPixel(20, 27), outlineColour);
        EXPECT_EQ(image.getPixel(20, 8 + border), fillColour);

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                if (isOutside(x, y, rect))
                {
                    ASSERT_EQ(image.getPixel(x, y), before.getPixel(x, y)) << x << ", " << y;
                }
            }
        if (c.cornerSize >= 4.0f)
        {
            EXPECT_EQ(image.getPixel(10, 8), before.getPixel(10, 8)) << "outside the rounded corner";
        }
    }
}

TEST(SxImageDrawing, MaskRoundedRectanglesUseGreyFillAndOutline)
{
    const SxRect rect { 4.0f, 3.0f, 19.0f, 14.0f };
    SxImageAlphaByte before(24, 18), mask(24, 18);
    for (int i = 0; i < 24 * 18; ++i)
        before.pixels[i] = (uint8_t) (i * 13);
    mask.copyPixelsFrom(before);
    mask.drawRoundedRect(rect, 180, 40, 3.0f, 2.0f);

    EXPECT_EQ(mask.getValue(11, 8), 180);
    EXPECT_EQ(mask.getValue(11, 3), 40);
    EXPECT_EQ(mask.getValue(11, 4), 40);
    EXPECT_EQ(mask.getValue(4, 8), 40);
    EXPECT_EQ(mask.getValue(11, 5), 180);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
        {
            if (isOutside(x, y, rect))
            {
                ASSERT_EQ(mask.getValue(x, y), before.getValue(x, y)) << x << ", " << y;
            }
        }
}

TEST(SxImageDrawing, RoundedRectanglesOffTheRasterOrDegenerateChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SxRect rects[] = { { 100.0f, 100.0f, 140.0f, 130.0f }, { -60.0f, 2.0f, -20.0f, 9.0f },
                             { nan, 0.0f, 5.0f, 5.0f }, { 9.0f, 9.0f, 2.0f, 2.0f } };
    for (const auto& r : rects)
    {
        SxImageRgbaBytes before(20, 16), image(20, 16);
        fillWithTranslucentPattern(before);
        image.copyPixelsFrom(before);
        image.drawRoundedRect(r, fillColour, outlineColour, 3.0f, 1.0f);
        EXPECT_TRUE(image.isEqualTo(before)) << r.left << ", " << r.top;
    }
}

TEST(SxImageDrawing, ThickLinesOfWidthOneAreThinLinesAndFarEndsAreClipped)
{
    SxImageAlphaByte thin(30, 20), thick(30, 20);
    thin.drawLine({ 2.0f, 3.0f }, { 25.0f, 17.0f }, 200);
    thick.drawThickLine({ 2.0f, 3.0f }, { 25.0f, 17.0f }, 200, 1.0f);
    EXPECT_EQ(std::memcmp(thin.pixels, thick.pixels, 30 * 20), 0);

    // A horizontal band drawn between far-out ends equals the band between
    // ends just outside the mask.
    SxImageAlphaByte nearEnds(30, 20), farEnds(30, 20);
    // These ends are 4 columns beyond the mask, more than half the width of 5, so the shape of the
    // band's ends cannot show inside.
    nearEnds.drawThickLine({ -4.0f, 9.0f }, { 33.0f, 9.0f }, 255, 5.0f);
    farEnds.drawThickLine({ -3.0e7f, 9.0f }, { 3.0e7f, 9.0f }, 255, 5.0f);
    EXPECT_EQ(std::memcmp(nearEnds.pixels, farEnds.pixels, 30 * 20), 0);
    EXPECT_EQ(farEnds.getValue(0, 9), 255);
    EXPECT_EQ(farEnds.getValue(29, 9), 255);
    EXPECT_EQ(farEnds.getValue(15, 0), 0);
    EXPECT_EQ(farEnds.getValue(15, 19), 0);

    // Non-finite input and an infinite width draw nothing.
    SxImageAlphaByte untouched(10, 10);
    untouched.drawThickLine({ 0.0f, 0.0f }, { 9.0f, 9.0f }, 255, std::numeric_limits<float>::infinity());
    untouched.drawThickLine({ std::nanf(""), 0.0f }, { 9.0f, 9.0f }, 255, 3.0f);
    SxRect bounds;
    // With no value above 0 the bounds come back inverted as (width, height, 0, 0), which makes
    // this a check that both calls left the mask blank.
    untouched.getBoundsAboveThreshold(bounds, 0);
    EXPECT_EQ(bounds, SxRect(10.0f, 10.0f, 0.0f, 0.0f));
}
