#pragma once

class SxImageRgbaBytes;

// Stack blur of A, R, G and B: a triangle of weights r + 1 - |d| for |d| <= r
// (r = trunc(radius), not rounded) divided by (r + 1)^2, first along each row
// and then down each column, the end pixels of a line standing for every
// position beyond it. Works over the area source and destination share;
// a radius below 1, NaN or infinite copies. Source and destination may be
// the same image.
void stackBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius);
