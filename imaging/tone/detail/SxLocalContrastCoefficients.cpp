/*
 * Builds the per-term weights of a sine series for a power curve or the square wave, and decides
 * how many terms are worth running. buildLocalContrastCoefficients drives it: it settles the
 * defaults, then for each term takes the raw coefficient, removes the straight-line share, derives
 * the add-back, tapers and quantises. activeTermCount runs last because it reads the finished
 * arrays and the settled tolerance. Inputs and results share the one settings record.
 */
#include "imaging/tone/detail/SxLocalContrastCoefficients.h"

#include "imaging/tone/detail/LocalContrastSettings.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace localContrastSeriesDetail
{
    constexpr double singlePi = 3.1415927410125732; // pi rounded to single precision
    constexpr double singleHalfPi = 1.5707963705062866;
    constexpr double quarterPiSquared = 2.4674012660980225; // (pi / 2)^2
    constexpr double seriesEpsilon = 2.220446049250313e-15;
    constexpr int longestContinuedFraction = 300;
    constexpr double tinyDenominator = 1e-300;
    constexpr double standardTolerance = 0.0025;
    constexpr double twoByteTolerance = 1e-5;
    constexpr double gaussianTaperScale = -1.8972712322919827e-5;

    // The power series of the k = 1 integral (without the 2^(f+1) factor).
    double firstTermSum(double f) noexcept
    {
        // Repeated integration by parts: the cosine boundary terms vanish at pi / 2, so each term
        // is the last times -(pi / 2)^2 / ((f + 2j)(f + 2j + 1)). For f = 0 the sum is 2 / pi =
        // 0.6366.
        double term = 1.0 / (f + 1.0);
        double sum = term;
        for (int j = 1; j < 10000; ++j)
        {
            term *= (-quarterPiSquared / (f + 2.0 * j)) / (f + 2.0 * j + 1.0);
            sum += term;
            if (std::abs(term) <= seriesEpsilon * std::abs(sum))
                break;
        }
        return std::abs(sum);
    }

    // The integral of x^f sin(c x) from 1 to infinity is +-(the real part of
    // the continued fraction for Gamma(f + 1, -ic) / (e^(ic) (-ic)^(f+1)));
    // the sign is that of sin(c), as cos(c) = 0 at c = (k - 1/2) pi. Modified
    // Lentz evaluation, stopping when two successive values agree to
    // stopDifference.
    double tailFraction(double c, double f, double stopDifference) noexcept
    {
        using Complex = std::complex<double>;
        const double a = f + 1.0;
        const Complex z(0.0, -c);
        // Keeps a vanishing denominator from causing a division by zero in either recurrence.
        auto guarded = [](Complex v) { return std::abs(v) < tinyDenominator ? Complex(tinyDenominator) : v; };
        Complex b = z + 1.0 - a;
        Complex cc = 1.0 / tinyDenominator;
        Complex d = 1.0 / guarded(b);
        Complex h = d;
        for (int i = 1; i <= longestContinuedFraction; ++i)
        {
            const double an = -(double) i * ((double) i - a);
            b += 2.0;
            d = 1.0 / guarded(an * d + b);
            cc = guarded(b + an / cc);
            const Complex next = h * d * cc;
            const bool settled = std::abs(next.real() - h.real()) <= stopDifference;
            h = next;
            if (settled)
                break;
        }
        return h.real();
    }

    float singlePrecisionQuantised(double value) noexcept
    {
        const float v = (float) value;
        // Rounds v to the spacing of floats near 1, so 1e-9 becomes 0. The volatile store keeps
        // the compiler from simplifying 1 - (1 - v) back to v.
        volatile float complement = 1.0f - v;
        return 1.0f - complement;
    }

    double hammingTaper(int k, int n) noexcept
    {
        // For n = 10 the taper falls from 0.994 at k = 1 to 0.086 at k = 10.
        const float angle = (float) singlePi * (float) (2 * k - 1) / (float) (2 * n);
        return 0.54 + 0.46 * (double) std::cos(angle);
    }

    double gaussianTaper(int k, double prescale, double smootherWidth) noexcept
    {
        // The exponent grows with the square of the odd number, so high terms fade first; a
        // smootherWidth of 0 gives 1, no taper.
        const double odd = (double) (2 * k - 1);
        return std::exp(odd * odd * gaussianTaperScale * prescale * prescale * smootherWidth * smootherWidth);
    }
}

double gammaOfOnePlus(double f) noexcept
{
    using namespace localContrastSeriesDetail;
    static const double coefficients[] = { 1.0,          -0.577191652, 0.988205891, -0.897056937, 0.918206857,
                                           -0.756704078, 0.482199394,  -0.193527818, 0.035868343 };
    double value = 0.0;
    for (int i = 8; i >= 0; --i)
        value = value * f + coefficients[i];
    return value;
}

double heSeriesCoefficient(int k, double f)
{
    using namespace localContrastSeriesDetail;
    const double scale = std::pow(2.0, f + 1.0);
    const double firstSum = firstTermSum(f);
    if (k <= 1)
        return scale * firstSum;
    const double c = ((double) k - 0.5) * singlePi;
    // For k = 2, f = 0: c = 4.712, this part is 1 / c = 0.2122 and the tail is 0, so the result is
    // 2 x 0.2122 = 0.4244, or 4 / (3 pi).
    const double toInfinity = gammaOfOnePlus(f) * std::sin((f + 1.0) * singleHalfPi) / std::pow(c, f + 1.0);
    // This is -sin(c), since the tail is subtracted: +1 for even k, -1 for odd k.
    const double sign = 1.0 - 2.0 * (double) (k % 2);
    return scale * (toInfinity + sign * tailFraction(c, f, seriesEpsilon * firstSum));
}

double straightLineCoefficient(int k) noexcept
{
    using namespace localContrastSeriesDetail;
    const double odd = (double) (2 * k - 1);
    const double sign = (k % 2) == 1 ? 1.0 : -1.0;
    return sign * 16.0 / (singlePi * singlePi * odd * odd);
}

bool buildLocalContrastCoefficients(LocalContrastSettings& settings)
{
    using namespace localContrastSeriesDetail;
    const int n = settings.termCount;
    // Index n needs n + 1 entries. Allocating here also zeroes the window sizes, so those must be
    // filled afterwards or the arrays sized beforehand.
    if ((int) settings.seriesCoefficients.size() <= n)
        settings.allocateTermArrays();
    if (settings.prescaleGiven == 0)
        settings.prescale = settings.seriesSource == LocalContrastSettings::squareWaveSeries ? 1.7f : 1.0f;
    if (settings.seriesSource != LocalContrastSettings::seriesForHeFactor)
        settings.heFactor = 0.0f;
    if (settings.coefficientTolerance == 0.0f)
        settings.coefficientTolerance = (float) (settings.twoBytePrecision ? twoByteTolerance : standardTolerance);

    const double f = settings.heFactor, passThrough = settings.passThroughFactor;
    for (int k = 1; k <= n; ++k)
    {
        double c = settings.seriesSource == LocalContrastSettings::seriesForHeFactor
                       ? heSeriesCoefficient(k, f)
                       : 1.2732395 / (double) (2 * k - 1);
        // With HE factor 1 and pass-through 1 the two parts cancel and c is close to 0.
        c -= passThrough * straightLineCoefficient(k);

        double taper = 1.0;
        if (settings.hammingWindow)
            taper *= hammingTaper(k, n);
        if (settings.gaussianSmoothing)
            taper *= gaussianTaper(k, settings.prescale, settings.smootherWidth);

        // Taken before c is tapered, so that windowAddBack alone decides whether the add-back gets
        // the taper; moving this below the taper would apply it twice.
        double addBack = 0.0;
        if (settings.addBackMode == LocalContrastSettings::zeroInputAddBack)
            addBack = settings.addBackFactor * c;
        else if (settings.addBackMode == LocalContrastSettings::localMeanAddBack)
            addBack = settings.addBackFactor * straightLineCoefficient(k);
        c *= taper;
        if (settings.windowAddBack)
            addBack *= taper;

        settings.taperFactors[(size_t) k] = taper;
        settings.seriesCoefficients[(size_t) k] = singlePrecisionQuantised(c);
        settings.addBackCoefficients[(size_t) k] = singlePrecisionQuantised(addBack);
        // An early return leaves the arrays partly filled and builtTerms and activeTerms at their
        // previous values.
        if (! std::isfinite(settings.seriesCoefficients[(size_t) k])
            || ! std::isfinite(settings.addBackCoefficients[(size_t) k]))
            return false;
    }
    settings.builtTerms = n;
    settings.activeTerms = activeTermCount(settings);
    return true;
}

int activeTermCount(const LocalContrastSettings& settings) noexcept
{
    using namespace localContrastSeriesDetail;
    const int n = std::min(settings.termCount, (int) std::min(settings.seriesCoefficients.size(),
                                                              settings.addBackCoefficients.size()) - 1);
    // Summing from the weak end bounds what is dropped: with tolerance 0.0025 and 0.001 in each of
    // terms 8 to 10, the sum passes it at k = 8, and the dropped terms 9 and 10 total 0.002.
    double sum = 0.0;
    for (int k = n; k >= 1; --k)
    {
        sum += std::max(std::abs(settings.seriesCoefficients[(size_t) k]),
                        std::abs(settings.addBackCoefficients[(size_t) k]));
        if (sum >= settings.coefficientTolerance)
            return k;
    }
    return 1;
}
