#pragma once

#ifndef cimg_display
#define cimg_display 0
#endif
#include <CImg.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// A three-channel float field (Txx, Txy, Tyy) of the mask's size: the
// diffusion tensors of the mask values with sharpness 0, anisotropy 1,
// alpha s = max(width, height) / 1024 and sigma 1.1 s. The caller owns the
// result; null for an empty mask or when memory runs out.
cimg_library::CImg<float>* makeDiffusionTensorsFromMask(const SxImageAlphaByte& mask);

// The smallest angle step, in degrees, between the directions of a
// smoothing, on the CPU and on the GPU: the directions start at a whole
// number of degrees, and a finer step multiplies the work (0.001 would be
// 360,000 directions).
constexpr float smallestAnisotropicAngleStep = 1.0f;

// Averages each pixel along streamlines of the field, one streamline per
// direction (angles angleStep apart), and writes the mean of the directions
// into image. The path length is the direction's length x sqrt(2 amplitude)
// x lengthFactor (x strength / 255 with a strength mask). Returns false and
// leaves image unchanged for a step of 0 or below (it would never finish),
// an angle step below smallestAnisotropicAngleStep, an empty image or field,
// or a strength mask of another size.
bool lineIntegralSmooth(cimg_library::CImg<unsigned char>& image, const cimg_library::CImg<float>& tensors,
                        float amplitude, float step, float angleStepDegrees, float lengthFactor,
                        const SxImageAlphaByte* strength);

// Smooths R, G and B of the image along streamlines of a diffusion-tensor
// field; alpha is kept. Without a field one is made from the image's grey
// mask. The strength mask (may be null) scales the path length per pixel by
// its value / 255.
void smoothAnisotropic(SxImageRgbaBytes& image, float amplitude, float step, float angleStepDegrees,
                       float lengthFactor, const cimg_library::CImg<float>* tensors, const SxImageAlphaByte* strength);
