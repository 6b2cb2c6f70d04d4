#pragma once

#include "gpu/ops/SxFilterChain.h"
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
class SxStructureTensorChain : public SxFilterChain
{
public:
    SxStructureTensorChain() = default;
    ~SxStructureTensorChain() override;

    SxStructureTensorChain(const SxStructureTensorChain&) = delete;
    SxStructureTensorChain& operator=(const SxStructureTensorChain&) = delete;

    // Creates, initialises and links the filters; false when one cannot be built.
    bool build(const SxStructureTensorPlan& plan);
    void release();

    GPUImageInput* firstNode() const noexcept override;
    GPUImageOutput* lastNode() const noexcept override;
    // The plan's margin: its tiles overlap by what the tensor blur reaches.
    float pixelReach() const override { return reach; }

    GPUImageGaussianBlur* preBlur = nullptr;
    GPUImageGetTensors* tensors = nullptr;
    GPUImageBlurTensors* tensorBlur = nullptr;
    GPUImageGetTensorsAngle* angle = nullptr;
    float reach = 0.0f;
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
