/*
 * Fills the brush's stamp with a round dab of alpha bytes, full inside an inner radius and fading
 * out at the outer one. A valid texture hands the work to the base class, and settings that are
 * not finite leave no stamp at all.
 */
#include "SxPencilBrush.h"

#include "core/SxImageAlphaByte.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
    // The largest stamp side built; the pixel limit refuses bigger ones anyway.
    constexpr float pencilStampSideLimit = 1 << 20;

    uint8_t pencilStampByte(float v) noexcept
    {
        // The negated test also sends NaN to 0, so the cast below only meets numbers between 0 and
        // 255.
        if (! (v > 0.0f))
            return 0;
        return v >= 255.0f ? (uint8_t) 255 : (uint8_t) (int) v;
    }
}

bool isUsableBrushDiameter(float diameter) noexcept
{
    return std::isfinite(diameter) && diameter >= 0.0f;
}

void SxPencilBrush::buildStamp()
{
    if (! isUsableBrushDiameter(diameter) || ! std::isfinite(softness) || ! std::isfinite(strength))
    {
        stamp.reset();
        scaledStamp.reset();
        return;
    }
    if (texture != nullptr && texture->isValid())
    {
        SxBrush::buildStamp();
        return;
    }

    stamp.reset();
    scaledStamp.reset();

    const int side = (int) std::clamp(std::trunc(diameter + 0.99f), 1.0f, pencilStampSideLimit);
    stamp.reset(new (std::nothrow) SxImageAlphaByte(side, side));
    if (stamp == nullptr || ! stamp->isValid())
    {
        stamp.reset();
        return;
    }

    const float centre = (float) side * 0.5f;
    const float outerRadius = diameter * 0.5f;
    const float innerRadius = outerRadius - outerRadius * softness;
    // With softness 0 the radii are equal and this is infinite, but then no pixel reaches the
    // branch that uses it.
    const float fadeScale = 1.0f / (outerRadius - innerRadius);
    for (int y = 0; y < side; ++y)
    {
        uint8_t* row = stamp->getRowPointer(y);
        const float dy = (float) y - centre;
        for (int x = 0; x < side; ++x)
        {
            const float dx = (float) x - centre;
            const float d = std::sqrt(dx * dx + dy * dy);
            float f = 0.0f;
            if (d < innerRadius)
                f = strength;
            else if (d < outerRadius)
            {
                // At diameter 20, softness 0.5 and strength 1, d = 7.5 gives g = 0.5, f = 0.0625
                // and byte 15.
                const float g = (outerRadius - d) * fadeScale;
                const float g2 = g * g;
                f = g2 * g2 * strength;
            }
            row[x] = pencilStampByte(f * 255.0f);
        }
    }
}
