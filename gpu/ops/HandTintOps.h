#pragma once

#include "gpu/filters/GPUImageComposite.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// Tints the image in place toward the source image's colour, by the image's
// brightness and the strength, in one draw over the whole image. Only
// GpuHandTintMode::byBrightness has a program. The caller holds gpuRenderLock; the operation makes
// the shared context current itself.
//
// True on success, also for an image of width or height 0. False, with the
// image byte-identical, for another tint mode, a strength that is not finite,
// a missing source, an image or source beyond the GL texture limit, or any
// GPU failure.
// Why it refuses the settings before any GPU work; empty when it takes them.
juce::String handTintRefusal(const SxImageRgbaBytes& source, GpuHandTintMode tintMode, float strength);

bool compositeHandTintGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, GpuHandTintMode tintMode,
                          float strength);
