#pragma once

// How a raster resamples, one set of modes per raster kind and use. No file
// stores these; the numbers are the ones callers passed before they had names.

// RGBA rectangle drawing (drawScaled), resize and fitIntoRect. Any other value
// draws nothing; 2 and 5, older numbers of bilinear, still draw bilinearly.
enum class SxRgbaResample
{
    nearest = 0,
    bilinear = 1,
    box = 3,
    automatic = 4, // bilinear when the destination is wider than the source, otherwise box
    blank = 50     // resize only: blank pixels of the new size
};

// Mask rectangle drawing and resize. Any other value draws nothing.
enum class SxMaskResample
{
    nearest = 0,
    bilinear = 1,
    bicubic = 2,
    box = 3,
    automatic = 4, // as for RGBA
    nothing = 5,
    blank = 50 // resize only, as for RGBA
};

// RGBA point sampling. Any other value is the four-point smooth interpolation.
enum class SxRgbaSample
{
    nearest = 0,
    bilinear = 1,
    bicubic = 2, // Keys kernel, a = -0.5, over 4 x 4 pixels
    smooth = 3   // interpolateFourPoints over 4 x 4 pixels
};

// Mask point sampling. Any other value is bicubic.
enum class SxMaskSample
{
    nearest = 0,
    bilinear = 1, // in 8.8 fixed point
    bicubic = 2,
    clampedNearest = 3 // the same as nearest: every position is clamped to the mask
};

// Weight of the Keys cubic convolution kernel with a = -0.5 at distance t
// (callers pass 0..2; there is no cut-off at 2).
float cubicKernel(float t) noexcept;

// Smooth interpolation between p1 (t = 0) and p2 (t = 1) shaped by the outer
// neighbours p0 and p3.
float interpolateFourPoints(float t, float p0, float p1, float p2, float p3) noexcept;
