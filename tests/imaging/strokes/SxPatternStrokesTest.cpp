/*
 * Checks patternStrokes, which turns a photo, an optional mask and a set of settings into a list
 * of strokes and also sets up the brush that will paint them. The photos have one uniform colour,
 * so the colour, direction and opacity of a mark are known wherever it falls. The stroke list is
 * an output that each call replaces, and several tests pass in a filled list to show it.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/strokes/SxPatternStrokes.h"
#include "imaging/strokes/SxPencilBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace
{
    SxImageRgbaBytes patternTestPhoto(int width, int height, uint32_t colour)
    {
        SxImageRgbaBytes image(width, height);
        image.fill(colour);
        return image;
    }

    SxPatternSettings patternTestSettings(int type, int count)
    {
        // The colour source and the mask switch keep their defaults, which are colour from the
        // photo and no mask opacity. Tests that need the other choice set it themselves.
        SxPatternSettings s;
        s.type = type;
        s.count = count;
        s.seed = 5;
        s.size = 12.0f;
        s.variation = 0.5f;
        s.diameter = 3.0f;
        return s;
    }
}

TEST(SxPatternStrokes, OtherTypesEmptyTheList)
{
    const SxImageRgbaBytes photo = patternTestPhoto(50, 40, 0x808080ffu);
    SxPencilBrush brush;
    // The values lie below, between and above the types that make marks, so the choice of type
    // cannot be a simple range check.
    for (const int type : { 3, -1, 2, 8, 100 })
    {
        // Four strokes are in the list beforehand, so an early return that forgot to clear it
        // would fail.
        SxStrokeList strokes(4);
        patternStrokes(photo, nullptr, patternTestSettings(type, 30), brush, strokes);
        EXPECT_TRUE(strokes.empty()) << type;
    }
}

TEST(SxPatternStrokes, GridCellsFollowTheCountAndTheAspect)
{
    // s = 10, a = 2: 20 columns and 5 rows of 20 x 40 px.
    const SxImageRgbaBytes photo = patternTestPhoto(400, 200, 0x808080ffu);
    SxPencilBrush brush;
    SxPatternSettings s = patternTestSettings(SxPatternType::hatchGrid, 100);
    // With size 0 the cells start at exactly 0. A diameter of 0 is accepted here, while the last
    // test shows that negative ones are refused.
    s.size = 0.0f;
    s.diameter = 0.0f;
    SxStrokeList strokes;
    patternStrokes(photo, nullptr, s, brush, strokes);
    ASSERT_EQ(strokes.size(), 100u);
    // A set makes the check independent of the order of the marks. With 100 strokes and 100
    // different places found, each cell has exactly one mark. The places are whole numbers, so
    // comparing floats for equality is exact.
    std::set<std::pair<float, float>> starts;
    for (const SxStroke& stroke : strokes)
        starts.insert({ stroke.points[0].x, stroke.points[0].y });
    for (int column = 0; column < 20; ++column)
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(starts.count({ 20.0f * (float) column, 40.0f * (float) row }), 1u) << column << ", " << row;

    // Cells start at -size / 2: the first mark begins above and left of the
    // photo, and a further column and row fit in (in a fixed colour: the photo has no
    // colour out there).
    s.size = 8.0f;
    s.colourFromImage = false;
    patternStrokes(photo, nullptr, s, brush, strokes);
    // The first stroke has to be the top left cell: -8 / 2 is -4 on both axes.
    EXPECT_EQ(strokes[0].points[0].x, -4.0f);
    EXPECT_EQ(strokes[0].points[0].y, -4.0f);
    // From -4 in steps of 20 the last column below 400 is 396, which makes 21. From -4 in steps of
    // 40 the last row below 200 is 196, which makes 6, so 126 marks in all.
    EXPECT_EQ(strokes.size(), 21u * 6u) << "x = -4 .. 396, y = -4 .. 196";
}

TEST(SxPatternStrokes, HatchesOnBlackPointAlongTheOffsetAndSetUpTheBrush)
{
    const SxImageRgbaBytes photo = patternTestPhoto(120, 80, 0x000000ffu);
    // These values all differ from the ones expected at the end, so a brush left as it was would
    // be noticed.
    SxPencilBrush brush(40.0f, 0.5f, 0.3f);
    SxPatternSettings s = patternTestSettings(SxPatternType::hatchGrid, 40);
    s.angleOffset = 90.0f;
    SxStrokeList strokes;
    patternStrokes(photo, nullptr, s, brush, strokes);
    ASSERT_FALSE(strokes.empty());
    // The offset is divided by 360 but multiplied by pi, so a full 360 stands for half a turn. An
    // offset of 90 is 0.785 rad, or 45 degrees, and the black photo adds nothing to it.
    const float theta = 90.0f / 360.0f * 3.14159265358979f;
    for (const SxStroke& stroke : strokes)
    {
        ASSERT_EQ(stroke.points.size(), 2u);
        const float dx = stroke.points[1].x - stroke.points[0].x, dy = stroke.points[1].y - stroke.points[0].y;
        // Dividing by the length leaves only the direction, since the lengths vary from mark to
        // mark.
        const float length = std::hypot(dx, dy);
        EXPECT_NEAR(dx / length, std::cos(theta), 1e-4f);
        EXPECT_NEAR(dy / length, std::sin(theta), 1e-4f);
        // With size 12 and variation 0.5 the shortest mark is 0.45 x 12 = 5.4 px and the longest
        // is 12 px. The small margin allows for float rounding in the end points.
        EXPECT_GE(length, (1.0f - 0.55f) * 12.0f - 1e-3f);
        EXPECT_LE(length, 12.0f + 1e-3f);
        EXPECT_EQ(stroke.diameter, 3.0f);
        EXPECT_EQ(stroke.softness, 1.0f);
        EXPECT_EQ(stroke.points[0].weight, 1.0f);
    }
    // The brush takes the diameter from the settings, and its stamp is already built for that
    // diameter when the call returns.
    EXPECT_EQ(brush.diameter, 3.0f);
    EXPECT_EQ(brush.strength, 1.0f);
    EXPECT_EQ(brush.softness, 1.0f);
    ASSERT_NE(brush.stamp, nullptr);
    EXPECT_EQ(brush.stamp->width, 3);
}

TEST(SxPatternStrokes, TransparentPhotoGivesMarksOnlyInAFixedColour)
{
    // Alpha is the low byte, so 0 is a fully transparent pixel, one with no colour to take.
    const SxImageRgbaBytes photo = patternTestPhoto(100, 60, 0u);
    SxPencilBrush brush;
    for (const int type : { SxPatternType::hatchGrid, SxPatternType::randomMarks, SxPatternType::figureAGrid,
                            SxPatternType::figureBGrid })
    {
        SxPatternSettings s = patternTestSettings(type, 20);
        SxStrokeList strokes;
        patternStrokes(photo, nullptr, s, brush, strokes);
        EXPECT_TRUE(strokes.empty()) << type;

        // With a fixed colour the photo's alpha no longer decides whether a mark is kept, so the
        // same settings now give marks.
        s.colourFromImage = false;
        s.fixedColour = 0x336699ffu;
        patternStrokes(photo, nullptr, s, brush, strokes);
        ASSERT_FALSE(strokes.empty()) << type;
        for (const SxStroke& stroke : strokes)
            EXPECT_EQ(stroke.colour, 0x336699ffu);
    }
}

TEST(SxPatternStrokes, MaskSetsTheOpacityAndDropsFaintMarks)
{
    const SxImageRgbaBytes photo = patternTestPhoto(80, 80, 0x404040ffu);
    SxPencilBrush brush;
    for (const int type : { SxPatternType::hatchGrid, SxPatternType::randomMarks })
    {
        SxPatternSettings s = patternTestSettings(type, 25);
        s.opacityFromMask = true;
        SxImageAlphaByte mask(80, 80);
        // A uniform mask gives the same opacity wherever a mark falls: 128 / 255 is about 0.502.
        std::fill_n(mask.pixels, 80 * 80, (uint8_t) 128);
        SxStrokeList strokes;
        patternStrokes(photo, &mask, s, brush, strokes);
        ASSERT_FALSE(strokes.empty()) << type;
        for (const SxStroke& stroke : strokes)
            EXPECT_FLOAT_EQ(stroke.opacity, 128.0f / 255.0f) << type;
        // The brush's strength takes the mask's opacity too. All marks share one value here, so it
        // does not matter which mark it came from.
        EXPECT_FLOAT_EQ(brush.strength, 128.0f / 255.0f);

        // 10 / 255 is about 0.039, too faint to keep. The limit for dropping a mark therefore lies
        // somewhere above 10 and not above 128.
        std::fill_n(mask.pixels, 80 * 80, (uint8_t) 10);
        patternStrokes(photo, &mask, s, brush, strokes);
        EXPECT_TRUE(strokes.empty()) << type;

        // A mask smaller than the photo is read at its nearest edge.
        SxImageAlphaByte small(4, 4);
        // The value differs from the two before it, so an opacity of 200 / 255, about 0.784, can
        // only come from this mask.
        std::fill_n(small.pixels, 16, (uint8_t) 200);
        patternStrokes(photo, &small, s, brush, strokes);
        ASSERT_FALSE(strokes.empty()) << type;
        for (const SxStroke& stroke : strokes)
            EXPECT_FLOAT_EQ(stroke.opacity, 200.0f / 255.0f) << type;
    }
}

TEST(SxPatternStrokes, RandomMarksUseFourDrawsEach)
{
    const SxImageRgbaBytes photo = patternTestPhoto(90, 70, 0xc0c0c0ffu);
    SxPencilBrush brush;
    SxPatternSettings s = patternTestSettings(SxPatternType::randomMarks, 5);
    SxStrokeList strokes;
    patternStrokes(photo, nullptr, s, brush, strokes);
    ASSERT_LE(strokes.size(), 5u);
    ASSERT_EQ(strokes.size(), 5u) << "an opaque photo keeps every mark";
    for (int i = 0; i < 5; ++i)
    {
        // Mark i owns the draws 4i + 1 to 4i + 4, of which the first two give x and y. Mark 2 uses
        // draws 9 and 10. If a mark used more or fewer draws, all marks after it would move.
        const int k = 4 * i;
        // The 5 is the seed from patternTestSettings. The product is cut to a whole pixel, so a
        // draw below 1 gives x from 0 to 89.
        EXPECT_EQ(strokes[(size_t) i].points[0].x, std::trunc(seededRandomFloat(k + 1, 5) * 90.0f)) << i;
        EXPECT_EQ(strokes[(size_t) i].points[0].y, std::trunc(seededRandomFloat(k + 2, 5) * 70.0f)) << i;
    }
    // The list still holds five marks here, so a count of 0 must clear it and not just add
    // nothing.
    s.count = 0;
    patternStrokes(photo, nullptr, s, brush, strokes);
    EXPECT_TRUE(strokes.empty());
}

TEST(SxPatternStrokes, FigureGridsAreSampledFiguresAndRepeat)
{
    const SxImageRgbaBytes photo = patternTestPhoto(120, 90, 0x5080a0ffu);
    SxPencilBrush brush;
    // Each type has its own fixed number of points per figure, whatever the figure's size or
    // place.
    for (const auto& [type, samples] : { std::pair { SxPatternType::figureAGrid, 42u },
                                         std::pair { SxPatternType::figureBGrid, 21u } })
    {
        const SxPatternSettings s = patternTestSettings(type, 12);
        SxStrokeList strokes, again;
        patternStrokes(photo, nullptr, s, brush, strokes);
        // The brush has already been set up by the first call, so equal lists also show that its
        // state does not feed into the figures.
        patternStrokes(photo, nullptr, s, brush, again);
        ASSERT_FALSE(strokes.empty()) << type;
        ASSERT_EQ(strokes.size(), again.size());
        for (size_t i = 0; i < strokes.size(); ++i)
        {
            ASSERT_EQ(strokes[i].points.size(), samples) << type;
            for (size_t j = 0; j < samples; ++j)
            {
                // The points are compared exactly, since the same seed must repeat the same draws
                // and the same arithmetic.
                EXPECT_EQ(strokes[i].points[j].x, again[i].points[j].x);
                EXPECT_EQ(strokes[i].points[j].y, again[i].points[j].y);
            }
            EXPECT_EQ(strokes[i].colour, 0x5080a0ffu);
            EXPECT_EQ(strokes[i].opacity, 1.0f);
        }
    }
}

TEST(SxPatternStrokes, RefusedSettingsMakeNothing)
{
    const SxImageRgbaBytes photo = patternTestPhoto(60, 40, 0x808080ffu);
    SxPencilBrush brush;
    // Each of the six settings has one bad value and is otherwise usable: a count below 0, a size
    // that is NaN, an endless diameter, and a negative diameter for three types in turn.
    SxPatternSettings negative = patternTestSettings(SxPatternType::hatchGrid, -4);
    SxPatternSettings notANumber = patternTestSettings(SxPatternType::figureAGrid, 20);
    notANumber.size = std::nanf("");
    SxPatternSettings endless = patternTestSettings(SxPatternType::hatchGrid, 20);
    endless.diameter = INFINITY;
    SxPatternSettings negativeHatch = patternTestSettings(SxPatternType::hatchGrid, 20);
    negativeHatch.diameter = -3.0f;
    SxPatternSettings negativeMarks = patternTestSettings(SxPatternType::randomMarks, 20);
    negativeMarks.diameter = -0.5f;
    SxPatternSettings negativeFigures = patternTestSettings(SxPatternType::figureBGrid, 20);
    negativeFigures.diameter = -3.0f;
    for (const SxPatternSettings& s : { negative, notANumber, endless, negativeHatch, negativeMarks, negativeFigures })
    {
        // Refusing must also clear the list, or the caller would paint three strokes that do not
        // belong to these settings.
        SxStrokeList strokes(3);
        patternStrokes(photo, nullptr, s, brush, strokes);
        EXPECT_TRUE(strokes.empty()) << "type " << s.type << ", diameter " << s.diameter;
    }
}
