/*
 * Prepares the integer light terms of a bump-map relief and turns pixel rows into the height bytes
 * that such a relief is computed from. The two steps meet in the height table, which initBumpLight
 * fills and a caller can pass to bumpRowToHeights.
 */
#include "SxBumpLight.h"

#include <algorithm>
#include <cmath>

void initBumpLight(SxBumpLight& light, double azimuth, double elevation, double depth) noexcept
{
    if (! std::isfinite(azimuth) || ! std::isfinite(elevation) || ! std::isfinite(depth))
        return;
    const double pi = 3.14159265358979323846;
    const double az = azimuth * pi / 180.0;
    const double el = elevation * pi / 180.0;
    light.lightX = (int32_t) (std::cos(el) * std::cos(az) * 255.0);
    light.lightY = (int32_t) (std::cos(el) * std::sin(az) * 255.0);
    light.lightZ = (int32_t) (std::sin(el) * 255.0);
    // Depths below 1 count as 1, which bounds t at 1530 and its square at 2340900, well inside
    // int32_t. Depth 3 gives t = 510.
    const int32_t t = (int32_t) (1530.0 / std::max(depth, 1.0));
    light.normalDepthSquared = t * t;
    light.normalDepthTimesLightZ = light.lightZ * t;
    light.backgroundShade = std::sin(el);
    for (size_t i = 0; i < light.heightTable.size(); ++i)
        light.heightTable[i] = (uint8_t) i;
}

void bumpRowToHeights(uint8_t* row, int pixelCount, int bytesPerPixel, bool hasAlpha,
                      const std::array<uint8_t, 256>& table) noexcept
{
    if (row == nullptr || pixelCount <= 0)
        return;
    if (bytesPerPixel < 3)
    {
        const int step = hasAlpha ? 2 : 1;
        for (int i = 0; i < pixelCount; ++i)
        {
            // Writing into the same row works because the loop runs forward and row[i] never lies
            // beyond the pixel being read, whose bytes are all read before the write.
            const uint8_t* p = row + (size_t) i * step;
            const int grey = hasAlpha ? p[0] * p[1] / 255 : p[0];
            row[i] = table[(size_t) grey];
        }
        return;
    }
    const int step = hasAlpha ? 4 : 3;
    for (int i = 0; i < pixelCount; ++i)
    {
        const uint8_t* p = row + (size_t) i * step;
        int luminance = (int) (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2] + 0.5);
        if (hasAlpha)
            luminance = (int) (luminance * ((double) p[3] / 255.0));
        row[i] = table[(size_t) std::clamp(luminance, 0, 255)];
    }
}
