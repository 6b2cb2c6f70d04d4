#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Multi-pass operations guided by an edge map (a mask; where it does not
// reach the image its guide is 0): random moves of pixels that stay on their
// side of edges (jitter) or shorten near edges (diffuse). Random choices are
// made at whole-image positions, so tiles match one tile. The caller holds
// gpuRenderLock. True on success, also for a size of 0; false for values that
// are not finite, a negative radius, a pass count beyond the int range, an
// empty edge map or any GPU failure, with the image untouched.

// max(trunc(2 x radius x k), passes x rounded radius), k = max side / 1024,
// at most the longer side; false for a radius that is not finite or negative.
bool planEdgeGuidedMargin(int width, int height, float radius, uint32_t passes, int& margin);

// Why each (and its mask form) refuses its settings for a raster of the size
// and the edge map; empty when it takes them.
juce::String edgeJitterRefusal(int width, int height, const SxImageAlphaByte& edgeMap, float jitterRadius,
                               float edgeDifference, float seed, uint32_t passes);
juce::String edgeDiffuseRefusal(int width, int height, const SxImageAlphaByte& edgeMap, float diffuseRadius, float seed,
                                uint32_t passes);

bool applyEdgeJitterGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float jitterRadius,
                        float edgeDifference, float seed, uint32_t passes);
bool applyEdgeDiffuseGpu(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float diffuseRadius, float seed,
                         uint32_t passes);

// The mask forms: the mask goes through the operation as opaque grey and
// comes back as (R + G + B) / 3; false (mask untouched) when it fails.
bool applyEdgeJitterGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& edgeMap, float jitterRadius,
                        float edgeDifference, float seed, uint32_t passes);
bool applyEdgeDiffuseGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& edgeMap, float diffuseRadius, float seed,
                         uint32_t passes);
