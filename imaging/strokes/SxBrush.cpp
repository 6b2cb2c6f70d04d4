/*
 * Turns diameter, softness, strength and an optional texture into a byte mask and serves it at the
 * size a scale asks for. Copies are resized from the base stamp, never from each other, so
 * resampling losses don't build up. Changed fields take effect only when buildStamp runs again,
 * which ends every pointer getStamp handed out; a getStamp for a new size ends that of the earlier
 * copy.
 */
#include "SxBrush.h"

#include "core/SxImageAlphaByte.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
    // Largest stamp side considered; bigger requests are refused by the pixel
    // limit anyway, this only keeps the float-to-int conversions defined.
    constexpr float maximumSide = 1 << 20;

    int sideFromFloat(float v) noexcept
    {
        // The negated comparison makes NaN give 1 as well.
        if (! (v >= 1.0f))
            return 1;
        return (int) std::min(v, maximumSide);
    }

    uint8_t byteFromFloat(float v) noexcept
    {
        if (! (v > 0.0f))
            return 0;
        return v >= 255.0f ? (uint8_t) 255 : (uint8_t) (int) v;
    }
}

SxBrush::SxBrush(float d, float soft, float s) noexcept : diameter(d), softness(soft), strength(s) {}

SxBrush::~SxBrush() = default;

void SxBrush::buildStamp()
{
    stamp.reset();
    scaledStamp.reset();

    // A diameter of 10.2 gives a side of 11, while 10.0 stays 10.
    const int w = sideFromFloat(diameter + 0.99f);
    int h = w;
    const bool textured = texture != nullptr && texture->isValid();
    // The height follows the texture's proportions: width 50 with a 200 x 100 texture gives 25.
    if (textured)
        h = (int) std::max<long long>((long long) w * texture->height / texture->width, 1);

    stamp.reset(new (std::nothrow) SxImageAlphaByte(w, h));
    if (stamp == nullptr || ! stamp->isValid())
    {
        stamp.reset();
        return;
    }

    const float cx = (float) w * 0.5f, cy = (float) h * 0.5f;
    const float outerRadius = diameter * 0.5f;
    const float innerRadius = outerRadius - outerRadius * softness;
    // With softness 0 both radii are equal and this is infinite, but then no distance reaches the
    // fade branch that uses it.
    const float fadeScale = 1.0f / (outerRadius - innerRadius);

    float textureColumnScale = 0.0f, textureRowScale = 0.0f;
    if (textured)
    {
        textureColumnScale = (float) (texture->width - 1) / (w > 1 ? (float) (w - 1) : 0.0001f);
        textureRowScale = (float) (texture->height - 1) / (h > 1 ? (float) (h - 1) : 0.0001f);
    }

    for (int y = 0; y < h; ++y)
    {
        uint8_t* row = stamp->getRowPointer(y);
        for (int x = 0; x < w; ++x)
        {
            const float dx = (float) x - cx, dy = (float) y - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            float v = 0.0f;
            if (d < innerRadius)
                v = strength;
            else if (d < outerRadius)
            {
                // Smoothstep from 0 at the outer radius to 1 at the inner. Diameter 10, softness
                // 0.5 and distance 3.75 give f = 0.5 and half the strength.
                const float f = (outerRadius - d) * fadeScale;
                v = (3.0f - 2.0f * f) * f * f * strength;
            }

            if (! textured)
            {
                row[x] = byteFromFloat(v * 255.0f);
                continue;
            }

            const int tx = std::clamp((int) ((float) x * textureColumnScale), 0, texture->width - 1);
            const int ty = std::clamp((int) ((float) y * textureRowScale), 0, texture->height - 1);
            row[x] = byteFromFloat((float) texture->getValue(tx, ty) * v);
        }
    }
}

SxImageAlphaByte* SxBrush::getStamp(float scale)
{
    if (stamp == nullptr)
        buildStamp();
    if (stamp == nullptr)
        return nullptr;

    // Sizes are compared, not factors, so close scales share a copy: a 10 x 10 stamp is 5 x 5 at
    // both 0.55 and 0.58.
    const int w = sideFromFloat((float) stamp->width * scale);
    const int h = sideFromFloat((float) stamp->height * scale);
    if (w == stamp->width && h == stamp->height)
        return stamp.get();
    if (scaledStamp != nullptr && w == scaledStamp->width && h == scaledStamp->height)
        return scaledStamp.get();

    scaledStamp.reset();
    SxOwned<SxImageAlphaByte> copy(new (std::nothrow) SxImageAlphaByte(w, h));
    if (copy == nullptr || ! copy->isValid())
        return nullptr;

    SxRect whole = SxRect::forImage(stamp->width, stamp->height);
    SxRect into = SxRect::forImage(w, h);
    copy->drawScaled(*stamp, whole, into, SxMaskResample::bilinear);
    scaledStamp = std::move(copy);
    return scaledStamp.get();
}

uint8_t SxBrush::getScaledValue(int x, int y) const noexcept
{
    // A getStamp call that returns the stamp itself doesn't refresh this copy, which then still
    // has its earlier size.
    return scaledStamp != nullptr ? scaledStamp->getValue(x, y) : (uint8_t) 0;
}
