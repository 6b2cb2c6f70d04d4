#pragma once

class SxImageRgbaBytes;

// Moving-average blur of all four channels of the source into destination
// (which may be the source) over the area both share; the window (2r + 1
// wide, r the rounded radius) is clipped at the edges and divides by the
// samples inside it. A radius below 1 copies.
void boxBlur(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);
// The same in place.
void boxBlur(SxImageRgbaBytes& image, float radius);
