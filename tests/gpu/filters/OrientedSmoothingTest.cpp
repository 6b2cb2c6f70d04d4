#include "FilterTestImages.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/GPUImageEdgeFlow.h"
#include "imaging/effect/SxOrientationEncoding.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    constexpr double quarterTurn = 3.14159265358979323846 / 2.0;

    // The orientation image that the structure-tensor chain makes of the image.
    RasterPtr orientationOf(const SxImageRgbaBytes& image)
    {
        auto guide = copyOf(image);
        EXPECT_TRUE(computeStructureTensorAngles(*guide, 1.0f, 12.0f, true));
        return guide;
    }

    // An orientation image written by the real encoder from a direction field
    // given in normalised coordinates (0..1 across the image).
    RasterPtr encodedField(int width, int height, const std::function<double(double, double)>& angleAt)
    {
        auto field = makeFilledImage(width, height, 255, 0, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                encodeOrientationPixel(field->getRow(y) + x * 4,
                                       (float) angleAt((x + 0.5) / width, (y + 0.5) / height), 1.0f, 0.5f);
        return field;
    }

    RasterPtr smoothed(const SxImageRgbaBytes& image, SxImageRgbaBytes& guide, float length, float scale)
    {
        NodePtr<GPUImageAnisotropicSmooth> smooth(new GPUImageAnisotropicSmooth());
        EXPECT_TRUE(smooth->initWithOrientation(&guide, length, scale));
        auto result = copyOf(image);
        EXPECT_TRUE(runTiledFilterChain(*result, TestFilterChain(smooth.get(), smooth.get(), 0.0f), 2000));
        return result;
    }

    RasterPtr filtered(const SxImageRgbaBytes& image, GPUImageFilter& filter)
    {
        auto result = copyOf(image);
        EXPECT_TRUE(runTiledFilterChain(*result, TestFilterChain(&filter, &filter, 0.0f), 2000));
        return result;
    }

    struct ColumnStatistics
    {
        double noiseVariance = 0.0; // mean over the columns of the variance down each column
        double stripeContrast = 0.0; // highest column mean less the lowest
    };

    // Green channel, a margin left out on every side.
    ColumnStatistics columnStatistics(const SxImageRgbaBytes& image, int margin)
    {
        ColumnStatistics stats;
        double lowest = 1.0e9, highest = -1.0e9;
        int columns = 0;
        for (int x = margin; x < image.width - margin; ++x)
        {
            double sum = 0.0, squares = 0.0;
            int count = 0;
            for (int y = margin; y < image.height - margin; ++y)
            {
                const double v = channelAt(image, x, y, 2);
                sum += v;
                squares += v * v;
                ++count;
            }
            const double mean = sum / count;
            stats.noiseVariance += squares / count - mean * mean;
            lowest = std::min(lowest, mean);
            highest = std::max(highest, mean);
            ++columns;
        }
        stats.noiseVariance /= columns;
        stats.stripeContrast = highest - lowest;
        return stats;
    }

    int worstDifferenceInside(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int margin)
    {
        int worst = 0;
        for (int y = margin; y < a.height - margin; ++y)
            for (int x = margin; x < a.width - margin; ++x)
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(channelAt(a, x, y, c) - channelAt(b, x, y, c)));
        return worst;
    }

    bool alphaKept(const SxImageRgbaBytes& result, const SxImageRgbaBytes& original)
    {
        for (int y = 0; y < original.height; ++y)
            for (int x = 0; x < original.width; ++x)
                if (channelAt(result, x, y, 0) != channelAt(original, x, y, 0))
                    return false;
        return true;
    }
}

// Vertical stripes with noise: smoothing along the guide averages the noise
// down the columns and keeps the stripes across them; a longer length or a
// larger document scale averages over a longer track.
TEST(GpuOrientedSmoothing, SmoothsAlongTheStripesAndKeepsThemApart)
{
    GpuTestSession session;
    const int margin = 12;
    const auto stripes = makeStripeImage(96, 72, quarterTurn, 24.0, 30.0, 17);
    const auto guide = orientationOf(*stripes);
    const auto before = columnStatistics(*stripes, margin);
    ASSERT_GT(before.noiseVariance, 200.0);

    const auto at8 = columnStatistics(*smoothed(*stripes, *guide, 8.0f, 1.0f), margin);
    EXPECT_LE(at8.noiseVariance, before.noiseVariance / 2.0);
    EXPECT_NEAR(at8.stripeContrast, before.stripeContrast, before.stripeContrast * 0.1);

    const auto at16 = columnStatistics(*smoothed(*stripes, *guide, 16.0f, 1.0f), margin);
    EXPECT_LT(at16.noiseVariance, at8.noiseVariance * 0.8);
    EXPECT_NEAR(at16.stripeContrast, before.stripeContrast, before.stripeContrast * 0.1);
}

// A track is the length in steps of the document scale: a spike spreads half
// the length times the scale each way along the guide, and not across it.
TEST(GpuOrientedSmoothing, ReachGrowsWithLengthAndDocumentScale)
{
    GpuTestSession session;
    const int size = 41, c = 20;
    const auto spike = makeSpikeImage(size, size, c, c);
    const auto guide = encodedField(size, size, [](double, double) { return quarterTurn; }); // down the columns

    auto reachDown = [&](float length, float scale) {
        const auto result = smoothed(*spike, *guide, length, scale);
        int reach = 0;
        for (int d = 1; d <= c; ++d)
            if (channelAt(*result, c, c + d, 1) > 0 && channelAt(*result, c, c - d, 1) > 0)
                reach = d;
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                if (x == c)
                    continue;
                EXPECT_EQ(channelAt(*result, x, y, 1), 0) << "across the guide at " << x << ", " << y;
            }
        }
        return reach;
    };

    EXPECT_EQ(reachDown(8.0f, 1.0f), 4);
    EXPECT_EQ(reachDown(16.0f, 1.0f), 8);
    EXPECT_EQ(reachDown(8.0f, 2.0f), 8);
    EXPECT_EQ(reachDown(0.4f, 1.0f), 1); // a length below 1 is one step
}

// The guide is sampled in normalised coordinates: one at half the size of the
// image steers the smoothing as the full-size one does.
TEST(GpuOrientedSmoothing, HalfSizeGuideSteersAsTheFullSizeOne)
{
    GpuTestSession session;
    const auto angleAt = [](double u, double) { return 0.5 + 0.5 * u; };
    const auto image = makeStripeImage(96, 64, 0.75, 20.0, 0.0, 1);
    const auto fullGuide = encodedField(96, 64, angleAt);
    const auto halfGuide = encodedField(48, 32, angleAt);

    const auto full = smoothed(*image, *fullGuide, 8.0f, 1.0f);
    const auto half = smoothed(*image, *halfGuide, 8.0f, 1.0f);
    EXPECT_FALSE(sameBytes(*full, *image));
    EXPECT_LE(worstDifferenceInside(*full, *half, 6), 2);
    EXPECT_TRUE(alphaKept(*full, *image));
}

// Smoothing keeps alpha and leaves a flat colour flat.
TEST(GpuOrientedSmoothing, KeepsAlphaAndFlatColour)
{
    GpuTestSession session;
    auto image = makeNoiseImage(40, 30, 9);
    const auto guide = encodedField(40, 30, [](double u, double v) { return 3.0 * u + v; });
    EXPECT_TRUE(alphaKept(*smoothed(*image, *guide, 6.0f, 1.0f), *image));

    const auto flat = makeFilledImage(40, 30, 255, 30, 140, 250);
    EXPECT_LE(maxByteDifference(*smoothed(*flat, *guide, 6.0f, 1.5f), *flat), 1);
}

// A pass count of 0 or 1 draws one pass. Four passes run the pass indices 0
// to 3, which the shader tells apart only by their parity, so they equal two
// runs of two passes; each pass reads the one before.
TEST(GpuEdgeFlow, PassCountIsTheNumberOfPassesDrawn)
{
    GpuTestSession session;
    const auto image = makeNoiseImage(48, 40, 21);
    const auto guide = encodedField(48, 40, [](double u, double v) { return 0.3 + u + 0.5 * v; });

    auto flowResult = [&](const SxImageRgbaBytes& input, int passes) {
        NodePtr<GPUImageEdgeFlow> flow(new GPUImageEdgeFlow());
        EXPECT_TRUE(flow->initWithOrientation(guide.get(), 6.0f, passes, 1.0f));
        return filtered(input, *flow);
    };

    const auto one = flowResult(*image, 1);
    EXPECT_TRUE(sameBytes(*flowResult(*image, 0), *one));
    EXPECT_FALSE(sameBytes(*one, *image));
    EXPECT_TRUE(alphaKept(*one, *image));

    const auto two = flowResult(*image, 2);
    const auto four = flowResult(*image, 4);
    EXPECT_FALSE(sameBytes(*two, *one));
    EXPECT_FALSE(sameBytes(*four, *two));
    EXPECT_LE(maxByteDifference(*four, *flowResult(*two, 2)), 1);

    // Repeated passes keep averaging: the noise falls with every pair.
    const auto spread = [](const SxImageRgbaBytes& r) { return columnStatistics(r, 6).noiseVariance; };
    EXPECT_LT(spread(*four), spread(*two));
}

// Tracks run across a vertical step that the edge map marks. A small SIGMA
// stops them at the edge, so the dark side stays dark; a large SIGMA lets
// them through, and the dark side takes in the bright one.
TEST(GpuEdgeFlow, EdgeAwareSigmaDecidesHowMuchCrossesAnEdge)
{
    GpuTestSession session;
    const int width = 40, height = 16, edge = 20;
    auto image = makeStepImage(width, height, edge, 50, 200);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->getRow(y)[x * 4] = 180; // alpha
    const auto guide = encodedField(width, height, [](double, double) { return 0.0; }); // tracks along x

    SxImageAlphaByte edges(width, height);
    for (int y = 0; y < height; ++y)
        edges.getRowPointer(y)[edge] = 255;

    auto darkSideNearEdge = [&](float sigma) {
        NodePtr<GPUImageEdgeFlowEdgeAware> flow(new GPUImageEdgeFlowEdgeAware());
        EXPECT_TRUE(flow->initWithOrientation(guide.get(), &edges, 8.0f, sigma, 1.0f));
        const auto result = filtered(*image, *flow);
        EXPECT_TRUE(alphaKept(*result, *image));
        return channelAt(*result, edge - 2, height / 2, 1);
    };

    const int stopped = darkSideNearEdge(0.05f);
    const int partly = darkSideNearEdge(0.6f);
    const int through = darkSideNearEdge(100.0f);
    EXPECT_LE(stopped, 51);
    EXPECT_GT(partly, stopped + 5);
    EXPECT_GT(through, partly + 5);
    // Nearly an unweighted track: 3 of its 9 samples lie on the bright side.
    EXPECT_NEAR(through, (6 * 50 + 3 * 200) / 9, 3);

    // An edge map at another size is stretched over the image as well.
    SxImageAlphaByte smallEdges(width / 4, height / 4);
    for (int y = 0; y < smallEdges.height; ++y)
        smallEdges.getRowPointer(y)[edge / 4] = 255;
    NodePtr<GPUImageEdgeFlowEdgeAware> flow(new GPUImageEdgeFlowEdgeAware());
    ASSERT_TRUE(flow->initWithOrientation(guide.get(), &smallEdges, 8.0f, 0.05f, 1.0f));
    EXPECT_LT(channelAt(*filtered(*image, *flow), edge - 2, height / 2, 1), through);
}
