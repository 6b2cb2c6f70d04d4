/*
 * Bends the colour bytes of a pixel or an image with seeded curves. The public functions all go
 * through randomColourCurves, which scales one fixed bump by a random amplitude for each channel
 * and stores the result as 256-entry tables; they then either copy the tables out or look colour
 * bytes up in them. Nothing is kept between calls, so each call rebuilds the tables.
 */
#include "imaging/tone/SxRandomColourCurves.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/maths/SxSharedRandom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    // The bump of the curves at v: a raised cosine up to 127 and its mirror.
    double randomCurveBump(int v)
    {
        const double pi = (double) 3.1415927410125732f;
        const double angleFactor = 0.0078125;
        // The factor is 1/128, so the rise gives 0 at v = 0, 0.5 at 64 and about 0.9998 at 127;
        // the fall restarts its angle at 127 and reaches about 0 at 255.
        if (v <= 127)
            return (1.0 - std::cos((double) v * angleFactor * pi)) / 2.0;
        return 1.0 - (1.0 - std::cos((double) (v - 127) * angleFactor * pi)) / 2.0;
    }

    using ColourCurves = std::array<std::array<uint8_t, 256>, 3>;

    ColourCurves randomColourCurves(int32_t seed, float redStrength, float greenStrength, float blueStrength)
    {
        const float strengths[3] = { redStrength, greenStrength, blueStrength };
        ColourCurves curves {};
        for (int k = 0; k < 3; ++k)
        {
            // A NaN would pass through std::clamp below, and converting it to a byte is undefined.
            const float strength = std::isfinite(strengths[k]) ? strengths[k] : 0.0f;
            const double amplitude = ((double) seededRandomFloat(k, seed) * 0.7 - 0.35) * ((double) strength * 128.0);
            for (int v = 0; v < 256; ++v)
            {
                // With strength 1 and a random value of 1 the amplitude is 44.8, so v = 64 gives
                // 44.8 x 0.5 + 64 = 86.4, stored as 86. The clamp must come before the cast, since
                // large strengths leave the byte range.
                const double value = amplitude * randomCurveBump(v) + v;
                curves[(size_t) k][(size_t) v] = (uint8_t) std::clamp(std::trunc(value), 0.0, 255.0);
            }
        }
        return curves;
    }
}

void buildRandomColourCurves(int32_t seed, float redStrength, float greenStrength, float blueStrength,
                             uint8_t* redCurve, uint8_t* greenCurve, uint8_t* blueCurve)
{
    const ColourCurves curves = randomColourCurves(seed, redStrength, greenStrength, blueStrength);
    uint8_t* outputs[3] = { redCurve, greenCurve, blueCurve };
    for (int k = 0; k < 3; ++k)
        if (outputs[k] != nullptr)
            std::copy(curves[(size_t) k].begin(), curves[(size_t) k].end(), outputs[k]);
}

// Builds three whole tables to change one pixel; for many pixels applyRandomColourCurves builds
// them once.
void applyRandomColourCurvesToPixel(uint8_t* pixel, int32_t seed, float redStrength, float greenStrength,
                                    float blueStrength)
{
    const ColourCurves curves = randomColourCurves(seed, redStrength, greenStrength, blueStrength);
    for (int k = 0; k < 3; ++k)
        pixel[k + 1] = curves[(size_t) k][pixel[k + 1]];
}

void applyRandomColourCurves(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int32_t seed,
                             float redStrength, float greenStrength, float blueStrength)
{
    if (! destination.isValid())
        return;
    const ColourCurves curves = randomColourCurves(seed, redStrength, greenStrength, blueStrength);
    for (int y = 0; y < destination.height; ++y)
    {
        uint8_t* out = destination.getRow(y);
        for (int x = 0; x < destination.width; ++x, out += 4)
        {
            // Stays zero outside the source; as the bump is 0 at 0, each curve maps 0 to 0 and the
            // pixel ends as transparent black.
            uint8_t pixel[4] = { 0, 0, 0, 0 };
            source.readPixelIfInside(pixel, x, y);
            out[0] = pixel[0];
            for (int k = 0; k < 3; ++k)
                out[k + 1] = curves[(size_t) k][pixel[k + 1]];
        }
    }
}
