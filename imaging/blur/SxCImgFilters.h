#pragma once

#include "imaging/raster/SxCImgConversions.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Filters of images and masks through CImg. Each replaces the raster it is
// given and answers true; on an empty raster, a refused argument (a sigma,
// amount or size that is not finite) or when CImg or the memory fails it
// answers false and leaves the raster as it was. Alpha is always kept.

// R, G, B blurred by CImg's Deriche recursive Gaussian with Neumann edges; a
// sigma below 0 is -sigma percent of the larger side.
bool blurRgbaCImg(SxImageRgbaBytes& image, float sigma);

// R, G, B quantised to the level count (CImg quantize, range kept). A count
// of 0 or less changes nothing.
bool quantizeRgbaCImg(SxImageRgbaBytes& image, int levels);

// R, G, B through CImg's bilateral filter, repeats times (0 or less: nothing).
// A spatial sigma below 0 is -sigma percent of the larger side; the grid has
// trunc(-gridPercentage) cells per axis, a negative count meaning that
// percentage of the side (at least 1 cell), and 32 cells over the value range.
bool bilateralBlurRgba(SxImageRgbaBytes& image, float spatialSigma, float rangeSigma, float gridPercentage,
                       int repeats);

// Lanczos resize of all four channels. Each size is truncated; a negative
// value v means -v percent of the current side, a result of 0 becoming 1;
// a 0 for either size empties the image. Sizes the pixel limit refuses
// answer false.
bool resizeLanczos(SxImageRgbaBytes& image, float newWidth, float newHeight);

// In place, per channel: blurred by sigma when above 0 (Deriche, Neumann),
// then sqrt(Gx^2 + Gy^2) of the rotation-invariant gradient, raised to the
// exponent when it is not exactly 1, normalised to 0..1 when asked.
bool gradientMagnitudeCImg(cimg_library::CImg<float>& image, float sigma, float exponent, bool normalise);
// The same on R, G, B / 255; each of R, G, B becomes the low byte of
// trunc((m0 + m1 + m2) x 85).
bool gradientMagnitude(SxImageRgbaBytes& image, float sigma, float exponent, bool normalise);
// The same on mask / 255; the mask becomes the low byte of trunc(m x 255).
bool gradientMagnitude(SxImageAlphaByte& mask, float sigma, float exponent, bool normalise);

// Watershed segmentation: seeds at the strict local minima (four
// neighbours) of the gradient magnitude of the grey (R + G + B) / 3 / 255
// that lie below the threshold (0..1 gradient units); the colours, blurred by
// sigma when it is not 0, are kept at the seeds and flooded from them in
// order of rising gradient until every pixel holds a value. Without a seed
// every colour becomes 0. Images smaller than 3 x 3 answer false, unchanged.
bool watershedSegment(SxImageRgbaBytes& image, float threshold, float sigma);
// The same on a mask, the threshold in 0..255 units.
bool watershedSegment(SxImageAlphaByte& mask, float threshold, float sigma);
