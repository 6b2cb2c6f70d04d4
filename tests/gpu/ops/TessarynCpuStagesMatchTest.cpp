/*
 * Checks CPU versions of image stages against the GPU filters for the same work, byte by byte.
 * Both tests are driven by tables: a row names a stage, gives its GPU result or a way to render
 * it, its CPU function, and the largest and mean difference allowed. The loop draws the stage both
 * ways, measures with stageDifference, prints the figures and then checks them. The orientation
 * stages must agree exactly, while the Lab conversions may be one level off. Both tests skip in
 * noegl mode, since they need a GL context.
 */
#include "OpsTestSupport.h"

#include "gpu/filters/GPUImageBlurTensors.h"
#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/filters/GPUImageGaussianBlur.h"
#include "gpu/filters/GPUImageGetTensors.h"
#include "gpu/filters/GPUImageGetTensorsAngle.h"
#include "imaging/effect/detail/SxTessarynCpuBlurs.h"
#include "imaging/effect/detail/SxTessarynCpuColour.h"
#include "imaging/effect/detail/SxTessarynCpuTensors.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

// The orientation field's stages one by one: each CPU stage and its GPU
// filter read the same input (the GPU's output of the stage before), so a
// difference belongs to that stage alone.
namespace
{
    // The cv::Mat shares the raster's pixels instead of copying them, so the raster must outlive
    // it. No step is passed, so OpenCV takes the rows to be width * 4 bytes apart, without
    // padding.
    cv::Mat wrapRaster(const SxImageRgbaBytes& image)
    {
        return cv::Mat(image.height, image.width, CV_8UC4, image.getPixels());
    }

    // Differences are in byte levels, 0 to 255. The defaults describe two equal images.
    struct StageDifference
    {
        int largest = 0;
        double mean = 0.0;
        double differing = 0.0; // share of colour bytes that differ
    };

    // Loops over the size of a, so b must be at least as large. Byte 0 of a pixel, the alpha, is
    // left out of the figures. One byte off by 3 among 300 gives largest 3, mean 0.01 and
    // differing 0.0033.
    StageDifference stageDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        StageDifference d;
        long long sum = 0, count = 0, differing = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 1; c < 4; ++c)
                {
                    const int delta = std::abs((int) a.getRow(y)[x * 4 + c] - (int) b.getRow(y)[x * 4 + c]);
                    d.largest = std::max(d.largest, delta);
                    sum += delta;
                    differing += delta != 0 ? 1 : 0;
                    ++count;
                }
        // With an empty image count stays 0; dividing by at least 1 then gives 0 rather than NaN.
        d.mean = (double) sum / (double) std::max(count, 1LL);
        d.differing = (double) differing / (double) std::max(count, 1LL);
        return d;
    }

    // These helpers use EXPECT_TRUE because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one. A failed setup is reported, but the test goes
    // on with the filter.
    NodePtr<GPUImageGaussianBlur> makePreBlur(float radius)
    {
        NodePtr<GPUImageGaussianBlur> blur(new GPUImageGaussianBlur());
        EXPECT_TRUE(blur->setParameters(radius, 2, false));
        return blur;
    }

    NodePtr<GPUImageGetTensors> makeTensors()
    {
        NodePtr<GPUImageGetTensors> tensors(new GPUImageGetTensors());
        tensors->useProgramCache = true;
        EXPECT_TRUE(tensors->initialize());
        return tensors;
    }

    NodePtr<GPUImageBlurTensors> makeTensorBlur(float spread, int runs)
    {
        NodePtr<GPUImageBlurTensors> blur(new GPUImageBlurTensors());
        blur->useProgramCache = true;
        EXPECT_TRUE(blur->initialize());
        EXPECT_TRUE(blur->setBlurSpread(spread));
        blur->setIterations(runs);
        return blur;
    }

    NodePtr<GPUImageGetTensorsAngle> makeAngle()
    {
        NodePtr<GPUImageGetTensorsAngle> angle(new GPUImageGetTensorsAngle());
        EXPECT_TRUE(angle->initialize());
        return angle;
    }

    // One row of the table. The cpu function gets an empty Mat to fill, and largest and mean are
    // inclusive upper limits on the difference.
    struct Stage
    {
        const char* name;
        std::function<RasterPtr(const SxImageRgbaBytes&)> gpu;
        std::function<void(const cv::Mat&, cv::Mat&)> cpu;
        int largest;
        double mean;
    };
}

TEST(TessarynCpuStagesMatch, EachOrientationStageDrawsWhatItsGpuFilterDraws)
{
    if (gpuTestMode() == "noegl")
        GTEST_SKIP() << "no EGL";

    // The effect's own settings: a pre-blur of radius 1, a tensor blur of 15.
    constexpr float preBlurRadius = 1.0f, tensorSpread = 0.75f;
    constexpr int tensorRuns = 2;
    // The lambdas run later, inside the loop, and those that capture do so by reference; the
    // constants above live to the end of the test, so this holds.
    const Stage stages[] = {
        { "pre-blur",
          [&](const SxImageRgbaBytes& in) {
              auto blur = makePreBlur(preBlurRadius);
              return renderOnce(in, blur.get(), blur.get());
          },
          [&](const cv::Mat& in, cv::Mat& out) {
              cv::Mat scratch, channel;
              // The blur works on out itself. Copying first keeps the input unchanged, which
              // matters because in shares its pixels with the input raster.
              in.copyTo(out);
              // The 2 and the false repeat what makePreBlur passes to setParameters; change both
              // places together, or the two sides blur differently.
              blurByPasses(out, gaussianBlurPasses(preBlurRadius, 2), false, scratch, channel);
          },
          0, 0.0 },
        { "tensors",
          [](const SxImageRgbaBytes& in) {
              auto tensors = makeTensors();
              return renderOnce(in, tensors.get(), tensors.get());
          },
          [](const cv::Mat& in, cv::Mat& out) { computeTensorImage(in, out); }, 0, 0.0 },
        { "tensor blur",
          [&](const SxImageRgbaBytes& in) {
              auto blur = makeTensorBlur(tensorSpread, tensorRuns);
              return renderOnce(in, blur.get(), blur.get());
          },
          [&](const cv::Mat& in, cv::Mat& out) {
              cv::Mat scratch;
              in.copyTo(out);
              blurTensorImage(out, tensorSpread, tensorRuns, scratch);
          },
          0, 0.0 },
        { "orientation",
          [](const SxImageRgbaBytes& in) {
              auto angle = makeAngle();
              return renderOnce(in, angle.get(), angle.get());
          },
          [](const cv::Mat& in, cv::Mat& out) { computeOrientationImage(in, out); }, 0, 0.0 },
    };

    RasterPtr input = makePhotoLikeImage(360, 270, 12, 7);
    for (const Stage& stage : stages)
    {
        SCOPED_TRACE(stage.name);
        RasterPtr onGpu;
        {
            // The session covers the GPU half alone and ends before the CPU stage runs; the raster
            // it produced is declared outside the block so that it survives.
            GpuTestSession session;
            ASSERT_TRUE(makeSharedGLContextCurrent());
            onGpu = stage.gpu(*input);
        }
        ASSERT_NE(onGpu, nullptr);
        RasterPtr onCpu = copyOf(*input);
        cv::Mat drawn;
        stage.cpu(wrapRaster(*input), drawn);
        // copyTo reallocates a destination whose size or type differs. The result reaches onCpu's
        // pixels because drawn has the same size and type as the wrapped raster; otherwise it
        // would land in a temporary Mat and be lost.
        drawn.copyTo(wrapRaster(*onCpu));

        const StageDifference d = stageDifference(*onGpu, *onCpu);
        // Printed before the checks, so the figures appear for a passing stage too.
        std::printf("CPU against GPU, stage %s: largest %d, mean %.4f levels, %.2f %% of bytes differ\n", stage.name,
                    d.largest, d.mean, 100.0 * d.differing);
        EXPECT_LE(d.largest, stage.largest);
        EXPECT_LE(d.mean, stage.mean);
        // Feeds the GPU output to the next stage, so a CPU deviation is not carried on. The old
        // input is released here, after the last Mat wrapping it has gone.
        input = std::move(onGpu);
    }
}

namespace
{
    // Every colour of bytes 1..3 once, opaque: 4096 x 4096 pixels.
    RasterPtr makeEveryColourImage()
    {
        RasterPtr image(new SxImageRgbaBytes(4096, 4096));
        for (int y = 0; y < 4096; ++y)
        {
            uint8_t* row = image->getRow(y);
            for (int x = 0; x < 4096; ++x)
            {
                // Numbers the pixels 0 to 2^24 - 1 in reading order and splits the number over
                // three bytes: x = 5, y = 1 gives 4101 = 0x001005, stored as 0x00, 0x10, 0x05.
                const uint32_t colour = (uint32_t) y * 4096u + (uint32_t) x;
                row[x * 4] = 255;
                row[x * 4 + 1] = (uint8_t) (colour >> 16);
                row[x * 4 + 2] = (uint8_t) (colour >> 8);
                row[x * 4 + 3] = (uint8_t) colour;
            }
        }
        return image;
    }

    // Runs a conversion filter in a session of its own, which is over by the time the caller has
    // the raster. The caller checks the result for null.
    template <typename Conversion>
    RasterPtr convertOnGpu(const SxImageRgbaBytes& image)
    {
        GpuTestSession session;
        EXPECT_TRUE(makeSharedGLContextCurrent());
        NodePtr<Conversion> conversion(new Conversion());
        EXPECT_TRUE(conversion->initialize());
        return renderOnce(image, conversion.get(), conversion.get());
    }
}

// The Lab round trip of the strokes over every byte triple, each way from
// the same input.
TEST(TessarynCpuStagesMatch, LabConversionsOfEveryColour)
{
    if (gpuTestMode() == "noegl")
        GTEST_SKIP() << "no EGL";
    RasterPtr every = makeEveryColourImage();
    struct Case
    {
        const char* name;
        RasterPtr onGpu;
        void (*cpu)(const cv::Mat&, cv::Mat&);
        int largest;
        double mean;
    };
    // Both GPU conversions run while this table is being built, before any CPU work. The image has
    // 3 * 2^24 = 50,331,648 colour bytes, so a mean of 0.0001 lets about 5,033 of them be one
    // level off.
    Case cases[] = {
        // A few colours in a million land a power's last bit apart.
        { "to Lab", convertOnGpu<GPUImageRGBToLabColorConversion>(*every), convertRgbToStrokeLab, 1, 0.0001 },
        { "from Lab", convertOnGpu<GPUImageLabToRGBColorConversion>(*every), convertStrokeLabToRgb, 1, 0.0001 },
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.onGpu, nullptr);
        RasterPtr onCpu = copyOf(*every);
        cv::Mat drawn;
        c.cpu(wrapRaster(*every), drawn);
        drawn.copyTo(wrapRaster(*onCpu));
        const StageDifference d = stageDifference(*c.onGpu, *onCpu);
        std::printf("CPU against GPU, %s of every colour: largest %d, mean %.5f levels, %.3f %% of bytes differ\n",
                    c.name, d.largest, d.mean, 100.0 * d.differing);
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
    }
}
