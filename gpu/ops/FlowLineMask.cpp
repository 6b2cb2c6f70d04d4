/*
 * Turns a mask into its flow-aligned lines. The orientation field is computed once, from a smaller
 * fitted copy of the incoming mask, and runFlowLineSteps then calls back for smoothing along that
 * field.
 */
#include "gpu/ops/FlowLineMask.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "gpu/ops/GuidedSmoothingOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "imaging/mask/SxEdgeOutline.h"
#include "imaging/mask/SxFlowLines.h"

#include <cmath>
#include <memory>

bool flowLineMask(SxImageAlphaByte& mask, float lineLength, float thresholdBlur, float tensorBlur)
{
    if (! mask.isValid() || ! std::isfinite(lineLength) || ! std::isfinite(thresholdBlur) || ! std::isfinite(tensorBlur))
        return false;
    std::unique_ptr<SxImageAlphaByte> working = fittedWorkingMask(mask, 999, SxMaskResample::bilinear);
    if (working == nullptr)
        return false;
    SxImageRgbaBytes field(working->width, working->height);
    if (! field.isValid())
        return false;
    // The field raster starts as the grey picture and is overwritten with the angles by the next
    // call.
    setGreyFromAlpha(field, *working);
    if (! computeStructureTensorAngles(field, 0.0f, tensorBlur, false))
        return false;

    // The callback works on whatever mask the steps pass in and writes m only after the GPU
    // smoothing has succeeded.
    return runFlowLineSteps(mask, lineLength, thresholdBlur, [&](SxImageAlphaByte& m, float length, float scale, int passes) {
        SxImageRgbaBytes grey(m.width, m.height);
        if (! grey.isValid())
            return false;
        setGreyFromAlpha(grey, m);
        if (! applyAnisotropicSmoothGpu(grey, field, length, scale, passes))
            return false;
        m.setFromGrey(grey);
        return true;
    });
}
