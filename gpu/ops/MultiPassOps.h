#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Multi-pass texture-sampling operations: one pass drawn the given number of
// times on the GPU, each reading the one before, tile by tile with one
// read-back per tile. Random choices are made at whole-image positions, so
// tiles match one tile. The caller holds gpuRenderLock; each operation makes
// the shared context current itself. True on success, also for a size of 0;
// false for settings that are not finite or any GPU failure, image untouched.

enum class SxMultiPassKind
{
    diffuse,     // random whole-pixel moves of up to the rounded diffuse
    neighbour,   // a 1-2-1 weighted 3 x 3 mean per pass
    repeated     // each pixel mixed with its neighbours two pixels away
};

struct SxMultiPassPlan
{
    int margin = 0;      // max(the kind's own margin, passes x reach per pass)
    int tileLimit = 0;   // 1024 for the neighbour passes, else 2000
};

// The kind's own margin is trunc(2 x diffuse x k), trunc(10 x k) or
// trunc(20 x k), k = max side / 1024. False for a diffuse that is not finite
// or negative, or a pass count beyond the int range.
bool planMultiPass(SxMultiPassKind kind, int width, int height, float diffuse, uint32_t passes,
                   SxMultiPassPlan& plan);

// Why the kind's operation (and its mask form) refuses the settings: what
// planMultiPass refuses, or a seed that is not finite; empty when it takes
// them. The neighbour and repeated passes have no diffuse or seed (pass 0).
juce::String multiPassRefusal(SxMultiPassKind kind, float diffuse, uint32_t passes, float seed);

bool applyDiffuseGpu(SxImageRgbaBytes& image, float diffuse, uint32_t passes, float seed);
bool applyNeighbourPassesGpu(SxImageRgbaBytes& image, uint32_t passes);
bool applyRepeatedPassesGpu(SxImageRgbaBytes& image, uint32_t passes);

// The mask forms: the mask goes through the operation as opaque grey and
// comes back as (R + G + B) / 3; false (mask untouched) when it fails.
bool applyDiffuseGpu(SxImageAlphaByte& mask, float diffuse, uint32_t passes, float seed);
bool applyNeighbourPassesGpu(SxImageAlphaByte& mask, uint32_t passes);
bool applyRepeatedPassesGpu(SxImageAlphaByte& mask, uint32_t passes);
