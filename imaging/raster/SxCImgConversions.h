#pragma once

// cimg_display=0 comes from the build (sx_cimg).
#include <CImg.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Copies between the program's rasters and CImg images (planar channels,
// depth 1). The forms that make a CImg take the raster's size; the forms that
// write into an existing raster copy the area both share and leave the rest.
// Each answers false (output unchanged) for an empty input, a CImg with too
// few channels, or when memory runs out.

// (w, h, 1, 1) copy of the mask.
bool cimgFromAlpha(const SxImageAlphaByte& mask, cimg_library::CImg<unsigned char>& out);
// The first plane into the mask.
bool alphaFromCImg(SxImageAlphaByte& mask, const cimg_library::CImg<unsigned char>& plane);
// (w, h, 1, 1) = value / 255.
bool cimgFloatFromAlpha(const SxImageAlphaByte& mask, cimg_library::CImg<float>& out);
// Mask = the low byte of trunc(value x 255) of the first plane (not a number: 0).
bool alphaFromCImgFloat(SxImageAlphaByte& mask, const cimg_library::CImg<float>& plane);
// (w, h, 1, 3): R, G, B planes.
bool cimgFromRgba(const SxImageRgbaBytes& image, cimg_library::CImg<unsigned char>& out);
// Planes 0 to 2 into R, G, B; alpha kept.
bool rgbaFromCImg(SxImageRgbaBytes& image, const cimg_library::CImg<unsigned char>& planes);
// Planes 0 to 2 (0..1) into R, G, B = trunc(value x 255) clamped to 0..255;
// alpha set to 255, or kept by the second form.
bool rgbaFromCImgFloat(SxImageRgbaBytes& image, const cimg_library::CImg<float>& planes);
bool rgbaFromCImgFloatKeepAlpha(SxImageRgbaBytes& image, const cimg_library::CImg<float>& planes);
// (w, h, 1, 3) = R, G, B / 255.
bool cimgFloatFromRgba(const SxImageRgbaBytes& image, cimg_library::CImg<float>& out);

// The low byte of trunc(value); 0 for a value that is not a number.
unsigned char lowByteOfTruncated(float value) noexcept;
