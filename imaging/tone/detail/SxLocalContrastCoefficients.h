#pragma once

struct LocalContrastSettings;

// The sine series behind the local contrast engine. The transfer curve
// T(x) = sign(x) |2x|^f (x = (v - u) / 255) is written as
// sum over k of c_k sin((k - 1/2) pi x); f = 0 gives the square wave of
// histogram equalisation, f = 1 the straight line of a local-mean difference.

// c_k = 2^(f+1) x the integral over 0..1 of x^f sin((k - 1/2) pi x): for
// k = 1 by its power series, for k >= 2 as the integral to infinity (gamma
// function) minus a tail taken by a continued fraction.
double heSeriesCoefficient(int k, double f);

// 1 + the polynomial approximation of gamma(1 + f) used by the series, good
// for f in 0..1.
double gammaOfOnePlus(double f) noexcept;

// The k-th coefficient of the straight line 2x, which the engine removes from
// the series because it adds the pass-through share exactly.
double straightLineCoefficient(int k) noexcept;

// Fills the coefficient arrays of the settings for terms 1..n (the arrays
// must be allocated): series (by the series source, f forced to 0 unless it
// is the HE series), pass-through correction, Hamming and Gaussian tapers,
// add-back coefficients, single-precision quantising, then the active-term
// cut. A tolerance of 0 becomes 0.0025 (1e-5 with two-byte precision).
// False when a coefficient comes out NaN or infinite (HE factors far
// outside 0..1); the arrays are then not to be used.
bool buildLocalContrastCoefficients(LocalContrastSettings& settings);

// Walking k = n down to 1, the first k at which the sum of
// max(|c_j|, |a_j|) over j = k..n reaches the tolerance; 1 when none does.
int activeTermCount(const LocalContrastSettings& settings) noexcept;
