/*
 * Builds 8-bit shadow masks from a height plane and lays them as a colour over an RGBA image.
 * rayShadowMarchFor reduces the map to a range and step sizes, marchRayShadowMask walks those
 * steps along one light's offset to fill the mask, and resizeShadowMask brings it to another size.
 * layShadowMaskOverImage then blends it in, taking a colour word with the weight in its alpha
 * byte, the form lightShadowColour makes.
 */
#include "SxShadowMasks.h"

#include "SxShading.h"
#include "imaging/raster/FloatPlane.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxResampling.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float rayTerrainStart = -65535.0f;
    // A ray rises by a fiftieth of the map's range a step, so it is past the
    // highest sample within 51 steps; the bound only matters where the float
    // sum stalls on large heights.
    constexpr int rayMarchStepLimit = 60;
}

uint32_t lightShadowColour(const SxLight& light) noexcept
{
    const float strength = light.shadowStrength * 255.0f;
    // The range is tested before the cast, so an oversized strength never reaches the int
    // conversion and NaN ends as 0. A strength of 0.5 gives 127.
    const int alpha = strength >= 255.0f ? 255 : (strength > 0.0f ? (int) strength : 0);
    return (light.shadowColor & 0xffffff00u) | (uint32_t) alpha;
}

float castShadowBlurRadius(const SxLight& light, float sizeFactor) noexcept
{
    return (light.shadowRadius * 0.85f + 3.0f) * sizeFactor;
}

int castShadowSupersampling(const SxShading& shading, float sizeFactor, bool allowed) noexcept
{
    float smallest = 1000.0f;
    for (const SxLight* light : shading.lights)
        smallest = std::min(smallest, castShadowBlurRadius(*light, sizeFactor));
    // At size factor 1 a shadowRadius of 4 blurs by 6.4 and is supersampled, while 5 blurs by 7.25
    // and is not.
    if (! allowed || shading.lights.isEmpty() || smallest > 7.0f)
        return 1;
    return sizeFactor > 2.0f ? 2 : 3;
}

void layShadowMaskOverImage(SxImageRgbaBytes& image, const SxImageAlphaByte& shadow, const SxPixelSpan& area,
                            const SxImageAlphaByte* mask, uint32_t shadowColour) noexcept
{
    // Shadow rows are addressed relative to the area's corner, so a mask of another size would be
    // read out of step.
    if (area.isEmpty() || shadow.width != area.width() || shadow.height != area.height())
        return;
    const int sa = (int) (shadowColour & 0xffu);
    const uint32_t rgb = shadowColour & 0xffffff00u;
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const uint8_t* shadowRow = shadow.getRowPointer(y - area.top);
        uint8_t* row = image.getRow(y);
        for (int x = area.left; x <= area.right; ++x)
        {
            const int v = shadowRow[x - area.left];
            if (v == 0)
                continue;
            const int m = mask != nullptr ? mask->getValue(x, y) : 255;
            // With v = 128, no mask and sa = 127, the product is 128 and w is trunc(63.7) = 63.
            const int w = (int) ((float) shadowByteProduct(v, m) / 255.0f * (float) sa);
            if (w <= 0)
                continue;
            uint8_t* pixel = row + (size_t) x * 4;
            if (w >= 255)
                storePixelWord(pixel, shadowColour);
            else
                compositePixelOver(pixel, rgb | (uint32_t) w);
        }
    }
}

SxRayShadowMarch rayShadowMarchFor(const FloatPlane& heights, float amount) noexcept
{
    SxRayShadowMarch march;
    if (! heights.isValid())
        return march;
    float smallest = 16384.0f, largest = -16384.0f;
    const size_t count = (size_t) heights.width * (size_t) heights.height;
    for (size_t i = 0; i < count; ++i)
    {
        smallest = std::min(smallest, heights.data[i]);
        largest = std::max(largest, heights.data[i]);
    }
    const float d = std::fabs(largest - smallest);
    march.largest = largest;
    // A range of 100 on a map 2048 wide with amount 1 gives a distance of 30 and a rise of 2.
    march.distance = d * 0.15f * amount * ((float) std::max(heights.width, heights.height) / 1024.0f);
    march.rise = d / 50.0f;
    return march;
}

void marchRayShadowMask(SxImageAlphaByte& shadow, const FloatPlane& heights, const SxShading& shading, int lightIndex,
                        const SxRayShadowMarch& march)
{
    shadow.clear();
    // Without rise a ray never clears the terrain it starts on.
    if (! (march.rise > 0.0f) || ! std::isfinite(march.distance) || shadow.width != heights.width
        || shadow.height != heights.height)
        return;

    float step[2] = { 0.0f, 0.0f };
    shading.lightShadowOffset(step, march.distance, (float) lightIndex);
    const int w = heights.width, h = heights.height;
    for (int y = 0; y < h; ++y)
    {
        uint8_t* out = shadow.getRowPointer(y);
        for (int x = 0; x < w; ++x)
        {
            float j = heights.data[(size_t) y * (size_t) w + (size_t) x];
            float px = (float) x, py = (float) y;
            float terrain = rayTerrainStart;
            // The ray starts at its own pixel's height and stops once terrain reaches it or it
            // climbs above the largest sample, where nothing can block it.
            for (int stepIndex = 0; stepIndex < rayMarchStepLimit && j > terrain && j <= march.largest; ++stepIndex)
            {
                if (! (px >= 0.0f && py >= 0.0f && px < (float) w && py < (float) h))
                    break;
                px += step[0];
                py += step[1];
                if (px >= 0.0f && py >= 0.0f && px < (float) w && py < (float) h)
                    terrain = heights.data[(size_t) py * (size_t) w + (size_t) px];
                j += march.rise;
            }
            // With a rise of 2, a pixel of height 10 is shadowed by a next sample of 12, but not
            // by 11. Rays that leave the map stay at 0.
            out[x] = j <= terrain ? 255 : 0;
        }
    }
}

bool resizeShadowMask(SxImageAlphaByte& shadow, int width, int height)
{
    if (shadow.width == width && shadow.height == height)
        return true;
    return shadow.resize(width, height, SxMaskResample::box);
}
