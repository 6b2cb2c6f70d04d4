#pragma once

#include "core/SxPointList.h"

#include <array>
#include <cstdint>

// Tone curves: a natural cubic spline through control points (x the input
// tone, y the output tone, both in [0, 1]), read on the 1/255 grid of its
// span and clamped to [0, 1].
//
// Before the curve is solved its points are sorted by x, and of two points
// with the same x only the later one is kept. A list that does not start at
// x = 0 gains (0, first y) in front, one that does not end at x = 1 gains
// (1, last y) behind. One point left maps every tone to its y.
//
// Refused, with the list left as it was: a point that is not finite, and for
// the evaluations a point with x outside [0, 1]. A refused or empty curve,
// or one whose spline overflows, maps x to itself, held to [0, 1].

// The curve through the four points, evaluated on its own copy of them. A
// span holds x when x(i) <= x < x(i+1); an x no span holds reads the last
// point's y.
float evaluateToneCurve4(float x, SxPoint p0, SxPoint p1, SxPoint p2, SxPoint p3);

// The curve through the list, which is sorted and completed in place. A span
// holds x when x(i) <= x <= x(i+1); an x no span holds reads the last y.
float evaluateToneCurve(float x, SxPointList& points);

using SxToneCurveTable = std::array<int32_t, 256>;

// Clamps every x into [0, 1] in place, then sorts and completes the list as
// evaluateToneCurve does; entry k is trunc(255 x curve(k / 255)). A refused
// list gives the identity table.
SxToneCurveTable buildToneCurveTable(SxPointList& points);
