#pragma once

#include "imaging/effect/SxStructureTensorPlan.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;
class GPUImageInput;
class GPUImageOutput;
class GPUImageGaussianBlur;
class GPUImageGetTensors;
class GPUImageBlurTensors;
class GPUImageGetTensorsAngle;

// The filter chain of a plan: Gaussian blur (when the plan has one) ->
// tensors -> tensor blur -> angle. The chain owns its filters and cleans them
// up when destroyed.
class SxStructureTensorChain
{
public:
    SxStructureTensorChain() = default;
    ~SxStructureTensorChain();

    SxStructureTensorChain(const SxStructureTensorChain&) = delete;
    SxStructureTensorChain& operator=(const SxStructureTensorChain&) = delete;

    // Creates, initialises and links the filters; false when one cannot be built.
    bool build(const SxStructureTensorPlan& plan);
    void release();

    GPUImageInput* firstNode() const noexcept;
    GPUImageOutput* lastNode() const noexcept;

    GPUImageGaussianBlur* preBlur = nullptr;
    GPUImageGetTensors* tensors = nullptr;
    GPUImageBlurTensors* tensorBlur = nullptr;
    GPUImageGetTensorsAngle* angle = nullptr;
};

// Replaces the image by its orientation image (encoding in
// gpu/filters/shaders/TensorEncoding.glsl, CPU decoder in
// imaging/effect/SxOrientationEncoding.h): unless fullSize, at the working size
// of the plan, resampled bilinearly. Runs tile by tile (limit 2000) on the
// GPU; the caller holds gpuRenderLock.
//
// False for a zero-size image, settings that are not finite, or any GPU
// failure; the image is then as it was.
bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur, bool fullSize);
