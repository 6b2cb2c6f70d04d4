#pragma once

#include <cstdint>

class SxImageRgbaBytes;

// Seeded random tone curves, one a colour channel: with r_k =
// seededRandomFloat(k, seed) for channel k (0 red, 1 green, 2 blue), the
// amplitude A_k = (r_k x 0.7 - 0.35) x strength_k x 128, and a bump b(v) that
// is 0 at 0, nearly 1 in the middle and almost 0 at 255, curve_k[v] =
// clamp(trunc(A_k x b(v) + v)). Equal seeds and strengths give equal curves;
// a strength that is not finite counts as 0. The shared random generator is
// reseeded on each build, so builds must not overlap its other users.
void buildRandomColourCurves(int32_t seed, float redStrength, float greenStrength, float blueStrength,
                             uint8_t* redCurve, uint8_t* greenCurve, uint8_t* blueCurve);
// The curves on one pixel's colour bytes; alpha untouched.
void applyRandomColourCurvesToPixel(uint8_t* pixel, int32_t seed, float redStrength, float greenStrength,
                                    float blueStrength);
// Every pixel of the destination becomes the source pixel through the curves
// (transparent black where the source has none); alpha is the source's.
void applyRandomColourCurves(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int32_t seed,
                             float redStrength, float greenStrength, float blueStrength);
