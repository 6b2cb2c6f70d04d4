/*
 * Turns stored strokes into dabs on an alpha mask, using a single brush held in function-local
 * statics. Each stroke first asks for the brush of its diameter, then its points go one by one to
 * the erasing or the stamping dab function. Strokes act on what earlier ones left in the mask, so
 * their order matters.
 */
#include "SxStrokeRenderer.h"

#include "SxBrush.h"
#include "SxBrushDabs.h"
#include "core/SxImageAlphaByte.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    constexpr float strokeBrushSoftness = 0.5f;
    constexpr float strokeBrushStrength = 1.0f;

    std::unique_ptr<SxBrush>& keptStrokeBrush()
    {
        static std::unique_ptr<SxBrush> brush;
        return brush;
    }

    int& strokeBrushBuilds() noexcept
    {
        static int builds = 0;
        return builds;
    }

    SxBrush& strokeBrushFor(float diameter)
    {
        std::unique_ptr<SxBrush>& kept = keptStrokeBrush();
        if (kept != nullptr && kept->diameter == diameter)
            return *kept;
        // The assignment destroys the previous brush, so a reference from an earlier call must not
        // be used after this; renderStrokes asks again for each stroke.
        kept = std::make_unique<SxBrush>(std::trunc(diameter), strokeBrushSoftness, strokeBrushStrength);
        kept->buildStamp();
        ++strokeBrushBuilds();
        return *kept;
    }

    // An opacity up to 1 is a fraction of 255, a larger one the level itself;
    // the level is held to 0..255 (not a number: 0).
    int strokeOpacityLevel(float opacity) noexcept
    {
        // 1.0 still counts as a fraction and gives 255, while 1.5 is already a level and truncates
        // to 1.
        const float level = opacity <= 1.0f ? opacity * 255.0f : opacity;
        if (! (level > 0.0f))
            return 0;
        return (int) std::min(level, 255.0f);
    }
}

void renderStrokes(SxImageAlphaByte& mask, const SxStrokeList& strokes)
{
    if (! mask.isValid())
        return;
    for (const SxStroke& stroke : strokes)
    {
        SxBrush& brush = strokeBrushFor(stroke.diameter);
        if (stroke.isErasing())
        {
            for (const SxPoint& p : stroke.points)
                eraseBrushDab(mask, nullptr, p, brush, stroke.opacity);
            continue;
        }
        const int level = strokeOpacityLevel(stroke.opacity);
        for (const SxPoint& p : stroke.points)
            stampBrushDab(mask, nullptr, p, level, brush, 1.0f);
    }
}

int strokeBrushBuildCount() noexcept
{
    return strokeBrushBuilds();
}
