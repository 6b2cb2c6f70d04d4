#pragma once

#ifndef cimg_display
#define cimg_display 0
#endif
#include <CImg.h>
#include <juce_core/juce_core.h>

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
// its value / 255. An image of width or height 0 is done.
//
// False, the image as it was, for settings tensorSmoothingRefusal refuses (the
// length factor is its precision), an image of some size without pixels, a
// strength mask of another size or without pixels, or no memory for the
// field or the working copy; the reason is the thread's operation error
// (core/SxOperationError.h).
bool smoothAnisotropic(SxImageRgbaBytes& image, float amplitude, float step, float angleStepDegrees,
                       float lengthFactor, const cimg_library::CImg<float>* tensors, const SxImageAlphaByte* strength);

// How a smoothing along streamlines turns: through directions angleStep
// apart (the CPU form and the GPU's rotating forms), or in one pass from a
// start angle (a GPU form).
enum class SxStreamlineForm
{
    rotating,
    singlePass
};

struct SxStreamlineSettings
{
    SxStreamlineForm form = SxStreamlineForm::rotating;
    float amplitude = 0.0f;
    float spatialStep = 0.0f;
    float angleStep = 0.0f;       // read by the rotating form only
    float gaussPrecision = 0.0f;  // the CPU form's length factor
    float startAngle = 0.0f;      // read by the single pass only
};

// Whether the settings are taken on the CPU and on the GPU alike: all finite,
// amplitude 0 or more, a spatial step above 0 (0 or below never ends a
// streamline) and, turning, an angle step of smallestAnisotropicAngleStep or
// more.
bool isTakenStreamlineSetting(const SxStreamlineSettings& settings);

// No field (one is made from the image) or one of three channels and a size.
bool isTakenTensorField(const cimg_library::CImg<float>* field);

// "<what> refused: " and the settings, for a refusal of them.
juce::String describeStreamlineRefusal(const char* what, const SxStreamlineSettings& settings);

// Why the rotating smoothing refuses its settings or field, on the CPU (smoothAnisotropic) and on the
// GPU; empty when it takes them.
juce::String tensorSmoothingRefusal(float amplitude, float spatialStep, float angleStep, float gaussPrecision,
                                    const cimg_library::CImg<float>* tensorField);
