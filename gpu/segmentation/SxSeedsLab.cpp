/*
 * Holds gpuRenderLock for the whole in-place GPU conversion to Lab.
 */
#include "SxSeedsLab.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/LabOps.h"

bool convertRgbToLabForSeeds(SxImageRgbaBytes& image)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return convertRgbToLabGpu(image);
}
