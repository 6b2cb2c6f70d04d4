/*
 * Checks how strokes are stamped into an 8-bit mask: one brush dab per stored point, at a level
 * taken from the stroke's opacity. Most tests render into a fresh square mask through a helper and
 * look at the bytes, either at single positions or against dabs stamped directly. Brush reuse is
 * seen through a build counter shared between calls, so that test measures differences.
 */
#include "imaging/strokes/SxStrokeRenderer.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/SxBrushDabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace strokeRendererTest
{
    SxStroke strokeThrough(const SxPointList& points, float diameter, float opacity, int style = 0)
    {
        SxStroke stroke(points, SxStroke::opaqueWhite, opacity);
        stroke.setDiameter(diameter);
        stroke.setSoftness(0.9f);  // not used by the mask renderer
        stroke.strokeStyle = style;
        return stroke;
    }

    std::vector<uint8_t> maskBytes(const SxImageAlphaByte& mask)
    {
        return { mask.pixels, mask.pixels + (size_t) mask.width * mask.height };
    }

    // Bytes come back row by row, so pixel (x, y) is at y * side + x. The all-zero expectations
    // below rely on a new mask starting at zero.
    std::vector<uint8_t> rendered(const SxStrokeList& strokes, int side = 48)
    {
        SxImageAlphaByte mask(side, side);
        renderStrokes(mask, strokes);
        return maskBytes(mask);
    }

    TEST(StrokeRenderer, OpacityBecomesTheStampLevelAndErasingStrokesTakeTheDabAway)
    {
        const SxPointList centre { SxPoint(24.0f, 24.0f) };
        // Opacities up to 1 are fractions of 255, truncated: 0.5 gives 127.5 and so 127. Larger
        // ones are already levels, so 200 stays 200 and 900 is capped at 255.
        const struct
        {
            float opacity;
            uint8_t centreLevel;
        } levels[] = { { 0.5f, 127 }, { 1.0f, 255 }, { 200.0f, 200 }, { 900.0f, 255 }, { 0.0f, 0 } };
        for (const auto& l : levels)
            EXPECT_EQ(rendered({ strokeThrough(centre, 20.0f, l.opacity) })[24 * 48 + 24], l.centreLevel) << l.opacity;

        // The second stroke has style 1 and erases. Order matters: it has to come after the dab it
        // removes.
        const std::vector<uint8_t> erased =
            rendered({ strokeThrough(centre, 20.0f, 1.0f), strokeThrough(centre, 20.0f, 1.0f, 1) });
        EXPECT_EQ(erased, std::vector<uint8_t>(48 * 48, 0));
    }

    TEST(StrokeRenderer, DabsFallOnlyOnTheStoredPoints)
    {
        const SxPointList points { SxPoint(10.0f, 10.0f), SxPoint(36.0f, 30.0f, 0.5f) };
        SxImageAlphaByte direct(48, 48);
        // The diameter 9.75 must act as 9, and the level 178 below is 0.7 * 255 = 178.5 truncated.
        SxBrush brush(9.0f, 0.5f, 1.0f);
        brush.buildStamp();
        for (const SxPoint& p : points)
            stampBrushDab(direct, nullptr, p, 178, brush, 1.0f);

        const std::vector<uint8_t> strokes = rendered({ strokeThrough(points, 9.75f, 0.7f) });
        EXPECT_EQ(strokes, maskBytes(direct));
        // (23, 20) is halfway between the points and far beyond the reach of a 9 px dab, so
        // filling in between them would show here.
        EXPECT_EQ(strokes[20 * 48 + 23], 0);  // between the two dabs
    }

    TEST(StrokeRenderer, OneBrushServesStrokesOfOneWholeDiameter)
    {
        const SxPointList one { SxPoint(5.0f, 5.0f) };
        // Leaves a brush of another diameter behind, so the first 20 px stroke below has to build
        // one whatever ran earlier.
        rendered({ strokeThrough(one, 7.0f, 1.0f) });

        const int before = strokeBrushBuildCount();
        rendered({ strokeThrough(one, 20.0f, 1.0f), strokeThrough(one, 20.0f, 0.5f) });
        EXPECT_EQ(strokeBrushBuildCount() - before, 1);
        rendered({ strokeThrough(one, 20.0f, 1.0f) });
        EXPECT_EQ(strokeBrushBuildCount() - before, 1);

        rendered({ strokeThrough(one, 20.5f, 1.0f), strokeThrough(one, 20.5f, 1.0f) });
        // Each 20.5 px stroke builds its own brush, giving 1 + 2 = 3; reuse works for whole
        // diameters.
        EXPECT_EQ(strokeBrushBuildCount() - before, 3);
    }

    TEST(StrokeRenderer, UnusableStrokesAndMasksDrawNothing)
    {
        // Non-finite positions, diameter and opacity are tried in turn, each in a stroke whose
        // other values are usable.
        const SxPointList odd { SxPoint(std::nanf(""), 5.0f), SxPoint(5.0f, INFINITY) };
        EXPECT_EQ(rendered({ strokeThrough(odd, 20.0f, 1.0f), strokeThrough({ SxPoint(5, 5) }, std::nanf(""), 1.0f),
                             strokeThrough({ SxPoint(5, 5) }, 8.0f, std::nanf("")) }),
                  std::vector<uint8_t>(48 * 48, 0));
        SxImageAlphaByte empty;
        renderStrokes(empty, { strokeThrough({ SxPoint(5, 5) }, 8.0f, 1.0f) });
        // The default mask has no pixel memory, and rendering must neither write to it nor
        // allocate any.
        EXPECT_EQ(empty.pixels, nullptr);
    }
}
