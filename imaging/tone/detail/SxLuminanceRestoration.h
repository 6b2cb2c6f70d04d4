#pragma once

struct LocalContrastPlanes;
struct LocalContrastSettings;
class SxImageRgbaBytes;

// The output stage of the local contrast engine: the accumulator (q stands for
// the luminance 127.5 + q / 128) becomes grey pixels, or each source pixel
// gets the new luminance while keeping its colour by one of nine methods:
//   0, 1  keep the CIE xy chromaticity, desaturate toward white out of gamut
//   2, 3  keep the chromaticity, lower the luminance to the gamut's limit
//   4     grey
//   5, 6  scale the offsets around the grey so the channels stay in range
//   7, 8  as 5, with bright pixels faded toward grey
// Methods 1, 3, 6 and 8 also fade dark pixels toward grey. Other values keep
// the source colour. Greys and nearly black pixels always become grey.
//
// Only R, G, B of the destination are written; its alpha is never touched.
// Source, destination and planes must share one size (nothing is written
// otherwise); the destination may be the source.
void writeLocalContrastOutput(const LocalContrastSettings& settings, const LocalContrastPlanes& planes,
                              const SxImageRgbaBytes& source, SxImageRgbaBytes& destination);

// Fits the chromaticity (x, y) at luminance b (0..255 units) into the sRGB
// gamut. Answers 0 when it fits as it is. Otherwise, with desaturate, moves
// (x, y) toward the white point until the limiting channel is just 255 at b
// (the white point itself when b >= 255) and answers b minus the largest
// luminance at which the old chromaticity fitted; without desaturate lowers b
// to that luminance and answers 0. A chromaticity with no finite limit
// becomes the white point at luminance b (answer b).
int chromaticityGamutLimit(float& x, float& y, int& b, bool desaturate) noexcept;
