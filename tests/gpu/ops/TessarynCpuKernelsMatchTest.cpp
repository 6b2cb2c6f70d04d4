/*
 * Runs a table of image operations twice, once on the GPU and once on the CPU, and holds the
 * colour differences to limits set per entry. Each entry carries two functions that edit an image
 * in place; the loop gives each a fresh copy of the same photo, then measures and checks the
 * largest and the mean difference. The stroke entries also share one angle field, made on the GPU
 * before the table.
 */
#include "OpsTestSupport.h"

#include "gpu/ops/BlendOps.h"
#include "gpu/ops/ColourOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/UnsharpMaskOps.h"
#include "imaging/effect/SxTessarynCpuKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

// Each CPU kernel against its GPU operation on one photo-like image, with
// the product effect's own settings: the differences are printed (largest
// and mean colour difference in levels). The kernels read and round as the
// rasteriser does, so most match byte for byte; the stroke passes keep a
// few pixels whose sample positions, stepped along the field in the GPU's
// normalised coordinates, land on the other side of a filtering weight.
namespace
{
    // Both functions change the image they get and return false on failure. Limits of 0 and 0.0
    // ask for equal colour bytes; alpha is not measured.
    struct MatchCase
    {
        const char* name;
        std::function<bool(SxImageRgbaBytes&)> gpu;
        std::function<bool(SxImageRgbaBytes&)> cpu;
        int largest;   // the largest colour difference allowed
        double mean;   // the mean colour difference allowed
    };

    struct Measured
    {
        int largest = 0;
        double mean = 0.0;
    };

    Measured colourDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // Byte 0, alpha, is skipped. The first image's size drives the loops, so the second must
        // be as large; the caller asserts that first. The mean is per channel value: with 360 x
        // 270 x 3 = 291600 values, a mean of 0.01 allows differences adding up to 2916 levels.
        Measured m;
        long long sum = 0, count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 1; c < 4; ++c)
                {
                    const int d = std::abs((int) a.getRow(y)[x * 4 + c] - (int) b.getRow(y)[x * 4 + c]);
                    m.largest = std::max(m.largest, d);
                    sum += d;
                    ++count;
                }
        m.mean = count > 0 ? (double) sum / (double) count : 0.0;
        return m;
    }

    constexpr float passScale = 1.0f;
    // The leading 0 belongs to alpha; the other three are the Rec. 709 weights of red, green and
    // blue. At namespace scope, lambdas without captures can use the array.
    const float lumaWeights[4] = { 0.0f, 0.2126f, 0.7152f, 0.0722f };
}

TEST(TessarynCpuKernelsMatch, EachKernelDrawsWhatItsGpuOperationDraws)
{
    if (gpuTestMode() == "noegl")
        GTEST_SKIP() << "no EGL";

    const RasterPtr photo = makePhotoLikeImage(360, 270, 12, 7);
    // Starts as a copy of the photo and is turned into angles in place. Both sides of the stroke
    // entries read this one field, so a difference between them comes from the strokes and not
    // from the angles.
    RasterPtr field = copyOf(*photo);
    {
        GpuTestSession session;
        ASSERT_TRUE(computeStructureTensorAngles(*field, 1.0f, 15.0f, false));
    }
    // A third of the photo's size each way, so the lighten entry also compares how a top image of
    // another size is handled.
    const RasterPtr top = makePhotoLikeImage(120, 90, 30, 3);
    const float angles[4] = { -0.4f, 0.3f, 1.1f, 2.4f };
    const auto stroke = [&](SxImageRgbaBytes& image, bool onCpu) {
        // The passes write to a second image while the first is their input; the result is copied
        // back only after success, which gives the in-place form the table needs.
        SxImageRgbaBytes result(image.width, image.height);
        const auto run = onCpu ? renderStrokePassesCpu : renderStrokePassesGpu;
        const SxStrokePassSettings settings { 5.5f, 13.125f * passScale, 1.5f * passScale, 1.638f,
                                              7.5f * passScale, 0.75f, passScale };
        if (! run(result, image, *field, angles, 4, settings))
            return false;
        image.copyPixelsFrom(result);
        return true;
    };

    const MatchCase cases[] = {
        { "structure tensor angles", [](SxImageRgbaBytes& i) { return computeStructureTensorAngles(i, 1.0f, 15.0f, false); },
          [](SxImageRgbaBytes& i) { return computeStructureTensorAnglesCpu(i, 1.0f, 15.0f, false); }, 0, 0.0 },
        { "channel unsharp mask", [](SxImageRgbaBytes& i) { return applyUnsharpMaskChannelGpu(i, 6.0f, 1.2f, 0.4f, 0.4f); },
          [](SxImageRgbaBytes& i) { return applyUnsharpMaskChannelCpu(i, 6.0f, 1.2f, 0.4f, 0.4f); }, 3, 0.001 },
        { "unsharp mask", [](SxImageRgbaBytes& i) { return applyUnsharpMaskGpu(i, 3.0f, 1.6f); },
          [](SxImageRgbaBytes& i) { return applyUnsharpMaskCpu(i, 3.0f, 1.6f); }, 0, 0.0 },
        { "unsharp mask, wide", [](SxImageRgbaBytes& i) { return applyUnsharpMaskGpu(i, 60.0f, 0.8f); },
          [](SxImageRgbaBytes& i) { return applyUnsharpMaskCpu(i, 60.0f, 0.8f); }, 0, 0.0 },
        { "one stroke pass",
          [&](SxImageRgbaBytes& i) {
              SxImageRgbaBytes r(i.width, i.height);
              const bool ok = renderStrokePassGpu(r, i, *field, 0.7f,
                                                  SxStrokePassSettings { 5.5f, 13.125f, 1.5f, 1.638f,
                                                                         7.5f, 0.75f, 1.0f });
              i.copyPixelsFrom(r);
              return ok;
          },
          [&](SxImageRgbaBytes& i) {
              SxImageRgbaBytes r(i.width, i.height);
              const bool ok = renderStrokePassCpu(r, i, *field, 0.7f,
                                                  SxStrokePassSettings { 5.5f, 13.125f, 1.5f, 1.638f,
                                                                         7.5f, 0.75f, 1.0f });
              i.copyPixelsFrom(r);
              return ok;
          },
          8, 0.01 },
        { "stroke passes", [&](SxImageRgbaBytes& i) { return stroke(i, false); },
          [&](SxImageRgbaBytes& i) { return stroke(i, true); }, 8, 0.01 },
        { "lighten", [&](SxImageRgbaBytes& i) { return blendLightenGpu(i, *top, 0.9f); },
          [&](SxImageRgbaBytes& i) { return blendLightenCpu(i, *top, 0.9f); }, 0, 0.0 },
        { "saturation contrast gamma",
          [](SxImageRgbaBytes& i) { return applySaturateContrastGammaGpu(i, 1.3f, 0.15f, 0.25f, lumaWeights); },
          [](SxImageRgbaBytes& i) { return applySaturateContrastGammaCpu(i, 1.3f, 0.15f, 0.25f, lumaWeights); }, 1,
          0.001 },
    };

    for (const MatchCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RasterPtr onGpu = copyOf(*photo), onCpu = copyOf(*photo);
        {
            // The session's scope ends before the CPU kernel runs, so the kernel has to work
            // without one.
            GpuTestSession session;
            ASSERT_TRUE(c.gpu(*onGpu));
        }
        ASSERT_TRUE(c.cpu(*onCpu));
        ASSERT_EQ(onGpu->width, onCpu->width);
        ASSERT_EQ(onGpu->height, onCpu->height);
        const Measured m = colourDifference(*onGpu, *onCpu);
        std::printf("CPU against GPU, %s: largest %d, mean %.4f levels\n", c.name, m.largest, m.mean);
        // Keeps the figure in the test report as well as in the printed line.
        RecordProperty(std::string(c.name) + " largest", m.largest);
        EXPECT_LE(m.largest, c.largest);
        EXPECT_LE(m.mean, c.mean);
    }
}
