/*
 * Finds the curvature of a smooth curve at each of its points by solving one linear equation per
 * point. The points are checked first, then the equations are set up as rows of three
 * coefficients, reduced by a pass down and a pass up, and divided out.
 */
#include "SxNaturalSpline.h"

namespace
{
    // One equation, linking a point's value to those of its neighbours. The defaults state that
    // the value equals the right-hand side.
    struct NaturalSplineRow
    {
        float below = 0.0f;
        float diagonal = 1.0f;
        float above = 0.0f;
    };

    bool naturalSplineAcceptsPoints(const SxPointList& points) noexcept
    {
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (! points[i].isFinite())
                return false;
            // Equal x values are refused too, since their difference is a divisor later.
            if (i > 0 && ! (points[i].x > points[i - 1].x))
                return false;
        }
        return true;
    }
}

std::vector<float> naturalSplineSecondDerivatives(const SxPointList& points)
{
    const size_t n = points.size();
    if (n < 2 || ! naturalSplineAcceptsPoints(points))
        return {};

    // The end rows stay (0, 1, 0) with right-hand side 0: the natural ends.
    std::vector<NaturalSplineRow> rows(n);
    std::vector<float> rhs(n, 0.0f);
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const SxPoint& previous = points[i - 1];
        const SxPoint& current = points[i];
        const SxPoint& next = points[i + 1];
        // For (0, 0), (1, 1), (2, 0) the middle row is 1/6, 2/3, 1/6 with right-hand side -1 - 1 =
        // -2, and the result is 0, -3, 0.
        rows[i].below = (current.x - previous.x) / 6.0f;
        rows[i].diagonal = (next.x - previous.x) / 3.0f;
        rows[i].above = (next.x - current.x) / 6.0f;
        rhs[i] = (next.y - current.y) / (next.x - current.x) - (current.y - previous.y) / (current.x - previous.x);
    }

    // Each diagonal starts at twice the sum of its two neighbours, so it stays positive and no row
    // swaps are needed.
    for (size_t i = 1; i < n; ++i)
    {
        const float f = rows[i].below / rows[i - 1].diagonal;
        rows[i].diagonal -= f * rows[i - 1].above;
        rows[i].below = 0.0f;
        rhs[i] -= f * rhs[i - 1];
    }
    // Runs from n - 2 down to 0; the test before the decrement keeps the unsigned index from
    // wrapping. It must follow the downward pass, which has already cleared below.
    for (size_t i = n - 1; i-- > 0;)
    {
        const float f = rows[i].above / rows[i + 1].diagonal;
        rows[i].diagonal -= f * rows[i + 1].below;
        rows[i].above = 0.0f;
        rhs[i] -= f * rhs[i + 1];
    }

    std::vector<float> secondDerivatives;
    secondDerivatives.reserve(n);
    for (size_t i = 0; i < n; ++i)
        secondDerivatives.push_back(rhs[i] / rows[i].diagonal);
    return secondDerivatives;
}
