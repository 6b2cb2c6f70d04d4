#pragma once

#include "SxStroke.h"

#include <cstdint>
#include <vector>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// Wet-brush painting: the brush carries a small patch of paint in the
// stroke's colour, turns its stamp along the direction of travel, picks up
// some of the colour it passes over and lays its patch down through the stamp.

// The three 256 x 256 byte tables the mixing runs on, built once per process
// (the first call builds them; later calls only read):
// multiply M[a][b] = round(b / 255 x a), divide D[a][b] = round(a / b x 255)
// (255 for b = 0 and a > 0, 0 for both 0) and over-alpha
// A[a][k] = trunc(k x (255 - a) / 255 + a), each held to 0..255.
struct SxMixingBlendTables
{
    uint8_t multiply[256][256];
    uint8_t divide[256][256];
    uint8_t overAlpha[256][256];
};

// Builds the tables when they do not exist yet; thread-safe.
void buildMixingBlendTables();
const SxMixingBlendTables& mixingBlendTables();

// One mask per whole degree of the direction of travel, each count x count
// with count = trunc(ceil(diameter)), holding the brush's stamp at scale 1
// (0 outside it). The library's brushes do not turn their stamp, so all 360
// are alike.
struct SxOrientedStamps
{
    static constexpr int orientations = 360;

    int count = 0;
    std::vector<std::vector<uint8_t>> masks;

    uint8_t valueAt(int orientation, int x, int y) const noexcept
    {
        return masks[(size_t) orientation][(size_t) y * (size_t) count + (size_t) x];
    }
};

// False when the brush has no usable stamp or diameter, or memory runs out.
bool buildOrientedStamps(SxOrientedStamps& stamps, SxBrush& brush);

// The oriented stamp for an angle in radians: trunc(angle / 2 pi x 360),
// brought into 0 .. 359 by one turn and then clamped; an angle that is not
// a number takes 0.
int mixingStampIndex(double angle) noexcept;

// One dab of the patch at the point through the stamp for the angle (placed
// as every dab of the library, clipped to the image). For every covered pixel
// P with stamp value Z > 0 and the patch pixel B at the same stamp position:
// B picks up P with a = (trunc(pickUp x 255) x alpha(P)) >> 8, then B is laid
// onto P with h = (trunc(strength x 255) x Z x alpha(B)) >> 16, both through
// the blend tables. Strength and pick-up are held to 0..1. The patch must be
// at least count x count.
void stampMixingDab(SxImageRgbaBytes& image, SxImageRgbaBytes& patch, const SxPoint& point,
                    const SxOrientedStamps& stamps, float strength, double angle, float pickUp) noexcept;

// Paints the strokes in list order. Each stroke with points refills the patch
// with its colour; strokes of 5 points or fewer are not painted. The others
// are painted at strength x opacity x 0.6 with a dab on every point, its
// angle the direction from the point before (the first point's mirror image
// through the second before the first) plus a drift that grows by
// D = (2 x seededRandomFloat(stroke index, seed) - 1) x 0.0775 each point.
// With resample set every stroke is first resampled at
// 0.3 x max(0.28125 x (diameter - 3), 0.25). A brush diameter that is
// negative or not a number paints nothing.
void paintMixingBrushStrokes(SxImageRgbaBytes& image, SxStrokeList strokes, SxBrush& brush, float strength,
                             int32_t seed, bool resample, float pickUp);
