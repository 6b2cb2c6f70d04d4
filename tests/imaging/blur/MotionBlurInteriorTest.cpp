/*
 * Blurs seeded noise images with motionBlurRgba and demands the same bytes as a slow reference
 * that visits each pixel by itself. The reference turns length and angle into one list of pixel
 * offsets, then walks that list forwards from each pixel and, when asked, backwards too, until it
 * leaves the image. It averages alpha plainly and weights the colours by alpha. Both outputs start
 * from the same filler bytes, because a pixel whose averaged alpha is 0 keeps whatever colours the
 * destination held.
 */
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxMotionBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    // The blur one pixel at a time as it was written before the pixels whose
    // lines stay inside took a road of their own: Bresenham steps from the
    // pixel, stopping at the image's edge, alpha-weighted 64-bit sums.
    struct InteriorTestStep
    {
        int dx = 0, dy = 0;
    };

    // Gives the offsets of a line that starts at (0, 0) and heads for the end point, one step
    // along the longer axis per entry. The end point sets only the slope, and count sets how many
    // entries there are. For end (4, 2) and count 5 the error starts at 2 * 2 - 4 = 0, and the
    // entries are (0,0), (1,1), (2,1), (3,2), (4,2). An error of exactly 0 already takes the side
    // step, which decides ties.
    std::vector<InteriorTestStep> interiorTestOffsets(int64_t endX, int64_t endY, int count)
    {
        const int stepX = endX > 0 ? 1 : (endX < 0 ? -1 : 0);
        const int stepY = endY > 0 ? 1 : (endY < 0 ? -1 : 0);
        const bool xMajor = std::llabs(endX) >= std::llabs(endY);
        const int64_t major = xMajor ? std::llabs(endX) : std::llabs(endY);
        const int64_t minor = xMajor ? std::llabs(endY) : std::llabs(endX);
        std::vector<InteriorTestStep> offsets((size_t) count);
        int64_t error = 2 * minor - major;
        InteriorTestStep at;
        for (int i = 0; i < count; ++i)
        {
            offsets[(size_t) i] = at;
            if (error >= 0)
            {
                (xMajor ? at.dy : at.dx) += xMajor ? stepY : stepX;
                error -= 2 * major;
            }
            (xMajor ? at.dx : at.dy) += xMajor ? stepX : stepY;
            error += 2 * minor;
        }
        return offsets;
    }

    void motionOnePixelAtATime(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float length, float angle,
                               bool both)
    {
        const int n = (int) length;
        const int64_t endX = (int64_t) (std::cos((double) angle) * (double) n);
        const int64_t endY = (int64_t) (std::sin((double) angle) * (double) n);
        // Each step moves one pixel along the longer axis, so after max(width, height) steps the
        // walk has left the image. The cap changes no sum but keeps the list short: the 50 x 50
        // case of length 1e9 needs 51 offsets.
        const int samples = std::min(n, std::max(source.width, source.height) + 1);
        const auto offsets = interiorTestOffsets(endX, endY, samples);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
            {
                int64_t count = 0, alpha = 0, rgb[3] = {};
                // Both walks begin at offset (0, 0), so with both set the pixel itself is counted
                // twice.
                for (int direction : { 1, -1 })
                {
                    if (direction < 0 && ! both)
                        break;
                    for (const InteriorTestStep& step : offsets)
                    {
                        const int sx = x + direction * step.dx, sy = y + direction * step.dy;
                        // The steps never turn back, so a walk that has left the image can't
                        // return to it. The break ends this direction only.
                        if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height)
                            break;
                        const uint8_t* p = source.getRow(sy) + (size_t) sx * 4;
                        ++count;
                        alpha += p[0];
                        for (int c = 0; c < 3; ++c)
                            rgb[c] += (int64_t) p[c + 1] * p[0];
                    }
                }
                uint8_t* out = destination.getRow(y) + (size_t) x * 4;
                // The first offset is the pixel itself, so count is at least 1 for lengths of 1 or
                // more.
                out[0] = (uint8_t) (alpha / count);
                // This also keeps the division by alpha below from dividing by 0. The colour bytes
                // stay as they were.
                if (out[0] == 0)
                    continue;
                // Dividing by the alpha sum leaves clear pixels without influence: red 100 at
                // alpha 255 beside red 200 at alpha 0 gives 25500 / 255 = 100.
                for (int c = 0; c < 3; ++c)
                    out[c + 1] = (uint8_t) (rgb[c] / alpha);
            }
    }

    SxImageRgbaBytes interiorTestImage(int width, int height, unsigned seed)
    {
        SxImageRgbaBytes image(width, height);
        std::mt19937 random(seed);
        for (size_t i = 0; i < (size_t) width * (size_t) height * 4; ++i)
        {
            const uint32_t pick = random();
            // Alphas of 0 and 255 often, so that whole lines can be clear.
            image.pixels[i] = i % 4 == 0 && pick % 3 == 0 ? (uint8_t) (pick % 2 == 0 ? 0 : 255) : (uint8_t) (pick >> 8);
        }
        return image;
    }

    // The angle is in radians, as it goes straight into std::cos and std::sin.
    struct InteriorTestCase
    {
        int width, height;
        float length, angle;
    };
}

// Lines at every kind of angle and length, one way and both ways, on odd
// sizes and single pixels: the pixels inside and at the edges give the
// bytes of the one-pixel form.
TEST(MotionBlurInterior, SameBytesAsTheOnePixelForm)
{
    const InteriorTestCase cases[] = {
        { 1, 1, 5.0f, 0.0f },      { 17, 13, 5.0f, 0.0f },    { 17, 13, 4.0f, 1.5707964f }, { 31, 9, 7.0f, 0.7f },
        { 23, 29, 6.0f, 2.6f },    { 40, 21, 12.0f, -1.1f },  { 19, 5, 3.0f, 3.14159f },    { 64, 3, 40.0f, 0.2f },
        { 9, 33, 2.0f, -2.0f },    { 50, 50, 1.0e9f, 0.4f },  { 2, 1, 5.0f, 0.0f },        { 1501, 3, 5.0f, 0.0f },
        { 1501, 4, 40.0f, 0.05f }, { 7, 1501, 9.0f, 1.4f },   { 201, 61, 25.0f, 0.3f },     { 201, 61, 25.0f, 2.9f },
    };
    unsigned seed = 9;
    for (const InteriorTestCase& c : cases)
        for (uint8_t both : { (uint8_t) 0, (uint8_t) 1 })
        {
            const SxImageRgbaBytes source = interiorTestImage(c.width, c.height, seed++);
            SxImageRgbaBytes ours(c.width, c.height), expected(c.width, c.height);
            // The filler must be the same in both images, since the comparison also covers colour
            // bytes that are left unwritten under zero alpha.
            std::memset(ours.pixels, 7, (size_t) c.width * (size_t) c.height * 4);
            std::memcpy(expected.pixels, ours.pixels, (size_t) c.width * (size_t) c.height * 4);
            motionBlurRgba(ours, source, c.length, c.angle, both);
            motionOnePixelAtATime(source, expected, c.length, c.angle, both != 0);
            EXPECT_EQ(std::memcmp(ours.pixels, expected.pixels, (size_t) c.width * (size_t) c.height * 4), 0)
                << c.width << " x " << c.height << " length " << c.length << " angle " << c.angle << " both " << (int) both;
        }
}
