/*
 * Checks the colour arithmetic on single pixels, that is RGB to HLS and back, lightness and the
 * grey overlay, and the mixing of a whole image towards grey. A pixel is four bytes, alpha first,
 * and the HLS conversion replaces the other three in place by hue, lightness and saturation. The
 * plain forms cut fractions off where the rounded ones round, so neighbouring expectations differ
 * by one. At the end two threads repeat the work against results computed beforehand on one.
 */
#include "imaging/colour/SxPixelColour.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    uint32_t packedArgb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // The full circle of hues is 255 rather than 360, so green, a third of the way round, is 85.
    struct Hls
    {
        int hue, lightness, saturation;
    };

    Hls hlsOf(int r, int g, int b, int alpha = 255)
    {
        uint8_t p[4] = { (uint8_t) alpha, (uint8_t) r, (uint8_t) g, (uint8_t) b };
        rgbToHlsPixel(p);
        // A non-fatal check, because GoogleTest's ASSERT macros need a function that returns void.
        EXPECT_EQ(p[0], alpha);
        return { p[1], p[2], p[3] };
    }
}

TEST(PixelColour, GreyConvertsToZeroHueAndSaturationAndBack)
{
    for (int v : { 0, 1, 77, 127, 128, 200, 255 })
    {
        const Hls hls = hlsOf(v, v, v, 33);
        EXPECT_EQ(hls.hue, 0) << v;
        EXPECT_EQ(hls.lightness, v) << v;
        EXPECT_EQ(hls.saturation, 0) << v;

        // Built from v and not from the result above, so a fault in one direction does not hide or
        // cause one in the other.
        uint8_t p[4] = { 33, 0, (uint8_t) v, 0 };
        hlsToRgbPixel(p);
        EXPECT_EQ(p[0], 33);
        EXPECT_EQ(p[1], v);
        EXPECT_EQ(p[2], v);
        EXPECT_EQ(p[3], v);
    }
}

TEST(PixelColour, HueLightnessAndSaturationOfKnownColours)
{
    struct Case
    {
        int r, g, b;
        Hls expected;
        const char* why;
    };
    // Red's lightness 127.5 is cut to 127. For 255, 0, 10 the hue is -10 / 6 = -1.67, and adding
    // 255 gives 253.33. For 255, 200, 200 the saturation is 255 x 55 / (511 - 455) = 250.4; with
    // 510 it would be 255.
    const std::vector<Case> cases = {
        { 255, 0, 0, { 0, 127, 255 }, "red" },
        { 0, 255, 0, { 85, 127, 255 }, "green" },
        { 0, 0, 255, { 170, 127, 255 }, "blue" },
        { 255, 0, 10, { 253, 127, 255 }, "a small negative hue wraps below 255" },
        { 255, 200, 200, { 0, 227, 250 }, "divisor 511 - max - min, not 510" },
    };
    for (const auto& c : cases)
    {
        const Hls hls = hlsOf(c.r, c.g, c.b);
        EXPECT_EQ(hls.hue, c.expected.hue) << c.why;
        EXPECT_EQ(hls.lightness, c.expected.lightness) << c.why;
        EXPECT_EQ(hls.saturation, c.expected.saturation) << c.why;
    }
}

TEST(PixelColour, RoundTripStaysCloseForSaturatedColours)
{
    for (const auto& colour : std::vector<std::array<int, 3>> { { 200, 40, 90 }, { 10, 180, 250 }, { 90, 90, 30 } })
    {
        uint8_t p[4] = { 255, (uint8_t) colour[0], (uint8_t) colour[1], (uint8_t) colour[2] };
        rgbToHlsPixel(p);
        hlsToRgbPixel(p);
        // Hue, lightness and saturation each lose their fraction on the way, and the losses add
        // up, hence a tolerance of 4.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c + 1], colour[(size_t) c], 4);
    }
}

TEST(PixelColour, RoundedAndChannelForms)
{
    int r = 255, g = 0, b = 10;
    // The results come back as hue, saturation, lightness, while the byte form puts lightness
    // before saturation.
    rgbToHlsRounded(r, g, b);
    EXPECT_EQ(r, 253); // hue 253.33
    EXPECT_EQ(g, 255); // saturation
    EXPECT_EQ(b, 128); // lightness 127.5 rounded

    EXPECT_EQ(hlsHueToChannel(0.0, 1.0, 21.25), 127);      // half way up the first sextant
    EXPECT_EQ(hlsHueToChannelRounded(0.0, 1.0, 21.25), 128);
    EXPECT_EQ(hlsHueToChannel(0.2, 0.8, 300.0), 204);      // wraps to 45: the top value m2
    // This form counts in degrees with sextants of 60: 30 is half way up, 127.5, rounded to 128.
    // Hue 300 lies in the flat low part and gives the bottom value, 0.25 x 255 = 63.75, so 64.
    EXPECT_EQ(hueToChannel360(0.0, 1.0, 30.0), 128);
    EXPECT_EQ(hueToChannel360(0.0, 1.0, 390.0), 128);      // wraps once
    EXPECT_EQ(hueToChannel360(0.25, 1.0, 300.0), 64);

    EXPECT_EQ(pixelLightness(packedArgb(0, 255, 0, 10)), 127);
    // (3 + 8) / 2 = 5.5 is cut to 5; neither alpha nor the middle channel counts.
    EXPECT_EQ(pixelLightness(packedArgb(9, 3, 4, 8)), 5);
}

TEST(PixelColour, OverlayGrayOnPixel)
{
    uint8_t destination[4] = { 255, 10, 20, 30 };
    overlayGrayOnPixel(destination, packedArgb(0, 200, 100, 50), 128);
    EXPECT_EQ(destination[1], 10); // colour alpha 0 leaves the pixel
    EXPECT_EQ(destination[2], 20);
    EXPECT_EQ(destination[3], 30);

    // Grey 128: below 128 the channel becomes 2 x 128 x c / 255, from 128 on 255 - 2 x 127 x (255 - c) / 255.
    overlayGrayOnPixel(destination, packedArgb(255, 100, 200, 0), 128);
    EXPECT_EQ(destination[0], 255);
    EXPECT_EQ(destination[1], 100); // 2 x 128 x 100 / 255 = 100.4
    // The fraction is cut from the part taken away: 54.8 becomes 54 and 255 - 54 = 201, where
    // cutting the difference 200.2 would give 200.
    EXPECT_EQ(destination[2], 201); // 255 - 2 x 127 x 55 / 255 = 255 - 54.8
    EXPECT_EQ(destination[3], 0);
    overlayGrayOnPixel(destination, packedArgb(255, 60, 128, 255), 200);
    EXPECT_EQ(destination[1], 94);  // 2 x 200 x 60 / 255
    EXPECT_EQ(destination[2], 201); // 255 - 2 x 55 x 127 / 255
    EXPECT_EQ(destination[3], 255);
}

TEST(PixelColour, MixChannelsToGray)
{
    SxImageRgbaBytes source(4, 3);
    source.fill(packedArgb(200, 100, 50, 200));

    SxImageRgbaBytes copy(4, 3);
    // A strength of 0 still writes the destination, which becomes a copy of the source.
    mixChannelsToGray(copy, source, 0.3f, 0.59f, 0.11f, 0.0f, nullptr);
    EXPECT_TRUE(copy.isEqualTo(source));

    SxImageRgbaBytes greyed(4, 3);
    greyed.fill(packedArgb(1, 2, 3, 4));
    // Left, top, right and bottom, with the last column and row included: column 2 is written and
    // column 3 is not. The bottom 9 is cut to the image's last row.
    const SxRect rect { 1.0f, 1.0f, 2.0f, 9.0f };
    mixChannelsToGray(greyed, source, 0.3f, 0.59f, 0.11f, 1.0f, &rect);
    // Uses the same float weights and cuts the fraction, so g is 81. Alpha 200 in the results
    // comes from the source, not from the destination.
    const int g = (int) (100 * 0.3f + 50 * 0.59f + 200 * 0.11f); // 81.5
    EXPECT_EQ(greyed.getPixel(1, 1), packedArgb(200, g, g, g));
    EXPECT_EQ(greyed.getPixel(2, 2), packedArgb(200, g, g, g));
    EXPECT_EQ(greyed.getPixel(0, 1), packedArgb(1, 2, 3, 4));
    EXPECT_EQ(greyed.getPixel(3, 2), packedArgb(1, 2, 3, 4));
    EXPECT_EQ(greyed.getPixel(1, 0), packedArgb(1, 2, 3, 4));

    SxImageRgbaBytes untouched(4, 3);
    untouched.fill(packedArgb(1, 2, 3, 4));
    const SxRect outside { 10.0f, 10.0f, 20.0f, 20.0f };
    mixChannelsToGray(untouched, source, 0.3f, 0.59f, 0.11f, 1.0f, &outside);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(untouched.getPixel(x, y), packedArgb(1, 2, 3, 4));

    // In place: each pixel is read before it is written.
    SxImageRgbaBytes inPlace(source);
    mixChannelsToGray(inPlace, inPlace, 0.3f, 0.59f, 0.11f, 1.0f, nullptr);
    // The two must differ, as greyed was mixed inside the rectangle alone and this one everywhere.
    EXPECT_TRUE(inPlace.isEqualTo(greyed) == false);
    EXPECT_EQ(inPlace.getPixel(0, 0), packedArgb(200, g, g, g));
}

TEST(PixelColour, ConversionsAndGreyMixRunOnTwoThreadsAtOnce)
{
    SxImageRgbaBytes source(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel(packedArgb(255, x * 4, y * 4, (x * y) & 255), x, y);

    // Computed before the threads start, so they share it for reading and need no lock.
    SxImageRgbaBytes expected(64, 64);
    mixChannelsToGray(expected, source, 0.3f, 0.59f, 0.11f, 0.6f, nullptr);
    std::vector<uint32_t> expectedHls;
    for (int i = 0; i < 64 * 64; ++i)
    {
        uint8_t p[4];
        source.getPixelBytes(p, i % 64, i / 64);
        rgbToHlsPixel(p);
        hlsToRgbPixel(p);
        expectedHls.push_back((uint32_t) p[1] | (uint32_t) p[2] << 8 | (uint32_t) p[3] << 16);
    }

    std::atomic<int> mismatches { 0 };
    // Captures by reference: source and the expected results are read, the image and the bytes
    // written are local to each thread, and the shared counter is atomic.
    auto work = [&]
    {
        for (int round = 0; round < 20; ++round)
        {
            SxImageRgbaBytes mine(64, 64);
            mixChannelsToGray(mine, source, 0.3f, 0.59f, 0.11f, 0.6f, nullptr);
            if (! mine.isEqualTo(expected))
                ++mismatches;
            for (int i = 0; i < 64 * 64; ++i)
            {
                uint8_t p[4];
                source.getPixelBytes(p, i % 64, i / 64);
                rgbToHlsPixel(p);
                hlsToRgbPixel(p);
                if (((uint32_t) p[1] | (uint32_t) p[2] << 8 | (uint32_t) p[3] << 16) != expectedHls[(size_t) i])
                    ++mismatches;
            }
        }
    };
    std::thread first(work), second(work);
    // Both joins must come before the count is read and before the captured locals go out of
    // scope. Destroying a thread that is still joinable would end the program.
    first.join();
    second.join();
    EXPECT_EQ(mismatches.load(), 0);
}
