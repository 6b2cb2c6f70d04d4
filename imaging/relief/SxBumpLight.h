#pragma once

#include <array>
#include <cstdint>

// The light of a bump-map relief: the light direction scaled to 255, the
// normal's depth from the relief depth, the shade of flat background and a
// height lookup table (the identity after initBumpLight).
struct SxBumpLight
{
    int32_t lightX = 0;
    int32_t lightY = 0;
    int32_t normalDepthSquared = 0;
    int32_t normalDepthTimesLightZ = 0;
    int32_t lightZ = 0;
    double backgroundShade = 0.0;
    std::array<uint8_t, 256> heightTable {};
};

// Azimuth and elevation in degrees. light = (cos el cos az, cos el sin az,
// sin el) x 255 truncated; normal depth t = trunc(1530 / max(depth, 1)).
// Angles or a depth that are not finite leave the record as it was.
void initBumpLight(SxBumpLight& light, double azimuth, double elevation, double depth) noexcept;

// Converts a row in place to one height byte per pixel through the table:
// with fewer than 3 bytes a pixel, grey (times alpha / 255 when hasAlpha, grey
// and alpha pairs); with 3 or more, the luminance 0.2126 R + 0.7152 G +
// 0.0722 B rounded (times the fourth byte / 255 when hasAlpha, 4 bytes a
// pixel, else 3). Heights are written to the first pixelCount bytes.
void bumpRowToHeights(uint8_t* row, int pixelCount, int bytesPerPixel, bool hasAlpha,
                      const std::array<uint8_t, 256>& table) noexcept;
