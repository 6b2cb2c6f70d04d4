/*
 * Gives an 8-bit mask a fibrous paper look, in place. Each byte goes through a lookup curve, is
 * combined with a fibre image from the resource archive stretched to the mask's size, and is last
 * scaled by a gain. The order matters: the combining step picks its rule by the side of the middle
 * grey on which the curved value lies.
 */
#include "imaging/texture/SxFibres.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxResourceArchive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace
{
    constexpr int fibreMiddleGrey = 128;

    // The casts drop the fraction: 10 gives 96, 35 gives 160 and 49 gives 130.
    std::array<uint8_t, 256> makeFibreCurve() noexcept
    {
        std::array<uint8_t, 256> curve {};
        for (int i = 0; i < 256; ++i)
        {
            if (i < 20)
                curve[(size_t) i] = (uint8_t) (i / 20.0 * 193.0);
            else if (i < 50)
                curve[(size_t) i] = (uint8_t) ((1.0 - (i - 20) / 30.0) * 65.0 + 128.0);
            else
                curve[(size_t) i] = (uint8_t) fibreMiddleGrey;
        }
        return curve;
    }

    const std::array<uint8_t, 256>& fibreCurve() noexcept
    {
        static const std::array<uint8_t, 256> curve = makeFibreCurve();
        return curve;
    }

    // Above the middle, a fibre of 128 leaves the value as it is (193 stays 193), while 255 would
    // take 193 to 257, hence the cap.
    uint8_t fibreTextured(int curved, int fibre) noexcept
    {
        if (curved < fibreMiddleGrey)
            return (uint8_t) ((curved * fibre) >> 8);
        if (curved == fibreMiddleGrey)
            return (uint8_t) fibreMiddleGrey;
        return (uint8_t) std::min(255, fibreMiddleGrey + fibre * (curved - fibreMiddleGrey) / fibreMiddleGrey);
    }

    // Callers walk this many bytes from row 0 in one run, which relies on rows without padding.
    size_t fibreMaskBytes(const SxImageAlphaByte& mask) noexcept { return (size_t) mask.width * (size_t) mask.height; }
}

uint8_t fibreCurveValue(int maskValue) noexcept
{
    return fibreCurve()[(size_t) std::clamp(maskValue, 0, 255)];
}

void applyFibreCurve(SxImageAlphaByte& mask) noexcept
{
    if (!mask.isValid())
        return;
    const auto& curve = fibreCurve();
    uint8_t* bytes = mask.getRowPointer(0);
    for (size_t i = 0, n = fibreMaskBytes(mask); i < n; ++i)
        bytes[i] = curve[bytes[i]];
}

bool applyFibres(SxImageAlphaByte& mask, const juce::String& group, float gain)
{
    if (!std::isfinite(gain) || gain < 0.0f)
        return false;
    applyFibreCurve(mask);
    if (!mask.isValid())
        return false;
    const std::unique_ptr<SxImageAlphaByte> fibres(loadResourceArchiveAlphaImage(group, "Fibers"));
    if (fibres == nullptr || !fibres->isValid() || !fibres->resize(mask.width, mask.height, SxMaskResample::bilinear))
        return false;

    uint8_t* bytes = mask.getRowPointer(0);
    const uint8_t* fibre = fibres->getRowPointer(0);
    const size_t count = fibreMaskBytes(mask);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = fibreTextured(bytes[i], fibre[i]);
    // The product is capped before the cast because converting a float beyond int's range is
    // undefined.
    if (gain != 1.0f)
        for (size_t i = 0; i < count; ++i)
            bytes[i] = (uint8_t) std::clamp((int) std::min(bytes[i] * gain, 1.0e6f), 0, 255);
    return true;
}
