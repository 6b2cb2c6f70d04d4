#pragma once

class SxImageAlphaByte;
struct SxRect;

// Per-pixel mixing of two masks, over the area both share (and the
// rectangle, inclusive bounds truncated, when one is given).

// mask + (other - mask) x amount in 8.8 fixed point: d = trunc(amount x 256)
// held within 0..256, mask = (other x d + 127 + mask x (256 - d)) >> 8. An
// amount that is NaN changes nothing.
void mixWith(SxImageAlphaByte& mask, const SxImageAlphaByte& other, float amount) noexcept;

// mask = trunc(other / 255 x mask).
void multiplyBy(SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRect* rect = nullptr) noexcept;
