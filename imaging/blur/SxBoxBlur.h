#pragma once

// Moving-average (box) blurs of RGBA images, masks, float planes and 16-bit
// planes. Common rules:
// - The window radius r is trunc(radius + 0.5); the window (2r + 1 square)
//   is clipped at the edges and divides by the samples inside it, so edges
//   are not darkened. Values are stored truncated.
// - The area processed is the one source and destination share; destination
//   pixels outside it (or outside the rectangle, when one is given) keep
//   their values. A rectangle takes inclusive bounds, truncated, and is
//   clipped to that area; the window still reads the pixels around it.
// - A radius below 1 copies the source (inside the rectangle); so does a
//   radius that is NaN or infinite. The float plane blur alone has no such
//   shortcut for finite radii: it always averages at least a 3 x 3 window.
// - Source and destination may be the same raster.

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;
struct Plane16;
struct SxRect;

// All four channels blurred independently.
void boxBlur(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius);
// The same in place.
void boxBlur(SxImageRgbaBytes& image, float radius);

// Colour weighted by alpha: out colour = sum(colour x alpha) / sum(alpha)
// (0 where the window is fully transparent), out alpha = the plain mean, so
// transparent samples do not darken the colour.
void boxBlurAlphaWeightedRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius);

void boxBlur(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius,
             const SxRect* rect = nullptr);
void boxBlurFloatPlane(FloatPlane& destination, const FloatPlane& source, float radius,
                       const SxRect* rect = nullptr);
void boxBlurPlane16(Plane16& destination, const Plane16& source, float radius, const SxRect* rect = nullptr);
