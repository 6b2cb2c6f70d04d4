#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// What computeStructureTensorAngles does for one image and its settings.
struct SxStructureTensorPlan
{
    int workingWidth = 0;       // the size the orientation image gets
    int workingHeight = 0;
    bool resizes = false;       // working size differs from the image's
    float scale = 0.0f;         // longer working side / 1024
    bool preBlur = false;       // a Gaussian blur runs first
    float preBlurRadius = 0.0f;
    float tensorSpread = 0.0f;  // GPUImageBlurTensors spread
    int tensorRuns = 0;         // GPUImageBlurTensors iterations
    float margin = 0.0f;        // tile margin: (2 x tensorBlur + 5) x scale, or
                                // the tensor blur's reach + 5 when that is more
};

// The tile limit of the operation.
constexpr int structureTensorTileLimit = 2000;

// The largest tensor blur accepted: ten times the effect's own largest (30
// at full smoothing). Its reach, about 1400 pixels, still fits a tile's margin.
constexpr float maxStructureTensorBlur = 300.0f;

// Works out the plan. Unless fullSize, the longer side becomes 1000 pixels:
// r = h x 999 / w (whole numbers); 1000 x (r + 1) when r <= 999, otherwise
// (w x 999 / h + 1) x 1000. A tensor blur t of at most 12 spreads t / 8 in one
// run, a larger one t / 20 in (int) (t / 10 + 1) runs.
// False for a zero-size image, a radius that is not finite, or a blur amount
// that is not finite or lies outside 0 .. maxStructureTensorBlur.
bool planStructureTensorAngles(int width, int height, float preBlurRadius, float tensorBlur, bool fullSize,
                               SxStructureTensorPlan& plan);

// Why it refuses the image or the settings; empty when it takes them.
juce::String structureTensorAnglesRefusal(const SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                          bool fullSize);
