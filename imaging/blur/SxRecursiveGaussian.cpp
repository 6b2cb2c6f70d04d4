/*
 * Builds the constants of a two-pass recursive Gaussian and joins the results of the two passes
 * into bytes. The coefficients depend on sigma alone, so one set serves every line blurred with
 * that sigma. The passes themselves run between the two functions, one forward and one backward
 * over the same line, each leaving its doubles for the final sum.
 */
#include "SxRecursiveGaussian.h"

#include <algorithm>
#include <cmath>
#include <numeric>

bool computeRecursiveGaussianCoefficients(double sigma, SxRecursiveGaussianCoefficients& coefficients) noexcept
{
    if (! std::isfinite(sigma) || sigma <= 0.0)
        return false;

    const double pi = 3.14159265358979323846;
    const double scale = std::sqrt(2.0 * pi) * sigma;
    // x0 and x1 are negative for any accepted sigma, so their exponentials stay below 1 and the
    // recursion's memory fades.
    const double x0 = -1.783 / sigma, x1 = -1.723 / sigma, x2 = 0.6318 / sigma, x3 = 1.997 / sigma;
    const double x4 = 1.6803 / scale, x5 = 3.735 / scale, x6 = -0.6803 / scale, x7 = -0.2598 / scale;

    SxRecursiveGaussianCoefficients c;
    c.n[0] = x4 + x6;
    c.n[1] = std::exp(x1) * (x7 * std::sin(x3) - (x6 + 2.0 * x4) * std::cos(x3))
             + std::exp(x0) * (x5 * std::sin(x2) - (2.0 * x6 + x4) * std::cos(x2));
    c.n[2] = 2.0 * std::exp(x0 + x1)
                 * ((x4 + x6) * std::cos(x3) * std::cos(x2) - x5 * std::cos(x3) * std::sin(x2)
                    - x7 * std::cos(x2) * std::sin(x3))
             + x6 * std::exp(2.0 * x0) + x4 * std::exp(2.0 * x1);
    c.n[3] = std::exp(x1 + 2.0 * x0) * (x7 * std::sin(x3) - x6 * std::cos(x3))
             + std::exp(x0 + 2.0 * x1) * (x5 * std::sin(x2) - x4 * std::cos(x2));
    c.n[4] = 0.0;

    c.d[0] = 0.0;
    c.d[1] = -2.0 * std::exp(x1) * std::cos(x3) - 2.0 * std::exp(x0) * std::cos(x2);
    c.d[2] = 4.0 * std::cos(x3) * std::cos(x2) * std::exp(x0 + x1) + std::exp(2.0 * x1) + std::exp(2.0 * x0);
    c.d[3] = -2.0 * std::cos(x2) * std::exp(x0 + 2.0 * x1) - 2.0 * std::cos(x3) * std::exp(x1 + 2.0 * x0);
    c.d[4] = std::exp(2.0 * x0 + 2.0 * x1);

    c.e = c.d;
    c.m[0] = 0.0;
    // m[0] stays 0 because the causal pass already counts the current pixel through n[0].
    for (size_t i = 1; i < 5; ++i)
        c.m[i] = c.n[i] - c.d[i] * c.n[0];

    const double s = 1.0 + std::accumulate(c.d.begin(), c.d.end(), 0.0);
    const double sumN = std::accumulate(c.n.begin(), c.n.end(), 0.0);
    const double sumM = std::accumulate(c.m.begin(), c.m.end(), 0.0);
    // On a constant edge v the causal pass settles at v x sumN / s, so bc[i] is d[i] times that
    // level.
    for (size_t i = 0; i < 5; ++i)
    {
        c.bc[i] = c.d[i] * sumN / s;
        c.ba[i] = c.e[i] * sumM / s;
    }
    coefficients = c;
    return true;
}

void sumRecursiveGaussianPasses(const double* causal, const double* anticausal, uint8_t* destination, int step,
                                int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double v = causal[i] + anticausal[i];
        // NaN is caught first because clamp would pass it on to the cast; 127.9 gives 127.
        destination[(size_t) i * (size_t) step] = std::isnan(v) ? 0 : (uint8_t) std::clamp(v, 0.0, 255.0);
    }
}
