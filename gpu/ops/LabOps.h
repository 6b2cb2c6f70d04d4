#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Whole-image conversions between RGB and the 8-bit Lab encoding (lightness
// in the red byte, 0 black .. 255 white), and the tone masks built on them.
// The caller holds gpuRenderLock; each operation makes the shared context
// current itself. True on success, also for an image of width or height 0;
// false for refused arguments or any GPU failure, with the image or mask
// byte-identical to what it was.

// Tiles of 4000 with two or more logical CPUs, else 2000, never beyond the
// GL texture limit; below 1 when the limit is.
int labConversionTileSide(int cpuCount, int glTextureLimit);

bool convertRgbToLabGpu(SxImageRgbaBytes& image);
bool convertLabToRgbGpu(SxImageRgbaBytes& image);

enum class SxToneRange
{
    dark = 0,
    middle = 1,
    light = 2
};

// The lightness-to-mask table of a range and amount, in single precision.
// False (table untouched) for a range that is none of the three or an amount
// that is not finite.
bool buildToneRangeTable(int range, float amount, std::array<uint8_t, 256>& table);

// mask = the table of range and amount at each pixel's Lab lightness. The mask
// must have the image's size. A range that is none of the three leaves the
// mask as it is and succeeds.
bool makeToneRangeMaskGpu(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, float amount, int range);
// Why it refuses the arguments (an amount that is not finite, a mask of
// another size); empty when it takes them.
juce::String toneRangeMaskRefusal(const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float amount);

// 1 - sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2) of a pixel's A, R, G, B bytes.
float perceivedDarkness(const uint8_t* pixel) noexcept;
