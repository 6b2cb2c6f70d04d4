#pragma once

#include <array>
#include <cstdint>

// The 256-entry tables of one brightness-and-contrast adjustment: brightness
// moves values toward black (below 0) or white (above 0), contrast bends them
// along an S-shaped power curve around the middle grey (values up to 127 take
// the lower table, higher ones the upper table).
struct SxBrightnessContrastCurve
{
    std::array<uint8_t, 256> brightnessTable {};
    std::array<uint8_t, 256> upperTable {};
    std::array<uint8_t, 256> lowerTable {};
    bool usesBrightness = false;
    bool usesContrast = false;

    // The form the image and mask operations use: contrast clamped to
    // -0.99 .. 0.99, and a 0 brightness or contrast skips that step.
    static SxBrightnessContrastCurve forImages(float brightness, float contrast);

    static double contrastExponent(float contrast);
    static void buildContrastTables(double exponent, std::array<uint8_t, 256>& upper, std::array<uint8_t, 256>& lower);
    static void buildBrightnessTable(float brightness, std::array<uint8_t, 256>& table);

    uint8_t apply(uint8_t value) const noexcept
    {
        if (usesBrightness)
            value = brightnessTable[value];
        if (usesContrast)
            value = value > 127 ? upperTable[value] : lowerTable[value];
        return value;
    }
};

class SxImageAlphaByte;

// Writes the source through the curve of forImages (brightness, then the
// S-shaped contrast). The mask takes the source's size; the source may be the mask.
void adjustBrightnessContrast(SxImageAlphaByte& mask, const SxImageAlphaByte& source, float brightness, float contrast);
