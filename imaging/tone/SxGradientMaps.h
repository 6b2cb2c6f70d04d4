#pragma once

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// Each colour channel = trunc(dark x (1 - m) + light x m) with m the mean
// lightness / 255; alpha kept. Colours are packed (alpha in the low byte).
void gradientMapTwoColours(SxImageRgbaBytes& image, uint32_t dark, uint32_t light);

// A ramp of 4 x 51 + 1 = 205 colours through the first five colours of the
// list (darkest first), alpha included; each pixel becomes the entry at
// trunc((0.32 R + 0.39 G + 0.29 B) x 205 / 255), the last one at most. A list
// of fewer than five colours leaves the image unchanged; further colours are
// not used.
void applyFiveColourGradientMap(const std::vector<uint32_t>& colours, SxImageRgbaBytes& image);

// The ramp itself (empty for fewer than five colours).
std::vector<uint32_t> fiveColourGradientRamp(const std::vector<uint32_t>& colours);
