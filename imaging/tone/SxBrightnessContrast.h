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

    // The curve of the shift form: brightness as an offset of brightness x 100
    // levels instead of a move toward black or white; contrast as forImages.
    static SxBrightnessContrastCurve forShift(float brightness, float contrast);

    // The curve of the pixel and byte forms: both tables always applied (0, 0
    // gives the identity curves), contrast kept within -0.99 .. 0.99.
    static SxBrightnessContrastCurve forSingleValues(float brightness, float contrast);

    static double contrastExponent(float contrast);
    static void buildContrastTables(double exponent, std::array<uint8_t, 256>& upper, std::array<uint8_t, 256>& lower);
    static void buildBrightnessTable(float brightness, std::array<uint8_t, 256>& table);
    static void buildOffsetBrightnessTable(float brightness, std::array<uint8_t, 256>& table);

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
class SxImageRgbaBytes;
struct SxRect;

// Brightness and contrast are meant for -1 .. 1 (0 changes nothing). Every
// form keeps brightness within -1 .. 1 and ignores a NaN setting (taken as 0);
// alpha is never changed.

// Writes the source's colour channels through the curve of forImages into the
// destination at the same positions: the whole source, or the part of rect
// (inclusive pixel bounds) inside it, and never outside the destination. A
// rectangle that misses the source writes nothing. The source may be the
// destination.
void adjustBrightnessContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                              float contrast, const SxRect* rect = nullptr);

// The same with the offset brightness of forShift.
void shiftBrightnessContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                             float contrast, const SxRect* rect = nullptr);

// One packed pixel (bytes A, R, G, B in memory) or one byte in place, through
// the curve of forSingleValues. Each keeps the tables of its last settings,
// per thread, and rebuilds them only when a setting changes.
void adjustPixelBrightnessContrast(uint32_t& pixel, float brightness, float contrast);
void adjustByteBrightnessContrast(uint8_t& value, float brightness, float contrast);

// One value in 0 .. 1, computed without tables; contrast exactly 1 takes the
// exponent 127.
float adjustBrightnessContrastValue(float value, float brightness, float contrast);

// Writes the source through the curve of forImages (brightness, then the
// S-shaped contrast). The mask takes the source's size; the source may be the mask.
void adjustBrightnessContrast(SxImageAlphaByte& mask, const SxImageAlphaByte& source, float brightness, float contrast);
