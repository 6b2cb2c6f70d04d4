#pragma once

#include <cstdint>

class SxBevelCallback;
class SxImageAlphaByte;

// Soft morphology of 8-bit masks. A pixel is set at 128 or more; a boundary
// pixel is a set pixel with one of its 8 neighbours below 128, neighbours
// outside the image counting as set (the image border is never a boundary).
//
// Common rules: a radius (or width) of 0 or less copies the source into the
// destination; the source and the destination may be the same mask, and the
// source is never changed otherwise; the result is computed at the source's
// size and written over the area both masks share. An edge profile, when
// given, is asked profile(value / 255, column, row, 1.0) per pixel and its
// answer is clamped to 0..1 (see bevelProfileByte).

// 255 at the boundary pixels of the middle row, else 0. Positions beyond the
// row's ends are left out of the test; the caller passes the middle row as
// its own neighbour where the image has none.
void markBoundaryRow(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below,
                     int length) noexcept;

// The cone kernel of the soft grow: with e = |d| - 0.5 for each non-zero
// offset (0 for a zero one), u = (ex^2 + ey^2) / r^2, trunc((1 - sqrt(u)) x 255)
// while u < 1, else 0.
uint8_t softGrowKernel(int dx, int dy, int radius) noexcept;

// Each pixel becomes the larger of its value and the highest kernel value
// seen from the boundary pixels within r columns and rows (grow != 0). With
// grow == 0 the mask shrinks: the grow of the inverted mask, inverted back.
// The cost stays near O(r) per pixel: only the nearest boundary pixel of each
// column matters, since the kernel falls with the row distance.
void growAlphaSoft(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius, uint8_t grow,
                   const SxBevelCallback* bevel = nullptr);

// A soft ring along the region's edge: with outside set, the grow masked to
// the outside of the region (trunc((255 - source) / 255 x grow)); with it
// clear, the shrink's ring just inside the region (the grow of the inverted
// source times the source).
void borderRingAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int width, uint8_t outside,
                     const SxBevelCallback* bevel = nullptr);

// blurAlphaSmooth of the source at the radius, then hardened: every value
// the blur reached becomes 255, or, with a profile, every value strictly
// between 0 and 255 goes through it.
void spreadAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius,
                 const SxBevelCallback* bevel = nullptr);
