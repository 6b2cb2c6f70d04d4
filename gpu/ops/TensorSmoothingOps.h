#pragma once

#include "imaging/blur/SxAnisotropicSmoothing.h"

#include <juce_core/juce_core.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxImageRgbaFloat;

// In-place smoothing of a raster along streamlines of a diffusion tensor
// field (three channels Txx, Txy, Tyy per pixel, as makeDiffusionTensorsFromMask
// builds it), on the GPU tile by tile. Without a field one is built from the
// image's grey mask. A mask, when given, goes into the alpha of every source
// tile, where it scales the streamline length; the image's own alpha is kept.
// The caller holds gpuRenderLock; each operation makes the shared context
// current itself.
//
// Each returns true on success, also for an image of width or height 0.
// False for settings that are not finite, a negative amplitude, a spatial
// step of 0 or below or an angle step below smallestAnisotropicAngleStep
// (1 degree; both as on the CPU), a
// field of fewer than three channels, a margin that does not fit the GL
// texture limit, and any GPU failure; the image is then byte-identical to
// what it was.

// How a tensor smoothing tiles the image and its tensor image: margin
// trunc(25 x max(width, height) / 1024), the tensor's margins and tile sides
// scaled by the width ratio for columns and the height ratio for rows.
struct SxTensorSmoothingPlan
{
    int imageMargin = 0;
    int side = 0;
    float tensorScaleX = 0.0f;
    float tensorScaleY = 0.0f;
    int tensorMarginX = 0;
    int tensorMarginY = 0;
    int tensorSideX = 0;
    int tensorSideY = 0;
};

// The tile side the whole-image operations want: min(2000, limit), 1000 on
// machines with fewer than 2 logical CPUs.
int tensorSmoothingTileSide(int glTextureLimit, int cpuCount);

// The plan for a wanted side, shrunk until the tiles with their margins fit
// the limit. False for sizes below 1 or when nothing fits.
bool planTensorSmoothing(int imageWidth, int imageHeight, int tensorWidth, int tensorHeight, int wantedSide,
                         int glTextureLimit, SxTensorSmoothingPlan& plan);

// The tensor image of a field: pixel (x, y) holds 0, channel 0, 1 and 2.
// Null for a field of fewer than three channels or when memory runs out.
SxImageRgbaFloat* makeTensorImage(const cimg_library::CImg<float>& tensorField);

// The texture limit below which smoothAnisotropicTensorGpu runs on the CPU.
constexpr int tensorSmoothingGpuLimit = 2000;

// The full smoothing (GPUImageAnisotropic): directions angleStep degrees
// apart over a full turn. Amplitude 0 returns at once without touching the
// GPU. Below a texture limit of 2000 it runs the CPU form
// (smoothAnisotropic, the field resized to the image by nearest neighbour),
// which ignores the mask.
bool smoothAnisotropicTensorGpu(SxImageRgbaBytes& image, float amplitude, float spatialStep, float angleStep,
                                float gaussPrecision, const cimg_library::CImg<float>* tensorField,
                                const SxImageAlphaByte* mask);

// One pass at one start angle (radians), GPUImageAnisotropicSinglePass.
bool smoothAnisotropicSinglePassGpu(SxImageRgbaBytes& image, float amplitude, float spatialStep,
                                    float gaussPrecision, const cimg_library::CImg<float>* tensorField,
                                    const SxImageAlphaByte* mask, float startAngle);

// One tile (column, row) of the full smoothing with the caller's side and
// tensor image, read from and written into image. False also for a null
// mask, null or out-of-grid tile indices, or a side below 1.
bool smoothAnisotropicTileGpu(SxImageRgbaBytes& image, float amplitude, float spatialStep, float angleStep,
                              float gaussPrecision, const SxImageRgbaFloat& tensorImage, const SxImageAlphaByte* mask,
                              const int* column, const int* row, int side);

// Why each of the three refuses its arguments before any GPU work; empty when
// it takes them. The rotating form's check is its CPU form's,
// tensorSmoothingRefusal (imaging/blur/SxAnisotropicSmoothing.h).
juce::String singlePassTensorSmoothingRefusal(float amplitude, float spatialStep, float gaussPrecision,
                                              const cimg_library::CImg<float>* tensorField, float startAngle);
juce::String tensorSmoothingTileRefusal(const SxImageRgbaBytes& image, float amplitude, float spatialStep,
                                        float angleStep, float gaussPrecision, const SxImageRgbaFloat& tensorImage,
                                        const SxImageAlphaByte* mask, const int* column, const int* row, int side);
