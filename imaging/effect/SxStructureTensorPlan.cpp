/*
 * Turns an image's size and blur settings into the numbers the tensor steps run on, without
 * reading pixels. The working size is settled first, because the scale and then the margin derive
 * from it. The refusal check runs the same planning, so the two agree on which settings are
 * accepted.
 */
#include "imaging/effect/SxStructureTensorPlan.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace structureTensorPlanning
{
    void computeWorkingSize(int width, int height, int& workingWidth, int& workingHeight)
    {
        // 64-bit: a tall image's h x 999 passes 32 bits well within the pixel limit.
        const int64_t w = width, h = height;
        // The caller has ruled out a zero width. 4000 x 3000 gives r = 749 and so 1000 x 750; the
        // added 1 keeps a very thin image's short side from becoming 0.
        const int64_t r = h * 999 / w;
        if (r <= 999)
        {
            workingWidth = 1000;
            workingHeight = (int) r + 1;
        }
        else
        {
            workingWidth = (int) (w * 999 / h) + 1;
            workingHeight = 1000;
        }
    }
}

bool planStructureTensorAngles(int width, int height, float preBlurRadius, float tensorBlur, bool fullSize,
                               SxStructureTensorPlan& plan)
{
    // Reset before the checks, so a refused call leaves no values of an earlier plan.
    plan = {};
    if (width <= 0 || height <= 0)
        return false;
    if (! std::isfinite(preBlurRadius) || ! std::isfinite(tensorBlur) || tensorBlur < 0.0f
        || tensorBlur > maxStructureTensorBlur)
        return false;

    plan.workingWidth = width;
    plan.workingHeight = height;
    // Small images are enlarged too: 500 x 250 becomes 1000 x 500.
    if (! fullSize)
        structureTensorPlanning::computeWorkingSize(width, height, plan.workingWidth, plan.workingHeight);
    plan.resizes = plan.workingWidth != width || plan.workingHeight != height;

    plan.scale = (float) std::max(plan.workingWidth, plan.workingHeight) / 1024.0f;
    // A negative radius is accepted and means no pre-blur, as zero does.
    plan.preBlur = preBlurRadius > 0.0f;
    plan.preBlurRadius = preBlurRadius;

    if (tensorBlur <= 12.0f)
    {
        plan.tensorSpread = tensorBlur * 0.125f;
        plan.tensorRuns = 1;
    }
    else
    {
        plan.tensorSpread = tensorBlur / 20.0f;
        // A blur of 30 spreads 1.5 in 4 runs.
        plan.tensorRuns = (int) (tensorBlur / 10.0f + 1.0f);
    }

    // Each run of the separable tensor blur reaches three taps of the spread
    // on every side, and the runs add up; the tensors read one pixel more.
    const float tensorBlurReach = 3.0f * plan.tensorSpread * (float) plan.tensorRuns + 1.0f;
    // Spread and runs both grow with the blur, so the reach overtakes the first term at large
    // blurs: at 300 it is 15 x 3 x 31 + 1 = 1396, against about 591 at working size 1000.
    plan.margin = std::max((2.0f * tensorBlur + 5.0f) * plan.scale, tensorBlurReach + 5.0f);
    return true;
}

juce::String structureTensorAnglesRefusal(const SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                          bool fullSize)
{
    SxStructureTensorPlan plan;
    if (! planStructureTensorAngles(image.width, image.height, preBlurRadius, tensorBlur, fullSize, plan))
        return "structure tensor angles refused: empty image or settings that are not numbers";
    if (! image.isValid())
        return "structure tensor angles refused: the image has no pixels";
    return {};
}
