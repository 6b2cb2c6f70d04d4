#pragma once

#include "imaging/raster/SxCImgConversions.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Diffusion-tensor fields and the smoothings they guide, through CImg.
// A tensor field is a CImg<float> of width x height x 1 x 3 holding Txx, Txy,
// Tyy per pixel. s = max(width, height) / 1024 scales radii, strengths and
// iteration counts so that results look alike at any resolution. Fields are
// computed on a copy fitted into 1000 x 1000 (700 x 700 for the fixed-point
// diffusion; nearest-neighbour, enlarging small images as well) so that the
// eigen-decomposition stays cheap.
//
// Each answers true on success; on an empty raster, an argument that is not
// finite, or when CImg or the memory fails it answers false and leaves the
// raster (or the output field) as it was. Alpha is always kept.

// Tensors of the R, G, B planes (or of the mask value in three planes):
// diffusion_tensors(0, 1, alpha, a + 1) of the working copy (the full image
// with fullSize), times s. With resizeBack a reduced field is brought back to
// the source's size; an enlarged one stays at its working size.
bool makeDiffusionTensorsFromRgba(cimg_library::CImg<float>& tensors, const SxImageRgbaBytes& image, float a,
                                  float alpha, bool resizeBack, bool fullSize);
bool makeDiffusionTensorsFromAlpha(cimg_library::CImg<float>& tensors, const SxImageAlphaByte& mask, float a,
                                   float alpha, bool resizeBack, bool fullSize);

// CImg's anisotropic blur of R, G, B along the working-size tensors of the
// image (brought to full size), max(passes, 1) times with amplitude 60.
bool smoothAnisotropicCImg(SxImageRgbaBytes& image, float a, float alpha, int passes);
// The same on a mask: a first pass of amplitude 30 (dl 1.1, da 75), then
// passes - 1 finer ones (dl 2, da 135, precision 0.65).
bool smoothAnisotropicCImg(SxImageAlphaByte& mask, float a, float alpha, int passes);

// The angle step (da) of the styled mask smoothing; the numbers are the
// styles' old numbers.
enum class SxAnisotropicStyle
{
    angleStep130 = 0, // precision 0.65
    angleStep95 = 1,
    angleStep70 = 2
};

// Mask smoothing in one of three styles (a number outside them: da 130,
// precision 0.65). With the pre-filter, first a median of radius trunc(s) and
// a pencil sketch with a = s x b. The first field comes from a reduced copy
// only when the working size is narrower than the mask; every further pass
// recomputes the field from the current result at full size.
bool smoothAnisotropicStyled(SxImageAlphaByte& mask, float a, float b, bool preFilter, SxAnisotropicStyle style,
                             int passes);

// Median of radius trunc((s + 1) / 2), a Deriche blur of 0.3 s and inverse
// diffusion (amplitude 4000), then one anisotropic pass along the tensors of
// that result; with equalise the histogram is equalised over the mask's own
// range and stretched to 0..255.
bool smoothEdgesAnisotropic(SxImageAlphaByte& mask, float a, bool equalise);

// Fixed-point diffusion in place on value x 256 + 255: trunc(amount x 12 x s)
// + 1 iterations (none when that is negative; amount 0 still runs one), each
// visiting the pixels row by row so that later pixels see updated values.
// Without a field one is made from the mask (700 x 700 working size); a
// given field must have the mask's size. The mask receives the high bytes.
bool diffuseAlongTensors(SxImageAlphaByte& mask, float amount, const cimg_library::CImg<float>* tensors = nullptr);

// diffuseAlongTensors on R, G and B in turn, all with the field of the
// image's grey mask (makeDiffusionTensorsFromMask).
bool smoothRgbaAlongTensors(SxImageRgbaBytes& image, float amount);
