#pragma once

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Posterising to n levels, in place: with step b = trunc(256 / n) and spacing
// d = trunc(255 / (n - 1)), a byte v becomes d x min(v / b, n - 1). One level
// writes 0. The colour image keeps its alpha.
//
// Level counts outside 1..256 leave the raster unchanged and return false.

constexpr int posterizeMaximumLevels = 256;

bool posterize(SxImageRgbaBytes& image, int levels);
bool posterize(SxImageAlphaByte& mask, int levels);
