/*
 * Checks folding a part of a picture over along a crease: the folded side loses its alpha, its
 * mirror image goes into a marker picture on the other side, and a bump is added to a height plane
 * there. foldPicture carries most tests: it paints a fresh set of images, measures the reach with
 * prepareFoldOver, then lets renderFoldOvers work from the unprepared stroke. The painted alpha
 * differs from column to column, so the tests can tell which column a mirrored pixel came from.
 */
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxPaperFoldOver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
    constexpr int pictureWidth = 100;
    constexpr int pictureHeight = 60;

    // Alpha 2x + 30 across the picture, so a mirrored column can be told by it.
    void paintFoldColumns(SxImageRgbaBytes& picture)
    {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                uint8_t* p = picture.getRow(y) + x * 4;
                // Alpha is the first byte. It runs from 30 to 2 x 99 + 30 = 228, which fits a byte
                // and stays clear of 0, so an alpha of 0 shows that the fold cleared the pixel.
                p[0] = (uint8_t) (2 * x + 30);
                p[1] = 200;
                p[2] = (uint8_t) y;
                p[3] = 90;
            }
    }

    SxCreaseData foldOverRecord()
    {
        SxCreaseData record;
        record.creaseType = SxCreaseData::typeFoldOver;
        record.unevenness = 0.0f;
        return record;
    }

    // Holds what one rendering changes: the painted picture, a cleared marker and a height plane.
    // The accessors do not check their range, so x and y must lie inside the picture.
    struct FoldResult
    {
        SxImageRgbaBytes picture { pictureWidth, pictureHeight };
        SxImageRgbaBytes marker { pictureWidth, pictureHeight };
        FloatPlane heights { pictureWidth, pictureHeight };
        int reach = 0;

        FoldResult() { paintFoldColumns(picture); marker.clear(); }

        uint8_t alpha(int x, int y) const { return picture.getRow(y)[x * 4]; }
        const uint8_t* markerAt(int x, int y) const { return marker.getRow(y) + x * 4; }
        float height(int x, int y) const { return heights.data[y * pictureWidth + x]; }
    };

    std::unique_ptr<FoldResult> foldPicture(const SxSegment& segment, const SxCreaseData& record, float reachScale)
    {
        auto result = std::make_unique<FoldResult>();
        // prepareFoldOver moves the ends of the segment, so the reach is measured on copies and
        // the renderer gets the stroke as drawn. The reach kept here is the full one, before
        // reachScale.
        SxSegment measured = segment;
        SxCreaseData copy = record;
        result->reach = copy.prepareFoldOver(measured, pictureWidth, pictureHeight);
        renderFoldOvers(result->picture, result->marker, result->heights, { segment }, { record }, nullptr, reachScale);
        return result;
    }

    bool sameFoldImages(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) { return a.isEqualTo(b); }

    // Sizes are not compared: both planes must have the same size, as those of two FoldResults do.
    bool sameFoldPlanes(const FloatPlane& a, const FloatPlane& b)
    {
        return std::memcmp(a.data, b.data, sizeof(float) * (size_t) a.width * (size_t) a.height) == 0;
    }
}

TEST(SxPaperFoldOver, PrepareStretchesTheCreaseAndPutsTheFarthestBorderOnTheNegativeSide)
{
    // A level crease 20 rows below the top of a wide picture: the top border
    // is the farthest, whichever way the stroke was drawn.
    for (const SxSegment& stroke : { SxSegment({ 30, 20 }, { 60, 20 }), SxSegment({ 60, 20 }, { 30, 20 }) })
    {
        SxSegment segment = stroke;
        SxCreaseData record = foldOverRecord();
        const int reach = record.prepareFoldOver(segment, pictureWidth, pictureHeight);
        EXPECT_EQ(std::min(segment.mPt1.x, segment.mPt2.x), 0.0f);
        EXPECT_EQ(std::max(segment.mPt1.x, segment.mPt2.x), 99.0f);
        EXPECT_LT(segment.mPt1.x, segment.mPt2.x) << "the ends were swapped for the reversed stroke";
        // Once the ends run left to right unitX is about 1, so at (50, 5) s is about 5 - 20 = -15.
        // Without the swap the reversed stroke would give the opposite sign.
        const double s = segment.unitX * (5.0 - segment.mPt1.y) - segment.unitY * (50.0 - segment.mPt1.x);
        EXPECT_LT(s, 0.0) << "the top side folds away";
        EXPECT_GE(reach, 19);
        EXPECT_LE(reach, 20);
        EXPECT_NEAR(record.length, 99.0f, 0.01f);
    }
}

TEST(SxPaperFoldOver, AVerticalCreaseClearsOneSideAndMirrorsItOntoTheOtherUpToTheReach)
{
    const auto full = foldPicture(SxSegment({ 50, 10 }, { 50, 50 }), foldOverRecord(), 1.0f);
    const int reach = full->reach;
    ASSERT_GT(reach, 40);
    for (int y = 1; y < pictureHeight - 1; y += 7)
    {
        for (int x = 51; x <= 50 + reach - 1; ++x)
            ASSERT_EQ(full->alpha(x, y), 0) << x << ", " << y;
        // Column x shows what lay at 100 - x: marker column 40 takes its alpha from picture column
        // 60, 2 x 60 + 30 = 150. The loop stops short of the flap's outer edge, where values may
        // be partial.
        for (int x = 50 - reach + 2; x < 50; ++x)
        {
            const uint8_t* m = full->markerAt(x, y);
            EXPECT_NEAR(m[0], 2 * (100 - x) + 30, 1) << "the mirrored column's alpha at " << x << ", " << y;
            EXPECT_EQ(m[1], 255);
            EXPECT_EQ(m[2], 0);
            EXPECT_EQ(m[3], 0);
            EXPECT_EQ(full->alpha(x, y), 2 * x + 30) << "the flap side keeps its picture";
        }
        EXPECT_EQ(full->markerAt(50 - reach - 1, y)[0], 0) << "nothing beyond the reach";
        EXPECT_GT(full->height(50 - reach / 2, y), 0.0f) << "the bump is largest inside the flap";
        EXPECT_LT(full->height(49, y), full->height(50 - reach / 2, y));
        EXPECT_LT(full->height(50 - reach + 1, y), full->height(50 - reach / 2, y));
        EXPECT_EQ(full->height(50 - reach - 1, y), 0.0f);
        EXPECT_EQ(full->height(60, y), 0.0f) << "the folded side takes no relief";
    }
}

TEST(SxPaperFoldOver, HalfTheReachMirrorsHalfAndStillClearsTheFoldedSide)
{
    const auto half = foldPicture(SxSegment({ 50, 10 }, { 50, 50 }), foldOverRecord(), 0.5f);
    // With a reach of 49, for example, d is 24: the marker must be empty up to column 26, and the
    // folded side clear from column 51 to 73.
    const int d = half->reach / 2;
    for (int y = 1; y < pictureHeight - 1; y += 5)
    {
        EXPECT_GT(half->markerAt(50 - d + 2, y)[0], 0) << y;
        for (int x = 0; x <= 50 - d; ++x)
            ASSERT_EQ(half->markerAt(x, y)[0], 0) << x << ", " << y;
        for (int x = 51; x < 50 + d; ++x)
            ASSERT_EQ(half->alpha(x, y), 0) << x << ", " << y;
    }
}

TEST(SxPaperFoldOver, AShortStrokeFoldsTheWholeHeightOfThePicture)
{
    const auto shortStroke = foldPicture(SxSegment({ 50, 28 }, { 50, 32 }), foldOverRecord(), 1.0f);
    const auto longStroke = foldPicture(SxSegment({ 50, 0 }, { 50, 59 }), foldOverRecord(), 1.0f);
    // Rows 1 and 58 lie far outside the stroke's rows 28 to 32, so they fold only if the crease is
    // stretched to the borders first.
    EXPECT_EQ(shortStroke->alpha(60, 1), 0);
    EXPECT_EQ(shortStroke->alpha(60, 58), 0);
    EXPECT_GT(shortStroke->markerAt(40, 2)[0], 0);
    EXPECT_TRUE(sameFoldImages(shortStroke->picture, longStroke->picture));
    EXPECT_TRUE(sameFoldImages(shortStroke->marker, longStroke->marker));
    EXPECT_TRUE(sameFoldPlanes(shortStroke->heights, longStroke->heights));
}

TEST(SxPaperFoldOver, OtherKindsAndBadInputChangeNothing)
{
    const FoldResult untouched;
    SxCreaseData crease = foldOverRecord();
    crease.creaseType = SxCreaseData::typeCrease;
    const SxSegment line({ 50, 10 }, { 50, 50 });
    SxCreaseData badDepth = foldOverRecord();
    badDepth.depth = std::numeric_limits<float>::quiet_NaN();
    SxCreaseData badUnevenness = foldOverRecord();
    badUnevenness.unevenness = std::numeric_limits<float>::quiet_NaN();

    // One input is wrong in each case, and each gets a fresh FoldResult, so a change found
    // afterwards belongs to that case alone.
    struct Case
    {
        const char* name;
        std::vector<SxSegment> segments;
        std::vector<SxCreaseData> records;
        float reachScale;
    };
    const Case cases[] = {
        { "a crease record", { line }, { crease }, 1.0f },
        { "unequal lists", { line, line }, { foldOverRecord() }, 1.0f },
        { "reach scale not finite", { line }, { foldOverRecord() }, std::numeric_limits<float>::infinity() },
        { "depth not finite", { line }, { badDepth }, 1.0f },
        { "unevenness not finite", { line }, { badUnevenness }, 1.0f },
    };
    for (const Case& c : cases)
    {
        FoldResult result;
        renderFoldOvers(result.picture, result.marker, result.heights, c.segments, c.records, nullptr, c.reachScale);
        EXPECT_TRUE(sameFoldImages(result.picture, untouched.picture)) << c.name;
        EXPECT_TRUE(sameFoldImages(result.marker, untouched.marker)) << c.name;
        EXPECT_TRUE(sameFoldPlanes(result.heights, untouched.heights)) << c.name;
    }

    FoldResult result;
    // A 10 x 10 marker cannot hold the flap of a 100 x 60 picture, so the call must be refused
    // before the folded side is cleared.
    SxImageRgbaBytes smallMarker(10, 10);
    smallMarker.clear();
    renderFoldOvers(result.picture, smallMarker, result.heights, { line }, { foldOverRecord() }, nullptr, 1.0f);
    EXPECT_TRUE(sameFoldImages(result.picture, untouched.picture)) << "a marker of another size";
}
