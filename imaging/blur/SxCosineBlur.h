#pragma once

class FloatPlane;
struct SxRect;

// Normalised raised-cosine blur of a float plane: r = trunc(radius + 0.5),
// weights K(d) = (cos(pi |d| / (r + 1)) + 1) / 2 for d = -r..r in both
// directions, divided by the weights of the window clipped to the area the
// planes share. Only pixels inside the rectangle (clipped; null: the whole
// area) are written. A radius below 0.5 copies; NaN or infinite copies too.
// Source and destination may be the same plane.
void cosineBlurFloatPlane(FloatPlane& destination, const FloatPlane& source, float radius,
                          const SxRect* rect = nullptr);
