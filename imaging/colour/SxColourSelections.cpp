/*
 * Builds byte masks from the colours of an image and computes soft lightness weights for single
 * colours. The mask functions convert their target colours once, then compare every pixel of the
 * area shared by image and mask, with rows split into bands. selectByColourTolerance and
 * selectByHueList first fill the entire mask with 255 - value; the others write only the pixels
 * that match, so earlier selections in the mask remain and calls can be combined.
 */
#include "imaging/colour/SxColourSelections.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "imaging/colour/SxIntegerColourModels.h"
#include "imaging/colour/SxLabImages.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace colourSelectionsDetail
{
    struct LabColour
    {
        float l = 0.0f, a = 0.0f, b = 0.0f;
    };

    struct HueSaturation
    {
        int hue = 0;
        int saturation = 0;
    };

    // Puts byte n of the pixel where channelOf(word, n) reads it, whatever the byte order of the
    // machine.
    uint32_t pixelWord(const uint8_t* pixel) noexcept
    {
        return (uint32_t) pixel[0] | ((uint32_t) pixel[1] << 8) | ((uint32_t) pixel[2] << 16)
               | ((uint32_t) pixel[3] << 24);
    }

    int channelOf(uint32_t colour, int channel) noexcept { return (int) ((colour >> (8 * channel)) & 0xffu); }

    int meanLightness(int red, int green, int blue) noexcept { return (red + green + blue) / 3; }

    // The conversion overwrites its arguments: afterwards red holds the hue and green the
    // saturation.
    HueSaturation hueOf(int red, int green, int blue) noexcept
    {
        rgbToHsvInt(red, green, blue);
        return { red, green };
    }

    // The shorter way round the circle, for hues within 0 to 360: 350 against 10 gives d = 340 and
    // the result 360 - 340 = 20, while 10 against 350 gets its 20 from d + 360.
    float circularHueDistance(float hue, float target) noexcept
    {
        const float d = hue - target;
        return std::min({ std::abs(d), std::abs(360.0f - d), std::abs(d + 360.0f) });
    }

    // The three Lab values sit in elements 1 to 3 of the record, the same places
    // selectByLabDistanceFloat reads from its image.
    LabColour labOf(uint32_t colour)
    {
        float record[4] {};
        packedColourToLab(colour, record);
        return { record[1], record[2], record[3] };
    }

    std::vector<LabColour> labsOf(const std::vector<uint32_t>& colours)
    {
        std::vector<LabColour> labs;
        labs.reserve(colours.size());
        for (uint32_t colour : colours)
            labs.push_back(labOf(colour));
        return labs;
    }

    // Stops at the first colour closer than the threshold; a distance equal to it does not count,
    // and an empty list matches nothing.
    bool isNearAny(const LabColour& pixel, const std::vector<LabColour>& labs, float threshold) noexcept
    {
        for (const LabColour& c : labs)
        {
            const float dl = pixel.l - c.l, da = pixel.a - c.a, db = pixel.b - c.b;
            if (threshold > std::sqrt(dl * dl + da * da + db * db))
                return true;
        }
        return false;
    }

    void fillMask(SxImageAlphaByte& mask, uint8_t value) noexcept
    {
        std::memset(mask.pixels, value, (size_t) mask.width * (size_t) mask.height);
    }

    // body(pixel bytes, mask byte) over the shared area, rows in bands.
    template <typename Body>
    void forSharedPixels(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, double workPerPixel, Body body)
    {
        // Mask pixels beyond the image are not visited. The body runs on several threads at once,
        // so it may write only the mask byte it is given.
        const int width = std::min(image.width, mask.width);
        const int height = std::min(image.height, mask.height);
        forEachBand(height, width * workPerPixel, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* in = image.getRow(y);
                uint8_t* out = mask.getRowPointer(y);
                for (int x = 0; x < width; ++x)
                    body(in + (size_t) x * 4, out[x]);
            }
        });
    }

    // Rises from 0 at t = 0 to 1 at t = 1, flat at both ends; 0.25 gives 2.5 x 0.0625 = 0.15625. t
    // is not clamped, so callers keep it in that range.
    float smoothStep(float t) noexcept { return (3.0f - 2.0f * t) * t * t; }
}

using namespace colourSelectionsDetail;

void selectByColourTolerance(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, uint32_t colour, int tolerance,
                             uint8_t value)
{
    if (! image.isValid() || ! mask.isValid())
        return;
    // Makes the result two-valued: value 255 selects on a black mask, value 0 clears matches out
    // of a white one.
    fillMask(mask, (uint8_t) (255 - value));
    const int red = channelOf(colour, 1), green = channelOf(colour, 2), blue = channelOf(colour, 3);
    forSharedPixels(image, mask, 4.0, [&](const uint8_t* p, uint8_t& out) {
        // The channel that differs most decides. Against 100, 100, 100 the pixel 110, 95, 100
        // differs by 10, so tolerance 11 takes it and 10 does not; tolerance 0 takes nothing.
        const int largest = std::max({ std::abs(p[1] - red), std::abs(p[2] - green), std::abs(p[3] - blue) });
        if (largest < tolerance)
            out = value;
    });
}

void selectHueRange(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, float hue, float tolerance, float,
                    uint8_t value)
{
    if (! image.isValid() || ! mask.isValid() || std::isnan(hue) || std::isnan(tolerance))
        return;
    forSharedPixels(image, mask, 20.0, [&](const uint8_t* p, uint8_t& out) {
        const HueSaturation hs = hueOf(p[1], p[2], p[3]);
        // The hue of a nearly grey pixel says little, so weakly saturated pixels are left out
        // whatever their hue.
        if (hs.saturation > 50 && circularHueDistance((float) hs.hue, hue) < tolerance)
            out = value;
    });
}

void selectByLabDistance(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, std::vector<uint32_t> colours,
                         float threshold)
{
    // Written as a negation so that a NaN threshold returns here too.
    if (! image.isValid() || ! mask.isValid() || colours.empty() || ! (threshold > 0.0f))
        return;
    const std::vector<LabColour> labs = labsOf(colours);
    forSharedPixels(image, mask, 60.0 + 8.0 * (double) labs.size(), [&](const uint8_t* p, uint8_t& out) {
        // The pixel goes through the same conversion as the listed colours, which keeps the two
        // comparable.
        if (isNearAny(labOf(pixelWord(p)), labs, threshold))
            out = 255;
    });
}

void selectByLabDistanceFloat(SxImageAlphaByte& mask, const SxImageRgbaFloat& lab, std::vector<uint32_t> colours,
                              float threshold)
{
    if (! lab.isValid() || ! mask.isValid() || colours.empty() || ! (threshold > 0.0f))
        return;
    const std::vector<LabColour> labs = labsOf(colours);
    const int width = std::min(lab.width, mask.width);
    const int height = std::min(lab.height, mask.height);
    // The image already holds Lab values, so the cost per pixel is just the comparisons with the
    // list.
    forEachBand(height, width * 8.0 * (double) labs.size(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const float* in = lab.getRow(y);
            uint8_t* out = mask.getRowPointer(y);
            for (int x = 0; x < width; ++x, in += 4)
                if (isNearAny({ in[1], in[2], in[3] }, labs, threshold))
                    out[x] = 255;
        }
    });
}

void selectByHueList(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, std::vector<uint32_t> colours,
                     float hueTolerance, int lightnessLimit, uint8_t value)
{
    if (! image.isValid() || ! mask.isValid())
        return;
    // Comes before the check for an empty list, so that without colours the mask still ends up
    // uniformly 255 - value.
    fillMask(mask, (uint8_t) (255 - value));
    if (colours.empty() || std::isnan(hueTolerance))
        return;

    std::vector<float> hues;
    hues.reserve(colours.size());
    for (uint32_t colour : colours)
        hues.push_back((float) hueOf(channelOf(colour, 1), channelOf(colour, 2), channelOf(colour, 3)).hue);

    const float limit = (float) lightnessLimit;
    forSharedPixels(image, mask, 20.0 + 4.0 * (double) hues.size(), [&](const uint8_t* p, uint8_t& out) {
        if (! (limit > (float) meanLightness(p[1], p[2], p[3]) / 255.0f))
            return;
        const float hue = (float) hueOf(p[1], p[2], p[3]).hue;
        for (float listed : hues)
            if (circularHueDistance(hue, listed) < hueTolerance)
            {
                out = value;
                return;
            }
    });
}

// From 0 to 1. The mean is rounded down to a whole number first: 10, 10, 12 counts as 10 / 255.
float colourLightness(uint32_t colour) noexcept
{
    return (float) meanLightness(channelOf(colour, 1), channelOf(colour, 2), channelOf(colour, 3)) / 255.0f;
}

// A smooth bump that is 0 at low and high and 1 halfway. With low 0.2 and high 0.6, half is 0.2:
// lightness 0.3 gives 0.5, 0.4 gives 1 and 0.5 gives 0.5 again. If low is not below high, no
// lightness passes the first test, so half is positive wherever it divides.
float colourBandWeight(uint32_t colour, float low, float high) noexcept
{
    const float l = colourLightness(colour);
    if (! (l < high) || ! (l > low))
        return 0.0f;
    const float half = (high - low) / 2.0f;
    if (l - low > half)
        return 1.0f - smoothStep((l - low - half) / half);
    return smoothStep((l - low) / half);
}

// Climbs from 0 at limit - width to 1 at limit and stays there: with limit 0.8 and width 0.2,
// lightness 0.7 gives 0.5. A width of 0 makes a hard step, as one of the two early returns then
// applies before the division.
float colourHighlightWeight(uint32_t colour, float limit, float width) noexcept
{
    const float l = colourLightness(colour);
    if (l >= limit)
        return 1.0f;
    if (! (l > limit - width))
        return 0.0f;
    return 1.0f - smoothStep((limit - l) / width);
}
