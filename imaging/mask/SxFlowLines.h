#pragma once

#include <functional>

class SxImageAlphaByte;

// Masks of dark lines that follow an image's flow. The steps, with
// g = max(width, height) / 1024 and a flow-aligned smoothing S(mask, length,
// scale, passes) along an orientation field of the mask:
// 1. S(mask, 7.5, g, trunc(5 lineLength + 1));
// 2. 255 where the mask is more than 10.2 darker than its blurAlphaSmooth at
//    g x thresholdBlur, 0 elsewhere;
// 3. S(mask, 3.5, g / 2, 1).

// Smooths the mask in place along the flow; false on failure.
using SxFlowSmoothing = std::function<bool(SxImageAlphaByte& mask, float length, float scale, int passes)>;

// The steps above on a copy of the mask, written back only when every
// smoothing succeeds; false (the mask as it was) otherwise or for settings
// that are not finite.
bool runFlowLineSteps(SxImageAlphaByte& mask, float lineLength, float thresholdBlur, const SxFlowSmoothing& smooth);

// Step 2 on its own: 255 where blur - 10.2 > value, else 0.
void markDarkerThanSurroundings(SxImageAlphaByte& mask, float blurRadius);

// The same lines without a GPU: the orientation field comes from structure
// tensors of the mask fitted into 999 x 999 (Sobel gradients, their products
// blurred by a Gaussian of tensorBlur working pixels, at least 0.5), and the
// smoothing averages each pixel along its streamline, length x scale pixels
// each way in unit steps, sampled bilinearly.
bool flowLineMaskOnCpu(SxImageAlphaByte& mask, float lineLength, float thresholdBlur, float tensorBlur);
