/*
 * Recolours an image by its lightness, either by blending between two colours or by looking each
 * pixel up in a five-colour ramp. The ramp is rebuilt on each call to applyFiveColourGradientMap
 * and then read once per pixel. Both paths work in place on four-byte pixels with alpha at index
 * 0.
 */
#include "imaging/tone/SxGradientMaps.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>

namespace
{
    constexpr int gradientMapColours = 5;
}

void gradientMapTwoColours(SxImageRgbaBytes& image, uint32_t dark, uint32_t light)
{
    if (! image.isValid())
        return;
    uint8_t d[4], l[4];
    unpackColour(dark, d);
    unpackColour(light, l);
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            // The mean is cut to a whole number first: 100, 150 and 201 give 150, so m is about
            // 0.588.
            const float m = (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f;
            for (int k = 1; k < 4; ++k)
                p[k] = (uint8_t) ((float) d[k] * (1.0f - m) + (float) l[k] * m);
        }
    }
}

std::vector<uint32_t> fiveColourGradientRamp(const std::vector<uint32_t>& colours)
{
    if (colours.size() < (size_t) gradientMapColours)
        return {};
    const int step = 255 / gradientMapColours;
    std::vector<uint32_t> ramp;
    ramp.reserve((size_t) (gradientMapColours - 1) * step + 1);
    for (int k = 0; k + 1 < gradientMapColours; ++k)
    {
        uint8_t from[4], to[4];
        unpackColour(colours[(size_t) k], from);
        unpackColour(colours[(size_t) k + 1], to);
        // Stops before t reaches 1, since the next segment begins with that colour; the last
        // colour has no next segment and is appended after the loop.
        for (int i = 0; i < step; ++i)
        {
            const float t = (float) i / (float) step;
            uint8_t mixed[4];
            for (int c = 0; c < 4; ++c)
                mixed[c] = (uint8_t) ((float) to[c] * t + (float) from[c] * (1.0f - t));
            ramp.push_back(loadPixelWord(mixed));
        }
    }
    ramp.push_back(colours[(size_t) gradientMapColours - 1]);
    return ramp;
}

void applyFiveColourGradientMap(const std::vector<uint32_t>& colours, SxImageRgbaBytes& image)
{
    const std::vector<uint32_t> ramp = fiveColourGradientRamp(colours);
    if (ramp.empty() || ! image.isValid())
        return;
    const int last = (int) ramp.size() - 1;
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            const float weighted = 0.32f * p[1] + 0.39f * p[2] + 0.29f * p[3];
            // White scales to about 205, one past the end, hence the cap. Grey 128 gives 102, the
            // start of the third segment.
            const int index = std::min((int) (weighted * (float) ramp.size() / 255.0f), last);
            storePixelWord(p, ramp[(size_t) index]);
        }
    }
}
