/*
 * Sharpens by blurring the source into the destination and then replacing each blurred byte with a
 * table lookup on the source byte and the blurred byte. Every public form follows the same order:
 * reject unusable input, go through a scratch raster if the sizes differ, secure an untouched
 * source, blur, sharpen. The plain forms use one box blur; the fractional forms mix two to
 * approach a radius between whole numbers. The destination doubles as the blur buffer, so the
 * source must be copied before the first blur when both are one raster.
 */
#include "imaging/blur/SxUnsharpMask.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/raster/SxMaskMixing.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A radius the blurs can use: finite and above 0, else 0.
float unsharpRadiusFor(double radius) noexcept { return std::isfinite(radius) && radius > 0.0 ? (float) radius : 0.0f; }

// With sharp 100, blurred 80 and amount 0.5 the result is 110; 250 against 200 with amount 1
// reaches 300 and is clamped to 255. The amount must be finite, since an infinite one times a zero
// difference is NaN, which clamp does not remove.
template <typename Real>
inline uint8_t unsharpValue(uint8_t sharp, uint8_t blurred, Real amount) noexcept
{
    const Real value = (Real) sharp + ((Real) sharp - (Real) blurred) * amount;
    return (uint8_t) std::clamp(value, (Real) 0, (Real) 255);
}

// Every result of unsharpValue for one amount, by source byte and blurred byte.
class UnsharpTable
{
public:
    // Real sets the precision of the arithmetic, and with it which way borderline values truncate;
    // the stored results are bytes either way.
    template <typename Real>
    explicit UnsharpTable(Real amount) : values(256 * 256)
    {
        for (int sharp = 0; sharp < 256; ++sharp)
            for (int blurred = 0; blurred < 256; ++blurred)
                values[(size_t) sharp * 256 + (size_t) blurred] =
                    unsharpValue((uint8_t) sharp, (uint8_t) blurred, amount);
    }

    // Two bytes can't index past 65535, so no bounds check is needed; 100 and 80 read entry 25680.
    uint8_t apply(uint8_t sharp, uint8_t blurred) const noexcept { return values[(size_t) sharp * 256 + blurred]; }

private:
    std::vector<uint8_t> values;
};

// The source itself, or a copy of it when it is also the destination.
template <typename Raster>
const Raster& unsharpSourceFor(const Raster& source, const Raster& destination, std::unique_ptr<Raster>& copy)
{
    // Compares the raster objects, not their pixels. The caller's pointer owns the copy and must
    // outlive the returned reference; it stays empty when the rasters differ.
    if (&source != &destination)
        return source;
    copy = std::make_unique<Raster>(source);
    return *copy;
}

// Runs an operation that needs a destination of the source's size: through a
// scratch raster whose shared area is copied when the destination's differs.
template <typename Raster, typename Operation>
bool runAtSourceSize(Raster& destination, const Raster& source, Operation&& operation)
{
    // False means nothing was done and the caller goes on; true means the call is finished, even
    // if the scratch raster was invalid and the destination stayed as it was.
    if (destination.width == source.width && destination.height == source.height)
        return false;
    Raster scratch(source.width, source.height);
    if (scratch.isValid())
    {
        // The operation calls its own function again with the scratch raster, whose size now
        // matches, so the recursion stops after one level. Blurring at full source size lets
        // pixels outside the shared area still count near its border.
        operation(scratch);
        destination.copyPixelsFrom(scratch);
    }
    return true;
}

// destination (holding the blur) = source + (source - blur) x amount over the
// shared area; with keepAlpha, byte 0 of each 4-byte pixel stays the source's.
template <typename Real, bool keepAlpha, typename Raster>
void sharpenAgainstBlur(const Raster& source, Raster& destination, int channels, Real amount)
{
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    const size_t rowBytes = (size_t) width * (size_t) channels;
    // Built once per call and only read by the bands.
    const UnsharpTable table(amount);
    forEachBand(height, (double) rowBytes,
                [&](int begin, int end)
                {
                    for (int y = begin; y < end; ++y)
                    {
                        const uint8_t* s = source.pixels + (size_t) y * (size_t) source.width * channels;
                        uint8_t* d = destination.pixels + (size_t) y * (size_t) destination.width * channels;
                        // d[i] is read as the blur and then overwritten with the result, so a
                        // second run over the same row would sharpen wrongly.
                        for (size_t i = 0; i < rowBytes; ++i)
                            d[i] = table.apply(s[i], d[i]);
                        // The lookup has already changed the alpha bytes, so they are put back
                        // from the source afterwards; this step assumes four channels.
                        if (keepAlpha)
                            for (size_t i = 0; i < rowBytes; i += 4)
                                d[i] = s[i];
                    }
                });
}

template <typename Raster>
void unsharpMaskPlain(Raster& destination, const Raster& source, double radius, double amount, int channels)
{
    if (! source.isValid() || ! destination.isValid() || ! std::isfinite(amount))
        return;
    if (runAtSourceSize(destination, source,
                        [&](auto& scratch) { unsharpMaskPlain(scratch, source, radius, amount, channels); }))
        return;
    std::unique_ptr<Raster> copy;
    const Raster& sharp = unsharpSourceFor(source, destination, copy);
    if (! sharp.isValid())
        return;
    // A radius of 2 blurs with 3.5. An unusable radius becomes 0, which makes blur and source
    // equal, so sharpening then changes nothing.
    boxBlur(destination, sharp, 1.75f * unsharpRadiusFor(radius));
    sharpenAgainstBlur<double, false>(sharp, destination, channels, amount);
}

// The ceiling radius the fractional forms mix in, and its weight.
struct UnsharpFraction
{
    float radius = 0.0f;
    float whole = 1.0f;
    float weight = 0.0f;
};

UnsharpFraction unsharpFractionFor(float radius) noexcept
{
    UnsharpFraction fraction;
    fraction.radius = unsharpRadiusFor(radius);
    // For 2.3 this gives whole 3 and weight 0.3; for 0.4 whole 1 and weight 0.4; for 2 whole 2 and
    // weight 1. A radius of 0 gives weight 0, so the blur of radius 1 has no share.
    fraction.whole = std::max(std::ceil(fraction.radius), 1.0f);
    fraction.weight = 1.0f - (fraction.whole - fraction.radius);
    return fraction;
}
} // namespace

void unsharpMaskRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount)
{
    unsharpMaskPlain(destination, source, radius, amount, 4);
}

void unsharpMaskAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, double radius, double amount)
{
    unsharpMaskPlain(destination, source, radius, amount, 1);
}

// Takes amount before radius, the reverse of the plain forms; both are floats, so swapped
// arguments still compile.
void unsharpMaskRgbaFractional(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount,
                               float radius)
{
    if (! source.isValid() || ! destination.isValid() || ! std::isfinite(amount))
        return;
    if (runAtSourceSize(destination, source,
                        [&](auto& scratch) { unsharpMaskRgbaFractional(scratch, source, amount, radius); }))
        return;
    std::unique_ptr<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes& sharp = unsharpSourceFor(source, destination, copy);
    SxImageRgbaBytes ceilingBlur(sharp.width, sharp.height);
    // Checked before the first write to the destination, so a failed allocation leaves it
    // unchanged.
    if (! sharp.isValid() || ! ceilingBlur.isValid())
        return;

    const auto fraction = unsharpFractionFor(radius);
    boxBlur(ceilingBlur, sharp, fraction.whole);
    // The destination must hold this blur before the mix, and the mixed blur before the sharpening
    // reads it.
    boxBlur(destination, sharp, fraction.radius);
    destination.mixWith(ceilingBlur, fraction.weight);
    sharpenAgainstBlur<float, true>(sharp, destination, 4, amount);
}

void unsharpMaskAlphaFractional(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount,
                                float radius)
{
    if (! source.isValid() || ! destination.isValid() || ! std::isfinite(amount))
        return;
    if (runAtSourceSize(destination, source,
                        [&](auto& scratch) { unsharpMaskAlphaFractional(scratch, source, amount, radius); }))
        return;
    std::unique_ptr<SxImageAlphaByte> copy;
    const SxImageAlphaByte& sharp = unsharpSourceFor(source, destination, copy);
    SxImageAlphaByte ceilingBlur(sharp.width, sharp.height);
    if (! sharp.isValid() || ! ceilingBlur.isValid())
        return;

    const auto fraction = unsharpFractionFor(radius);
    boxBlur(ceilingBlur, sharp, fraction.whole);
    boxBlur(destination, sharp, fraction.radius);
    mixWith(destination, ceilingBlur, fraction.weight);
    // A mask has no separate alpha byte to keep, so every byte takes the sharpened value.
    sharpenAgainstBlur<float, false>(sharp, destination, 1, amount);
}
