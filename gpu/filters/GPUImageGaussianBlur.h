#pragma once

#include "gpu/GPUImageFilterGroup.h"
#include "gpu/filters/BlurShaderTexts.h"

// An approximate Gaussian blur of any radius made of box blurs, chosen by the
// half radius h (single-precision comparisons, inclusive):
//   h <= 1.5:      one GPUImageFractionalBoxBlurFilter of blur size h;
//   h <= 12:       one GPUImageBoxBlur with texts written for h;
//   2 h <= 175:    two GPUImageBox8BlurFilters, the first spread h / 10;
//   otherwise:     a GPUImageBox8BlurFilter (4 runs, spread h / 10 x 0.7)
//                  followed by a GPUImageBox12BlurFilter (3 runs).
// No pass reads more than twelve pairs of taps and the centre.
//
// Every member takes its program from the cache. The written box blur is
// cached with its source checked, under the group's name followed by
// "GPUImageBoxBlur" or, for a group without a name, under its class name, so
// every radius keeps its own compiled program. A plain blur's members average
// the channels the group is set to before setParameters.
class GPUImageGaussianBlur : public GPUImageFilterGroup
{
public:
    // False for a radius that is not finite or a member that cannot be built.
    virtual bool setParameters(float radius, int iterations, bool alpha);
    // Replaces the members by the arrangement for the radius.
    virtual bool buildBlurFilters(float radius, int iterations);
    // Twice the radius: tiled results then equal the one-tile result.
    float pixelReach() const override { return 2.0f * givenRadius; }

    float givenRadius = 0.0f;   // the radius of the last setParameters
    float halfRadius = 0.0f;
    bool alphaWeighted = false;
    BlurChannels channels = BlurChannels::all;
};
