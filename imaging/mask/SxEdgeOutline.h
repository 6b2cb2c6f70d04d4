#pragma once

#include "core/SxResampling.h"

#include <memory>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Line drawings from masks. Every operation computes at its source's size
// and writes the area the source and the destination share; the source may
// be the destination (it is copied first). Settings that are not finite
// change nothing.

// Sobel magnitude min(|Gx| + |Gy|, 255) with the 1-2-1 weights; the first and
// last rows and columns become 0.
void sobelEdgesTo(SxImageAlphaByte& destination, const SxImageAlphaByte& mask);
// The same for R, G and B each; the destination's alpha is left alone.
void sobelEdgesRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source);

// Outline of the source with e = 1.75 x scale: the source's median
// (radius trunc((9 smoothing + 3) x scale)) replaces the source, inverted
// unless keepPolarity; its Sobel, with non-zero values times 5 x gain, a
// contrast of min(0.85 + 0.1 gain, 1) and blurAlphaSmoother at e, goes into
// the destination. With darkFill c > 0, the areas of the original source
// below trunc(27 c), blurred by a Gaussian of e, push the outline toward 255.
void buildEdgeOutline(SxImageAlphaByte& destination, SxImageAlphaByte& source, float gain, float smoothing,
                      float darkFill, bool keepPolarity, float scale);

// The outline computed on a copy of the mask fitted into
// trunc(workingSize) pixels square (gain, smoothing 1 - 0.85 x smoothing, no
// dark fill, polarity kept, scale = longer working side / (0.93 n)) and drawn
// back over the whole mask.
void buildEdgeOutlineAtWorkingSize(SxImageAlphaByte& mask, float gain, float smoothing, float workingSize);

// The Sobel of the source fitted into trunc(workingSize) pixels square, times
// 5 x gain where non-zero, blurred by blurAlphaSmooth at 1.5 x (longer working
// side / (0.93 n)) and drawn bilinearly over the whole destination.
void edgeSketchMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float gain, float workingSize);

// A copy of the mask fitted into n x n pixels with its aspect ratio (the
// scale k = fitted width / mask width, sides trunc(side x k), at least 1),
// drawn with the resampling mode; null when n is below 1 or memory runs out.
std::unique_ptr<SxImageAlphaByte> fittedWorkingMask(const SxImageAlphaByte& mask, int n, SxMaskResample mode);
