#pragma once

class SxImageAlphaByte;

// The mask becomes 255 along the flow-aligned dark lines of its content and
// 0 elsewhere, smoothed along the flow (the steps of runFlowLineSteps in
// imaging/mask/SxFlowLines.h): the orientation field is the structure
// tensor angles (no pre-blur, tensorBlur, fitted to 1000) of the mask fitted
// into 999 x 999, and the smoothing is applyAnisotropicSmoothGpu of the mask
// as a grey image. The caller holds gpuRenderLock.
//
// False for settings that are not finite and for any GPU failure, the mask
// then as it was; flowLineMaskOnCpu makes the same lines without a GPU.
bool flowLineMask(SxImageAlphaByte& mask, float lineLength, float thresholdBlur, float tensorBlur);
