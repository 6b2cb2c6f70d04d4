/*
 * Checks the tensor-based smoothing of masks and colour images: the size of the diffusion tensor
 * fields, what each smoothing must keep, and which arguments it refuses. The helpers build
 * patterned or flat rasters and compare them byte by byte, with alpha held in byte 0 of a pixel.
 * The smoothing functions work in place and return a bool, so a test copies the raster first,
 * calls the function and compares with the copy. A field can also be made separately and handed to
 * the diffusion, in which case its size has to match the raster.
 */
#include "imaging/strokes/SxTensorSmoothing.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxAnisotropicSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using cimg_library::CImg;

namespace tensor_smoothing_test
{
    // Byte 0 is the alpha that sameAlpha compares; bytes 1 to 3 are the colours. The four bytes
    // follow different patterns, so a mix-up of channels changes the result.
    SxImageRgbaBytes patternImage(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = image.getRow(y) + x * 4;
                p[0] = (uint8_t) (x * 5 + y);
                // Squares of 4 by 4 pixels alternate between 40 and 200, which gives hard edges to
                // smooth. At (5, 2) the sum is 1 + 0, which is odd, so the value is 200.
                p[1] = (uint8_t) ((x / 4 + y / 4) % 2 ? 200 : 40);
                p[2] = (uint8_t) (x * 6);
                p[3] = (uint8_t) (std::hypot(x - 10, y - 8) * 9);
            }
        return image;
    }

    // Blocks 5 wide and 3 high alternate between 30 and 220. At (7, 2) the sum is 1 + 0, so the
    // value is 220; at (7, 4) it is 1 + 1, so 30.
    SxImageAlphaByte patternMask(int width, int height)
    {
        SxImageAlphaByte mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask.getRowPointer(y)[x] = (uint8_t) ((x / 5 + y / 3) % 2 ? 220 : 30);
        return mask;
    }

    SxImageAlphaByte filledMask(int width, int height, uint8_t value)
    {
        SxImageAlphaByte mask(width, height);
        // One memset fills the raster because its rows lie back to back without padding; isUniform
        // and sameMaskBytes count on the same layout.
        std::memset(mask.pixels, value, (size_t) width * (size_t) height);
        return mask;
    }

    // The loop starts at index 1, so a mask with one pixel or none counts as uniform and an empty
    // buffer is not read.
    bool isUniform(const SxImageAlphaByte& mask)
    {
        for (int i = 1; i < mask.width * mask.height; ++i)
            if (mask.pixels[i] != mask.pixels[0])
                return false;
        return true;
    }

    // Channel 0 is skipped because the alpha may vary: uniformImage leaves the pattern in it.
    bool coloursUniform(const SxImageRgbaBytes& image)
    {
        for (int i = 1; i < image.width * image.height; ++i)
            for (int c = 1; c < 4; ++c)
                if (image.getPixels()[i * 4 + c] != image.getPixels()[c])
                    return false;
        return true;
    }

    // Takes both images to be of one size: the loop counts the pixels of a, and b must have at
    // least as many.
    bool sameAlpha(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        for (int i = 0; i < a.width * a.height; ++i)
            if (a.getPixels()[i * 4] != b.getPixels()[i * 4])
                return false;
        return true;
    }

    bool sameMaskBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // The sizes are compared first, so memcmp runs only when both buffers hold the same number
        // of bytes.
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

    // Uniform colours with a varied alpha.
    SxImageRgbaBytes uniformImage(int width, int height)
    {
        SxImageRgbaBytes image = patternImage(width, height);
        for (int i = 0; i < width * height; ++i)
        {
            image.getPixels()[i * 4 + 1] = 120;
            image.getPixels()[i * 4 + 2] = 60;
            image.getPixels()[i * 4 + 3] = 200;
        }
        return image;
    }

TEST(TensorSmoothing, FieldsAreComputedAtTheWorkingSize)
{
    // Without fullSize the longer side is worked at 1000: 2000 x 1000 becomes 1000 x 500, and
    // resizeBack returns it to 2000 x 1000. A 300 x 200 raster is enlarged instead and stays at
    // 1000 x 665 even with resizeBack. Exact proportion would give 666.7 rows, so 665 is a value
    // to keep, not to recompute.
    struct Case { int width, height; bool resizeBack, fullSize; int expectedWidth, expectedHeight; };
    for (const Case c : { Case { 2000, 1000, false, false, 1000, 500 }, Case { 2000, 1000, true, false, 2000, 1000 },
                          Case { 300, 200, false, false, 1000, 665 }, Case { 300, 200, true, false, 1000, 665 },
                          Case { 300, 200, true, true, 300, 200 } })
    {
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
        CImg<float> fromImage, fromMask;
        ASSERT_TRUE(makeDiffusionTensorsFromRgba(fromImage, patternImage(c.width, c.height), 0.5f, 0.6f,
                                                 c.resizeBack, c.fullSize)) << label;
        ASSERT_TRUE(makeDiffusionTensorsFromAlpha(fromMask, patternMask(c.width, c.height), 0.5f, 0.6f,
                                                  c.resizeBack, c.fullSize)) << label;
        for (const CImg<float>* field : { &fromImage, &fromMask })
        {
            EXPECT_EQ(field->width(), c.expectedWidth) << label;
            EXPECT_EQ(field->height(), c.expectedHeight) << label;
            // One slice with three channels: a symmetric 2 x 2 tensor has three distinct values.
            EXPECT_EQ(field->depth(), 1);
            EXPECT_EQ(field->spectrum(), 3);
        }
    }

    // The field has a size of its own beforehand, so a refused call that resized or cleared it
    // would show in the width.
    CImg<float> untouched(2, 2, 1, 3, 4.0f);
    EXPECT_FALSE(makeDiffusionTensorsFromRgba(untouched, SxImageRgbaBytes(), 0.5f, 0.6f, true, false));
    EXPECT_FALSE(makeDiffusionTensorsFromAlpha(untouched, patternMask(4, 4), std::nanf(""), 0.6f, true, false));
    EXPECT_EQ(untouched.width(), 2);
}

TEST(TensorSmoothing, SmoothingsKeepAlphaAndUniformRasters)
{
    using MaskSmoothing = std::function<bool(SxImageAlphaByte&)>;
    // Binds the parameters of each smoothing, so that one loop can put them through the same two
    // checks.
    struct Case { std::string name; MaskSmoothing smooth; };
    const Case cases[] {
        { "mask CImg smoothing", [](SxImageAlphaByte& m) { return smoothAnisotropicCImg(m, 0.4f, 0.6f, 2); } },
        { "styled 0", [](SxImageAlphaByte& m) { return smoothAnisotropicStyled(m, 0.4f, 1.0f, false, SxAnisotropicStyle::angleStep130, 2); } },
        { "styled 1", [](SxImageAlphaByte& m) { return smoothAnisotropicStyled(m, 0.4f, 1.0f, false, SxAnisotropicStyle::angleStep95, 1); } },
        { "styled 2, pre-filtered", [](SxImageAlphaByte& m) { return smoothAnisotropicStyled(m, 0.4f, 1.0f, true, SxAnisotropicStyle::angleStep70, 1); } },
        { "edges", [](SxImageAlphaByte& m) { return smoothEdgesAnisotropic(m, 0.5f, false); } },
        { "edges, equalised", [](SxImageAlphaByte& m) { return smoothEdgesAnisotropic(m, 0.5f, true); } },
    };
    for (const Case& c : cases)
    {
        // Averaging equal values gives the same value whatever the direction, so a flat mask must
        // stay flat. The level itself is not compared with 140.
        SxImageAlphaByte uniform = filledMask(40, 30, 140);
        ASSERT_TRUE(c.smooth(uniform)) << c.name;
        EXPECT_TRUE(isUniform(uniform)) << c.name;

        // Strengths scale with the size: a small raster barely changes.
        SxImageAlphaByte varied = patternMask(320, 240);
        // Taken before the call because the smoothing overwrites its argument.
        const SxImageAlphaByte before(varied);
        ASSERT_TRUE(c.smooth(varied)) << c.name;
        EXPECT_FALSE(sameMaskBytes(varied, before)) << c.name;
    }

    // The colours are flat but the alpha is not, so smoothing that also ran over the alpha would
    // break the equality below.
    SxImageRgbaBytes image = uniformImage(40, 30);
    const SxImageRgbaBytes before(image);
    ASSERT_TRUE(smoothAnisotropicCImg(image, 0.4f, 0.6f, 1));
    EXPECT_TRUE(image.isEqualTo(before));
    ASSERT_TRUE(smoothRgbaAlongTensors(image, 0.5f));
    // This smoothing is held to less than the one above: the colours must stay uniform, but their
    // exact values may move.
    EXPECT_TRUE(coloursUniform(image));
    EXPECT_TRUE(sameAlpha(image, before));

    SxImageRgbaBytes varied = patternImage(320, 240);
    const SxImageRgbaBytes variedBefore(varied);
    ASSERT_TRUE(smoothAnisotropicCImg(varied, 0.4f, 0.6f, 1));
    EXPECT_TRUE(sameAlpha(varied, variedBefore));
    EXPECT_FALSE(varied.isEqualTo(variedBefore));
    // Starts again from the unsmoothed copy, so the change found below comes from this smoothing
    // alone.
    SxImageRgbaBytes diffused(variedBefore);
    ASSERT_TRUE(smoothRgbaAlongTensors(diffused, 0.5f));
    EXPECT_TRUE(sameAlpha(diffused, variedBefore));
    EXPECT_FALSE(diffused.isEqualTo(variedBefore));
}

TEST(TensorSmoothing, DiffusionRunsAtLeastOneIteration)
{
    // White is the top of the byte range, so a level lost in rounding or a wrap past 255 would
    // show here.
    SxImageAlphaByte white = filledMask(30, 20, 255);
    ASSERT_TRUE(diffuseAlongTensors(white, 0.0f));
    EXPECT_TRUE(isUniform(white));
    EXPECT_EQ(white.pixels[0], 255);

    SxImageAlphaByte varied = patternMask(30, 20);
    const SxImageAlphaByte before(varied);
    ASSERT_TRUE(diffuseAlongTensors(varied, 0.0f));
    EXPECT_FALSE(sameMaskBytes(varied, before));

    // A count below zero runs nothing: the mask comes back as it was.
    SxImageAlphaByte none(before);
    // True means that the call was accepted, not that pixels changed.
    ASSERT_TRUE(diffuseAlongTensors(none, -100.0f));
    EXPECT_TRUE(sameMaskBytes(none, before));

    // A given field is used as it is; one of another size is refused.
    const std::unique_ptr<CImg<float>> field(makeDiffusionTensorsFromMask(before));
    // The unique_ptr owns the field, so it is freed even when an assertion leaves the test early;
    // the diffusion is lent the plain pointer.
    ASSERT_NE(field, nullptr);
    SxImageAlphaByte guided(before);
    ASSERT_TRUE(diffuseAlongTensors(guided, 0.5f, field.get()));
    EXPECT_FALSE(sameMaskBytes(guided, before));
    SxImageAlphaByte refused(before);
    // 10 x 10 against a mask of 30 x 20.
    const CImg<float> wrongSize(10, 10, 1, 3, 0.0f);
    EXPECT_FALSE(diffuseAlongTensors(refused, 0.5f, &wrongSize));
    EXPECT_FALSE(diffuseAlongTensors(refused, std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(sameMaskBytes(refused, before));
}

TEST(TensorSmoothing, RefusedArgumentsLeaveTheRasterAlone)
{
    // NaN goes into a different parameter from call to call, as a check on one strength would not
    // cover the other.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SxImageAlphaByte mask = patternMask(20, 16);
    const SxImageAlphaByte maskBefore(mask);
    EXPECT_FALSE(smoothAnisotropicCImg(mask, nan, 0.6f, 1));
    EXPECT_FALSE(smoothAnisotropicStyled(mask, 0.4f, nan, true, SxAnisotropicStyle::angleStep130, 1));
    EXPECT_FALSE(smoothEdgesAnisotropic(mask, nan, true));
    EXPECT_TRUE(sameMaskBytes(mask, maskBefore));

    SxImageRgbaBytes image = patternImage(20, 16);
    const SxImageRgbaBytes imageBefore(image);
    EXPECT_FALSE(smoothAnisotropicCImg(image, 0.4f, nan, 1));
    EXPECT_FALSE(smoothRgbaAlongTensors(image, nan));
    EXPECT_TRUE(image.isEqualTo(imageBefore));

    // An empty raster is reported as a failure, not as a success with nothing to do.
    SxImageAlphaByte empty;
    EXPECT_FALSE(smoothEdgesAnisotropic(empty, 0.5f, false));
    EXPECT_FALSE(diffuseAlongTensors(empty, 1.0f));
}

TEST(TensorSmoothing, LineIntegralSmoothingRefusesStepsThatNeverEnd)
{
    SxImageAlphaByte grey = patternMask(12, 10);
    // Made from a mask of 12 x 10 so that the field has the size of the image below.
    const std::unique_ptr<CImg<float>> field(makeDiffusionTensorsFromMask(grey));
    ASSERT_NE(field, nullptr);
    CImg<unsigned char> image(12, 10, 1, 3);
    // The largest value is 11 * 20 + 9 * 3 + 2 = 249, so nothing wraps in a byte.
    cimg_forXYC(image, x, y, c) image(x, y, 0, c) = (unsigned char) (x * 20 + y * 3 + c);
    const CImg<unsigned char> before(image);

    struct Steps { float step, angleStep; };
    // A zero or negative step never gets to the end of a length or a turn, so a loop over it would
    // hang. Each case spoils one of the two steps and keeps the other valid.
    for (const Steps s : { Steps { 0.0f, 30.0f }, Steps { -0.5f, 30.0f }, Steps { 0.8f, 0.0f }, Steps { 0.8f, -30.0f } })
    {
        EXPECT_FALSE(lineIntegralSmooth(image, *field, 20.0f, s.step, s.angleStep, 1.0f, nullptr))
            << s.step << " " << s.angleStep;
        EXPECT_TRUE(image == before);
    }
    // The same call with two positive steps succeeds, which shows that the refusals above came
    // from the steps.
    EXPECT_TRUE(lineIntegralSmooth(image, *field, 20.0f, 0.8f, 30.0f, 1.0f, nullptr));
}
} // namespace tensor_smoothing_test
