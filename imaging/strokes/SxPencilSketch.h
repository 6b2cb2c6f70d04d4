#pragma once

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Pencil sketch: the grey plane is blurred with a fine and a coarse
// fourth-order recursive Gaussian (double precision, so the cost per sample
// does not grow with the radius), and the ratio fine / coarse pushes each
// pixel toward black where it is much darker than its surroundings (ratio
// below 0.75) and toward white elsewhere.
//
// Controls: the coarse radius is |a| + 1, the fine radius max(1, 10 (1 - b))
// + 1 (so any b of 0.9 or more gives 2), each sigma radius / sqrt(2 ln 255);
// p sets the light threshold from the ratio histogram (p = 1 turns every
// ratio of 0.75 or more white). Pixels whose coarse blur is below 3 are black.
//
// Source and destination may be the same raster; the source's size governs
// the work and only the part of it the destination holds is written. False
// (destination unchanged) for an empty source, a control that is not finite,
// or when memory runs out.

// Grey = round((largest + smallest of R, G, B) / 2); writes R = G = B = the
// result and the source's alpha.
bool pencilSketchRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float p);
// The same grey; one byte per pixel.
bool pencilSketchRgbaMasked(SxImageAlphaByte& destination, const SxImageRgbaBytes& source, float a, float b,
                            float p);
// Grey = the mask value.
bool pencilSketchMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float a, float b, float p);
// pencilSketchMask with b = 1 and p = 0.25.
bool pencilSketchMaskWithDefaults(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float a);
