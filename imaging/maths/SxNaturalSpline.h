#pragma once

#include "core/SxPointList.h"

#include <vector>

// The second derivatives of the natural cubic spline through the points (x
// and y only; zero second derivative at both ends), one per point in point
// order, solved in single precision in one pass each way over the rows.
//
// Fewer than two points give an empty list. So do points whose x values do
// not strictly increase or that are not finite: the system would divide by
// zero and every value would come out non-finite.
std::vector<float> naturalSplineSecondDerivatives(const SxPointList& points);
