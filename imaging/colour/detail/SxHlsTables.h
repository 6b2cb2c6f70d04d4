#pragma once

#include <cstdint>

// The byte HLS conversions of the hue-range adjustment through tables built
// once per process from the per-pixel functions themselves, so the same
// bytes without their divisions and branches.

// rgbToHlsRounded of the channels: its hue depends only on which channel is
// the largest, the spread between the largest and smallest and the
// difference of the other two; its saturation on the largest and smallest.
void rgbToHlsByTables(int r, int g, int b, int& hue, int& lightness, int& saturation) noexcept;

// R, G and B of a colour of hue 0..255, lightness 0..255 and saturation
// 1..255, as the adjustment's inverse conversion rounds them: each channel
// is a ramp of 43 steps or one of the two levels of that lightness and
// saturation.
void hlsToRgbByTables(uint8_t* rgb, int hue, int lightness, int saturation) noexcept;
