/*
 * Adjusts local contrast by comparing each pixel's luminance with the pixels in a window around
 * it, through a sum of sine and cosine terms. enhanceLocalContrast turns plain parameters into
 * settings; runLocalContrast checks them, prepares the terms, fills a luminance plane and a 16-bit
 * accumulator, and hands these to writeLocalContrastOutput. The accumulator starts with the
 * pass-through share and each term adds to it, so initialisation has to come before the window
 * passes. Refusals come before the output step, so a false result leaves the destination
 * untouched.
 */
#include "imaging/tone/SxLocalContrast.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/tone/detail/LocalContrastSettings.h"
#include "imaging/tone/detail/SxLocalContrastCoefficients.h"
#include "imaging/tone/detail/SxLuminanceRestoration.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace localContrastEngineDetail
{
    constexpr float singlePi = 3.1415927f;
    // Keeps window sums within 32 bits: the product is 2139095040, just under 2^31, and a window
    // mean of sines or cosines stays between -1 and 1.
    constexpr double windowSumScale = 255.0 * 8388608.0; // 255 x 2^23
    constexpr double multiplierScale = 255.0 * 64.0;
    // Added to a coefficient before frexp, because frexp(0) reports exponent 0, which would give
    // shift -22 and make termsAreSafe refuse the run. With it, a cosine pass whose coefficient is
    // 0 gets exponent -125 and shift 103, and is skipped.
    constexpr double smallestNormal = 1.1754943508222875e-38; // 2^-126
    constexpr int weakestShift = 32;
    // More terms than this is no longer a contrast setting but a way to run
    // for hours; the entry refuses it.
    constexpr int mostEntryTerms = 1000;
    // Bands of columns narrower than this cost more in window overlap than
    // another thread gains.
    constexpr int narrowestColumnBand = 256;

    struct HalfSizes
    {
        int width = 0, height = 0;
    };

    // Luminance of every source pixel, trunc(0.212671 R + 0.71516 G + 0.072169 B).
    void extractLuminance(const SxImageRgbaBytes& source, LocalContrastPlanes& planes)
    {
        forEachBand(planes.height, (double) planes.width * 4.0, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* in = source.getRow(y);
                uint8_t* out = planes.luminance.data() + (size_t) y * (size_t) planes.width;
                // The weights sum to 1, so the result fits a byte: 200, 100, 50 gives 117.66,
                // stored as 117.
                for (int x = 0; x < planes.width; ++x, in += 4)
                    out[x] = (uint8_t) (int) (0.212671f * (float) in[1] + 0.71516f * (float) in[2]
                                              + 0.072169f * (float) in[3]);
            }
        });
    }

    // The accumulator's 16-bit store of a value that may lie far outside it
    // (a pass-through argument far beyond 0..1): clamped into 32 bits first,
    // then the low 16 bits kept.
    int16_t storedInAccumulator(float value) noexcept
    {
        // Converting a float outside the integer's range is undefined, hence the clamp, done in
        // double because float cannot hold 2147483647 exactly. A value of 40000 then keeps its low
        // 16 bits and becomes -25536.
        const double clamped = std::clamp((double) value, -2147483648.0, 2147483647.0);
        return (int16_t) (int32_t) clamped;
    }

    // The pass-through share: q = trunc(Y x 256 x (P / 2) + d), which with the
    // input offset 127.5 is 128 x P x (Y - 127.5).
    void initialiseAccumulator(const LocalContrastSettings& settings, LocalContrastPlanes& planes)
    {
        const float p = settings.passThroughFactor;
        // With inputOffset 127.5 the add-back part vanishes and d is -16320 x P. For P = 1 the
        // table then runs from -16320 at luminance 0 to 16320 at 255, which is 128 steps a level.
        const float d = std::trunc(
            64.0f * (-(255.0f - 2.0f * settings.inputOffset) * settings.addBackFactor - 255.0f * p));
        int16_t table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = storedInAccumulator(std::trunc((float) v * 256.0f * (p / 2.0f) + d));
        const size_t count = planes.luminance.size();
        for (size_t i = 0; i < count; ++i)
            planes.accumulator[i] = table[planes.luminance[i]];
    }

    // prepareTerm and runWindowPasses both ask here and need the same answer: the term's scales
    // divide by the window area that the passes later sum over.
    HalfSizes passHalfSizes(const LocalContrastSettings& settings, int k, bool cosine)
    {
        if (cosine)
            return { settings.cosineHalfWidths[(size_t) k], settings.cosineHalfHeights[(size_t) k] };
        return { settings.sineHalfWidths[(size_t) k], settings.sineHalfHeights[(size_t) k] };
    }

    // The scales, shift and tables of one pass (window filtering, standard
    // precision).
    LocalContrastTerm prepareTerm(const LocalContrastSettings& settings, int k, bool cosine)
    {
        LocalContrastTerm term;
        term.k = k;
        term.cosinePass = cosine ? 1 : 0;
        // Odd multiples of one base frequency. With prescale 1, k = 1 turns by pi / 510 a level, a
        // quarter turn over 255 levels, and k = 2 turns three times as fast.
        term.frequency = (double) (2 * k - 1) * (double) singlePi / 255.0 * (double) settings.prescale * 0.5;
        const HalfSizes half = passHalfSizes(settings, k, cosine);
        const double area = (double) (2 * half.width + 1) * (double) (2 * half.height + 1);

        int e1Exponent = 0;
        // Splits 1 / area into a fraction of at least 0.5 and below 1 for the table and a power of
        // two for the later shift, so the window mean needs no division per pixel. A 3 x 3 window
        // gives 1 / 9 = 0.889 x 2^-3, so areaExponent is 3.
        const double e1 = std::frexp(1.0 / area, &e1Exponent);
        term.areaExponent = -e1Exponent;
        term.tableScale = (float) (windowSumScale * e1);

        int h = 0;
        // The coefficient is split the same way: the fraction becomes a multiplier of at most
        // 16320 in size, which keeps its precision however small the coefficient is, and the
        // exponent goes into the shift.
        double m = std::frexp(settings.seriesCoefficients[(size_t) k] / (windowSumScale * 64.0) + smallestNormal, &h);
        double b = m * multiplierScale;
        double addBack = 0.0;
        int h2 = h;
        if (! cosine)
        {
            const double m2 =
                std::frexp(settings.addBackCoefficients[(size_t) k] / (windowSumScale * 64.0) + smallestNormal, &h2);
            addBack = m2 * multiplierScale;
            // One shift has to serve both multipliers, so the one with the smaller exponent is
            // scaled down to match the larger. With h = -25 and h2 = -27 the add-back is divided
            // by 4 and h stays; the other way round b shrinks and h takes the value of h2.
            if (h2 < h)
                addBack = std::ldexp(addBack, h2 - h);
            else
            {
                b = std::ldexp(b, h - h2);
                h = h2;
            }
        }
        term.coefficientMultiplier = (float) b;
        term.addBackMultiplier = (float) addBack;
        term.coefficientExponent = h;
        term.addBackExponent = h2;
        // Removes the scales of window value and multiplier together, leaving a factor of 255 x
        // 64. A coefficient of 1 can thus add up to 16320, the same full swing as a pass-through
        // factor of 1 at offset 127.5.
        term.shift = -22 - h;

        int g = 0;
        // g keeps one window row, summed from the table, within 255 x 2^23 apart from rounding.
        // For a 3 x 3 window, 3 x 0.889 = 2.67 = 0.667 x 2^2, so g is 2 and rawShift is 3 - 2 = 1.
        std::frexp((double) (2 * half.width + 1) * (double) term.tableScale / windowSumScale, &g);
        term.rawShift = term.areaExponent - g;
        const double offset = settings.inputOffset;
        for (int v = 0; v < 256; ++v)
        {
            const double phase = term.frequency * ((double) v - offset);
            const double raw = cosine ? std::cos(phase) : std::sin(phase);
            term.table[v] = (int) std::trunc((double) term.tableScale * std::ldexp(1.0, -g) * raw + 0.5);
            // The cosine pass adds sin(centre) times the window's mean cosine, and the sine pass
            // subtracts cos(centre) times its mean sine. Together they give the coefficient times
            // the mean of sin(frequency x (centre - neighbour)), which is 0 over a flat window.
            // The add-back joins the sine pass alone.
            term.multipliers[v] =
                cosine ? (int) std::trunc(b * std::sin(phase) + 0.5)
                       : (int) std::trunc(0.5 - (b * std::cos(phase) - (double) term.addBackMultiplier));
        }
        return term;
    }

    bool termAddsNothing(const LocalContrastTerm& term) noexcept
    {
        // Multipliers and window values reach about 32640 in size, so their product stays near
        // 2^30 at most. At shift 32 the rounding half is already 2^31, which outweighs a negative
        // product yet leaves the sum below 2^32, so the result is 0 and the pass can be skipped.
        return term.shift >= weakestShift;
    }

    // The columns x0..x1 - 1 of the image, with their own slice of the
    // filter buffer (x1 - x0 samples a row). Bands of columns are
    // independent: each takes every term in turn, so a run waits for its
    // threads once, not after every pass.
    struct ColumnBand
    {
        int x0 = 0, x1 = 0;
        // Not owned: points into planes.filterBuffer at x0 x height, so the slices of different
        // bands do not overlap.
        int32_t* buffer = nullptr;
        int count() const noexcept { return x1 - x0; }
    };

    // Horizontal window sums of R[Y] for the band's columns: every column
    // takes the sum of the nearest window wholly inside the row.
    void horizontalSums(const LocalContrastTerm& term, int hw, const LocalContrastPlanes& planes,
                        const ColumnBand& band)
    {
        const int width = planes.width;
        // Needs 2 x hw + 1 <= width, which windowsFit checks beforehand. In a row of 10 with hw =
        // 2, columns 0 to 2 use centre 2 and columns 7 to 9 use centre 7.
        const int firstCentre = std::clamp(band.x0, hw, width - 1 - hw);
        for (int y = 0; y < planes.height; ++y)
        {
            const uint8_t* luminance = planes.luminance.data() + (size_t) y * (size_t) width;
            int32_t* out = band.buffer + (size_t) y * (size_t) band.count();
            int64_t sum = 0;
            for (int x = firstCentre - hw; x <= firstCentre + hw; ++x)
                sum += term.table[luminance[x]];
            int centre = firstCentre;
            for (int x = band.x0; x < band.x1; ++x)
            {
                // Slides by one column, adding the sample that enters and removing the one that
                // leaves, so the cost does not grow with hw. Where the window would cross an edge
                // the previous sum is kept.
                if (x > centre && x <= width - 1 - hw)
                {
                    sum += (int64_t) term.table[luminance[x + hw]] - (int64_t) term.table[luminance[x - hw - 1]];
                    centre = x;
                }
                // Table entries carry extra bits for precision; the shift brings the row down to
                // its share of the window mean, so that 2 x hh + 1 such rows still add up within
                // 32 bits.
                out[x - band.x0] = (int32_t) (sum >> term.rawShift);
            }
        }
    }

    void accumulateRow(const LocalContrastTerm& term, const int32_t* windowSums, const uint8_t* luminance,
                       int16_t* accumulator, int count) noexcept
    {
        // Half a unit, so that the right shift rounds to nearest. Needs a shift of at least 1,
        // which termsAreSafe checks before the passes run.
        const int64_t half = (int64_t) 1 << (term.shift - 1);
        for (int x = 0; x < count; ++x)
        {
            // Dropping 16 bits leaves the window mean on a scale of 32640, so a mean of 0.5
            // arrives as 16320.
            const int64_t product = (int64_t) (windowSums[x] >> 16) * term.multipliers[luminance[x]];
            // The cast wraps modulo 2^16 and does not saturate. A total that ends inside the
            // 16-bit range therefore comes out right even if a partial sum left it on the way.
            accumulator[x] = (int16_t) (accumulator[x] + (int) ((half + product) >> term.shift));
        }
    }

    // Vertical window sums of the band's horizontal sums, rows clamped as the
    // columns were, and the term's share added to the accumulator.
    void verticalSumsAndAccumulate(const LocalContrastTerm& term, int hh, LocalContrastPlanes& planes,
                                   const ColumnBand& band, std::vector<int32_t>& columnSums)
    {
        const int width = planes.width, height = planes.height, count = band.count();
        // The vector is reused from pass to pass, so the sums of the previous one have to be
        // cleared.
        columnSums.assign((size_t) count, 0);
        auto bufferRow = [&](int y) { return band.buffer + (size_t) y * (size_t) count; };
        // Rows 0 to hh share this first full window, and the last hh rows keep the final one. With
        // height 10 and hh = 2, row 3 is the first to slide and row 7 the last.
        for (int y = 0; y <= 2 * hh; ++y)
        {
            const int32_t* row = bufferRow(y);
            for (int x = 0; x < count; ++x)
                columnSums[(size_t) x] += row[x];
        }
        for (int y = 0; y < height; ++y)
        {
            if (y > hh && y < height - hh)
            {
                const int32_t* entering = bufferRow(y + hh);
                const int32_t* leaving = bufferRow(y - hh - 1);
                for (int x = 0; x < count; ++x)
                    columnSums[(size_t) x] += entering[x] - leaving[x];
            }
            // The planes have a stride of the full image width, while the band's buffer has count
            // samples a row, so the two need separate offsets.
            const size_t offset = (size_t) y * (size_t) width + (size_t) band.x0;
            accumulateRow(term, columnSums.data(), planes.luminance.data() + offset,
                          planes.accumulator.data() + offset, count);
        }
    }

    // Every term pass over the image, in bands of columns on OpenCV's threads.
    void runWindowPasses(const LocalContrastSettings& settings, const std::vector<LocalContrastTerm>& terms,
                         LocalContrastPlanes& planes)
    {
        const int width = planes.width, height = planes.height;
        // 1920 columns on 8 threads make 1920 / 256 = 7 bands. An image narrower than 256 gives 0,
        // which the clamp lifts to 1.
        const int bands = std::clamp(std::min(cv::getNumThreads(), width / narrowestColumnBand), 1, width);
        planes.filterBuffer.resize((size_t) width * (size_t) height);
        const double workPerBand = (double) width / bands * (double) height * 12.0 * (double) terms.size();
        forEachBand(bands, workPerBand, [&](int begin, int end) {
            ColumnBand band;
            // Edges come from the band number, so each band ends exactly where the next begins and
            // the last ends at width: 7 bands over 1920 columns start at 0, 274, 548 and so on. A
            // call that receives several bands treats them as one wider band.
            band.x0 = (int) ((int64_t) begin * width / bands);
            band.x1 = (int) ((int64_t) end * width / bands);
            band.buffer = planes.filterBuffer.data() + (size_t) band.x0 * (size_t) height;
            std::vector<int32_t> columnSums;
            for (const LocalContrastTerm& term : terms)
            {
                if (termAddsNothing(term))
                    continue;
                const HalfSizes half = passHalfSizes(settings, term.k, term.cosinePass != 0);
                // horizontalSums overwrites the band's whole slice, so verticalSumsAndAccumulate
                // has to use it up before the next pass starts.
                horizontalSums(term, half.width, planes, band);
                verticalSumsAndAccumulate(term, half.height, planes, band, columnSums);
            }
        });
    }

    // The window checks of every term; prints the first failure into the
    // report. A window of 1 x 1 everywhere is no failure: it means no terms.
    bool windowsFit(const LocalContrastSettings& settings, int width, int height)
    {
        for (int k = settings.firstTerm; k <= settings.termCount; ++k)
        {
            struct Check
            {
                const char* name;
                int size, side;
            };
            const Check checks[] = {
                { "Sine window width", settings.sineHalfWidths[(size_t) k], width },
                { "Cosine window height", settings.cosineHalfHeights[(size_t) k], height },
                { "Sine window height", settings.sineHalfHeights[(size_t) k], height },
                { "Cosine window width", settings.cosineHalfWidths[(size_t) k], width },
            };
            for (const Check& check : checks)
            {
                // The full window of 2 x size + 1 has to fit the side: half size 5 needs 11
                // pixels, so a side of 10 is refused and 11 passes.
                const bool tooLarge = 2 * (int64_t) check.size >= check.side;
                const bool tooSmall = 2 * (int64_t) check.size + 1 < 3;
                if (! tooLarge && ! tooSmall)
                    continue;
                if (settings.verbose)
                    std::fprintf(stderr, tooLarge ? "%s (%3d:%5d) too large for image.\n" : "%s (%3d:%5d) too small.\n",
                                 check.name, k, check.size);
                return false;
            }
        }
        return true;
    }

    bool everyWindowIsOnePixel(const LocalContrastSettings& settings)
    {
        // Also true when there are no terms to visit; runLocalContrast then goes on with the
        // pass-through share alone.
        for (int k = settings.firstTerm; k <= settings.termCount; ++k)
            if (settings.cosineHalfWidths[(size_t) k] != 0 || settings.cosineHalfHeights[(size_t) k] != 0
                || settings.sineHalfWidths[(size_t) k] != 0 || settings.sineHalfHeights[(size_t) k] != 0)
                return false;
        return true;
    }

    // Describes the settings as requested, including ones isOffered refuses afterwards, so grey
    // input or two-byte precision can be reported although no such run goes ahead.
    void reportInputAndOutput(const LocalContrastSettings& settings, std::FILE* out)
    {
        if (settings.seriesSource == LocalContrastSettings::seriesForHeFactor)
            std::fprintf(out, "HE factor: %f.\n", (double) settings.heFactor);
        if (settings.greyMode == LocalContrastSettings::greyInGreyOut)
            std::fputs(settings.twoBytePrecision ? "Two-byte gray input; " : "Gray input; ", out);
        else
            std::fputs("Colour input; ", out);
        if (settings.greyMode == LocalContrastSettings::colourInColourOut)
            std::fputs("colour output.\n", out);
        else
            std::fputs(settings.twoByteGreyOutput ? "two-byte gray output.\n" : "gray output.\n", out);
        std::fputs(settings.twoBytePrecision ? "Two-byte precision process.\n" : "Standard precision process.\n", out);
    }

    void reportSeriesOptions(const LocalContrastSettings& settings, std::FILE* out)
    {
        if (settings.gaussianSmoothing)
            std::fprintf(out, "Gaussian smoother width: %f.\n", (double) settings.smootherWidth);
        if (settings.hammingWindow)
            std::fputs("Hamming windowing of HE series.\n", out);
        if (settings.referenceImage)
            std::fputs("Using separate histogram reference image.\n", out);
        if (settings.windowSource == LocalContrastSettings::windowsFromList)
            std::fputs("Filter dimensions from listfile.\n", out);
        if (settings.seriesSource == LocalContrastSettings::seriesFromList)
            std::fputs("HE series coefficients from listfile.\n", out);
        std::fprintf(out, "Prescale: %f\tInput offset: %f.\n", (double) settings.prescale,
                     (double) settings.inputOffset);
        if (settings.passThroughFactor > 0.0f)
            std::fprintf(out, "Pass-thru, factor %f.\n", (double) settings.passThroughFactor);
        if (settings.addBackMode == LocalContrastSettings::zeroInputAddBack
            || settings.addBackMode == LocalContrastSettings::localMeanAddBack)
        {
            std::fprintf(out,
                         settings.addBackMode == LocalContrastSettings::zeroInputAddBack
                             ? "Addback: zero-input, factor %f, "
                             : "Addback: local-mean, factor %f, ",
                         (double) settings.addBackFactor);
            std::fputs(settings.windowAddBack ? "coefficients windowed/blurred.\n"
                                              : "coefficients NOT windowed/blurred.\n",
                       out);
        }
        std::fprintf(out, "Coefficient tolerance %f; active terms %d.\n", (double) settings.coefficientTolerance,
                     settings.activeTerms);
    }

    const char* diagnosticHeading(const LocalContrastSettings& settings) noexcept
    {
        // A raw or filtered field takes precedence over clippingDiagnostic, whose heading is used
        // only when none of those four modes is chosen.
        switch (settings.diagnosticMode)
        {
            case LocalContrastSettings::rawSineField: return "DIAGNOSTIC OUTPUT: Raw sine field.\n";
            case LocalContrastSettings::rawCosineField: return "DIAGNOSTIC OUTPUT: Raw cosine field.\n";
            case LocalContrastSettings::filteredSineField: return "DIAGNOSTIC OUTPUT: Filtered sine field.\n";
            case LocalContrastSettings::filteredCosineField: return "DIAGNOSTIC OUTPUT: Filtered cosine field.\n";
            default: return settings.clippingDiagnostic ? "DIAGNOSTIC OUTPUT: Clipping field.\n" : "";
        }
    }

    // The report of the run's settings on the standard error stream.
    void writeReport(const LocalContrastSettings& settings)
    {
        std::FILE* out = stderr;
        reportInputAndOutput(settings, out);
        reportSeriesOptions(settings, out);
        std::fputs(diagnosticHeading(settings), out);
        if (settings.filterKind == LocalContrastSettings::biasedDiffusion)
            std::fputs("Biased diffusion filtering.\nTerm:  cos-d sin-d; series; addback.\n", out);
        else
            std::fputs("Window filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n", out);
        std::fflush(out);
    }

    // What the engine offers: colour or grey output from colour input, the
    // square-wave or HE series, window filtering at standard precision with
    // sizes from the window setting.
    bool isOffered(const LocalContrastSettings& settings)
    {
        // firstTerm has to be at least 1: setWindowHalfSizes fills the arrays from index 1, and k
        // = 0 would turn the factor 2k - 1 in the frequency negative.
        return settings.diagnosticMode == LocalContrastSettings::normalOutput && ! settings.twoBytePrecision
               && settings.greyMode != LocalContrastSettings::greyInGreyOut
               && settings.seriesSource != LocalContrastSettings::seriesFromList
               && settings.windowSource == LocalContrastSettings::windowsFromSize
               && settings.filterKind == LocalContrastSettings::windowFiltering && ! settings.referenceImage
               && settings.termCount >= 0 && settings.firstTerm >= 1;
    }

    bool isFiniteSetting(const LocalContrastSettings& s)
    {
        // Ordered comparisons with NaN are false, so limits tested further on would not catch it.
        for (float v : { s.addBackFactor, s.passThroughFactor, s.prescale, s.heFactor, s.inputOffset, s.smootherWidth,
                         s.coefficientTolerance })
            if (! std::isfinite(v))
                return false;
        return true;
    }

    void setWindowHalfSizes(LocalContrastSettings& settings)
    {
        // Integer halving makes the real window side odd: widths 120 and 121 both give half size
        // 60, a window of 121. Widths 0 and 1 give 0, the one-pixel case.
        for (int k = 1; k <= settings.termCount; ++k)
        {
            settings.cosineHalfWidths[(size_t) k] = settings.sineHalfWidths[(size_t) k] = settings.windowWidth / 2;
            settings.cosineHalfHeights[(size_t) k] = settings.sineHalfHeights[(size_t) k] = settings.windowHeight / 2;
        }
    }

    // Each term pass adds below 2^15 only when its shift leaves room for the
    // rounding bit; coefficients large enough to break that are refused.
    bool termsAreSafe(const std::vector<LocalContrastTerm>& terms)
    {
        // accumulateRow shifts 1 by shift - 1, which is undefined for a shift below 1. As shift is
        // -22 - h, a coefficient exponent of -22 or more is refused.
        for (const LocalContrastTerm& term : terms)
            if (! termAddsNothing(term) && term.shift < 1)
                return false;
        return true;
    }
}

bool localContrastSettingsFor(LocalContrastSettings& settings, int width, int height, float radius, float heValue,
                              float terms, float smoother, float passThrough)
{
    using namespace localContrastEngineDetail;
    for (float v : { radius, heValue, terms, smoother, passThrough })
        if (! std::isfinite(v))
            return false;
    // Stays in double until the limit is checked, so a huge value cannot overflow the int. A
    // setting of 3 gives 45 terms; a negative one is raised to 0 below, which leaves only the
    // pass-through share.
    const double termCount = std::trunc(15.0 * (double) terms);
    if (termCount > mostEntryTerms)
        return false;
    // The window grows with the longer side, so a radius covers a similar part of a small and a
    // large image: 2048 x 1536 at radius 0.5 gives (50 + 10) x 2 = 120. The cap at the shorter
    // side minus 1 keeps the window within what windowsFit accepts.
    const double scale = (double) std::max(width, height) / 1024.0;
    const double window = std::min(std::trunc(((double) radius * 100.0 + 10.0) * scale),
                                   (double) std::min(width, height) - 1.0);

    // Reached by a radius well below -0.1, or by a raster with a side of 0, where the cap itself
    // is -1.
    if (window < 0.0)
        return false;

    // Filled separately and assigned at the end, so a refusal leaves the caller's settings as they
    // were and a success replaces whatever they held.
    LocalContrastSettings run;
    run.termCount = (int) std::max(termCount, 0.0);
    run.builtTerms = run.termCount;
    run.windowWidth = run.windowHeight = (int) window;
    // Turned round: heValue 1 becomes factor 0, just as passThrough 0.45 becomes a pass-through
    // factor of 0.55 below.
    run.heFactor = 1.0f - heValue;
    run.smootherWidth = 100.0f * smoother;
    run.passThroughFactor = 1.0f - passThrough;
    run.coefficientTolerance = 0.0025f;
    run.colourMethod = 1;
    settings = run;
    return true;
}

bool runLocalContrast(LocalContrastSettings settings, SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
{
    using namespace localContrastEngineDetail;
    const int width = destination.width, height = destination.height;
    if (! source.isValid() || ! destination.isValid() || source.width != width || source.height != height)
        return false;
    if (! isFiniteSetting(settings))
        return false;
    // setWindowHalfSizes writes by index, so the term arrays have to be allocated first.
    settings.allocateTermArrays();
    setWindowHalfSizes(settings);
    if (! buildLocalContrastCoefficients(settings))
        return false;
    // Comes before the isOffered test, so refused settings are still described.
    if (settings.verbose)
        writeReport(settings);
    if (! isOffered(settings))
        return false;

    const bool onePixelWindows = everyWindowIsOnePixel(settings);
    // One-pixel windows have to be recognised first, because windowsFit would reject their half
    // size of 0 as too small.
    if (! onePixelWindows && ! windowsFit(settings, width, height))
        return false;

    std::vector<LocalContrastTerm> terms;
    // A one-pixel window compares a pixel only with itself, so no terms are built for it.
    // Otherwise each k yields a cosine and a sine pass, up to the smaller of termCount and
    // activeTerms.
    if (! onePixelWindows)
        for (int k = settings.firstTerm; k <= std::min(settings.termCount, settings.activeTerms); ++k)
            for (bool cosine : { true, false })
                terms.push_back(prepareTerm(settings, k, cosine));
    if (! termsAreSafe(terms))
        return false;

    LocalContrastPlanes planes;
    planes.width = width;
    planes.height = height;
    const size_t pixelCount = (size_t) width * (size_t) height;
    planes.luminance.resize(pixelCount);
    planes.accumulator.assign(pixelCount, 0);
    extractLuminance(source, planes);
    // Assigns instead of adding and looks values up by luminance, so it belongs after
    // extractLuminance and before the first window pass.
    initialiseAccumulator(settings, planes);
    if (! terms.empty())
        runWindowPasses(settings, terms, planes);
    writeLocalContrastOutput(settings, planes, source, destination);
    return true;
}

bool enhanceLocalContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius,
                          float heValue, float terms, float smoother, float passThrough)
{
    LocalContrastSettings settings;
    // The window is sized from the destination; a source of other dimensions is refused later by
    // runLocalContrast.
    if (! localContrastSettingsFor(settings, destination.width, destination.height, radius, heValue, terms, smoother,
                                   passThrough))
        return false;
    return runLocalContrast(settings, destination, source);
}

bool enhanceLocalContrastDefault(SxImageRgbaBytes& image)
{
    // Works in place: the window passes read the luminance plane, not the pixels. The values mean
    // 45 terms, a smoother width of 0 and a pass-through factor of 0.55.
    return enhanceLocalContrast(image, image, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
}
