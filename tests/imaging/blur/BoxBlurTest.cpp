/*
 * Checks the box blurs against window means computed by brute force, where a window reaching past
 * the image is clipped and divided by the samples it really has. The first tests cover the RGBA
 * blur: radius rounding, work in place, bands and threads, and odd sizes. The next group drives
 * the mask, float, 16-bit and alpha-weighted blurs through one table of adapters that turn lists
 * of doubles into rasters and back, so the same expectations run on each. The last two tests look
 * at transparent pixels and at the integer mean itself.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/blur/detail/SxBoxBlurCore.h"
#include "imaging/raster/FloatPlane.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Alpha takes the lowest byte and blue the highest, so argb(1, 2, 3, 4) is 0x04030201 and
    // channel 0 in the checks below is alpha. Arguments must lie in 0..255, or their bits spill
    // into the next channel.
    uint32_t argb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Each channel follows a different formula of x and y, so mixed-up channels, rows or columns
    // change the result. The content depends on position alone, so equal sizes give equal images.
    std::unique_ptr<SxImageRgbaBytes> pattern(int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->setPixel(argb((x * 37 + y * 11) & 255, (x * 53) & 255, (y * 71) & 255, (x * y * 13) & 255), x, y);
        return image;
    }

    // The clipped-window mean of one channel, written out directly.
    int directMean(const SxImageRgbaBytes& image, int x, int y, int r, int channel)
    {
        long long sum = 0, count = 0;
        // Clamping the bounds shrinks the window at the edges: at a corner, radius 1 covers 2 x 2
        // samples, not 9. For a pixel inside the image and r of 0 or more, the pixel itself is
        // always counted, so the division has a nonzero count.
        for (int yy = std::max(0, y - r); yy <= std::min(image.height - 1, y + r); ++yy)
            for (int xx = std::max(0, x - r); xx <= std::min(image.width - 1, x + r); ++xx)
            {
                sum += (image.getPixel(xx, yy) >> (8 * channel)) & 0xff;
                ++count;
            }
        return (int) (sum / count);
    }

    // The window radius the blur used, found by comparing with direct means.
    int windowRadiusOf(const SxImageRgbaBytes& source, const SxImageRgbaBytes& blurred)
    {
        // The smallest matching radius wins, so the source must vary: a constant image would match
        // at 0 whatever window was used. Radius 0 stands for an unchanged copy, and -1 means that
        // no window up to 3 fits.
        for (int r = 0; r <= 3; ++r)
        {
            bool all = true;
            for (int y = 0; y < source.height && all; ++y)
                for (int x = 0; x < source.width && all; ++x)
                    for (int c = 0; c < 4 && all; ++c)
                        all = directMean(source, x, y, r, c) == (int) ((blurred.getPixel(x, y) >> (8 * c)) & 0xff);
            if (all)
                return r;
        }
        return -1;
    }
}

TEST(BoxBlur, RadiusRoundsToTheWindow)
{
    auto source = pattern(9, 7);
    // From 1 upwards the radius goes to the nearest whole number, so 1.4 gives 1 and 1.5 gives 2.
    // Below 1 it does not round up: 0.9 gives 0, a plain copy.
    const std::vector<std::pair<float, int>> cases = { { 0.9f, 0 }, { 1.0f, 1 }, { 1.4f, 1 }, { 1.5f, 2 }, { 2.2f, 2 } };
    for (const auto& [radius, window] : cases)
    {
        SxImageRgbaBytes destination(9, 7);
        boxBlur(destination, *source, radius);
        EXPECT_EQ(windowRadiusOf(*source, destination), window) << "radius " << radius;
    }

    SxImageRgbaBytes copy(9, 7);
    boxBlur(copy, *source, 0.9f);
    EXPECT_TRUE(copy.isEqualTo(*source));
}

TEST(BoxBlur, ConstantImagesAndSinglePixelsStayAsTheyAre)
{
    SxImageRgbaBytes constant(12, 5);
    constant.fill(argb(200, 17, 99, 254));
    SxImageRgbaBytes blurred(12, 5);
    boxBlur(blurred, constant, 3.0f);
    EXPECT_TRUE(blurred.isEqualTo(constant));

    // The window of radius 7 is clipped to the lone pixel, so its mean is that pixel. This
    // overload takes one image and blurs it in place.
    SxImageRgbaBytes one(1, 1);
    one.fill(argb(1, 2, 3, 4));
    boxBlur(one, 7.0f);
    EXPECT_EQ(one.getPixel(0, 0), argb(1, 2, 3, 4));
}

TEST(BoxBlur, InPlaceEqualsSeparateDestination)
{
    auto source = pattern(15, 11);
    SxImageRgbaBytes separate(15, 11);
    // The separate result has to be made first, because the next call overwrites the source.
    boxBlur(separate, *source, 2.0f);
    boxBlur(*source, 2.0f);
    EXPECT_TRUE(source->isEqualTo(separate));
}

// Each band of rows carries its own column sums: every pixel, the first and
// last rows of each band included, is still its clipped window's mean, on
// one thread or many, for windows taller than a band.
TEST(BoxBlur, EveryBandGivesTheDirectMeans)
{
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 2, 1 }, { 7, 3 }, { 33, 2 }, { 37, 61 }, { 5, 300 } };
    // OpenCV's thread count is a setting for the whole process, so it is saved here and put back
    // at the end for the tests that follow.
    const int threads = cv::getNumThreads();
    // The second pass asks for at least 4 threads, so the rows are offered to several threads even
    // where the default is one.
    for (int pool : { 1, std::max(threads, 4) })
    {
        cv::setNumThreads(pool);
        // Radius 40 spans 81 rows: more than the 61 of one size, so its windows are clipped above,
        // below or both, yet well inside the 300 of another, where they slide.
        for (const auto& [width, height] : sizes)
            for (int r : { 1, 2, 5, 9, 40 })
            {
                auto image = pattern(width, height);
                SxImageRgbaBytes blurred(width, height);
                boxBlur(blurred, *image, (float) r);
                bool all = true;
                for (int y = 0; y < height && all; ++y)
                    for (int x = 0; x < width && all; ++x)
                        for (int c = 0; c < 4 && all; ++c)
                            all = directMean(*image, x, y, r, c) == (int) ((blurred.getPixel(x, y) >> (8 * c)) & 0xff);
                // A non-fatal check, so after a mismatch the loops go on and the thread count is
                // still restored.
                EXPECT_TRUE(all) << width << " x " << height << " r " << r << " on " << pool << " threads";
            }
    }
    cv::setNumThreads(threads);
}

// A blur in place works on a copy kept from call to call: each gives the
// separate destination's bytes whatever size or content came before.
TEST(BoxBlur, InPlaceAfterAnyCallEqualsSeparateDestination)
{
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 2, 1 }, { 7, 3 }, { 33, 2 }, { 1501, 2 }, { 2, 1501 } };
    for (const auto& [width, height] : sizes)
        for (float radius : { 1.0f, 2.0f, 10.0f })
        {
            auto image = pattern(width, height);
            auto larger = pattern(width + 3, height + 1);
            SxImageRgbaBytes separate(width, height);
            boxBlur(separate, *image, radius);
            // Blurring a larger image in place just before leaves other content and another size
            // behind, so stale pixels or a stale row length would show in the next call.
            boxBlur(*larger, radius);
            boxBlur(*image, radius);
            EXPECT_TRUE(image->isEqualTo(separate)) << width << " x " << height << " r " << radius;

            SxImageAlphaByte mask(width, height), otherMask(width, height), maskOut(width, height);
            for (int i = 0; i < width * height; ++i)
            {
                mask.pixels[i] = (uint8_t) (i * 37 + i / 7);
                // The value goes negative from i = 24 on, and the cast wraps it modulo 256, giving
                // content unlike the first mask's.
                otherMask.pixels[i] = (uint8_t) (255 - i * 11);
            }
            // The reference is taken while mask still holds its source values. The other mask is
            // then blurred in place, between the reference and the call under test.
            boxBlur(maskOut, mask, radius);
            boxBlur(otherMask, otherMask, radius);
            boxBlur(mask, mask, radius);
            EXPECT_EQ(std::memcmp(mask.pixels, maskOut.pixels, (size_t) width * (size_t) height), 0)
                << "mask " << width << " x " << height << " r " << radius;
        }
}

TEST(BoxBlur, SharedAreaOnlyAndHugeRadii)
{
    auto source = pattern(6, 4);
    SxImageRgbaBytes larger(8, 8);
    larger.fill(argb(9, 9, 9, 9));
    // Only the 6 x 4 area common to both images may be written. The pixels checked lie just right
    // of it, just below it and at the far corner, and must keep their fill.
    boxBlur(larger, *source, 1.0f);
    EXPECT_EQ(larger.getPixel(7, 7), argb(9, 9, 9, 9));
    EXPECT_EQ(larger.getPixel(6, 0), argb(9, 9, 9, 9));
    EXPECT_EQ(larger.getPixel(0, 4), argb(9, 9, 9, 9));

    // A window wider than the image averages the whole image.
    SxImageRgbaBytes whole(6, 4);
    // The radius is far beyond the range of int, so it has to be limited before it becomes a
    // window size. Opposite corners then share one window and must get the same mean.
    boxBlur(whole, *source, 1.0e30f);
    EXPECT_EQ(whole.getPixel(0, 0), whole.getPixel(5, 3));

    SxImageRgbaBytes empty;
    // An empty source and then an empty destination: these calls carry no expectation of their own
    // and pass by returning.
    boxBlur(empty, *source, 3.0f);
    boxBlur(*source, empty, 3.0f);
    SxImageRgbaBytes nanCopy(6, 4);
    // NaN compares false with everything, so a test such as radius < 1 would not catch it; the
    // expected outcome is a plain copy.
    boxBlur(nanCopy, *source, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(nanCopy.isEqualTo(*source));
}

// --- The mask, plane and alpha-weighted forms ----------------------------------

namespace
{
    // One blur form seen through plain values: the source and destination are
    // built from value lists, blurred, and the destination read back.
    struct BoxBlurForm
    {
        const char* name;
        bool truncates;      // integer results (the float plane keeps fractions)
        bool copiesBelowOne; // a radius below 1 copies (not the float plane)
        // Whether run honours its rectangle. The alpha-weighted form accepts the argument, to keep
        // one signature, but drops it.
        bool takesRect;
        // Blurs source (w x h) into destination (dw x dh, given and returned);
        // inPlace blurs the source raster itself (then dw, dh are w, h).
        std::function<std::vector<double>(const std::vector<double>&, int, int, std::vector<double>, int, int, float,
                                          const SxRect*, bool)>
            run;
    };

    // Carries one call from values to raster and back. Value i belongs to pixel (i % w, i / w),
    // and the rasters are addressed by that index with no row padding. The blur adapters take the
    // source first and swap the order themselves where they call the real function.
    template <typename Raster, typename Make, typename Read, typename Write, typename Blur>
    std::vector<double> runFormOn(Make make, Read read, Write write, Blur blur, const std::vector<double>& source,
                                  int w, int h, std::vector<double> destination, int dw, int dh, float radius,
                                  const SxRect* rect, bool inPlace)
    {
        std::unique_ptr<Raster> from = make(w, h);
        for (int i = 0; i < w * h; ++i)
            write(*from, i, source[(size_t) i]);
        // The same raster is passed as source and destination here. The destination list and its
        // size are not used on this path, so callers may pass an empty list.
        if (inPlace)
        {
            blur(*from, *from, radius, rect);
            std::vector<double> out((size_t) w * h);
            for (int i = 0; i < w * h; ++i)
                out[(size_t) i] = read(*from, i);
            return out;
        }
        std::unique_ptr<Raster> to = make(dw, dh);
        // The destination gets its given values before the blur, so a pixel the blur leaves alone
        // reads back as it was. The tests for larger destinations and rectangles depend on this.
        for (int i = 0; i < dw * dh; ++i)
            write(*to, i, destination[(size_t) i]);
        blur(*from, *to, radius, rect);
        for (int i = 0; i < dw * dh; ++i)
            destination[(size_t) i] = read(*to, i);
        return destination;
    }

    // The table is built on the first call and shared afterwards. Its order matters: one test
    // picks the float plane as element 1, so a new form belongs at the end.
    const std::vector<BoxBlurForm>& boxBlurForms()
    {
        static const std::vector<BoxBlurForm> forms = {
            { "mask", true, true, true,
              [](auto&&... a)
              {
                  return runFormOn<SxImageAlphaByte>(
                      [](int w, int h) { return std::make_unique<SxImageAlphaByte>(w, h); },
                      [](const SxImageAlphaByte& m, int i) { return (double) m.pixels[i]; },
                      [](SxImageAlphaByte& m, int i, double v) { m.pixels[i] = (uint8_t) v; },
                      [](const SxImageAlphaByte& s, SxImageAlphaByte& d, float r, const SxRect* rect)
                      { boxBlur(d, s, r, rect); },
                      a...);
              } },
            { "float plane", false, false, true,
              [](auto&&... a)
              {
                  return runFormOn<FloatPlane>(
                      [](int w, int h) { return std::make_unique<FloatPlane>(w, h); },
                      [](const FloatPlane& p, int i) { return (double) p.data[i]; },
                      [](FloatPlane& p, int i, double v) { p.data[i] = (float) v; },
                      [](const FloatPlane& s, FloatPlane& d, float r, const SxRect* rect)
                      { boxBlurFloatPlane(d, s, r, rect); },
                      a...);
              } },
            { "16-bit plane", true, true, true,
              [](auto&&... a)
              {
                  return runFormOn<Plane16>(
                      [](int w, int h)
                      {
                          auto plane = std::make_unique<Plane16>();
                          plane->allocate(w, h);
                          return plane;
                      },
                      [](const Plane16& p, int i) { return (double) p.data[i]; },
                      [](Plane16& p, int i, double v) { p.data[i] = (uint16_t) v; },
                      [](const Plane16& s, Plane16& d, float r, const SxRect* rect) { boxBlurPlane16(d, s, r, rect); },
                      a...);
              } },
            { "alpha-weighted RGBA, opaque", true, true, false,
              [](auto&&... a)
              {
                  return runFormOn<SxImageRgbaBytes>(
                      [](int w, int h) { return std::make_unique<SxImageRgbaBytes>(w, h); },
                      [](const SxImageRgbaBytes& image, int i) { return (double) image.pixels[i * 4 + 1]; },
                      [](SxImageRgbaBytes& image, int i, double v)
                      {
                          // With alpha 255 throughout, all weights are equal and the weighted mean
                          // reduces to the ordinary one, so this form can share the others'
                          // expectations. The value travels in byte 1, the one read back above,
                          // while the remaining channels stay constant.
                          const uint8_t bytes[4] = { 255, (uint8_t) v, 7, 9 };
                          std::memcpy(image.pixels + i * 4, bytes, 4);
                      },
                      [](const SxImageRgbaBytes& s, SxImageRgbaBytes& d, float r, const SxRect*)
                      { boxBlurAlphaWeightedRgba(d, s, r); },
                      a...);
              } },
        };
        return forms;
    }

    // Values are whole numbers from 0 to 250, so they survive a trip through a byte, a 16-bit word
    // or a float unchanged. The row term sets rows apart: with w = 9, i = 9 gives (477 + 31) % 251
    // = 6.
    std::vector<double> boxBlurValuePattern(int w, int h)
    {
        std::vector<double> values((size_t) w * h);
        for (int i = 0; i < w * h; ++i)
            values[(size_t) i] = (double) ((i * 53 + (i / w) * 31) % 251);
        return values;
    }

    // The clipped-window mean at (x, y), truncated for integer forms.
    double windowMeanOf(const std::vector<double>& values, int w, int h, int x, int y, int r, bool truncates)
    {
        double sum = 0.0;
        int count = 0;
        for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy)
            for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx)
            {
                sum += values[(size_t) (yy * w + xx)];
                ++count;
            }
        // No value in these tests is negative, so floor agrees with the truncating integer
        // division of the integer forms.
        return truncates ? std::floor(sum / count) : sum / count;
    }

    // Integer forms must match exactly, while the float plane may differ by 0.001. A failed ASSERT
    // leaves this helper only, so the calling test continues with its next radius or form.
    void expectWindowMeans(const BoxBlurForm& form, const std::vector<double>& source, const std::vector<double>& out,
                           int w, int h, int r, const std::string& what)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const double expected = r == 0 ? source[(size_t) (y * w + x)]
                                                : windowMeanOf(source, w, h, x, y, r, form.truncates);
                ASSERT_NEAR(out[(size_t) (y * w + x)], expected, form.truncates ? 0.0 : 1.0e-3)
                    << form.name << ", " << what << " at " << x << ", " << y;
            }
    }
}

TEST(BoxBlurForms, RadiusRoundsToTheWindow)
{
    const int w = 9, h = 7;
    const auto source = boxBlurValuePattern(w, h);
    struct Case
    {
        float radius;
        int window;      // forms that copy below 1
        int planeWindow; // the float plane
    };
    // The two window columns differ only below 1, where the float plane still uses a window of 1
    // and the others copy. 3.49 stays at 3, just short of rounding up.
    const Case cases[] = { { 0.4f, 0, 1 }, { 0.9f, 0, 1 }, { 1.0f, 1, 1 }, { 1.4f, 1, 1 }, { 1.5f, 2, 2 },
                           { 3.49f, 3, 3 } };
    for (const BoxBlurForm& form : boxBlurForms())
        for (const Case& c : cases)
        {
            const auto out = form.run(source, w, h, std::vector<double>((size_t) w * h, 0.0), w, h, c.radius,
                                      nullptr, false);
            expectWindowMeans(form, source, out, w, h, form.copiesBelowOne ? c.window : c.planeWindow,
                              "radius " + std::to_string(c.radius));
        }
}

TEST(BoxBlurForms, LoneCornerValueSpreadsWithoutDarkeningEdges)
{
    std::vector<double> corner(9, 0.0);
    corner[0] = 255.0;
    for (const BoxBlurForm& form : boxBlurForms())
    {
        const auto out = form.run(corner, 3, 3, std::vector<double>(9, 0.0), 3, 3, 1.0f, nullptr, false);
        // The corner's window holds 4 samples, so 255 / 4 = 63.75, or 63 truncated. Dividing by a
        // full 9 would give about 28 and darken the edge.
        EXPECT_NEAR(out[0], form.truncates ? 63.0 : 63.75, 1.0e-4) << form.name; // four samples
        EXPECT_NEAR(out[4], form.truncates ? 28.0 : 255.0 / 9.0, 1.0e-4) << form.name;
        // The window of the opposite corner covers columns and rows 1 to 2 and never reaches the
        // bright pixel, so the result is exactly 0, even in floats.
        EXPECT_EQ(out[8], 0.0) << form.name;
    }

    // The float plane has no copy shortcut: 0.4 still averages 3 x 3.
    std::vector<double> centre(9, 0.0);
    centre[4] = 1.0;
    // Element 1 of the table is the float plane.
    const auto out = boxBlurForms()[1].run(centre, 3, 3, std::vector<double>(9, 0.0), 3, 3, 0.4f, nullptr, false);
    EXPECT_NEAR(out[4], 1.0 / 9.0, 1.0e-6);
}

TEST(BoxBlurForms, ConstantsSinglePixelsInPlaceAndLargerDestinations)
{
    for (const BoxBlurForm& form : boxBlurForms())
    {
        // The float plane's mean is (1 / count) x sum, a rounding away.
        const double tolerance = form.truncates ? 0.0 : 1.0e-4;
        const auto constant = form.run(std::vector<double>(60, 201.0), 12, 5, std::vector<double>(60, 0.0), 12, 5,
                                       3.0f, nullptr, false);
        for (double v : constant)
            ASSERT_NEAR(v, 201.0, tolerance) << form.name;

        const std::vector<double> one = { 77.0 };
        EXPECT_NEAR(form.run(one, 1, 1, { 0.0 }, 1, 1, 7.0f, nullptr, false)[0], 77.0, tolerance) << form.name;

        const auto source = boxBlurValuePattern(15, 11);
        const auto separate = form.run(source, 15, 11, std::vector<double>(165, 0.0), 15, 11, 2.0f, nullptr, false);
        // Exact equality is asked of the float plane too: working in place must not change the
        // arithmetic, only where the result goes.
        EXPECT_EQ(form.run(source, 15, 11, {}, 15, 11, 2.0f, nullptr, true), separate) << form.name;

        const auto small = boxBlurValuePattern(6, 4);
        const auto larger = form.run(small, 6, 4, std::vector<double>(64, 9.0), 8, 8, 1.0f, nullptr, false);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Columns 6 and 7 and rows 4 to 7 have no source pixel and keep the 9 they were
                // given. Inside, windows are clipped to the 6 x 4 source, not to the larger
                // destination.
                const double expected = (x >= 6 || y >= 4) ? 9.0 : windowMeanOf(small, 6, 4, x, y, 1, form.truncates);
                EXPECT_NEAR(larger[(size_t) (y * 8 + x)], expected, tolerance) << form.name << " at " << x << ", " << y;
            }
    }
}

TEST(BoxBlurForms, RectanglesChangeOnlyTheirClippedPixels)
{
    const int w = 10, h = 8;
    const auto source = boxBlurValuePattern(w, h);
    const std::vector<double> marker((size_t) w * h, 3.0);
    // Inside the image, reaching past its right and bottom, and starting left
    // of and above it (clipped rather than read outside the raster).
    const SxRect rects[] = { { 2.0f, 1.0f, 6.9f, 4.0f }, { 7.0f, 5.0f, 40.0f, 30.0f }, { -5.0f, -3.0f, 2.0f, 1.0f },
                             { 20.0f, 20.0f, 30.0f, 30.0f } };
    for (const BoxBlurForm& form : boxBlurForms())
    {
        // A form that drops the rectangle would change the whole image and fail the checks outside
        // it.
        if (! form.takesRect)
            continue;
        // The unrestricted blur is the reference for pixels inside: the rectangle limits which
        // pixels are written, not which samples are averaged, so its edge pixels still draw on
        // neighbours outside it.
        const auto whole = form.run(source, w, h, marker, w, h, 2.0f, nullptr, false);
        for (const SxRect& rect : rects)
        {
            const auto out = form.run(source, w, h, marker, w, h, 2.0f, &rect, false);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // Right and bottom are inclusive and their fractions are cut off: the first
                    // rectangle, with right at 6.9, covers columns 2 to 6 and rows 1 to 4. The
                    // last one misses the image, so all pixels must keep the marker.
                    const bool inside = x >= (int) rect.left && x <= (int) rect.right && y >= (int) rect.top
                                        && y <= (int) rect.bottom;
                    EXPECT_EQ(out[(size_t) (y * w + x)], inside ? whole[(size_t) (y * w + x)] : 3.0)
                        << form.name << " rect " << rect.left << ", " << rect.top << " at " << x << ", " << y;
                }
        }
    }
}

TEST(BoxBlurForms, EmptyRastersAndUnusableRadii)
{
    const auto source = boxBlurValuePattern(5, 4);
    const float unusable[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() };
    for (const BoxBlurForm& form : boxBlurForms())
    {
        // With no source pixels there is nothing to average, so the destination keeps its 5s; the
        // next check swaps the roles and expects an empty result.
        EXPECT_TRUE(form.run({}, 0, 0, std::vector<double>(20, 5.0), 5, 4, 2.0f, nullptr, false)
                    == std::vector<double>(20, 5.0))
            << form.name;
        EXPECT_TRUE(form.run(source, 5, 4, {}, 0, 0, 2.0f, nullptr, false).empty()) << form.name;
        // An infinite radius is expected to copy, not to average the whole image as the finite
        // 1.0e30 does in the RGBA test above. Equality is exact because these whole numbers are
        // represented exactly in float.
        for (float radius : unusable)
            EXPECT_EQ(form.run(source, 5, 4, std::vector<double>(20, 0.0), 5, 4, radius, nullptr, false), source)
                << form.name << " radius " << radius;
    }
}

TEST(BoxBlurAlphaWeighted, TransparentSamplesDoNotDarken)
{
    SxImageRgbaBytes row(3, 1);
    // The other two pixels stay as constructed; the expectations below hold only if their alpha is
    // 0.
    row.setPixel(argb(255, 200, 100, 50), 0, 0);
    SxImageRgbaBytes out(3, 1);
    boxBlurAlphaWeightedRgba(out, row, 1.0f);
    // Alpha is a plain mean over three samples, 255 / 3 = 85. Colour is weighted by alpha, so the
    // transparent neighbours add nothing and red stays 200, where an unweighted mean would give
    // 66.
    EXPECT_EQ(out.getPixel(1, 0), argb(85, 200, 100, 50));
    EXPECT_EQ(out.getPixel(2, 0), argb(0, 0, 0, 0));
    // At the edge the window has two samples, so alpha is 255 / 2, truncated to 127, and the
    // colour is again unchanged.
    EXPECT_EQ(out.getPixel(0, 0), argb(127, 200, 100, 50));

    SxImageRgbaBytes transparent(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            transparent.setPixel(argb(0, 90, 180, 250), x, y);
    SxImageRgbaBytes blurred(4, 4);
    // The weights sum to zero in every window here, which rules out dividing by them: the result
    // must be all zero bytes, not the source's hidden colours. The nonzero fill reveals pixels
    // that were not written.
    blurred.fill(argb(1, 2, 3, 4));
    boxBlurAlphaWeightedRgba(blurred, transparent, 2.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(blurred.getPixel(x, y), 0u);
}

TEST(BoxBlurCore, ByteMeansAreExactForEveryWindowSize)
{
    // The multiply-and-shift mean against integer division, at the sums
    // where truncation turns: just below and at each multiple of the count.
    SxBoxWindowCount count;
    // Every count up to 4096 is tried, then every 37th up to 2^17, which keeps the run short while
    // still reaching large windows.
    for (int64_t samples = 1; samples <= (int64_t) 1 << 17; samples += samples < 4096 ? 1 : 37)
    {
        // The count must be set before byteMean is asked for a mean, as the divisor is not passed
        // along with the sum.
        count.set(samples);
        for (int64_t k : { 1, 2, 127, 128, 254, 255 })
        {
            // For 41 samples and k = 128, a sum of 5248 must give 128 and 5247 must give 127. A
            // multiplier slightly too small fails the first check, one too large the second.
            ASSERT_EQ(count.byteMean(k * samples), k) << samples;
            ASSERT_EQ(count.byteMean(k * samples - 1), k - 1) << samples;
        }
        ASSERT_EQ(count.byteMean(0), 0);
    }
}
