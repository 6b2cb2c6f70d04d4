/*
 * Tests the functions that grow, shrink, ring and spread a mask, mostly against simple definitions
 * written out here. The soft grow is compared with a slow search over all boundary pixels, and
 * single pixels and squares have values known beforehand. growOperations puts seven variants
 * behind one signature, so the general rules are checked on each of them: the same result in
 * place, on several threads, into other sizes and after other calls. Unless a test says otherwise,
 * a pixel counts as set from 128 up.
 */
#include "LineMaskFixtures.h"

#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/mask/SxAntialiasedGrow.h"
#include "imaging/mask/SxBevelCallback.h"
#include "imaging/mask/SxMaskGrow.h"

#include "core/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The tests sit in the fixtures' namespace, which keeps their helpers out of
// the other files of a unity batch.
namespace lineMaskFixtures
{

namespace
{
    // A caller's profile that answers one value whatever it is asked.
    class ConstantProfile : public SxBevelCallback
    {
    public:
        // Lets a test feed the grows answers that a sensible profile would not give, such as 1.5
        // or NaN.
        explicit ConstantProfile(float answerIn) : answer(answerIn) {}
        float profile(float, float, float, float) const override { return answer; }

    private:
        float answer;
    };

    // The soft grow by its definition: every boundary pixel within the
    // square window lends its kernel value.
    std::unique_ptr<SxImageAlphaByte> growBySearch(const SxImageAlphaByte& source, int r)
    {
        // Slow but plain: it looks at the whole window for each pixel and keeps no state, which
        // makes it the reference for the fast version.
        const int w = source.width, h = source.height;
        auto isSet = [&](int x, int y) { return source.getValue(x, y) >= 128; };
        // A boundary pixel is a set one with at least one unset pixel among its eight neighbours.
        // Positions outside the mask are passed over, so a region that touches the border has no
        // boundary there.
        auto isBoundary = [&](int x, int y) {
            if (! isSet(x, y))
                return false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (source.isInside(x + dx, y + dy) && ! isSet(x + dx, y + dy))
                        return true;
            return false;
        };
        // The window is clamped to the mask before it is walked. With a radius of 1 << 30 the sums
        // y + r and x + r still fit an int, since the masks are small.
        return maskOf(w, h, [&](int x, int y) {
            uint8_t t = 0;
            for (int by = std::max(0, y - r); by <= std::min(h - 1, y + r); ++by)
                for (int bx = std::max(0, x - r); bx <= std::min(w - 1, x + r); ++bx)
                    if (isBoundary(bx, by))
                        t = std::max(t, softGrowKernel(bx - x, by - y, r));
            // The larger of the two values wins, so the grow never lowers a pixel.
            return std::max(source.getValue(x, y), t);
        });
    }

    // One grow with its settings fixed, as source, destination and radius. The functions
    // themselves take the destination first.
    struct GrowOperation
    {
        const char* name;
        std::function<void(const SxImageAlphaByte&, SxImageAlphaByte&, int)> run;
    };

    const std::vector<GrowOperation>& growOperations()
    {
        // The list is built once, at the first call, and shared by the tests. An operation added
        // here goes through each test that loops over it.
        static const std::vector<GrowOperation> operations = {
            { "soft grow", [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int r) { growAlphaSoft(d, s, r, 1); } },
            { "soft shrink", [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int r) { growAlphaSoft(d, s, r, 0); } },
            { "ring outside", [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int r) { borderRingAlpha(d, s, r, 1); } },
            { "ring inside", [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int r) { borderRingAlpha(d, s, r, 0); } },
            { "spread", [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int r) { spreadAlpha(d, s, r); } },
            { "antialiased grow",
              [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int r) { growAlphaAntialiased(d, s, r, 1, nullptr, 128); } },
            { "antialiased shrink",
              [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int r) { growAlphaAntialiased(d, s, r, 0, nullptr, 128); } },
        };
        return operations;
    }
}

TEST(MaskGrow, UniformMasksHaveNoBoundaryAndStayAsTheyAre)
{
    for (const uint8_t value : { (uint8_t) 0, (uint8_t) 200, (uint8_t) 255 })
        for (const uint8_t grow : { (uint8_t) 0, (uint8_t) 1 })
        {
            // With all pixels on the same side of 128 there is no boundary, so grow and shrink
            // both return the mask unchanged. The 200 shows that set pixels are not raised to 255
            // on the way.
            auto mask = filledMask(17, 11, value);
            SxImageAlphaByte out(17, 11);
            growAlphaSoft(out, *mask, 4, grow);
            EXPECT_TRUE(sameMask(out, *mask)) << "value " << (int) value << " grow " << (int) grow;
        }
}

TEST(MaskGrow, SinglePixelGrowsIntoTheCone)
{
    auto mask = filledMask(15, 15, 0);
    mask->getRowPointer(7)[7] = 255;
    SxImageAlphaByte out(15, 15);
    growAlphaSoft(out, *mask, 3, 1);

    // One offset from the centre and the value expected there. Along an axis the cone gives 255,
    // 212, 127 and 42. Offset (3, 2) still gets 7 but (3, 3) gets 0, so the footprint is round
    // although the window is square.
    struct Expected
    {
        int dx, dy, value;
    };
    for (const Expected e : { Expected { 0, 0, 255 }, { 1, 0, 212 }, { 2, 0, 127 }, { 3, 0, 42 }, { 1, 1, 194 },
                              { 2, 2, 74 }, { 3, 2, 7 }, { 3, 3, 0 } })
        for (const int sx : { -1, 1 })
            for (const int sy : { -1, 1 })
            {
                // Both signs and, in the next line, both orders of the offsets are tried, so the
                // cone must be the same in all eight directions.
                EXPECT_EQ(out.getValue(7 + sx * e.dx, 7 + sy * e.dy), e.value) << e.dx * sx << "," << e.dy * sy;
                EXPECT_EQ(out.getValue(7 + sy * e.dy, 7 + sx * e.dx), e.value) << e.dy * sy << "," << e.dx * sx;
            }
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            if (std::abs(x - 7) > 3 || std::abs(y - 7) > 3)
            {
                // Beyond three pixels along either axis nothing may be written.
                ASSERT_EQ(out.getValue(x, y), 0) << x << "," << y;
            }
}

TEST(MaskGrow, MatchesTheBoundarySearchForEveryRadius)
{
    auto mask = blobs(61, 47);
    for (const int r : { 1, 2, 5, 17, 60, 1 << 30 })
    {
        SxImageAlphaByte out(61, 47);
        // The radii run from 1 to one short of the width, 60, and then to 1 << 30, far past the
        // mask, where an unclamped window would overflow or take for ever.
        growAlphaSoft(out, *mask, r, 1);
        EXPECT_TRUE(sameMask(out, *growBySearch(*mask, r))) << "radius " << r;
    }
}

TEST(MaskGrow, BorderIsNoBoundaryAndTheLastRowGrowsLikeTheFirst)
{
    // A region of 200 on the left border: only its inner edge grows.
    auto left = maskOf(20, 9, [](int x, int) { return (uint8_t) (x < 8 ? 200 : 0); });
    SxImageAlphaByte out(20, 9);
    growAlphaSoft(out, *left, 3, 1);
    for (int y = 0; y < 9; ++y)
    {
        // Columns 0 to 3 are at least four pixels from the inner edge at column 7, out of reach of
        // radius 3. If the mask's border counted as a boundary, column 0 would rise to 255.
        for (int x = 0; x <= 3; ++x)
            EXPECT_EQ(out.getValue(x, y), 200) << x << "," << y;
        // Column 7 is itself a boundary pixel and takes the kernel's centre value, 255. Column 8
        // is one step out and gets 212, as in the cone of the single pixel.
        EXPECT_EQ(out.getValue(7, y), 255);
        EXPECT_EQ(out.getValue(8, y), 212);
    }

    auto first = maskOf(13, 10, [](int x, int y) { return (uint8_t) (y == 0 && x >= 5 && x <= 7 ? 255 : 0); });
    auto last = maskOf(13, 10, [](int x, int y) { return (uint8_t) (y == 9 && x >= 5 && x <= 7 ? 255 : 0); });
    SxImageAlphaByte fromFirst(13, 10), fromLast(13, 10);
    growAlphaSoft(fromFirst, *first, 4, 1);
    growAlphaSoft(fromLast, *last, 4, 1);
    // Row 6 is three rows above the region in row 9 and within the radius of 4. Without this check
    // the mirrored comparison would also hold for two empty results.
    EXPECT_GT(fromLast.getValue(6, 6), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(fromLast.getValue(x, 9 - y), fromFirst.getValue(x, y)) << x << "," << y;
}

TEST(MaskGrow, ShrinkLowersTheEdgeKeepsTheCentreAndLeavesTheSource)
{
    auto square = maskOf(21, 21, [](int x, int y) { return (uint8_t) (x >= 4 && x <= 16 && y >= 4 && y <= 16 ? 255 : 0); });
    auto before = copyOf(*square);
    SxImageAlphaByte out(21, 21);
    growAlphaSoft(out, *square, 3, 0);
    // The shrink is described below by inversion, but it must not leave the caller's source
    // inverted.
    EXPECT_TRUE(sameMask(*square, *before));
    // The centre is six pixels from the nearest edge of the square, out of reach of a shrink by 3.
    EXPECT_EQ(out.getValue(10, 10), 255);
    for (const int i : { 4, 10, 16 })
    {
        // Takes the two corners and the middle of the left edge, and the next line does so for the
        // bottom edge: each edge pixel must lose some of its value.
        EXPECT_LT(out.getValue(4, i), 255) << i;
        EXPECT_LT(out.getValue(i, 16), 255) << i;
    }
    EXPECT_EQ(out.getValue(2, 10), 0) << "outside stays empty";

    // A shrink is the grow of the inverted mask, inverted back.
    auto inverted = copyOf(*square);
    inverted->invertInRect();
    SxImageAlphaByte grown(21, 21);
    growAlphaSoft(grown, *inverted, 3, 1);
    grown.invertInRect();
    EXPECT_TRUE(sameMask(out, grown));
}

TEST(MaskGrow, ProfilesShapeTheGrownValues)
{
    auto mask = blobs(40, 30);
    SxImageAlphaByte plain(40, 30), base(40, 30), straight(40, 30);
    // The base class serves as a profile that changes nothing, so passing it must equal passing
    // none.
    const SxBevelCallback keep;
    // This profile turns each value above 0 into 255 and leaves 0 alone, which gives the grown
    // shape a hard edge.
    const SxBevelStraight hard;
    growAlphaSoft(plain, *mask, 5, 1);
    growAlphaSoft(base, *mask, 5, 1, &keep);
    growAlphaSoft(straight, *mask, 5, 1, &hard);
    EXPECT_TRUE(sameMask(base, plain));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(straight.getValue(x, y), plain.getValue(x, y) != 0 ? 255 : 0) << x << "," << y;

    // Answers outside 0..1 are clamped by every grow, never wrapped.
    for (const float answer : { -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        const ConstantProfile odd(answer);
        // NaN fails the comparison, so it expects 0 just as -0.5 does. Only 1.5 expects 255.
        const uint8_t expected = answer > 1.0f ? 255 : 0;
        SxImageAlphaByte spread(40, 30), soft(40, 30), ring(40, 30), ramp(40, 30);
        spreadAlpha(spread, *mask, 3, &odd);
        growAlphaSoft(soft, *mask, 3, 1, &odd);
        borderRingAlpha(ring, *mask, 3, 1, &odd);
        growAlphaAntialiased(ramp, *mask, 3, 0, &odd, 128);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const uint8_t blurred = spread.getValue(x, y);
                // Only the two end values are allowed here, as the pixels the blur does not reach
                // may differ from those it does.
                ASSERT_TRUE(blurred == 0 || blurred == 255) << x << "," << y;
                // The soft grow puts its profile's answer on the whole mask, inside the region and
                // far from it alike.
                ASSERT_EQ(soft.getValue(x, y), expected) << "answer " << answer;
                // The ring may hold something other than 0 only when the answer is 1.5; the other
                // two answers must leave it empty.
                ASSERT_TRUE(ring.getValue(x, y) == 0 || answer > 1.0f);
                if (mask->getValue(x, y) != 0)
                {
                    ASSERT_EQ(ramp.getValue(x, y), expected) << "answer " << answer << " at " << x << "," << y;
                }
            }
    }
}

TEST(MaskGrow, SpreadHardensWhateverTheBlurReaches)
{
    auto dot = filledMask(31, 31, 0);
    dot->getRowPointer(15)[15] = 255;
    SxImageAlphaByte blurred(31, 31), spread(31, 31);
    // The blur has the same radius as the spread, so its nonzero pixels mark exactly what the
    // spread must set to 255.
    blurAlphaSmooth(blurred, *dot, 3.0f);
    spreadAlpha(spread, *dot, 3);
    EXPECT_EQ(spread.getValue(15, 15), 255);
    // The corner is 15 pixels from the dot. It shows that the blur ends somewhere, so a spread
    // that fills the whole mask would fail.
    EXPECT_EQ(spread.getValue(0, 0), 0);
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
            ASSERT_EQ(spread.getValue(x, y), blurred.getValue(x, y) != 0 ? 255 : 0) << x << "," << y;
}

TEST(MaskGrow, BorderRingsLieOutsideOrInsideTheRegion)
{
    auto square = maskOf(31, 31, [](int x, int y) { return (uint8_t) (x >= 10 && x <= 20 && y >= 10 && y <= 20 ? 255 : 0); });
    SxImageAlphaByte outside(31, 31), inside(31, 31);
    borderRingAlpha(outside, *square, 4, 1);
    borderRingAlpha(inside, *square, 4, 0);
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
        {
            const bool in = square->getValue(x, y) != 0;
            // Each ring must be empty on the other side of the edge: the outer one within the
            // square, the inner one around it.
            ASSERT_EQ(in ? outside.getValue(x, y) : inside.getValue(x, y), 0) << x << "," << y;
        }
    // Along the middle row: the ring fades away from the edge on either side.
    for (int x = 5; x < 9; ++x)
        EXPECT_LT(outside.getValue(x, 15), outside.getValue(x + 1, 15)) << x;
    // The square starts at column 10, so column 4 is six pixels away and beyond the ring of 4,
    // while the ring has begun by column 6.
    EXPECT_EQ(outside.getValue(4, 15), 0);
    for (int x = 10; x < 14; ++x)
        EXPECT_GT(inside.getValue(x, 15), inside.getValue(x + 1, 15)) << x;
    // Column 15 is the middle of the square, five pixels from its first and last columns, so the
    // rings of no side reach it.
    EXPECT_EQ(inside.getValue(15, 15), 0);
}

TEST(MaskGrow, EveryGrowGivesTheSameInPlaceAcrossThreadsAndOnOtherSizes)
{
    // Large enough to be split among threads, with radii from 1 up to 25, so the work at a split
    // needs rows from the other side of it.
    auto source = blobs(150, 120);
    for (const GrowOperation& op : growOperations())
        for (const int r : { 1, 6, 25 })
        {
            SCOPED_TRACE(std::string(op.name) + " radius " + std::to_string(r));
            SxImageAlphaByte alone(150, 120), banded(150, 120);
            // The result on one thread is the reference for the other checks in this loop.
            onOneAndManyThreads([&] { op.run(*source, alone, r); }, [&] { op.run(*source, banded, r); });
            EXPECT_TRUE(sameMask(alone, banded));

            auto inPlace = copyOf(*source);
            // Source and destination are the same mask here, so an operation that read pixels it
            // had already written would differ from the reference.
            op.run(*inPlace, *inPlace, r);
            EXPECT_TRUE(sameMask(*inPlace, alone));

            auto before = copyOf(*source);
            SxImageAlphaByte smaller(90, 70), larger(170, 130);
            // The 77 marks the larger destination. Pixels beyond the 150 by 120 of the source must
            // keep it.
            larger.fillRect(SxRect::forImage(170, 130), 77);
            op.run(*source, smaller, r);
            op.run(*source, larger, r);
            EXPECT_TRUE(sameMask(*source, *before)) << "the source is left alone";
            for (int y = 0; y < 130; ++y)
                for (int x = 0; x < 170; ++x)
                {
                    const bool shared = x < 150 && y < 120;
                    ASSERT_EQ(larger.getValue(x, y), shared ? alone.getValue(x, y) : 77) << x << "," << y;
                    if (x < 90 && y < 70)
                    {
                        // The smaller destination gets the top left part of the full result, so
                        // source pixels outside its 90 by 70 still count for those near its edge.
                        ASSERT_EQ(smaller.getValue(x, y), alone.getValue(x, y)) << x << "," << y;
                    }
                }
        }
}

// The grows keep their working planes from call to call: a result must not
// depend on what the call before left in them, whatever its size or content.
TEST(MaskGrow, ResultsDoNotDependOnTheCallBefore)
{
    struct Size
    {
        int width, height;
    };
    // Single pixels, rows and columns come first, where a neighbour is missing on both sides, then
    // odd widths.
    const Size sizes[] = { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 7, 3 }, { 33, 5 }, { 151, 97 } };
    for (const GrowOperation& op : growOperations())
        for (const Size& size : sizes)
        {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(size.width) + " x " + std::to_string(size.height));
            auto source = blobs(size.width, size.height);
            // Every byte the source's inverse.
            auto other = maskOf(size.width, size.height,
                                [&](int x, int y) { return (uint8_t) (255 - source->getValue(x, y)); });
            // Nine wider and four higher than the mask, so the call before the one that counts
            // always has another size.
            auto larger = blobs(size.width + 9, size.height + 4);
            SxImageAlphaByte largerOut(larger->width, larger->height);
            // Each mask's grow right after one of another size.
            auto grownAfterResize = [&](const SxImageAlphaByte& mask) {
                auto out = std::make_unique<SxImageAlphaByte>(mask.width, mask.height);
                op.run(*larger, largerOut, 4);
                op.run(mask, *out, 4);
                return out;
            };
            // The expected masks come from the same operations, so this test compares one history
            // of calls with another and does not judge the values themselves.
            const auto expectedSource = grownAfterResize(*source);
            const auto expectedOther = grownAfterResize(*other);
            // Then one after the other at the same size, and in place.
            for (int round = 0; round < 2; ++round)
            {
                // In the first round other follows itself, then source follows other. In the
                // second round other follows source. Each mask is thus grown at the same size
                // right after its inverse, where leftovers would differ most.
                SxImageAlphaByte sourceOut(size.width, size.height), otherOut(size.width, size.height);
                op.run(*other, otherOut, 4);
                EXPECT_TRUE(sameMask(otherOut, *expectedOther)) << "round " << round;
                op.run(*source, sourceOut, 4);
                EXPECT_TRUE(sameMask(sourceOut, *expectedSource)) << "round " << round;
            }
            auto inPlace = copyOf(*source);
            op.run(*inPlace, *inPlace, 4);
            EXPECT_TRUE(sameMask(*inPlace, *expectedSource));
        }
}

TEST(MaskGrow, RadiusZeroOrBelowCopiesAndTinyMasksAreSafe)
{
    auto source = blobs(30, 20);
    for (const GrowOperation& op : growOperations())
    {
        // No radius means a plain copy for each operation, the two rings included, and not an
        // empty mask.
        for (const int r : { 0, -3 })
        {
            SxImageAlphaByte out(30, 20);
            op.run(*source, out, r);
            EXPECT_TRUE(sameMask(out, *source)) << op.name << " radius " << r;
        }
        for (const int side : { 1, 2, 3 })
            for (const int r : { 1, 5, 1 << 30 })
            {
                // A checkerboard, in which each set pixel that has a neighbour lies beside an
                // unset one. With side 1 the only pixel is 0.
                auto tiny = maskOf(side, side, [](int x, int y) { return (uint8_t) ((x + y) % 2 ? 255 : 0); });
                SxImageAlphaByte out(side, side);
                op.run(*tiny, out, r);
                // Runs second because it overwrites the source of the call before it. The two
                // results must then agree.
                op.run(*tiny, *tiny, r);
                EXPECT_TRUE(sameMask(out, *tiny)) << op.name << " side " << side << " radius " << r;
            }
    }
}

TEST(MaskGrow, MarkBoundaryRowLeavesOutMissingPositions)
{
    // Three rows of one mask and the marks expected for the middle one, 255 on a boundary pixel
    // and 0 elsewhere.
    struct Case
    {
        std::vector<uint8_t> above, row, below, expected;
    };
    // In the cases one pixel wide there is no left or right neighbour, and a missing neighbour
    // does not count as unset. A value of 100 is below 128, so it gets no mark whatever lies
    // around it. In the last case the gap below column 0 marks columns 0 and 1, as diagonal
    // neighbours count too.
    const Case cases[] = {
        { { 255 }, { 255 }, { 255 }, { 0 } },
        { { 0 }, { 255 }, { 255 }, { 255 } },
        { { 255 }, { 255 }, { 0 }, { 255 } },
        { { 255 }, { 100 }, { 0 }, { 0 } },
        { { 255, 255, 255 }, { 255, 255, 255 }, { 255, 255, 255 }, { 0, 0, 0 } },
        { { 255, 255, 255 }, { 0, 255, 255 }, { 255, 255, 255 }, { 0, 255, 0 } },
        { { 255, 255, 0 }, { 255, 255, 255 }, { 255, 255, 255 }, { 0, 255, 255 } },
        { { 255, 255, 255, 255 }, { 255, 255, 255, 255 }, { 0, 255, 255, 255 }, { 255, 255, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        // The 9 is neither of the two possible marks, so a position that is not written shows.
        std::vector<uint8_t> out(c.row.size(), 9);
        markBoundaryRow(out.data(), c.above.data(), c.row.data(), c.below.data(), (int) c.row.size());
        EXPECT_EQ(out, c.expected);
    }
}

TEST(AntialiasedGrow, StepGivesOneMonotonicRampThatMovesLittleWithTheLevel)
{
    auto step = verticalStep(24, 6, 12);
    // Grows the step at one level, checks the shape of the ramp and returns its area in full
    // columns. The 12 columns of the region count as 12, the ramp adds the rest.
    auto rampArea = [&](int level) {
        SxImageAlphaByte out(24, 6);
        growAlphaAntialiased(out, *step, 4, 1, nullptr, level);
        // The step is the same in each row, so the grown rows must be too, the first and last
        // included.
        for (int y = 1; y < 6; ++y)
            for (int x = 0; x < 24; ++x)
                EXPECT_EQ(out.getValue(x, y), out.getValue(x, 0)) << x << "," << y << " level " << level;
        for (int x = 0; x + 1 < 24; ++x)
            EXPECT_LE(out.getValue(x, 0), out.getValue(x + 1, 0)) << x << " level " << level;
        for (int x = 12; x < 24; ++x)
            EXPECT_EQ(out.getValue(x, 0), 255) << "the region keeps its value";
        EXPECT_GT(out.getValue(11, 0), 0);
        // Column 7 is five pixels from the region, which starts at column 12, and so out of reach
        // of a grow by 4.
        for (int x = 0; x <= 12 - 5; ++x)
            EXPECT_EQ(out.getValue(x, 0), 0) << x << " level " << level;
        double area = 0.0;
        for (int x = 0; x < 24; ++x)
            area += out.getValue(x, 0) / 255.0;
        return area;
    };
    const double low = rampArea(64), middle = rampArea(128), high = rampArea(192);
    // A different level may move the edge by less than one column's worth of area.
    EXPECT_LT(std::abs(low - middle), 1.0);
    EXPECT_LT(std::abs(high - middle), 1.0);
    // The level must still have some effect, otherwise the two checks above would pass for a grow
    // that ignores it.
    EXPECT_NE(low, high);
}
} // namespace lineMaskFixtures
