/*
 * Turns a brightness and a contrast setting into byte look-up tables and sends colour channels
 * through them. The image forms build a curve, flatten its two steps into one 256-entry table and
 * walk the clipped region, while the pixel and byte forms fetch a flattened table from a
 * per-thread cache. adjustBrightnessContrastValue follows the same kind of curve directly in
 * float. Settings go through usableBrightness and usableContrast before a table is built, because
 * the builders rely on their range and do not test it.
 */
#include "imaging/tone/SxBrightnessContrast.h"

#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>

namespace
{
// The negated test sends NaN to 0 together with zero and negatives, so the cast gets a value
// within 0 .. 255. Fractions are cut off, not rounded: 127.9 gives 127.
uint8_t truncateToByte(double value)
{
    if (! (value > 0.0))
        return 0;
    return (uint8_t) std::min(255.0, std::trunc(value));
}

// The brightness table keeps the low 8 bits of each entry, which are the
// whole value only within -1 .. 1; a NaN setting changes nothing.
float usableBrightness(float brightness)
{
    return std::isnan(brightness) ? 0.0f : std::clamp(brightness, -1.0f, 1.0f);
}

// Keeps contrast off -1, where the exponent would be 0, and off 1, where contrastExponent would
// divide by zero. Settings strictly between those ends pass unchanged, so 0.995 stays 0.995.
float usableContrast(float contrast)
{
    if (std::isnan(contrast))
        return 0.0f;
    if (contrast >= 1.0f)
        return 0.99f;
    if (contrast <= -1.0f)
        return -0.99f;
    return contrast;
}

// The region of the source to write: the whole source or rect within it,
// also within the destination. False when nothing is left to write.
bool clippedRegion(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxRect* rect,
                   SxRect& region)
{
    if (! source.isValid() || ! destination.isValid())
        return false;
    region = SxRect::forImage(source.width, source.height);
    // A rect for which isNull holds counts like a missing one: the whole source is taken.
    if (rect != nullptr && ! rect->isNull())
    {
        // Testing the overlap first means intersect runs only on rectangles that share an area,
        // and a miss is reported as false.
        if (! rect->overlaps(region))
            return false;
        SxRect clipped = *rect;
        clipped.intersect(region);
        region = clipped;
    }
    const SxRect destinationBounds = SxRect::forImage(destination.width, destination.height);
    if (! region.overlaps(destinationBounds))
        return false;
    region.intersect(destinationBounds);
    return true;
}

void writeThroughCurve(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxRect* rect,
                       const SxBrightnessContrastCurve& curve)
{
    SxRect region;
    if (! clippedRegion(destination, source, rect, region))
        return;
    // Both steps in one table, so that a channel costs one look-up.
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i)
        table[(size_t) i] = curve.apply((uint8_t) i);

    const int left = (int) region.left, right = (int) region.right;
    // The region's bounds are inclusive, hence <= here and for x; a region with left equal to
    // right is one pixel wide.
    for (int y = (int) region.top; y <= (int) region.bottom; ++y)
    {
        const uint8_t* from = source.getRow(y) + (size_t) left * 4;
        uint8_t* to = destination.getRow(y) + (size_t) left * 4;
        for (int x = left; x <= right; ++x, from += 4, to += 4)
        {
            // All four bytes are read before any is written, and both images use the same
            // position, so the source may be the destination.
            const uint8_t alpha = from[0];
            const uint8_t red = table[from[1]], green = table[from[2]], blue = table[from[3]];
            to[0] = alpha;
            to[1] = red;
            to[2] = green;
            to[3] = blue;
        }
    }
}

// The tables of the last settings a single-value form was called with, per
// thread, so that a caller looping over pixels builds them once.
struct SingleValueCurveCache
{
    // -5 lies outside the range meant for settings, so the first call with a setting in range
    // differs from it and builds the table.
    float brightness = -5.0f;
    float contrast = -5.0f;
    // Brightness then contrast, composed into one look-up.
    std::array<uint8_t, 256> table {};

    // The check stays inline in the per-pixel forms, so that a pixel costs
    // one call; building the tables is rare and kept out of the way.
    const std::array<uint8_t, 256>& forSettings(float newBrightness, float newContrast)
    {
        // A NaN setting is unequal even to itself, so it rebuilds the table on each call; the
        // result is that of a 0 setting.
        if (newBrightness != brightness || newContrast != contrast)
            rebuild(newBrightness, newContrast);
        return table;
    }

    [[gnu::noinline, gnu::cold]] void rebuild(float newBrightness, float newContrast)
    {
        const auto curve = SxBrightnessContrastCurve::forSingleValues(newBrightness, newContrast);
        for (int i = 0; i < 256; ++i)
            table[(size_t) i] = curve.apply((uint8_t) i);
        // The settings are kept as passed, not as clamped, because forSettings compares them with
        // what the caller passes next: 1.5 twice in a row builds once.
        brightness = newBrightness;
        contrast = newContrast;
    }
};
} // namespace

// The exponent of the power curve: -0.5 gives 0.5, which pulls values toward the middle grey, and
// 0.5 gives 2, which pushes them away from it. The contrast must be below 1, or the division
// fails.
double SxBrightnessContrastCurve::contrastExponent(float contrast)
{
    if (contrast < 0.0f)
        return 1.0 + (double) contrast;
    if (contrast > 0.0f)
        return 1.0 / (1.0 - (double) contrast);
    return 1.0;
}

// The upper table mirrors the lower one about the middle: with exponent 2, lower[64] is 32 and
// upper[191] is 222. Both are filled for all 256 inputs although apply reads each on its own half
// only; values past the byte range in the other half, such as 510 for lower[255], are held by
// truncateToByte.
void SxBrightnessContrastCurve::buildContrastTables(double exponent, std::array<uint8_t, 256>& upper,
                                                    std::array<uint8_t, 256>& lower)
{
    for (int i = 0; i < 256; ++i)
    {
        const double fraction = (double) i / 255.0;
        upper[(size_t) i] = truncateToByte((1.0 - std::pow(2.0 * (1.0 - fraction), exponent) * 0.5) * 255.0);
        // The float quotient matters because the result is truncated. For these i it is never
        // below the true i / 255, so exponent 1 gives i back; a quotient slightly too small could
        // end one level lower.
        const double singleFraction = (double) ((float) i / 255.0f);
        lower[(size_t) i] = truncateToByte(std::pow(2.0 * singleFraction, exponent) * 0.5 * 255.0);
    }
}

// Below 0 a value is scaled toward black, above 0 it gains a share of its distance to 255: 100
// becomes 50 at -0.5 and 177 at 0.5. The final mask wraps and does not clamp, so the setting must
// already be within -1 .. 1.
void SxBrightnessContrastCurve::buildBrightnessTable(float brightness, std::array<uint8_t, 256>& table)
{
    for (int i = 0; i < 256; ++i)
    {
        const float value = (float) i;
        const float shifted = brightness < 0.0f ? value * (1.0f + brightness)
                                                : value + (1.0f - value / 255.0f) * brightness * 255.0f;
        table[(size_t) i] = (uint8_t) ((int) shifted & 255);
    }
}

// A brightness of 0.1 adds 10 levels to each value, so 5 becomes 15, and 250 stops at 255 because
// truncateToByte clamps the sum.
void SxBrightnessContrastCurve::buildOffsetBrightnessTable(float brightness, std::array<uint8_t, 256>& table)
{
    const double offset = (double) brightness / 2.55 * 255.0;
    for (int i = 0; i < 256; ++i)
        table[(size_t) i] = truncateToByte((double) i + offset);
}

SxBrightnessContrastCurve SxBrightnessContrastCurve::forImages(float brightness, float contrast)
{
    SxBrightnessContrastCurve curve;
    brightness = usableBrightness(brightness);
    contrast = usableContrast(contrast);

    // The flags follow the cleaned settings, so a NaN, by now 0, skips its step. Tables of a
    // skipped step stay all zero; apply must test the flag before reading them, or it would return
    // black.
    curve.usesBrightness = brightness != 0.0f;
    curve.usesContrast = contrast != 0.0f;
    if (curve.usesBrightness)
        buildBrightnessTable(brightness, curve.brightnessTable);
    if (curve.usesContrast)
        buildContrastTables(contrastExponent(contrast), curve.upperTable, curve.lowerTable);
    return curve;
}

SxBrightnessContrastCurve SxBrightnessContrastCurve::forShift(float brightness, float contrast)
{
    // Passing 0 leaves only the contrast step set up; the offset table then takes the slot that
    // apply reads first.
    auto curve = forImages(0.0f, contrast);
    brightness = usableBrightness(brightness);
    curve.usesBrightness = brightness != 0.0f;
    if (curve.usesBrightness)
        buildOffsetBrightnessTable(brightness, curve.brightnessTable);
    return curve;
}

SxBrightnessContrastCurve SxBrightnessContrastCurve::forSingleValues(float brightness, float contrast)
{
    SxBrightnessContrastCurve curve;
    curve.usesBrightness = true;
    curve.usesContrast = true;
    buildBrightnessTable(usableBrightness(brightness), curve.brightnessTable);
    buildContrastTables(contrastExponent(usableContrast(contrast)), curve.upperTable, curve.lowerTable);
    return curve;
}

void adjustBrightnessContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                              float contrast, const SxRect* rect)
{
    writeThroughCurve(destination, source, rect, SxBrightnessContrastCurve::forImages(brightness, contrast));
}

void shiftBrightnessContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                             float contrast, const SxRect* rect)
{
    writeThroughCurve(destination, source, rect, SxBrightnessContrastCurve::forShift(brightness, contrast));
}

void adjustPixelBrightnessContrast(uint32_t& pixel, float brightness, float contrast)
{
    // This cache is separate from the one in adjustByteBrightnessContrast, so mixing both forms
    // with different settings does not make them rebuild each other's table.
    thread_local SingleValueCurveCache cache;
    const auto& table = cache.forSettings(brightness, contrast);
    pixel = (pixel & 0xffu) | (uint32_t) table[(pixel >> 8) & 0xffu] << 8
            | (uint32_t) table[(pixel >> 16) & 0xffu] << 16 | (uint32_t) table[pixel >> 24] << 24;
}

void adjustByteBrightnessContrast(uint8_t& value, float brightness, float contrast)
{
    thread_local SingleValueCurveCache cache;
    value = cache.forSettings(brightness, contrast)[value];
}

float adjustBrightnessContrastValue(float value, float brightness, float contrast)
{
    // Contrast is only cleared of NaN here, not limited to 0.99, which is why exactly 1 needs its
    // own exponent below.
    if (std::isnan(contrast))
        contrast = 0.0f;
    brightness = usableBrightness(brightness);
    value = brightness < 0.0f ? value * (brightness + 1.0f) : value + (1.0f - value) * brightness;
    if (contrast == 0.0f)
        return value;

    const bool upperHalf = value > 0.5f;
    float exponent, base;
    if (contrast < 0.0f)
    {
        exponent = contrast + 1.0f;
        base = upperHalf ? 2.0f * (1.0f - value) : 2.0f * value;
    }
    else
    {
        exponent = contrast == 1.0f ? 127.0f : 1.0f / (1.0f - contrast);
        // The max keeps the base from going negative for a value outside 0 .. 1, where a
        // fractional exponent would give NaN.
        base = upperHalf ? 2.0f * std::max(0.0f, 1.0f - value) : 2.0f * std::max(0.0f, value);
    }
    // The upper half is computed as its mirror image and flipped back: value 0.75 at contrast 0.5
    // has base 0.5 and exponent 2, so r is 0.125 and the result 0.875.
    const float r = std::pow(base, exponent) * 0.5f;
    return upperHalf ? 1.0f - r : r;
}
