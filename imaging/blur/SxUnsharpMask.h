#pragma once

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Unsharp masks: each value plus amount times its difference to a box blur,
// truncated and clamped to 0..255. Source and destination may be the same
// raster; a destination of another size gets the area both share. Empty
// rasters, and an amount that is NaN or infinite, change nothing; a radius
// that is NaN, infinite, 0 or negative blurs nothing, so the source is copied.

// Every byte, alpha included, against the box blur of radius 1.75 x radius,
// in double precision.
void unsharpMaskRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount);
void unsharpMaskAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, double radius, double amount);

// Fractional radius f: the box blurs of radius f and of max(ceil(f), 1) mixed
// with weight t = 1 - (max(ceil(f), 1) - f) toward the second (the box blur
// rounds its radius, so a whole radius uses that blur alone). The RGBA form
// sharpens red, green and blue in single precision and keeps the source's
// alpha; the mask form mixes in 8.8 fixed point.
void unsharpMaskRgbaFractional(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount,
                               float radius);
void unsharpMaskAlphaFractional(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount,
                                float radius);
