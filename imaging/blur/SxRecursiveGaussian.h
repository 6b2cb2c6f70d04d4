#pragma once

#include <array>
#include <cstdint>

// Coefficients of the fourth-order recursive approximation of a Gaussian of
// standard deviation sigma: causal and anticausal numerators n and m,
// denominators d and e (e a copy of d), and the boundary factors bc and ba
// that start each pass on a constant edge.
struct SxRecursiveGaussianCoefficients
{
    std::array<double, 5> n {};
    std::array<double, 5> m {};
    std::array<double, 5> d {};
    std::array<double, 5> e {};
    std::array<double, 5> bc {};
    std::array<double, 5> ba {};
};

// Fills the coefficients for sigma. A sigma that is not finite and above 0
// is refused: false, and the coefficients are left as they were.
bool computeRecursiveGaussianCoefficients(double sigma, SxRecursiveGaussianCoefficients& coefficients) noexcept;

// destination[i x step] = causal[i] + anticausal[i], clamped to 0..255 and
// truncated, for i = 0 .. count - 1. A sum that is not a number writes 0.
void sumRecursiveGaussianPasses(const double* causal, const double* anticausal, uint8_t* destination, int step,
                                int count) noexcept;
