#pragma once

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Blurs of fractional radius built from box blurs (source and destination
// may be the same raster; a radius of 0 or less, NaN or infinite copies).
//
// Smooth: below 3 the box blur of trunc(radius) mixed toward the box blur of
// ceil(radius) by the fraction (one box blur for a whole radius); from 3 on,
// two box passes of half the radius, close to a triangle filter. The RGBA
// form mixes with SxImageRgbaBytes::mixWith, the mask form with the 8.8
// fixed-point mixWith of SxMaskMixing.h.
void blurRgbaSmooth(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius);
void blurAlphaSmooth(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius);

// Smoother: the smooth blur of trunc(radius) mixed toward the smooth blur of
// ceil(radius) by the fraction; the smooth blur itself for a whole radius.
void blurRgbaSmoother(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius);
void blurAlphaSmoother(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius);
