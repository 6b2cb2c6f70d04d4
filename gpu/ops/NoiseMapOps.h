#pragma once

#include <juce_core/juce_core.h>

class SxImageAlphaByte;

// Soft mask edges broken up by noise maps on the GPU: the mask is blurred,
// then a noise pass moves its soft edge by the noise (solid areas stay).
// Noise maps are masks laid on the mask from its top-left; where they do not
// reach the noise is 0. The mask travels as opaque grey and comes back as
// (R + G + B) / 3. The caller holds gpuRenderLock. True on success, also for
// a size of 0; false for values that are not finite, a negative radius, an
// empty noise map or any GPU failure, with the mask untouched.

// The margins: the given share of the image (trunc(2 x radius x k), k = max
// side / 1024) or what the blurs read, whichever is larger, at most the
// longer side.
int noiseMapBlurMargin(int width, int height, float radius);
int roughenEdgesMargin(int width, int height, float firstRadius, float secondRadius);

// Why each refuses its arguments for the mask; empty when it takes them.
juce::String noiseMapBlurRefusal(const SxImageAlphaByte& mask, const SxImageAlphaByte& noiseMap, float seed,
                                 float radius);
juce::String roughenEdgesRefusal(const SxImageAlphaByte& mask, const SxImageAlphaByte& firstNoiseMap,
                                 const SxImageAlphaByte& secondNoiseMap, float seed, float firstRadius,
                                 float secondRadius);

// Blur with the radius (two iterations), then the noise pass; variant hardens
// the edge after it. "noiseMapSize" is the whole noise map's size.
bool blurMaskWithNoiseMapGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& noiseMap, float seed, float radius,
                             bool variant);

// Blur, noise pass with the first map, blur, edge pass with the second map;
// both maps travel in one texture. "noiseMapSize" is each tile's size.
bool roughenMaskEdgesGpu(SxImageAlphaByte& mask, const SxImageAlphaByte& firstNoiseMap,
                         const SxImageAlphaByte& secondNoiseMap, float seed, float firstRadius, float secondRadius);
