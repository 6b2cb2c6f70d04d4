#pragma once

#include <cstdint>

class FractalNoise;
class SxImageAlphaByte;
class SxImageRgbaBytes;
struct SxRect;

// Grain: fractal value noise sampled row by row with lattice coordinates of
// pixel / g, g = grain size / 15 x image scale, summed over the octaves and
// stored as bytes around 128. A grain size or image scale that makes g not a
// finite number above 0 gives the neutral grain 127, and the apply forms then
// change nothing. Rows are independent and split over OpenCV's thread pool;
// every split gives the same bytes. Empty rasters and NaN or infinite amounts
// change nothing.

// The neutral grain byte: it moves no value.
constexpr uint8_t neutralGrain = 127;

// The noise settings of the grain rows (frequency 5, scale 20, 7 octaves,
// persistence 0.75), of the grain with chosen octaves (frequency 20, scale
// 10, octaves held within 1..8) and of the colour grain (4 octaves).
FractalNoise grainRowNoise(int32_t seed);
FractalNoise grainNoiseWithOctaves(int32_t seed, int octaves, float persistence);
FractalNoise colourGrainNoise(int32_t seed);

// Every row of the mask (usually a band view) filled with grain, sampling
// noise rows firstRow, firstRow + 1, ...; a band continues the rows above it.
void generateGrainRows(SxImageAlphaByte& mask, float grainSize, float imageScale, int32_t seed, int32_t firstRow);
// The whole mask, its top half on a GenerateGrainThread: the same bytes as
// generateGrainRows with first row 0.
void generateGrain(SxImageAlphaByte& mask, float grainSize, float imageScale, int32_t seed);
// The row procedure with the chosen-octaves noise, first row 0.
void generateGrainWithOctaves(SxImageAlphaByte& mask, float grainSize, float imageScale, int octaves,
                              float persistence, int32_t seed);

// Red, green and blue move by (grain - 127) x amount inside the rectangle
// (inclusive bounds, clipped to the image; none: the whole image); alpha
// stays. Without a grain mask one of the image's size is generated. The grain
// mask is read at each pixel's own position; pixels outside it take 127.
//
// This and the two below answer false, the raster as it was, when it has no
// pixels, the amount (or a rectangle, a grain size or a scale they read) is
// not a number, or there is no memory for a grain mask; the reason is the
// thread's operation error (core/SxOperationError.h).
bool applyGrain(SxImageRgbaBytes& image, const SxImageAlphaByte* grainMask, float grainSize, float imageScale,
                int32_t seed, float amount, const SxRect* rect = nullptr);
// A mask grained and mixed with its values before the call by amount (8.8
// fixed point). Without a grain mask one is generated and blurred by
// blurAlphaSmoother at 1.5 x image scale; a caller's grain mask is used as it
// is, 127 outside it.
bool applyGrain(SxImageAlphaByte& mask, const SxImageAlphaByte* grainMask, float grainSize, float imageScale,
                int32_t seed, float amount);
// Independent grain in red, green and blue (noise seeds seed, seed + 1 and
// seed + 2), by (grain - 127) x amount; alpha stays.
bool addColourGrain(SxImageRgbaBytes& image, float grainSize, float imageScale, int32_t seed, float amount);

// One A, R, G, B pixel in place: red, green and blue move by grain - 127,
// then the pixel goes back toward its colour before the call by 1 - amount.
void applyGrainToPixel(uint8_t* pixel, uint8_t grain, float amount) noexcept;
void applyGrainToPixelChannels(uint8_t* pixel, uint8_t redGrain, uint8_t greenGrain, uint8_t blueGrain,
                               float amount) noexcept;
