/*
 * Runs the Tessaryn CPU kernels on small painted rasters and checks their results against facts
 * known beforehand: a copy taken before the call, a second route to the same picture, or a value
 * worked out by hand. Painters build the inputs, a table of kernel runs lets one loop drive
 * several kernels alike, and a byte difference judges the outcome. The kernels share state that
 * outlives a call: a pending operation error, OpenCV's thread count, an override of the band
 * height and the kept working rasters. Tests that touch this state clear it first, restore it
 * afterwards or hold it in a scope, so that the order in which they run does not matter.
 */
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "imaging/blend/SxBlendRefusals.h"
#include "imaging/blur/SxUnsharpMaskSettings.h"
#include "imaging/effect/SxOrientationEncoding.h"
#include "imaging/effect/SxStrokePassPlan.h"
#include "imaging/effect/SxStructureTensorPlan.h"
#include "imaging/effect/SxTessarynCpuKernels.h"
#include "imaging/tone/SxColourAdjustmentChecks.h"
#include "tests/imaging/effect/CpuBandRowsOverride.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr double pi = 3.14159265358979323846;
    // One weight per byte of a pixel in memory order, alpha first, so alpha adds nothing to the
    // grey. The three colour weights sum to 1, which keeps a neutral grey at its own level.
    const float lumaWeights[4] = { 0.0f, 0.299f, 0.587f, 0.114f };

    using Raster = std::unique_ptr<SxImageRgbaBytes>;

    // Calls paint once per pixel, row by row, with a pointer to that pixel's four bytes in the
    // order alpha, red, green, blue. The painter has to write all four, as nothing is filled in
    // beforehand here.
    Raster makeRaster(int w, int h, const std::function<void(uint8_t*, int, int)>& paint)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                paint(image->getRow(y) + x * 4, x, y);
        return image;
    }

    // Smooth shading with a few hard edges and some texture, opaque.
    Raster photoLike(int w, int h)
    {
        return makeRaster(w, h, [w, h](uint8_t* p, int x, int y) {
            const double u = (double) x / w, v = (double) y / h;
            // The disc is measured in fractions of the width and height, so on an image that is
            // not square it is an ellipse and it scales with the size. The texture and the 9 pixel
            // squares in blue are counted in pixels and stay equally fine at any size.
            const bool disc = std::hypot(u - 0.6, v - 0.4) < 0.25;
            const double texture = 20.0 * std::sin(x * 0.9 + y * 0.4) * std::cos(y * 0.7);
            p[0] = 255;
            p[1] = (uint8_t) std::clamp(60.0 + 150.0 * u + (disc ? 40.0 : 0.0) + texture, 0.0, 255.0);
            p[2] = (uint8_t) std::clamp(90.0 + 100.0 * v - (disc ? 50.0 : 0.0) + texture * 0.5, 0.0, 255.0);
            p[3] = (uint8_t) std::clamp(200.0 - 120.0 * u * v + ((x / 9 + y / 9) % 2 ? 25.0 : 0.0), 0.0, 255.0);
        });
    }

    Raster uniform(int w, int h, uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        return makeRaster(w, h, [=](uint8_t* p, int, int) {
            p[0] = a;
            p[1] = r;
            p[2] = g;
            p[3] = b;
        });
    }

    // An orientation field of one direction everywhere.
    Raster fieldOf(int w, int h, float angle)
    {
        // The angle is in radians, measured from the x axis: pi / 2 stands for vertical. A field
        // need not have the image's size, only its shape, so callers often make it at about half
        // the width and height.
        return makeRaster(w, h, [angle](uint8_t* p, int, int) { encodeOrientationPixel(p, angle, 1.0f, 0.5f); });
    }

    // clone gives back a raw pointer, which the Raster takes over. The kernels overwrite their
    // image, so a copy has to be taken before the call if the old bytes are needed later.
    Raster copyOf(const SxImageRgbaBytes& image) { return Raster(image.clone()); }

    // One kernel run over an image and its field, as the effect would call it.
    struct KernelRun
    {
        const char* name;
        // The image is both input and result, and the return value is the kernel's own success
        // flag. Only the stroke passes read the field; the other entries leave that argument
        // unnamed.
        std::function<bool(SxImageRgbaBytes& image, const SxImageRgbaBytes& field)> run;
    };

    // Tests pick their expectations by comparing these names as text: "structure tensor angles"
    // and "lighten" are treated apart. Renaming either entry here without changing those
    // comparisons would hold it to the wrong rule.
    const std::vector<KernelRun>& everyKernel()
    {
        static const std::vector<KernelRun> kernels {
            { "structure tensor angles",
              [](SxImageRgbaBytes& image, const SxImageRgbaBytes&) {
                  // The last argument asks for the field at the image's own size. With false the
                  // image would come back at the plan's working size, and the size check that
                  // follows each run would fail.
                  return computeStructureTensorAnglesCpu(image, 1.0f, 6.0f, true);
              } },
            { "channel unsharp mask",
              [](SxImageRgbaBytes& image, const SxImageRgbaBytes&) {
                  return applyUnsharpMaskChannelCpu(image, 4.0f, 1.5f, 0.5f, 0.5f);
              } },
            { "unsharp mask",
              [](SxImageRgbaBytes& image, const SxImageRgbaBytes&) { return applyUnsharpMaskCpu(image, 3.0f, 2.0f); } },
            { "saturation contrast gamma",
              [](SxImageRgbaBytes& image, const SxImageRgbaBytes&) {
                  return applySaturateContrastGammaCpu(image, 1.4f, 0.2f, 0.3f, lumaWeights);
              } },
            { "stroke passes",
              [](SxImageRgbaBytes& image, const SxImageRgbaBytes& field) {
                  // The stroke passes refuse a destination that is also their source, so they draw
                  // into a second raster of the same size and the result is copied back. A refusal
                  // returns before the copy and leaves the image as it was.
                  SxImageRgbaBytes result(image.width, image.height);
                  const float angles[3] = { 0.3f, 1.2f, 2.5f };
                  if (! renderStrokePassesCpu(result, image, field, angles, 3,
                                              SxStrokePassSettings { 9.0f, 12.0f, 2.0f, 1.0f, 3.0f, 0.8f, 1.0f }))
                      return false;
                  image.copyPixelsFrom(result);
                  return true;
              } },
            { "lighten",
              [](SxImageRgbaBytes& image, const SxImageRgbaBytes&) {
                  // The top keeps its 7 x 5 pixels whatever the image's size, so the blend also
                  // meets two rasters of different sizes. Its brightest value is 6 * 30 + 4 * 10 =
                  // 220, which fits a byte, and it is opaque throughout.
                  const Raster top = makeRaster(7, 5, [](uint8_t* p, int x, int y) {
                      p[0] = 255;
                      p[1] = p[2] = p[3] = (uint8_t) (x * 30 + y * 10);
                  });
                  return blendLightenCpu(image, *top, 0.8f);
              } },
        };
        return kernels;
    }

    // How far two rasters lie apart, counted over all four bytes of each pixel, alpha included.
    // The largest step decides the tests; the mean goes into the message, where it tells a few bad
    // rows from an error spread over the whole image.
    struct Difference
    {
        int largest = 0;
        double mean = 0.0;
    };

    Difference differenceOf(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        Difference d;
        // The count comes from the first raster alone, so both must have the same size or the
        // second would be read past its end. The casts come before the products to keep them out
        // of int range.
        const size_t count = (size_t) a.width * (size_t) a.height * 4;
        for (size_t i = 0; i < count; ++i)
        {
            const int delta = std::abs((int) a.getPixels()[i] - (int) b.getPixels()[i]);
            d.largest = std::max(d.largest, delta);
            d.mean += delta;
        }
        // Two empty rasters give 0 / 1 = 0 instead of a division by zero.
        d.mean /= (double) std::max<size_t>(count, 1);
        return d;
    }
}

// Arguments each GPU form refuses: false, the image untouched, and the same reason.
TEST(TessarynCpuKernels, RefusedArgumentsLeaveTheImageAndGiveTheSharedReason)
{
    const Raster source = photoLike(24, 16);
    const Raster field = fieldOf(24, 16, 0.5f);
    // One column narrower than the source, which is enough for a destination to be refused. One
    // case below uses it as its destination, so the loop guards its bytes as well as the image's.
    const Raster wrongSize = photoLike(23, 16);
    const Raster squareField = fieldOf(16, 16, 0.5f);
    const SxImageRgbaBytes noPixels;
    // Only the second angle is not a number. Cases that pass a count of 1 therefore have valid
    // angles and must be refused for another reason, while a count of 2 brings the bad angle in.
    const float angles[2] = { 0.5f, notANumber };

    // A call that must fail, paired with the refusal function that names the reason for the same
    // arguments. The two lists of arguments have to be kept equal by hand, or the texts compared
    // would belong to different mistakes.
    struct RefusalCase
    {
        const char* name;
        std::function<bool(SxImageRgbaBytes& image)> run;
        std::function<juce::String(const SxImageRgbaBytes& image)> reason;
    };
    const RefusalCase cases[] = {
        { "field without pixels",
          [&](SxImageRgbaBytes& d) {
              return renderStrokePassesCpu(d, *source, noPixels, angles, 1,
                                           SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesRefusal(d, *source, noPixels, angles, 1, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          } },
        { "field made for an image of another shape",
          [&](SxImageRgbaBytes& d) {
              return renderStrokePassesCpu(d, *source, *squareField, angles, 1,
                                           SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesRefusal(d, *source, *squareField, angles, 1,
                                         SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          } },
        { "destination of another size",
          [&](SxImageRgbaBytes&) {
              // The image handed in by the loop is set aside for the raster of the wrong size. The
              // single pass gets 0.5, the same as angles[0], so the refusal can be asked for
              // through the form that takes several angles with a count of 1.
              SxImageRgbaBytes& d = *wrongSize;
              return renderStrokePassCpu(d, *source, *field, 0.5f, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes&) {
              return strokePassesRefusal(*wrongSize, *source, *field, angles, 1,
                                         SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          } },
        { "destination is the source",
          [&](SxImageRgbaBytes& d) { return renderStrokePassCpu(d, d, *field, 0.5f,
                                                                SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 }); },
          [&](const SxImageRgbaBytes& d) { return strokePassesRefusal(d, d, *field, angles, 1,
                                                                      SxStrokePassSettings { 5, 5, 1, 1,
                                                                                             1, 1, 1 }); } },
        { "an angle that is not a number",
          [&](SxImageRgbaBytes& d) {
              return renderStrokePassesCpu(d, *source, *field, angles, 2, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesRefusal(d, *source, *field, angles, 2, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          } },
        { "no angles",
          [&](SxImageRgbaBytes& d) {
              return renderStrokePassesCpu(d, *source, *field, angles, 0, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesRefusal(d, *source, *field, angles, 0, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          } },
        { "in place, with an angle that is not a number",
          [&](SxImageRgbaBytes& d) {
              return renderStrokePassesInPlaceCpu(d, *field, angles, 2, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesInPlaceRefusal(d, *field, angles, 2, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          } },
        { "in place, with a field made for another shape",
          [&](SxImageRgbaBytes& d) {
              return renderStrokePassesInPlaceCpu(d, *squareField, angles, 1,
                                                  SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesInPlaceRefusal(d, *squareField, angles, 1,
                                                SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
          } },
        { "negative stroke length",
          [&](SxImageRgbaBytes& d) {
              return renderStrokePassesCpu(d, *source, *field, angles, 1,
                                           SxStrokePassSettings { 5, -1, 1, 1, 1, 1, 1 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesRefusal(d, *source, *field, angles, 1, SxStrokePassSettings { 5, -1, 1, 1, 1, 1, 1 });
          } },
        { "document scale of 0",
          [&](SxImageRgbaBytes& d) {
              // Zero is refused only in this last place: the flat grey test below passes zeros in
              // the six places before it, with 1 at the end, and expects success.
              return renderStrokePassesCpu(d, *source, *field, angles, 1, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 0 });
          },
          [&](const SxImageRgbaBytes& d) {
              return strokePassesRefusal(d, *source, *field, angles, 1, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 0 });
          } },
        { "tensor blur beyond the largest",
          [](SxImageRgbaBytes& d) { return computeStructureTensorAnglesCpu(d, 1.0f, 301.0f, false); },
          [](const SxImageRgbaBytes& d) { return structureTensorAnglesRefusal(d, 1.0f, 301.0f, false); } },
        { "pre-blur that is not a number",
          [](SxImageRgbaBytes& d) { return computeStructureTensorAnglesCpu(d, notANumber, 3.0f, true); },
          [](const SxImageRgbaBytes& d) { return structureTensorAnglesRefusal(d, notANumber, 3.0f, true); } },
        { "negative unsharp radius",
          [](SxImageRgbaBytes& d) { return applyUnsharpMaskCpu(d, -1.0f, 1.0f); },
          [](const SxImageRgbaBytes&) { return unsharpMaskRefusal(-1.0f, 1.0f); } },
        { "channel amount that is not a number",
          [](SxImageRgbaBytes& d) { return applyUnsharpMaskChannelCpu(d, 2.0f, 1.0f, notANumber, 0.0f); },
          [](const SxImageRgbaBytes&) { return unsharpMaskChannelRefusal(2.0f, 1.0f, notANumber, 0.0f); } },
        { "lighten with a top without pixels",
          [&](SxImageRgbaBytes& d) { return blendLightenCpu(d, noPixels, 1.0f); },
          [&](const SxImageRgbaBytes& d) { return blendLightenRefusal(d, noPixels, 1.0f); } },
        { "lighten into itself",
          [](SxImageRgbaBytes& d) { return blendLightenCpu(d, d, 1.0f); },
          [](const SxImageRgbaBytes& d) { return blendLightenRefusal(d, d, 1.0f); } },
        { "no luma weights",
          [](SxImageRgbaBytes& d) { return applySaturateContrastGammaCpu(d, 1.0f, 0.0f, 0.0f, nullptr); },
          [](const SxImageRgbaBytes&) { return saturateContrastGammaRefusal(1.0f, 0.0f, 0.0f, nullptr); } },
        { "gamma that is not a number",
          [](SxImageRgbaBytes& d) { return applySaturateContrastGammaCpu(d, 1.0f, 0.0f, notANumber, lumaWeights); },
          [](const SxImageRgbaBytes&) { return saturateContrastGammaRefusal(1.0f, 0.0f, notANumber, lumaWeights); } },
    };

    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Raster image = photoLike(24, 16);
        const Raster before = copyOf(*image);
        const Raster wrongBefore = copyOf(*wrongSize);
        // Takes away any error still pending from earlier work. Without this, a kernel that
        // returned false but set no reason could seem to have given one.
        sxTakeOperationError();
        EXPECT_FALSE(c.run(*image));
        // Asked after the run, on the image the kernel was given. It must be a text that is not
        // empty, as otherwise two empty strings would match and a silent refusal would pass.
        const juce::String expected = c.reason(*image);
        EXPECT_TRUE(expected.isNotEmpty());
        EXPECT_EQ(sxTakeOperationError().toStdString(), expected.toStdString());
        EXPECT_TRUE(image->isEqualTo(*before));
        EXPECT_TRUE(wrongSize->isEqualTo(*wrongBefore));
    }
}

// Sizes and contents at the edges of what the kernels meet: one pixel, a
// width that is no multiple of any vector width, a transparent image, an
// empty one. Every kernel runs, keeps the size it should and keeps alpha.
TEST(TessarynCpuKernels, EveryKernelTakesTinyOddAndTransparentImages)
{
    struct ImageCase
    {
        const char* name;
        // A function rather than a finished raster, because each kernel overwrites its image and
        // the next one needs a new one.
        std::function<Raster()> make;
    };
    const ImageCase images[] = {
        { "1 x 1", [] { return photoLike(1, 1); } },
        { "13 x 7", [] { return photoLike(13, 7); } },
        { "1 x 40", [] { return photoLike(1, 40); } },
        { "fully transparent", [] { return uniform(21, 9, 0, 0, 0, 0); } },
    };
    for (const ImageCase& imageCase : images)
        for (const KernelRun& kernel : everyKernel())
        {
            SCOPED_TRACE(std::string(imageCase.name) + ", " + kernel.name);
            const Raster image = imageCase.make();
            const Raster before = copyOf(*image);
            // Half the image's size, but never below one pixel: 1 x 40 gives 1 x 20, and 13 x 7
            // gives 6 x 3. The last is not exactly the image's shape, so the check on the field
            // has to allow for such rounding.
            const Raster field = fieldOf(std::max(1, image->width / 2), std::max(1, image->height / 2), 1.0f);
            ASSERT_TRUE(kernel.run(*image, *field));
            ASSERT_EQ(image->width, before->width);
            ASSERT_EQ(image->height, before->height);
            // The image now holds encoded orientations, so its first byte is not to be compared
            // with the old alpha.
            if (std::string(kernel.name) == "structure tensor angles")
                continue;
            // The lighten entry has an opaque top and must leave alpha at 255, even on the fully
            // transparent image that starts at 0. The other kernels must give back the alpha each
            // pixel had.
            for (int y = 0; y < image->height; ++y)
                for (int x = 0; x < image->width; ++x)
                    ASSERT_EQ(image->getRow(y)[x * 4], std::string(kernel.name) == "lighten" ? 255 : before->getRow(y)[x * 4]);
        }

    // An image without pixels is a success with nothing to do for the kernels that work in place
    // or draw strokes, but the structure tensor refuses it, as it has no size to plan a field
    // from.
    for (const KernelRun& kernel : everyKernel())
    {
        SCOPED_TRACE(std::string("empty, ") + kernel.name);
        SxImageRgbaBytes empty;
        const Raster field = fieldOf(4, 4, 0.0f);
        if (std::string(kernel.name) == "structure tensor angles")
            EXPECT_FALSE(kernel.run(empty, *field));
        else
            EXPECT_TRUE(kernel.run(empty, *field));
    }
}

// A flat grey has nothing to smooth, smear or sharpen, and its Lab round trip
// is exact: every stroke setting, zero lengths included, gives it back.
TEST(TessarynCpuKernels, StrokePassesKeepAFlatGreyForEverySetting)
{
    // The first case has zeros everywhere but in the last place; the others mix short and long
    // lengths with scales of 1, 2.5 and 0.5. A blur whose weights did not sum to 1 would shift a
    // flat level, which the comparison of whole rasters below would show.
    const SxStrokePassSettings cases[] = {
        { 0, 0, 0, 0, 0, 0, 1 }, { 21, 40, 4, 1.5f, 6, 1, 1 }, { 7, 3, 30, 2, 40, 0.5f, 2.5f }, { 1, 0, 0, 3, 0, 3, 0.5f },
    };
    for (const SxStrokePassSettings& c : cases)
        for (uint8_t level : { 0, 1, 77, 128, 254, 255 })
        {
            SCOPED_TRACE("level " + std::to_string(level) + ", motion " + std::to_string(c.motionLength));
            const Raster grey = uniform(33, 19, 255, level, level, level);
            const Raster field = fieldOf(17, 10, 0.7f);
            SxImageRgbaBytes result(33, 19);
            const float angles[2] = { 0.0f, 2.0f };
            ASSERT_TRUE(renderStrokePassesCpu(result, *grey, *field, angles, 2, c));
            EXPECT_TRUE(result.isEqualTo(*grey));
        }
}

// The merged passes equal single passes lightened one into the other.
TEST(TessarynCpuKernels, MergedPassesEqualSinglePassesLightened)
{
    const Raster source = photoLike(64, 48);
    const Raster field = fieldOf(32, 24, 0.4f);
    const float angles[3] = { 0.2f, 1.7f, 2.9f };

    SxImageRgbaBytes merged(64, 48);
    ASSERT_TRUE(renderStrokePassesCpu(merged, *source, *field, angles, 3,
                                      SxStrokePassSettings { 9, 16, 2, 1.2f, 3, 0.7f, 1.0f }));

    // The first pass is drawn straight into the expected raster, so nothing but strokes enters the
    // maximum. Later passes share one raster, which works because a render replaces what the pass
    // before left there. Both routes must use equal settings, and the factor of 1 leaves the top's
    // colours unscaled.
    SxImageRgbaBytes expected(64, 48), pass(64, 48);
    for (int i = 0; i < 3; ++i)
    {
        SxImageRgbaBytes& target = i == 0 ? expected : pass;
        ASSERT_TRUE(renderStrokePassCpu(target, *source, *field, angles[i],
                                        SxStrokePassSettings { 9, 16, 2, 1.2f, 3, 0.7f, 1.0f }));
        if (i > 0)
        {
            ASSERT_TRUE(blendLightenCpu(expected, pass, 1.0f));
        }
    }
    EXPECT_TRUE(merged.isEqualTo(expected));
}

// The motion blur smears along its angle only: vertical stripes, with a field
// along them (the smoothing always takes a step), are kept by a vertical
// smear and flattened by a horizontal one.
TEST(TessarynCpuKernels, MotionBlurSmearsAlongItsAngle)
{
    // Two columns of 40 alternate with two of 200, a period of 4 pixels with a mean of 120. A
    // smear of 24 pixels across them spans six periods, so it should come out near that mean.
    const Raster stripes = makeRaster(40, 30, [](uint8_t* p, int x, int) {
        p[0] = 255;
        p[1] = p[2] = p[3] = (x / 2) % 2 ? 200 : 40;
    });
    const Raster field = fieldOf(40, 30, (float) (pi / 2));
    SxImageRgbaBytes along(40, 30), across(40, 30);
    ASSERT_TRUE(renderStrokePassCpu(along, *stripes, *field, (float) (pi / 2),
                                    SxStrokePassSettings { 0, 24, 0, 0, 0, 0, 1.0f }));
    ASSERT_TRUE(renderStrokePassCpu(across, *stripes, *field, 0.0f, SxStrokePassSettings { 0, 24, 0, 0, 0, 0, 1.0f }));
    EXPECT_LE(differenceOf(along, *stripes).largest, 1);
    // Measured on the middle row and at least 8 columns from either side, where the border has
    // less influence. Untouched stripes lie 80 from the mean, so a bound of 25 separates flattened
    // stripes from kept ones. Red alone is read, as the three colours were painted alike.
    int spread = 0;
    for (int x = 8; x < 32; ++x)
        spread = std::max(spread, std::abs((int) across.getRow(15)[x * 4 + 1] - 120));
    EXPECT_LT(spread, 25);
}

// Per colour channel the larger value with an opaque top; a half transparent
// top mixes the lightened colour with its own.
TEST(TessarynCpuKernels, LightenTakesTheLargerValueWithTheTopsAlpha)
{
    // Each channel shows another case: in red the top wins with 150 over 100, in green the base
    // wins with 200 over 20, and in blue both are 30.
    const Raster base = uniform(5, 3, 255, 100, 200, 30);
    const Raster opaque = uniform(5, 3, 255, 150, 20, 30);
    ASSERT_TRUE(blendLightenCpu(*base, *opaque, 1.0f));
    EXPECT_TRUE(base->isEqualTo(*uniform(5, 3, 255, 150, 200, 30)));

    const Raster again = uniform(5, 3, 255, 100, 200, 30);
    const Raster half = uniform(5, 3, 128, 150, 20, 30);
    ASSERT_TRUE(blendLightenCpu(*again, *half, 0.5f));
    const float a = 128.0f / 255.0f;
    // The top is scaled by 0.5 before the maximum is taken, but mixed in unscaled by what its
    // alpha leaves. For red, max(100, 75) * 0.502 + 150 * 0.498 is about 124.9 and gives 125; for
    // green, 200 * 0.502 + 20 * 0.498 is about 110.4 and gives 110.
    const auto expected = [a](float b, float t) { return (int) std::floor(std::max(b, t * 0.5f) * a + t * (1 - a) + 0.5f); };
    // Byte 8 of row 1 is the pixel at x = 2, the centre of the 5 x 3 image. Its alpha must be the
    // top's 128, not the base's 255.
    const uint8_t* p = again->getRow(1) + 8;
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], expected(100, 150));
    EXPECT_EQ(p[2], expected(200, 20));
    EXPECT_EQ(p[3], expected(30, 30));
}

// Neutral settings change nothing; saturation 0 leaves the weighted grey.
TEST(TessarynCpuKernels, SaturateContrastGammaNeutralAndGrey)
{
    const Raster image = photoLike(19, 11);
    const Raster before = copyOf(*image);
    // Neutral here means a saturation of 1 but a contrast and gamma of 0. As this call must leave
    // each byte alone, the grey step after it starts from the original image and can be checked
    // against the same copy.
    ASSERT_TRUE(applySaturateContrastGammaCpu(*image, 1.0f, 0.0f, 0.0f, lumaWeights));
    EXPECT_TRUE(image->isEqualTo(*before));

    ASSERT_TRUE(applySaturateContrastGammaCpu(*image, 0.0f, 0.0f, 0.0f, lumaWeights));
    for (int x = 0; x < 19; ++x)
    {
        const uint8_t* o = before->getRow(5) + x * 4;
        const uint8_t* p = image->getRow(5) + x * 4;
        // Worked out from the bytes before the call. For 100, 150, 200 the grey is 29.9 + 88.05 +
        // 22.8 = 140.75, and the tolerance of 0.625 leaves 141 as the only byte accepted. The 0.5
        // in it covers rounding to a byte.
        const float grey = (o[1] * 0.299f + o[2] * 0.587f + o[3] * 0.114f);
        // Read as the rasteriser reads texels (half precision, cut towards
        // zero), a byte lies up to an eighth of a level below its value.
        EXPECT_NEAR(p[1], grey, 0.5f + 0.125f);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[2], p[3]);
    }
}

// The orientation of straight stripes is found away from the border, at the
// working size the plan gives.
TEST(TessarynCpuKernels, StructureTensorAnglesFindStripeDirections)
{
    for (double degrees : { 0.0, 30.0, 90.0, 135.0 })
    {
        SCOPED_TRACE(degrees);
        const double angle = degrees * pi / 180.0;
        // The unit vector at right angles to the stripes. Brightness changes only along it, so the
        // stripes themselves run in the direction of angle: at 0 degrees it is (0, 1), which gives
        // horizontal stripes.
        const double nx = -std::sin(angle), ny = std::cos(angle);
        const Raster image = makeRaster(300, 200, [=](uint8_t* p, int x, int y) {
            // One full wave every 12 pixels along the normal. The values run from 28 to 228, so
            // they fit a byte without clamping.
            const double phase = (x * nx + y * ny) * 2.0 * pi / 12.0;
            p[0] = 255;
            p[1] = p[2] = p[3] = (uint8_t) (128.0 + 100.0 * std::sin(phase));
        });
        ASSERT_TRUE(computeStructureTensorAnglesCpu(*image, 1.0f, 30.0f, false));
        // The longer side becomes 1000 and the shorter follows: 200 * 1000 / 300 = 666.7, rounded
        // to 667. The stripe period grows with it, from 12 to 40 pixels.
        ASSERT_EQ(image->width, 1000);
        ASSERT_EQ(image->height, 667);
        float worst = 0.0f;
        // Keeps at least 100 pixels from each border, where a tensor blur would mix in what lies
        // beyond the stripes. The step of 7 shares no factor with the period of 40, so the samples
        // fall on different parts of the wave.
        for (int y = 100; y < 560; y += 7)
            for (int x = 100; x < 900; x += 7)
            {
                const SxOrientationSample s = decodeOrientationPixel(image->getRow(y) + x * 4);
                worst = std::max(worst, orientationDifferenceDegrees(s.angle, (float) angle));
            }
        EXPECT_LT(worst, 6.0f);
    }
}

// Any split into bands on any number of threads gives the same bytes.
TEST(TessarynCpuKernels, ThreadCountDoesNotChangeTheResult)
{
    const Raster source = photoLike(301, 1500);
    const Raster field = fieldOf(100, 500, 0.9f);
    const float angles[2] = { 0.5f, 2.0f };
    // The thread count belongs to the whole process, so it is put back at the end. The render in
    // the loop is checked with EXPECT for that reason: an ASSERT would leave the test at once and
    // pass the changed count on to later tests.
    const int threads = cv::getNumThreads();

    std::vector<Raster> results;
    // At least four threads are asked for even on a machine that offers fewer, so the second run
    // is never just a repeat of the first with one thread.
    for (int count : { 1, std::max(threads, 4) })
    {
        cv::setNumThreads(count);
        Raster result = std::make_unique<SxImageRgbaBytes>(301, 1500);
        EXPECT_TRUE(renderStrokePassesCpu(*result, *source, *field, angles, 2,
                                          SxStrokePassSettings { 9, 20, 3, 1, 4, 0.7f, 1.5f }));
        results.push_back(std::move(result));
    }
    cv::setNumThreads(threads);
    EXPECT_TRUE(results[0]->isEqualTo(*results[1]));
}

namespace
{
    struct StrokeSettingsCase
    {
        const char* name;
        SxStrokePassSettings pass;
    };

    // The settings with both radii large are the case a margin of 2.1 x the
    // largest length falls short of.
    const StrokeSettingsCase strokeSettingsCases[] = {
        { "usual", { 9, 20, 3, 1, 4, 0.7f, 1.5f } },
        { "two large radii", { 4, 4, 30, 3, 30, 3, 1.0f } },
        { "all alike", { 20, 20, 20, 2, 20, 1.0f, 1.0f } },
        { "long smoothing, no lightness", { 30, 10, 5, 1, 5, 0.0f, 1.0f } },
    };

    // The angle grows by 0.05 radians per column and 0.1 per row, so no two neighbouring rows of
    // the field are alike. With a uniform field, a band that read the field from the wrong row
    // would still give the right bytes. Angles pass pi and are left to the encoder to bring into
    // range.
    Raster slantedField(int w, int h)
    {
        return makeRaster(w, h, [](uint8_t* p, int x, int y) {
            encodeOrientationPixel(p, (float) (x + 2 * y) * 0.05f, 1.0f, 0.5f);
        });
    }
}

// Bands join without seams: the stroke passes drawn in bands of any height,
// down to fewer rows than their margin, give the bytes of one band over the
// whole image.
TEST(TessarynCpuKernels, StrokeBandsJoinWithoutSeams)
{
    const Raster source = photoLike(120, 240);
    const Raster field = slantedField(60, 120);
    const float angles[3] = { 0.5f, 2.0f, 2.8f };
    for (const StrokeSettingsCase& s : strokeSettingsCases)
    {
        SxImageRgbaBytes whole(120, 240);
        ASSERT_TRUE(renderStrokePassesCpu(whole, *source, *field, angles, 3, s.pass));
        // None of these heights divides 240, so the last band is always a short one: 13 rows leave
        // 6, 50 leave 40 and 97 leave 46.
        for (int rows : { 13, 50, 97 })
        {
            // The override is held for one turn of the loop. It needs a name, as an unnamed object
            // would be gone at the end of its own statement, before the render.
            const ScopedCpuBandRows bands(rows);
            SxImageRgbaBytes banded(120, 240);
            ASSERT_TRUE(renderStrokePassesCpu(banded, *source, *field, angles, 3, s.pass));
            const Difference d = differenceOf(banded, whole);
            EXPECT_EQ(d.largest, 0) << s.name << ", bands of " << rows << " rows, mean " << d.mean;
        }
    }
}

// Drawn in place, every band must still read the rows above and below it as
// they were before any band was drawn: in bands of any height (fewer rows
// than the margin, a few bands, the one band the image's height gives) the
// image comes out with the bytes drawn into another destination.
TEST(TessarynCpuKernels, StrokePassesInPlaceGiveTheBytesOfAnotherDestination)
{
    const Raster source = photoLike(120, 240);
    const Raster field = slantedField(60, 120);
    const float angles[3] = { 0.5f, 2.0f, 2.8f };
    for (const StrokeSettingsCase& s : strokeSettingsCases)
    {
        // The reference is drawn before any override of the band height is set, and with the
        // source and destination apart, so no band can read rows that another has already drawn.
        SxImageRgbaBytes elsewhere(120, 240);
        ASSERT_TRUE(renderStrokePassesCpu(elsewhere, *source, *field, angles, 3, s.pass));
        for (int rows : { 7, 50, 97, 0 })
        {
            const ScopedCpuBandRows bands(rows);
            // A new copy for each height, because the call replaces its own source.
            const Raster image = copyOf(*source);
            ASSERT_TRUE(renderStrokePassesInPlaceCpu(*image, *field, angles, 3, s.pass));
            const Difference d = differenceOf(*image, elsewhere);
            EXPECT_EQ(d.largest, 0) << s.name << ", bands of " << rows << " rows, mean " << d.mean;
        }
    }
}

// The orientation field made from a source into another raster is the one
// made in place over a copy, at the working size and at the image's size,
// whatever size the field had; the source keeps its bytes.
TEST(TessarynCpuKernels, AFieldMadeFromASourceIsTheOneMadeInPlace)
{
    const Raster source = photoLike(1300, 700);
    struct FieldCase
    {
        const char* name;
        bool fullSize;
        // The field starts empty, at the source's size or at an unrelated one. In each case the
        // call has to give it the size the result needs, and nothing of its earlier size may show.
        int fieldWidth, fieldHeight; // the field's size before
    };
    for (const FieldCase& c : { FieldCase { "working size, empty field", false, 0, 0 },
                                FieldCase { "working size, field of the source's size", false, 1300, 700 },
                                FieldCase { "image size, empty field", true, 0, 0 },
                                FieldCase { "image size, field of another size", true, 5, 9 } })
    {
        const Raster inPlace = copyOf(*source);
        ASSERT_TRUE(computeStructureTensorAnglesCpu(*inPlace, 1.0f, 6.0f, c.fullSize)) << c.name;
        const Raster before = copyOf(*source);
        SxImageRgbaBytes field(c.fieldWidth, c.fieldHeight);
        ASSERT_TRUE(computeOrientationFieldCpu(field, *source, 1.0f, 6.0f, c.fullSize)) << c.name;
        // The size is asserted first, so a field left at its old size is reported as such and not
        // just as different bytes.
        ASSERT_EQ(field.width, inPlace->width) << c.name;
        ASSERT_EQ(field.height, inPlace->height) << c.name;
        EXPECT_TRUE(field.isEqualTo(*inPlace)) << c.name;
        EXPECT_TRUE(source->isEqualTo(*before)) << c.name;
    }
}

// The whole-image unsharp masks work in place band by band; every band must
// read the rows above it as they were before the band above overwrote them.
// Bands of any height, fewer rows than the margin included, give the bytes of
// one pass over the whole image.
TEST(TessarynCpuKernels, UnsharpMaskBandsJoinWithoutSeams)
{
    const Raster source = photoLike(90, 260);
    struct Mask
    {
        const char* name;
        bool inLab;
        // The colour mask has a single amount, passed in amountL; its other two stay 0 and are not
        // read. The Lab mask uses all three.
        float radius, amountL, amountA, amountB;
    };
    for (const Mask& m : { Mask { "colour, small radius", false, 4, 2, 0, 0 },
                           Mask { "colour, large radius", false, 60, 1.5f, 0, 0 },
                           Mask { "lightness only", true, 20, 3, 0, 0 },
                           Mask { "lightness and colour axes", true, 45, 2, 4, 4 } })
    {
        const auto sharpen = [&m](SxImageRgbaBytes& image) {
            return m.inLab ? applyUnsharpMaskChannelCpu(image, m.radius, m.amountL, m.amountA, m.amountB)
                           : applyUnsharpMaskCpu(image, m.radius, m.amountL);
        };
        Raster whole(source->clone());
        ASSERT_TRUE(sharpen(*whole));
        // Makes sure the mask changes the picture at all. If it did nothing, banded and whole
        // results would agree whatever the bands did.
        ASSERT_FALSE(whole->isEqualTo(*source)) << m.name;
        for (int rows : { 7, 40, 101 })
        {
            const ScopedCpuBandRows bands(rows);
            Raster banded(source->clone());
            ASSERT_TRUE(sharpen(*banded));
            const Difference d = differenceOf(*banded, *whole);
            EXPECT_EQ(d.largest, 0) << m.name << ", bands of " << rows << " rows, mean " << d.mean;
        }
    }
}

// The field the effect draws with is made at the image's size or at the
// working size of the orientation plan: both are taken, over images of every
// shape, however far from square; a field made for another shape is not.
TEST(TessarynCpuKernels, FieldsOfTheImageShapeAreTakenAndOthersRefused)
{
    const float angle = 0.5f;
    // Asks only the shared check, so no stroke is drawn and the pixels do not matter, just the
    // sizes. The single angle is passed by its address as a list of one.
    const auto refusal = [&angle](const SxImageRgbaBytes& source, int fieldWidth, int fieldHeight) {
        const SxImageRgbaBytes destination(source.width, source.height), field(fieldWidth, fieldHeight);
        return strokePassesRefusal(destination, source, field, &angle, 1, SxStrokePassSettings { 5, 5, 1, 1, 1, 1, 1 });
    };
    for (const auto& size : std::vector<std::pair<int, int>> { { 1, 1 }, { 32, 32 }, { 33, 7 }, { 7, 33 },
                                                                { 1, 2000 }, { 2000, 1 }, { 1500, 1125 },
                                                                { 999, 1001 }, { 3, 1000 } })
    {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const SxImageRgbaBytes source(size.first, size.second);
        SxStructureTensorPlan plan;
        // Plans with fullSize false to learn the working size for this shape. Very long shapes
        // such as 1 x 2000 are the hard ones, as rounding the short side to whole pixels changes
        // the ratio a great deal.
        ASSERT_TRUE(planStructureTensorAngles(size.first, size.second, 1.0f, 3.0f, false, plan));
        EXPECT_EQ(refusal(source, plan.workingWidth, plan.workingHeight).toStdString(), "");
        EXPECT_EQ(refusal(source, size.first, size.second).toStdString(), "");
    }

    const SxImageRgbaBytes wide(200, 100);
    // The source is twice as wide as high. The fields are a square, the same shape turned on its
    // side, and 1000 x 600, which is near the matching 1000 x 500 but still has to be refused.
    for (const auto& fieldSize : std::vector<std::pair<int, int>> { { 100, 100 }, { 100, 200 }, { 1000, 600 } })
    {
        const juce::String reason = refusal(wide, fieldSize.first, fieldSize.second);
        EXPECT_TRUE(reason.contains("not made for a source of 200 x 100")) << reason;
    }
}

// The caller's thread count bounds OpenCV's pool, which the kernels split
// their bands over; a count below 1 leaves the pool as it is.
TEST(TessarynCpuKernels, TheCallersThreadCountBoundsTheirPool)
{
    // Saved because the setting reaches beyond this test. The checks below use EXPECT, so a failed
    // one does not skip the line that restores it.
    const int threadsBefore = cv::getNumThreads();
    setTessarynCpuThreads(2);
    EXPECT_EQ(cv::getNumThreads(), 2);
    for (int ignored : { 0, -1 })
    {
        setTessarynCpuThreads(ignored);
        EXPECT_EQ(cv::getNumThreads(), 2) << ignored;
    }
    cv::setNumThreads(threadsBefore);
}

// The band rasters are kept from call to call while the size holds, and the
// unsharp masks borrow the stroke passes' set: whatever ran before at any
// size, every call gives the bytes of a call with nothing kept, in bands and
// in one window alike.
TEST(TessarynCpuKernels, KeptRastersGiveTheBytesOfAFreshStart)
{
    const Raster source = photoLike(120, 240);
    const Raster other = photoLike(90, 50);
    const Raster field = fieldOf(60, 120, 0.7f);
    const Raster otherField = fieldOf(90, 50, 2.0f);
    const float angles[3] = { 0.5f, 2.0f, 2.8f };
    const SxStrokePassSettings usual { 9, 20, 3, 1, 4, 0.7f, 1.5f };
    const SxStrokePassSettings large { 4, 4, 30, 3, 30, 3, 1.0f };

    using Step = std::function<bool(SxImageRgbaBytes&)>;
    // Builds a step that draws from a fixed raster and uses the image only as its destination, so
    // for strokes just the image's size counts. The settings are copied into the step; the rasters
    // and angles are held by reference and must outlive the list of steps.
    const auto strokes = [&](const SxStrokePassSettings& settings, const Raster& from, const Raster& along) {
        return [&, settings](SxImageRgbaBytes& image) {
            return renderStrokePassesCpu(image, *from, *along, angles, 3, settings);
        };
    };
    // The order matters: masks and strokes of one size follow each other so that they share kept
    // rasters, and the step at 90 x 50 sits between them, so the next one has to go back to 120 x
    // 240.
    const std::vector<std::pair<const char*, Step>> steps {
        { "Lab mask", [](SxImageRgbaBytes& image) { return applyUnsharpMaskChannelCpu(image, 40, 2, 3, 3); } },
        { "strokes", strokes(usual, source, field) },
        { "colour mask", [](SxImageRgbaBytes& image) { return applyUnsharpMaskCpu(image, 4, 1.5f); } },
        { "other size", strokes(usual, other, otherField) },
        { "strokes, large radii", strokes(large, source, field) },
        { "lightness mask", [](SxImageRgbaBytes& image) { return applyUnsharpMaskChannelCpu(image, 7, 3, 0, 0); } },
    };
    // Chosen by the step's name, so that text must match the entry above. The strokes at the other
    // size get an empty 90 x 50 destination, while the other steps start from a copy of the
    // source, which the masks sharpen in place.
    const auto startFor = [&](const char* name) {
        return Raster(std::string(name) == "other size" ? new SxImageRgbaBytes(90, 50) : source->clone());
    };
    for (int rows : { 0, 13, 70 })
    {
        const ScopedCpuBandRows bands(rows);
        std::vector<Raster> fresh;
        for (const auto& step : steps)
        {
            // Released before each step, so each reference result is made with nothing kept.
            // Without this, a leftover from the step before could spoil both sides of the
            // comparison in the same way.
            releaseTessarynCpuWorkingRasters();
            fresh.push_back(startFor(step.first));
            ASSERT_TRUE(step.second(*fresh.back())) << step.first;
        }
        releaseTessarynCpuWorkingRasters();
        // The first round starts with nothing kept and then lets each step inherit from the one
        // before. The second also puts the first step after the last, so it too runs with rasters
        // kept from other work.
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < steps.size(); ++i)
            {
                const Raster image = startFor(steps[i].first);
                ASSERT_TRUE(steps[i].second(*image)) << steps[i].first;
                EXPECT_EQ(differenceOf(*image, *fresh[i]).largest, 0)
                    << steps[i].first << ", round " << round << ", bands of " << rows << " rows";
            }
    }
}

// One set is kept for the size last drawn; another size frees it, and so
// does the release.
TEST(TessarynCpuKernels, KeptRastersFollowTheLastSize)
{
    const Raster source = photoLike(120, 240);
    const Raster field = fieldOf(60, 120, 0.7f);
    const float angle = 0.5f;
    // Earlier tests in the same process may have left a set behind, so the count is brought to 0
    // before it is relied on.
    releaseTessarynCpuWorkingRasters();
    EXPECT_EQ(keptTessarynCpuWorkingRasterSets(), 0);
    SxImageRgbaBytes result(120, 240);
    ASSERT_TRUE(renderStrokePassesCpu(result, *source, *field, &angle, 1,
                                      SxStrokePassSettings { 9, 20, 3, 1, 4, 0.7f, 1.5f }));
    EXPECT_EQ(keptTessarynCpuWorkingRasterSets(), 1);
    Raster sharpened(source->clone());
    ASSERT_TRUE(applyUnsharpMaskCpu(*sharpened, 4, 1.5f));
    // The mask has the size of the strokes before it and borrows their set, so the count stays at
    // 1 instead of rising to 2.
    EXPECT_EQ(keptTessarynCpuWorkingRasterSets(), 1);
    releaseTessarynCpuWorkingRasters();
    EXPECT_EQ(keptTessarynCpuWorkingRasterSets(), 0);
}
