#pragma once

#include "gpu/GPUImageFilterGroup.h"
#include "gpu/filters/BlurShaderTexts.h"

class GPUImageGaussianBlur;
class GPUImageTwoInputFilter;

// Sharpening: the group's input plus (input - blurred input) x intensity,
// clamped, alpha kept. A Gaussian blur (2 runs) feeds input 1 of a two-input
// filter whose input 0 is the group's input; a new frame starts the blur,
// whose completion draws the sharpening filter.
//
// Each call of setParameters adds a further blur and sharpening filter, so
// operations make a new group for each use.
class GPUImageUnsharpMaskFilter : public GPUImageFilterGroup
{
public:
    // False for a radius or intensity that is not finite, or a member that
    // cannot be built.
    virtual bool setParameters(float radius, float intensityAmount);
    // The reach of its blur (unsharpMaskReach).
    float pixelReach() const override;

    float blurRadius = 0.0f;
    float intensity = 0.0f;
    GPUImageGaussianBlur* blurFilter = nullptr;
    GPUImageTwoInputFilter* unsharpFilter = nullptr;
};

// Shared by both sharpening groups: makes the blur (of the given channels)
// and the two-input filter with the given cache name and fragment text and
// links them into the group.
bool buildUnsharpMembers(GPUImageFilterGroup& group, float radius, BlurChannels blurChannels,
                         const juce::String& filterName, const juce::String& fragmentText,
                         GPUImageGaussianBlur*& blur, GPUImageTwoInputFilter*& unsharp);
