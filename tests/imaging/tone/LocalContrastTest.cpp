/*
 * Checks a local contrast engine by running it on small synthetic images and comparing the output
 * with values worked out by hand, with a second run, or with the untouched input. Painter helpers
 * build ARGB images, the calls write into a destination or over the image itself, and luminance
 * helpers turn the result into one number per pixel. Later tests go below the image calls to the
 * series coefficients, the count of active terms and the verbose report. There, term arrays have
 * to be allocated before coefficients are built or stored. Random texture comes from fixed seeds,
 * so runs repeat.
 */
#include "imaging/tone/SxLocalContrast.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/tone/detail/LocalContrastSettings.h"
#include "imaging/tone/detail/SxLocalContrastCoefficients.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Nonzero, so that alpha carried over from the input can be told from the 0 expected in a
    // separate destination.
    constexpr uint8_t contrastAlpha = 131;

    // The luminance Y the engine works from.
    int engineLuminanceOf(const uint8_t* pixel)
    {
        // The cast truncates, so a sum of 117.66 gives 117. Expected values start from this
        // number, while outputs are measured with the rounding version below.
        return (int) (0.212671f * (float) pixel[1] + 0.71516f * (float) pixel[2] + 0.072169f * (float) pixel[3]);
    }

    // Rounded, so that a grey pixel's luminance is its own byte.
    int luminanceOf(const uint8_t* pixel)
    {
        return (int) std::lround(0.212671 * pixel[1] + 0.71516 * pixel[2] + 0.072169 * pixel[3]);
    }

    SxImageRgbaBytes imageOf(int width, int height, const std::function<void(int x, int y, uint8_t* pixel)>& paint)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* pixel = image.getRow(y) + (size_t) x * 4;
                // Alpha is set before the painter runs, so a painter need only write bytes 1 to 3.
                pixel[0] = contrastAlpha;
                paint(x, y, pixel);
            }
        return image;
    }

    void setGrey(uint8_t* pixel, int v)
    {
        pixel[1] = pixel[2] = pixel[3] = (uint8_t) v;
    }

    // Smooth waves plus seeded noise, grey or coloured.
    SxImageRgbaBytes texturedImage(int width, int height, bool colour, unsigned seed)
    {
        // One generator serves the whole image in row order, so the seed and size fix each byte.
        // Changing the number of draws per pixel would change the later pixels too.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> noise(-30, 30);
        return imageOf(width, height, [&](int x, int y, uint8_t* pixel) {
            const double wave = 110.0 + 80.0 * std::sin(x * 0.07) * std::cos(y * 0.05);
            for (int c = 1; c <= 3; ++c)
            {
                // Colour shifts the three channels by -35, 0 and +35, so they differ even where
                // the noise agrees.
                const int shift = colour ? (c - 2) * 35 : 0;
                // The wave spans 30 to 190. With noise and the colour shift the sum runs from -35
                // to 255, so without the clamp a dark channel would wrap round to a bright byte.
                pixel[c] = (uint8_t) std::clamp((int) wave + noise(random) + shift, 0, 255);
            }
            // Grey images still draw three noise values per pixel and then keep the first, so grey
            // and coloured images consume the generator at the same rate.
            if (! colour)
                pixel[2] = pixel[3] = pixel[1];
        });
    }

    SxImageRgbaBytes copyOf(const SxImageRgbaBytes& image)
    {
        return SxImageRgbaBytes(image);
    }

    // Every pixel's output luminance against expected(x, y, the input's Y).
    void expectLuminance(const SxImageRgbaBytes& input, const SxImageRgbaBytes& output,
                         const std::function<double(int x, int y, int luminance)>& expected, double tolerance)
    {
        // Both loops stop at five failures, so a broken result does not flood the log with one
        // message per pixel.
        int failures = 0;
        for (int y = 0; y < input.height && failures < 5; ++y)
            for (int x = 0; x < input.width && failures < 5; ++x)
            {
                const uint8_t* in = input.getRow(y) + (size_t) x * 4;
                const uint8_t* out = output.getRow(y) + (size_t) x * 4;
                const double want = expected(x, y, engineLuminanceOf(in));
                if (std::abs(luminanceOf(out) - want) > tolerance)
                {
                    ++failures;
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << luminanceOf(out) << " vs " << want;
                }
            }
    }

    bool transposedEqual(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int tolerance)
    {
        // The size check comes first because the loops index b with a's coordinates swapped, which
        // would read outside b if the sizes did not match.
        if (a.width != b.height || a.height != b.width)
            return false;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 4; ++c)
                    if (std::abs(a.getRow(y)[x * 4 + c] - b.getRow(x)[y * 4 + c]) > tolerance)
                        return false;
        return true;
    }

    std::string capturedReport(const LocalContrastSettings& settings, const SxImageRgbaBytes& image)
    {
        SxImageRgbaBytes out(image.width, image.height);
        testing::internal::CaptureStderr();
        const bool ran = runLocalContrast(settings, out, image);
        const std::string text = testing::internal::GetCapturedStderr();
        // Checked after the capture has ended, so that a failure message is not swallowed into the
        // captured text.
        EXPECT_TRUE(ran);
        return text;
    }
}

// On a uniform image the local part adds nothing, which leaves 127.5 + 0.55 x (100 - 127.5) =
// 112.375, stored as 112. The input is copied first because the call overwrites its argument.
TEST(LocalContrast, DefaultCallOnAUniformImageKeepsThePassThroughShare)
{
    SxImageRgbaBytes image = imageOf(256, 256, [](int, int, uint8_t* p) { setGrey(p, 100); });
    const SxImageRgbaBytes before = copyOf(image);
    ASSERT_TRUE(enhanceLocalContrastDefault(image));
    expectLuminance(before, image, [](int, int, int) { return 112.0; }, 0.0);
}

TEST(LocalContrast, PureLocalMeanWithFullPassThroughGivesTheInputBack)
{
    // h = 0, q = 0: f = 1 and P = 1, the corrected series is zero.
    const SxImageRgbaBytes input = texturedImage(160, 120, false, 5);
    SxImageRgbaBytes output(160, 120);
    ASSERT_TRUE(enhanceLocalContrast(output, input, 0.5f, 0.0f, 3.0f, 0.0f, 0.0f));
    // A tolerance of 1 absorbs the difference between the truncated input luminance and the
    // rounded output luminance.
    expectLuminance(input, output, [](int, int, int y) { return (double) y; }, 1.0);
}

TEST(LocalContrast, WindowsOfOnePixelLeaveOnlyThePassThroughPart)
{
    // 100 x 100 at r = 0 gives W = trunc(10 x 100 / 1024) = 0; a 1 x 1 image
    // holds every window to 1 x 1.
    for (int side : { 100, 1 })
    {
        const SxImageRgbaBytes input = texturedImage(side, side, false, 9);
        SxImageRgbaBytes output(side, side);
        ASSERT_TRUE(enhanceLocalContrast(output, input, 0.0f, 1.0f, 3.0f, 0.0f, 0.3f));
        // With q = 0.3 a share of 0.7 of the distance from mid-grey survives: Y = 60 becomes 127.5
        // + 0.7 x (60 - 127.5) = 80.25.
        expectLuminance(input, output, [](int, int, int y) { return 127.5 + 0.7 * (y - 127.5); }, 1.0);
    }
}

TEST(LocalContrast, PureEqualisationOfTwoLevels)
{
    // Flat bands of 60 and of 200 above a checkerboard of both. h = 1 and
    // q = 1 (f = 0, P = 0) is 255 x the local cumulative histogram, ties
    // counted half. The window is 15 x 15 (half size 7).
    const int side = 256, half = 7;
    const SxImageRgbaBytes input = imageOf(side, side, [](int x, int y, uint8_t* p) {
        if (y < 80)
            setGrey(p, 60);
        else if (y < 160)
            setGrey(p, 200);
        else
            setGrey(p, (x + y) % 2 == 0 ? 60 : 200);
    });
    SxImageRgbaBytes output(side, side);
    ASSERT_TRUE(enhanceLocalContrast(output, input, 0.5f, 1.0f, 3.0f, 0.0f, 1.0f));
    const auto flatOrChecker = [&](int, int y, int luminance) {
        // The window must lie wholly inside one band, so rows within its half size of a band edge
        // are left out. This keeps rows 8 to 71 and 88 to 151.
        const bool flat = (y > half && y < 80 - half - 1) || (y > 80 + half && y < 160 - half - 1);
        // In a flat window each pixel ties with the centre, and ties count half: 255 x 0.5 =
        // 127.5.
        if (flat)
            return 127.5;
        // A 15 x 15 window on the checkerboard holds 113 pixels of the centre's level and 112 of
        // the other. A centre of 60 gets 255 x 56.5 / 225 = 64.0, and a centre of 200 gets 255 x
        // (112 + 56.5) / 225 = 191.0.
        if (y > 160 + half)
            return luminance == 60 ? 64.0 : 191.0;
        // A negative value marks rows whose window may mix two bands; the loop below skips them.
        return -1000.0;
    };
    int checked = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // The rounded luminance is needed here: truncation could turn a grey of 60 into 59,
            // and the comparison with 60 would then pick the wrong branch.
            const double want = flatOrChecker(x, y, luminanceOf(input.getRow(y) + x * 4));
            if (want < 0.0)
                continue;
            ++checked;
            ASSERT_NEAR(luminanceOf(output.getRow(y) + x * 4), want, 3.0) << x << ", " << y;
        }
    // Guards against a predicate that skips nearly everything. The rows kept are 64 + 64 + 88 =
    // 216 of 256, well above half.
    EXPECT_GT(checked, side * side / 2);
}

TEST(LocalContrast, InPlaceEqualsSeparateImagesAndAlphaIsKept)
{
    const SxImageRgbaBytes input = texturedImage(200, 150, true, 21);
    SxImageRgbaBytes separate(200, 150);
    SxImageRgbaBytes inPlace = copyOf(input);
    ASSERT_TRUE(enhanceLocalContrast(separate, input, 0.3f, 0.7f, 2.0f, 0.2f, 0.4f));
    ASSERT_TRUE(enhanceLocalContrast(inPlace, inPlace, 0.3f, 0.7f, 2.0f, 0.2f, 0.4f));
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
        {
            // Compares the three colour bytes only, since alpha differs by design: the in-place
            // image keeps its own, and the separate destination keeps the 0 it started with.
            EXPECT_EQ(std::memcmp(inPlace.getRow(y) + x * 4 + 1, separate.getRow(y) + x * 4 + 1, 3), 0);
            ASSERT_EQ(inPlace.getRow(y)[x * 4], contrastAlpha);
            ASSERT_EQ(separate.getRow(y)[x * 4], 0);
        }
}

// Requires byte equality between a run with OpenCV's current thread count and a run held to one
// thread, so the way work is split must not affect rounding.
TEST(LocalContrast, SplitPassesGiveTheSameBytesAsOneThread)
{
    const SxImageRgbaBytes input = texturedImage(700, 500, true, 33);
    SxImageRgbaBytes threaded(700, 500), single(700, 500);
    ASSERT_TRUE(enhanceLocalContrast(threaded, input, 0.5f, 0.8f, 1.0f, 0.0f, 0.45f));
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const bool ran = enhanceLocalContrast(single, input, 0.5f, 0.8f, 1.0f, 0.0f, 0.45f);
    // The thread count is global, so it is restored before the assertion; a failing ASSERT leaves
    // the test at once and would keep later tests on one thread.
    cv::setNumThreads(threads);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(threaded.isEqualTo(single));
}

// Two runs with different sizes and arguments overlap, so working state shared between calls would
// show up as a difference from the runs made alone.
TEST(LocalContrast, RunsOnTwoThreadsMatchRunsOneAfterTheOther)
{
    const SxImageRgbaBytes first = texturedImage(300, 220, true, 1);
    const SxImageRgbaBytes second = texturedImage(260, 300, false, 2);
    SxImageRgbaBytes firstAlone(300, 220), secondAlone(260, 300), firstBeside(300, 220), secondBeside(260, 300);
    ASSERT_TRUE(enhanceLocalContrast(firstAlone, first, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f));
    ASSERT_TRUE(enhanceLocalContrast(secondAlone, second, 1.0f, 0.3f, 1.0f, 0.5f, 0.1f));
    // Each flag is written by one thread and read only after both joins, so no lock is needed.
    bool firstRan = false, secondRan = false;
    std::thread one([&] { firstRan = enhanceLocalContrast(firstBeside, first, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f); });
    std::thread two([&] { secondRan = enhanceLocalContrast(secondBeside, second, 1.0f, 0.3f, 1.0f, 0.5f, 0.1f); });
    one.join();
    two.join();
    ASSERT_TRUE(firstRan && secondRan);
    EXPECT_TRUE(firstBeside.isEqualTo(firstAlone));
    EXPECT_TRUE(secondBeside.isEqualTo(secondAlone));
}

TEST(LocalContrast, WideImagesHoldTheWindowToTheHeight)
{
    // 4000 x 200: W would be 234 but the height holds it to 199; the
    // transposed image has the same window, so the results are transposes.
    const SxImageRgbaBytes wide = texturedImage(4000, 200, true, 4);
    std::unique_ptr<SxImageRgbaBytes> tall(new SxImageRgbaBytes(200, 4000));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 4000; ++x)
            std::memcpy(tall->getRow(x) + y * 4, wide.getRow(y) + x * 4, 4);
    SxImageRgbaBytes wideOut = copyOf(wide);
    SxImageRgbaBytes tallOut = copyOf(*tall);
    ASSERT_TRUE(enhanceLocalContrastDefault(wideOut));
    ASSERT_TRUE(enhanceLocalContrastDefault(tallOut));
    // Checks the test's own transposition exactly before the results are compared.
    ASSERT_TRUE(transposedEqual(wide, *tall, 0));
    // The two images are filtered with rows and columns exchanged, so a difference of up to 2 per
    // byte is accepted.
    EXPECT_TRUE(transposedEqual(wideOut, tallOut, 2));
    // Without this, a call that changed nothing would pass the transpose check.
    EXPECT_FALSE(wideOut.isEqualTo(wide));
}

TEST(LocalContrast, RefusesWhatItCannotRunAndLeavesTheDestination)
{
    const SxImageRgbaBytes input = texturedImage(64, 48, true, 8);
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        // Names the case in failure messages; the five floats follow in the order in which the
        // call takes them.
        const char* what;
        float r, h, t, m, q;
    };
    const Case cases[] = {
        { "radius NaN", nan, 1, 3, 0, 0.45f },  { "HE infinite", 0.5f, inf, 3, 0, 0.45f },
        { "terms NaN", 0.5f, 1, nan, 0, 0.45f }, { "smoother infinite", 0.5f, 1, 3, -inf, 0.45f },
        { "pass-through NaN", 0.5f, 1, 3, 0, nan }, { "terms beyond any use", 0.5f, 1, 1e9f, 0, 0.45f },
        { "negative window", -2.0f, 1, 3, 0, 0.45f },
    };
    for (const Case& c : cases)
    {
        // The destination starts as a copy of the input, so comparing it with the input afterwards
        // shows whether a refused call had written to it.
        SxImageRgbaBytes output = copyOf(input);
        EXPECT_FALSE(enhanceLocalContrast(output, input, c.r, c.h, c.t, c.m, c.q)) << c.what;
        EXPECT_TRUE(output.isEqualTo(input)) << c.what;
    }
    // Finite but extreme arguments either run or are refused untouched.
    const Case extremes[] = {
        { "huge HE value", 0.5f, 1e30f, 3, 0, 0.45f },         { "HE value 2", 0.5f, 2.0f, 3, 0, 0.45f },
        { "huge pass-through", 0.5f, 1, 3, 0, 1e30f },          { "negative pass-through", 0.5f, 1, 3, 0, -1e30f },
        { "huge smoother", 0.5f, 1, 3, 1e30f, 0.45f },
    };
    for (const Case& c : extremes)
    {
        SxImageRgbaBytes output = copyOf(input);
        // Either answer is accepted here; a refusal must still leave the destination as it was.
        if (! enhanceLocalContrast(output, input, c.r, c.h, c.t, c.m, c.q))
        {
            EXPECT_TRUE(output.isEqualTo(input)) << c.what;
        }
    }
    // A destination of another size and an image without pixels must both be refused.
    SxImageRgbaBytes otherSize(32, 48), empty;
    EXPECT_FALSE(enhanceLocalContrast(otherSize, input, 0.5f, 1, 3, 0, 0.45f));
    EXPECT_FALSE(enhanceLocalContrastDefault(empty));

    // Settings the engine does not offer.
    LocalContrastSettings settings;
    // Starts from settings that fit the image, so that each refusal below comes from the one field
    // changed.
    ASSERT_TRUE(localContrastSettingsFor(settings, 64, 48, 0.5f, 1, 3, 0, 0.45f));
    for (const std::function<void(LocalContrastSettings&)>& change :
         std::vector<std::function<void(LocalContrastSettings&)>> {
             [](LocalContrastSettings& s) { s.diagnosticMode = LocalContrastSettings::rawSineField; },
             [](LocalContrastSettings& s) { s.twoBytePrecision = 1; },
             [](LocalContrastSettings& s) { s.filterKind = LocalContrastSettings::biasedDiffusion; },
             [](LocalContrastSettings& s) { s.windowSource = LocalContrastSettings::windowsFromList; },
             [](LocalContrastSettings& s) { s.windowWidth = 64; }, // wider than the image
         })
    {
        // A fresh copy per change keeps the changes from adding up.
        LocalContrastSettings changed = settings;
        change(changed);
        SxImageRgbaBytes output = copyOf(input);
        EXPECT_FALSE(runLocalContrast(changed, output, input));
        EXPECT_TRUE(output.isEqualTo(input));
    }
}

TEST(LocalContrastSeries, SquareWaveCoefficientsAndTheSelfCancellingLine)
{
    for (int k = 1; k <= 45; ++k)
    {
        // With f = 0 the integral used further down reduces to 2 / ((k - 0.5) pi), which is 4 /
        // (pi (2k - 1)): 1.2732 for k = 1 and 0.4244 for k = 2. The error is relative because the
        // values shrink with k.
        const double expected = 4.0 / (M_PI * (2 * k - 1));
        EXPECT_LT(std::abs(heSeriesCoefficient(k, 0.0) / expected - 1.0), 1e-5) << k;
    }
    // f = 1 is the straight line: with P = 1 the corrected coefficients vanish.
    LocalContrastSettings settings;
    ASSERT_TRUE(localContrastSettingsFor(settings, 512, 512, 0.5f, 0.0f, 3.0f, 0.0f, 0.0f));
    // The arrays must exist before the build fills them. Terms are numbered from 1, so index 0 is
    // not looked at.
    settings.allocateTermArrays();
    ASSERT_TRUE(buildLocalContrastCoefficients(settings));
    for (int k = 1; k <= 45; ++k)
        EXPECT_LT(std::abs(settings.seriesCoefficients[(size_t) k]), 1e-5) << k;
    // One term stays active even when the coefficients vanish; the count does not fall to 0.
    EXPECT_EQ(settings.activeTerms, 1);
    // Between the two the tail of the continued fraction matters.
    for (int k = 2; k <= 6; ++k)
    {
        const double f = 0.5;
        double integral = 0.0;
        const int steps = 200000;
        for (int i = 0; i < steps; ++i)
        {
            // Sampling at the middle of each step avoids x = 0, where the square root has an
            // infinite slope, and gives the integral closely enough for the 1e-6 tolerance.
            const double x = (i + 0.5) / steps;
            integral += std::pow(x, f) * std::sin((k - 0.5) * M_PI * x) / steps;
        }
        EXPECT_NEAR(heSeriesCoefficient(k, f), std::pow(2.0, f + 1.0) * integral, 1e-6) << k;
    }
}

// Adding magnitudes from the last term backwards, the count is the first term at which the sum
// reaches 0.0025. In the first case 0.0001 + 0.001 + 0.002 = 0.0031 gets there at term 4. In the
// second, terms 4 to 6 add up to only 0.0016, so term 3 is the answer. The third shows that a
// negative add-back value counts by its size, and the last that the result is at least 1.
TEST(LocalContrastSeries, ActiveCountIsWhereTheTailReachesTheTolerance)
{
    LocalContrastSettings settings;
    settings.termCount = 6;
    settings.coefficientTolerance = 0.0025f;
    settings.allocateTermArrays();
    struct Case
    {
        std::vector<double> series, addBack;
        int active;
    };
    const std::vector<Case> cases = {
        { { 0.5, 0.1, 0.01, 0.002, 0.001, 0.0001 }, { 0, 0, 0, 0, 0, 0 }, 4 },
        { { 0.5, 0.1, 0.01, 0.001, 0.0005, 0.0001 }, { 0, 0, 0, 0, 0, 0 }, 3 },
        { { 0.5, 0.1, 0.01, 0.001, 0.0005, 0.0001 }, { 0, 0, 0, 0, 0, -0.003 }, 6 },
        { { 0.001, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, 1 },
    };
    for (const Case& c : cases)
    {
        for (int k = 1; k <= 6; ++k)
        {
            // The case lists start at 0 and the term arrays at 1. All six terms are overwritten,
            // so nothing is left from the previous case.
            settings.seriesCoefficients[(size_t) k] = c.series[(size_t) k - 1];
            settings.addBackCoefficients[(size_t) k] = c.addBack[(size_t) k - 1];
        }
        EXPECT_EQ(activeTermCount(settings), c.active);
    }
}

TEST(LocalContrastReport, VerboseRunsDescribeThemselvesOnTheErrorStream)
{
    const SxImageRgbaBytes image = texturedImage(128, 96, true, 3);
    LocalContrastSettings settings;
    ASSERT_TRUE(localContrastSettingsFor(settings, 128, 96, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f));
    settings.verbose = 1;
    const std::string report = capturedReport(settings, image);
    LocalContrastSettings built = settings;
    // The coefficients are built on a separate copy to learn the active count the report should
    // print, so the test does not hard-code it.
    built.allocateTermArrays();
    ASSERT_TRUE(buildLocalContrastCoefficients(built));
    const std::string tolerance =
        "Coefficient tolerance 0.002500; active terms " + std::to_string(built.activeTerms) + ".\n";
    const std::string filtering = "\nWindow filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n";
    // The printed HE factor is f, which is 0 for h = 1, and the pass-through factor is 1 - 0.45 =
    // 0.55.
    for (const std::string& line : { std::string("HE factor: 0.000000.\n"),
                                     std::string("Colour input; colour output.\nStandard precision process.\n"),
                                     std::string("Hamming windowing of HE series.\n"),
                                     std::string("Prescale: 1.000000\tInput offset: 127.500000.\n"),
                                     std::string("Pass-thru, factor 0.550000.\n"), tolerance, filtering })
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
    // The position matters too: the tolerance line must come before the filtering section.
    EXPECT_LT(report.find(tolerance), report.find(filtering));
    EXPECT_GT(built.activeTerms, 10);

    // With the flag off, the same run must leave the error stream empty.
    settings.verbose = 0;
    EXPECT_EQ(capturedReport(settings, image), "");
}
