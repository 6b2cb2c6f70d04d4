#pragma once

#include <cstdint>

class SxImageRgbaBytes;

// Hue, lightness and saturation adjustment of the whole colour circle (the
// master values, index 0) and of six hue ranges (indices 1..6: reds, yellows,
// greens, cyans, blues, magentas), with soft transitions between neighbouring
// ranges. The values become per-range tables once; pixels then go through the
// rounded HLS conversions, a table look-up (blending two ranges near a
// boundary) and back.
//
// A built record is only read by apply and applyToPixel, so several threads
// may share one.
struct SxHueRangeAdjustment
{
    static constexpr int valueCount = 7;
    static constexpr int rangeCount = 6;

    double hueShift[valueCount] = {};   // degrees
    double lightness[valueCount] = {};  // percent, -100..100
    double saturation[valueCount] = {}; // percent, -100..100
    // Percent; the transition's half-width is feather / 100 x 21 hue units.
    double feather = 0.0;

    // Filled by buildTables; range r uses the master value plus value r + 1.
    int32_t hueTable[rangeCount][256] = {};
    int32_t lightnessTable[rangeCount][256] = {};
    int32_t saturationTable[rangeCount][256] = {};

    // Every value (not the tables) back to 0.
    void reset() noexcept;
    // Fills the three table sets from the current values. A value that is
    // not finite counts as 0.
    void buildTables() noexcept;
    // Adjusts one A, R, G, B pixel in place with the built tables; alpha stays.
    void applyToPixel(uint8_t* pixel) const noexcept;
    // Builds the tables, then writes every adjusted pixel of the source to the
    // same position of the destination, alpha copied, over the area both
    // share. The destination may be the source. Rows run in parallel.
    void apply(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination) noexcept;
};

// The master saturation set to amount x 100 (amount -1 gives grey, 1 doubles
// the saturation), applied from source to destination.
void adjustSaturationRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount) noexcept;
// The same for one A, R, G, B pixel; the tables are cached per thread and
// rebuilt only when the amount changes.
void adjustPixelSaturation(uint8_t* pixel, float amount) noexcept;
