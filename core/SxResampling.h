#pragma once

// Resampling-mode numbers shared by every caller of drawScaled and resize.
//
// RGBA rectangle drawing and resizing: 0 nearest; 1, 2 and 5 bilinear;
// 3 box average; 4 automatic (bilinear when the destination is wider than the
// source, otherwise box); 50 (resize only) blank pixels of the new size; any
// other value draws nothing.
// Masks: 0 nearest, 1 bilinear, 2 bicubic, 3 box, 4 automatic, 5 nothing.
//
// Point sampling: RGBA 0 nearest, 1 bilinear, 2 bicubic (Keys kernel,
// a = -0.5, over 4 x 4 pixels), any other value the four-point smooth
// interpolation; masks 0 nearest, 1 bilinear in 8.8 fixed point, 3 clamped
// nearest, any other value bicubic.

// The modes callers name.
namespace SxResampleMode
{
    constexpr int bilinear = 1;
    constexpr int boxAverage = 3;
    constexpr int automatic = 4;
}

// Weight of the Keys cubic convolution kernel with a = -0.5 at distance t
// (callers pass 0..2; there is no cut-off at 2).
float cubicKernel(float t) noexcept;

// Smooth interpolation between p1 (t = 0) and p2 (t = 1) shaped by the outer
// neighbours p0 and p3.
float interpolateFourPoints(float t, float p0, float p1, float p2, float p3) noexcept;
