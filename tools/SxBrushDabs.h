#pragma once

#include "core/SxGeometry.h"

class SxBrush;
class SxImageAlphaByte;

// Adds the brush's stamp (taken at the scale) into the mask, centred on the
// point: each covered byte d becomes d + q x (255 - d) / 255, where q is the
// stamp (times limit / 255 when a limit mask is given) scaled by the opacity
// and the point's weight. The opacity is clamped to 0..255 and the weight to
// 0..1; stamp or limit bytes of 0 leave their pixel alone. Stamping never
// lowers a byte. The dab is clipped to the mask (and to the limit mask).
void stampBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, int opacity,
                   SxBrush& brush, float scale) noexcept;

// Takes the brush's stamp (scale 1) away from the mask around the point: each
// byte loses stamp x limit / 255 x strength x weight, clamped at 0. The
// point's weight is clamped to 0..1; a limit byte of 0 protects its pixel;
// limit may be null.
void eraseBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, SxBrush& brush,
                   float strength) noexcept;
