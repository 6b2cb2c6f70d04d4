/*
 * Checks how creases, folds and ramps are drawn into float height planes, by comparing pixels with
 * worked-out values or with a second rendering. A test gives renderPaperCreases a list of segments
 * and a list of records, one record to a segment, with a plane of known content, and reads the
 * plane back. Claims of equality are settled byte for byte, shapes by a cube law within a small
 * tolerance. renderCreaseLine, the form for one segment, must refuse the same bad records but uses
 * depth and width without the other form's scaling.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxWorkerRowBands.h"
#include "imaging/relief/SxPaperCreases.h"
#include "tests/imaging/relief/CpuCountOverride.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Zero unevenness and bumps leave the bare profile, so pixel heights can be worked out by
    // formula. Depth and width stay at the record's defaults unless a test sets them.
    SxCreaseData plainCreaseRecord(int type, int wayUp)
    {
        SxCreaseData crease;
        crease.creaseType = type;
        crease.wayUp = wayUp;
        crease.unevenness = 0.0f;
        crease.bumps = 0.0f;
        return crease;
    }

    float creaseAt(const FloatPlane& plane, int x, int y) { return plane.data[(size_t) y * (size_t) plane.width + (size_t) x]; }

    // The sizes are compared first because memcmp reads a's pixel count from both buffers.
    // Comparing bytes also tells 0.0 from -0.0 and keeps a NaN from passing as zero.
    bool sameCreasePlanes(const FloatPlane& a, const FloatPlane& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.data, b.data, sizeof(float) * (size_t) a.width * (size_t) a.height) == 0;
    }

    // The values climb from 0 to 3 in steps of 0.25 and repeat, so i = 14 gives 0.25. On a filled
    // plane a renderer that cleared pixels would be noticed as well as one that added to them.
    void fillCreaseRamp(FloatPlane& plane)
    {
        for (int i = 0; i < plane.width * plane.height; ++i)
            plane.data[i] = (float) (i % 13) * 0.25f;
    }

    // s = ux (y - y1) - uy (x - x1) of a segment that needs no nudge.
    double creaseAcross(const SxSegment& s, int x, int y)
    {
        const double dx = (double) s.mPt2.x - s.mPt1.x, dy = (double) s.mPt2.y - s.mPt1.y;
        // The two ends must differ, or the division below is by zero. For a segment drawn left to
        // right the result is negative on the side of smaller y.
        const double len = std::sqrt(dx * dx + dy * dy);
        return dx / len * (y - s.mPt1.y) - dy / len * (x - s.mPt1.x);
    }
}

TEST(SxPaperCreases, ACreaseRaisesOrLowersABandThatEndsAtThreeQuartersOfItsHalfWidth)
{
    // Type 0 at the defaults: depth' = 0.0625, width' = 0.15625, so on a
    // 1024 plane half = 80, the band ends at 60 px and core = 3 / 80.
    const float strength = 0.0625f * 7.0f;
    const float core = 3.0f / 80.0f;
    const int column = 200;   // the start column, where the nudge of a level end does not tilt s
    for (int wayUp : { 1, 0 })
    {
        FloatPlane plane(1024, 1024);
        const float sign = wayUp != 0 ? 1.0f : -1.0f;
        renderPaperCreases(plane, nullptr, { SxSegment({ 200, 512 }, { 824, 512 }) },
                           { plainCreaseRecord(SxCreaseData::typeCrease, wayUp) }, nullptr);

        // The core rounds off the peak: 1 - 0.0375 / 2 = 0.98125, whose cube 0.9448 times the
        // strength 0.4375 gives about 0.413 on the line.
        const float onLine = sign * strength * std::pow(1.0f - core / 2.0f, 3.0f);
        EXPECT_NEAR(creaseAt(plane, column, 512), onLine, 1e-6f);
        EXPECT_NEAR(creaseAt(plane, 512, 512), onLine, 1e-5f) << "the middle of the crease";
        // The band reaches 60 px to each side, so 30 px leaves (60 - 30) / 60 = 0.5, and 0.5 cubed
        // is 0.125 of the strength.
        for (int d : { 30, -30 })
            EXPECT_NEAR(creaseAt(plane, column, 512 + d), sign * strength * 0.125f, 1e-6f) << "t = 0.5 at 30 px";
        // Multiplying by the sign lets one pair of checks serve raised and lowered creases: the
        // height stays above zero and falls with every pixel out to 59.
        for (int d = 1; d < 60; ++d)
        {
            EXPECT_GT(sign * creaseAt(plane, column, 512 + d), 0.0f) << d;
            EXPECT_LT(sign * creaseAt(plane, column, 512 + d), sign * creaseAt(plane, column, 512 + d - 1)) << d;
        }
        for (int d : { 60, 61, 100, -60, -61 })
            EXPECT_EQ(creaseAt(plane, column, 512 + d), 0.0f) << d;
    }
}

TEST(SxPaperCreases, TheResultDoesNotDependOnTheCpuCount)
{
    SxImageAlphaByte mask(97, 64);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.getRowPointer(y)[x] = (uint8_t) ((x * 7 + y * 3) & 0xff);

    std::vector<SxSegment> segments = { SxSegment({ 20, 30 }, { 280, 220 }), SxSegment({ 150, 10 }, { 150, 250 }),
                                        SxSegment({ 5, 200 }, { 290, 120 }), SxSegment({ 40, 60 }, { 260, 60 }) };
    // The creases cross and mix kinds, and unevenness, bumps and seeds keep their defaults, so the
    // comparison also covers varied creases whose heights meet in the same pixels.
    std::vector<SxCreaseData> records(4);
    records[0].creaseType = SxCreaseData::typeCrease;
    records[1].wayUp = 1;
    records[2].creaseType = SxCreaseData::typeOneSidedRamp;
    records[2].width = 40.0f;
    records[3].creaseType = SxCreaseData::typeTwoSidedRamp;
    records[3].width = 25.0f;

    FloatPlane reference(301, 257), referenceSecond(301, 257);
    {
        const ScopedCpuCountOverride one(1);
        renderPaperCreases(reference, &referenceSecond, segments, records, &mask);
    }
    for (int cpus : { 2, 3, 4 })
    {
        const ScopedCpuCountOverride forced(cpus);
        FloatPlane plane(301, 257), second(301, 257);
        renderPaperCreases(plane, &second, segments, records, &mask);
        EXPECT_TRUE(sameCreasePlanes(plane, reference)) << cpus << " CPUs";
        EXPECT_TRUE(sameCreasePlanes(second, referenceSecond)) << cpus << " CPUs";
    }
    // Two empty planes would be equal as well. This pixel lies on the second crease, 3 px from
    // where the first one crosses it.
    EXPECT_NE(creaseAt(reference, 150, 128), 0.0f) << "something was drawn";
}

TEST(SxPaperCreases, RowBandsFollowTheCpuCount)
{
    using Bands = std::vector<SxRowBand>;
    EXPECT_EQ(workerRowBands(100, 1), (Bands { { 0, 99 } }));
    EXPECT_EQ(workerRowBands(101, 2), (Bands { { 0, 49 }, { 50, 100 } }));
    // Both ends of a band are inclusive, so these hold 25, 24, 24 and 27 rows. Sizes may differ,
    // but the bands must join without gap or overlap and end at the last row.
    EXPECT_EQ(workerRowBands(100, 4), (Bands { { 0, 24 }, { 25, 48 }, { 49, 72 }, { 73, 99 } }));
    EXPECT_EQ(workerRowBands(100, 3), workerRowBands(100, 8));
    const Bands tiny = workerRowBands(3, 4);
    EXPECT_EQ(tiny.back(), (SxRowBand { 0, 2 })) << "the caller takes every row of a raster too small to split";
    // The bands before the last are empty, expressed by a bottom smaller than the top, so a loop
    // from top to bottom does nothing.
    for (size_t i = 0; i + 1 < tiny.size(); ++i)
        EXPECT_LT(tiny[i].bottom, tiny[i].top);
}

TEST(SxPaperCreases, FoldOversAndUnknownKindsLeaveBothPlanesAlone)
{
    for (int type : { SxCreaseData::typeFoldOver, 5, -1 })
    {
        FloatPlane plane(64, 48), second(64, 48), before(64, 48);
        fillCreaseRamp(plane);
        fillCreaseRamp(second);
        fillCreaseRamp(before);
        renderPaperCreases(plane, &second, { SxSegment({ 2, 3 }, { 60, 40 }) }, { plainCreaseRecord(type, 1) }, nullptr);
        EXPECT_TRUE(sameCreasePlanes(plane, before)) << type;
        EXPECT_TRUE(sameCreasePlanes(second, before)) << type;
    }
}

TEST(SxPaperCreases, AOneSidedRampChangesOnlyTheNegativeSide)
{
    const SxSegment segment({ 10, 12 }, { 110, 70 });
    SxCreaseData ramp = plainCreaseRecord(SxCreaseData::typeOneSidedRamp, 1);
    ramp.width = 20.0f;
    ramp.depth = 0.4f;
    FloatPlane plane(128, 96);
    renderPaperCreases(plane, nullptr, { segment }, { ramp }, nullptr);

    const float full = (0.4f * 0.5f + 0.5f) * 7.0f;
    int changed = 0;
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
        {
            const float v = creaseAt(plane, x, y);
            const double s = creaseAcross(segment, x, y);
            // A pixel left at zero has no height to compare; the count after the loop keeps an
            // empty plane from passing.
            if (v == 0.0f)
                continue;
            ++changed;
            ASSERT_LT(s, 0.0) << x << ", " << y;
            // p is the distance as a share of the 20 px width, held to 1. At 10 px it is 0.5,
            // giving 0.125 x 4.9 = 0.6125; from 20 px on the height is the full 4.9.
            const double p = std::min(std::fabs(s / 20.0), 1.0);
            EXPECT_NEAR(v, p * p * p * full, 1e-4) << x << ", " << y;
        }
    EXPECT_GT(changed, 500);
    EXPECT_FLOAT_EQ(creaseAt(plane, 60, 2), full) << "beyond the width the ramp holds its height";
}

TEST(SxPaperCreases, ATwoSidedRampIsZeroOnTheLineAndGrowsAsTheCube)
{
    const SxSegment segment({ 10, 12 }, { 110, 70 });
    SxCreaseData ramp = plainCreaseRecord(SxCreaseData::typeTwoSidedRamp, 0);
    ramp.width = 16.0f;
    ramp.depth = 0.5f;
    FloatPlane plane(128, 96);
    renderPaperCreases(plane, nullptr, { segment }, { ramp }, nullptr);
    EXPECT_EQ(creaseAt(plane, 10, 12), 0.0f);
    // The rows cover both sides of the line and the stretch past the width: row 2 has s of about
    // -8.7, row 40 about 24.2. Way up 0 lowers both sides, down to -5.075.
    for (int y : { 2, 20, 30, 40 })
    {
        const double p = std::min(std::fabs(creaseAcross(segment, 10, y) / 16.0), 1.0);
        EXPECT_NEAR(creaseAt(plane, 10, y), -(p * p * p) * 1.45 * 3.5, 1e-4) << y;
    }
}

TEST(SxPaperCreases, RampsLowerTheSecondPlaneByAQuarterWhileRidgesChangeBothAlike)
{
    // secondShare leads from a pixel of the first plane to the same pixel of the second: a ramp
    // height of 4 must appear there as -1, a crease height of 4 as 4.
    struct Case
    {
        int type;
        float secondShare;
    };
    const Case cases[] = { { SxCreaseData::typeOneSidedRamp, -0.25f }, { SxCreaseData::typeTwoSidedRamp, -0.25f },
                           { SxCreaseData::typeCrease, 1.0f }, { SxCreaseData::typeFold, 1.0f } };
    for (const Case& c : cases)
    {
        SxCreaseData record = plainCreaseRecord(c.type, 1);
        // A ramp divides the distance in pixels by its width, so it is given 12 px; the crease and
        // the fold keep their default.
        if (c.type == SxCreaseData::typeOneSidedRamp || c.type == SxCreaseData::typeTwoSidedRamp)
            record.width = 12.0f;
        FloatPlane plane(120, 90), second(120, 90);
        renderPaperCreases(plane, &second, { SxSegment({ 5, 8 }, { 115, 80 }) }, { record }, nullptr);
        int changed = 0;
        for (int i = 0; i < plane.width * plane.height; ++i)
        {
            changed += plane.data[i] != 0.0f ? 1 : 0;
            ASSERT_FLOAT_EQ(second.data[i], plane.data[i] * c.secondShare) << c.type << " at " << i;
        }
        EXPECT_GT(changed, 100) << c.type;
    }
}

TEST(SxPaperCreases, RefusesListsOfUnequalLengthAndValuesThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One plane takes the refused calls in turn and is checked once at the end, so a height left
    // by any of them fails the test.
    FloatPlane plane(64, 64), mismatched(32, 64);
    renderPaperCreases(plane, nullptr, { SxSegment({ 0, 0 }, { 63, 63 }), SxSegment({ 0, 63 }, { 63, 0 }) },
                       { SxCreaseData() }, nullptr);
    renderPaperCreases(plane, &mismatched, { SxSegment({ 0, 0 }, { 63, 63 }) }, { SxCreaseData() }, nullptr);
    for (float bad : { nan, std::numeric_limits<float>::infinity() })
    {
        SxCreaseData depth, width;
        depth.depth = bad;
        width.width = bad;
        renderPaperCreases(plane, nullptr, { SxSegment({ 0, 0 }, { 63, 63 }), SxSegment({ 0, 63 }, { 63, 0 }) },
                           { depth, width }, nullptr);
        renderPaperCreases(plane, nullptr, { SxSegment({ bad, 0 }, { 63, 63 }) }, { SxCreaseData() }, nullptr);
    }
    FloatPlane empty;
    renderPaperCreases(empty, nullptr, { SxSegment({ 0, 0 }, { 63, 63 }) }, { SxCreaseData() }, nullptr);
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(plane.data[i], 0.0f) << i;
}

// Records set up in code, not loaded: a negative width, or unevenness or bumps
// that are not finite, are passed over by every kind and by the line form, so
// no NaN reaches the planes.
TEST(SxPaperCreases, RecordsWithANegativeWidthOrUnevennessOrBumpsNotFiniteAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each row has one faulty value among sound ones, so a refusal can be put down to that value.
    struct Case
    {
        const char* what;
        float width, unevenness, bumps;
    };
    const Case cases[] = {
        { "width -0.1", -0.1f, 0.25f, 0.65f }, { "width -3", -3.0f, 0.25f, 0.65f },
        { "unevenness NaN", 0.25f, nan, 0.65f }, { "unevenness infinite", 0.25f, inf, 0.65f },
        { "bumps NaN", 0.25f, 0.25f, nan },      { "bumps -infinite", 0.25f, 0.25f, -inf },
    };
    SxImageAlphaByte mask(32, 32);
    std::memset(mask.pixels, 200, 32 * 32);
    const SxSegment across({ 4, 30 }, { 60, 34 });
    for (const int type : { SxCreaseData::typeCrease, SxCreaseData::typeFold, SxCreaseData::typeOneSidedRamp,
                            SxCreaseData::typeTwoSidedRamp })
    {
        // This control uses the same segment and mask as the cases below, so their zero planes
        // come from the refusal and not from an unlucky setup.
        SxCreaseData good;
        good.creaseType = type;
        good.width = type == SxCreaseData::typeCrease || type == SxCreaseData::typeFold ? 0.25f : 6.0f;
        FloatPlane drawn(64, 64), drawnSecond(64, 64);
        renderPaperCreases(drawn, &drawnSecond, { across }, { good }, &mask);
        EXPECT_FALSE(sameCreasePlanes(drawn, FloatPlane(64, 64))) << "a sound record of kind " << type << " draws";

        for (const Case& k : cases)
        {
            SCOPED_TRACE(juce::String(k.what) + ", kind " + juce::String(type));
            SxCreaseData record = good;
            record.width = k.width;
            record.unevenness = k.unevenness;
            record.bumps = k.bumps;
            FloatPlane plane(64, 64), second(64, 64), line(64, 64);
            renderPaperCreases(plane, &second, { across }, { record }, &mask);
            // The line form gets a copy, because preparing a segment can move its end and the next
            // case needs the segment as it was.
            SxSegment segment = across;
            renderCreaseLine(segment, line, record, &mask);
            const FloatPlane zero(64, 64);
            EXPECT_TRUE(sameCreasePlanes(plane, zero));
            EXPECT_TRUE(sameCreasePlanes(second, zero));
            EXPECT_TRUE(sameCreasePlanes(line, zero)) << "the line form";
        }
    }
}

TEST(SxPaperCreases, ACreaseLineTakesItsDepthAndWidthDirectly)
{
    SxCreaseData record = plainCreaseRecord(SxCreaseData::typeFold, 1);
    record.depth = 0.3f;
    record.width = 0.05f;   // half = trunc(256 x 0.05) = 12
    SxSegment segment({ 40, 128 }, { 200, 128 });
    // prepare comes before the drawing and receives this very segment, whose level end is expected
    // at 128.01 afterwards instead of 128.
    record.prepare(segment, record.seed);
    FloatPlane plane(256, 256);
    renderCreaseLine(segment, plane, record, nullptr);

    EXPECT_FLOAT_EQ(segment.mPt2.y, 128.01f) << "the direction was derived in place";
    EXPECT_NEAR(segment.unitX, 1.0, 1e-6);
    // core is 0.75 / 12 = 0.0625, so the peak is 0.3 x 0.96875 cubed, about 0.273, with no factor
    // of 7 as in renderPaperCreases.
    const float core = 0.25f * 3.0f / 12.0f;
    EXPECT_NEAR(creaseAt(plane, 40, 128), 0.3f * std::pow(1.0f - core / 2.0f, 3.0f), 1e-6f);
    EXPECT_NEAR(creaseAt(plane, 40, 128 + 3), 0.3f * 8.0f / 27.0f, 1e-6f) << "t = 3 / 9 past the core";
    EXPECT_EQ(creaseAt(plane, 40, 128 + 9), 0.0f) << "the band ends at 0.75 x 12";
}
