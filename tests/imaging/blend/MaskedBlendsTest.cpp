/*
 * Pins down the masked blends by their results: what a zero mask, a zero or non-finite opacity, an
 * empty image or an oversized region leaves behind, and the bytes that chosen inputs give.
 * Table-driven cases share expectOutcome, which blends three seeded images and compares the
 * destination with either its old bytes or the base. Other tests build flat or ramp images whose
 * results can be worked out by hand. The last one changes OpenCV's global thread count and must
 * put it back for tests that follow.
 */
#include "imaging/blend/SxMaskedBlends.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace maskedBlendsTest
{
    constexpr int side = 12;

    void fillSeeded(uint8_t* bytes, size_t count, unsigned seed)
    {
        std::mt19937 random(seed);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = (uint8_t) (random() & 0xff);
    }

    std::unique_ptr<SxImageRgbaBytes> seededImage(unsigned seed, int w = side, int h = side)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        fillSeeded(image->getPixels(), (size_t) w * h * 4, seed);
        return image;
    }

    std::unique_ptr<SxImageAlphaByte> filledMask(uint8_t value, int w = side, int h = side)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(w, h);
        std::memset(mask->pixels, value, (size_t) w * h);
        return mask;
    }

    std::vector<uint8_t> bytesOf(const SxImageRgbaBytes& image)
    {
        return { image.getPixels(), image.getPixels() + (size_t) image.width * image.height * 4 };
    }

    // w must be the width of the image the bytes came from. memcpy reads the four bytes in the
    // machine's own order without needing an aligned address.
    uint32_t pixelOf(const std::vector<uint8_t>& bytes, int x, int y, int w = side)
    {
        uint32_t v;
        std::memcpy(&v, bytes.data() + ((size_t) y * w + x) * 4, 4);
        return v;
    }

    std::unique_ptr<SxImageRgbaBytes> solidImage(uint32_t colour, int w = side, int h = side)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->setPixel(colour, x, y);
        return image;
    }

    // Channels are not masked, so each must be 0 to 255 or it spills into the next one. Alpha
    // takes the lowest byte, matching the i * 4 offsets used below to reach it.
    uint32_t pack(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    enum class Expected
    {
        destinationKept,
        baseWritten
    };

    using Blend = std::function<void(SxImageRgbaBytes& d, const SxImageRgbaBytes& b, const SxImageRgbaBytes& t,
                                     const SxImageAlphaByte& m)>;

    struct BlendCase
    {
        std::string name;
        Blend blend;
        Expected expected;
    };

    // Three different seeds keep the images apart, so a blend that kept the destination cannot
    // pass for one that wrote the base, or the reverse.
    void expectOutcome(const BlendCase& c, const SxImageAlphaByte& mask)
    {
        auto destination = seededImage(1);
        auto base = seededImage(2);
        auto top = seededImage(3);
        const std::vector<uint8_t> before = bytesOf(*destination);
        c.blend(*destination, *base, *top, mask);
        EXPECT_EQ(bytesOf(*destination), c.expected == Expected::destinationKept ? before : bytesOf(*base)) << c.name;
    }
}

// Under a zero mask the blends split into two kinds: some leave the destination alone, others
// write the base over it even though the mask is 0. A caller that needs its destination back after
// a zero mask can count on that only for the first kind.
TEST(MaskedBlends, ZeroMaskKeepsTheDestinationOrWritesTheBase)
{
    using namespace maskedBlendsTest;
    using D = SxImageRgbaBytes;
    using I = const SxImageRgbaBytes;
    using M = const SxImageAlphaByte;
    const std::vector<BlendCase> cases {
        { "overlay images masked", [](D& d, I& b, I& t, M& m) { blendOverlayImagesMasked(d, b, t, m); },
          Expected::destinationKept },
        { "overlay colour masked",
          [](D& d, I& b, I&, M& m) { blendOverlayColourMasked(d, b, m, pack(255, 200, 30, 128)); },
          Expected::destinationKept },
        { "multiply masked", [](D& d, I& b, I& t, M& m) { blendMultiplyMasked(d, b, t, m, 1.0f); },
          Expected::destinationKept },
        { "multiply squared", [](D& d, I& b, I& t, M& m) { blendMultiplySquared(d, b, t, m, 1.0f); },
          Expected::destinationKept },
        { "overlay luminance masked", [](D& d, I& b, I& t, M& m) { blendOverlayLuminanceMasked(d, b, t, m); },
          Expected::baseWritten },
        { "dodge burn colour", [](D& d, I& b, I& t, M& m) { blendDodgeBurnColour(d, b, t, m); },
          Expected::baseWritten },
        { "dodge burn", [](D& d, I& b, I& t, M& m) { blendDodgeBurn(d, b, t, m, 1.0f); }, Expected::baseWritten },
        { "dodge burn lightness", [](D& d, I& b, I& t, M& m) { blendDodgeBurnLightness(d, b, t, m); },
          Expected::baseWritten },
        { "burn grey", [](D& d, I& b, I& t, M& m) { blendBurnGrey(d, b, t, m); }, Expected::baseWritten },
        { "dodge grey", [](D& d, I& b, I& t, M& m) { blendDodgeGrey(d, b, t, m); }, Expected::baseWritten },
    };
    const auto zeroMask = filledMask(0);
    for (const BlendCase& c : cases)
        expectOutcome(c, *zeroMask);
}

// The mask is full here, so only the opacity can hold the blend back. NaN and infinity count as no
// blend rather than being clamped to a full one.
TEST(MaskedBlends, ZeroOpacityKeepsTheDestination)
{
    using namespace maskedBlendsTest;
    using D = SxImageRgbaBytes;
    using I = const SxImageRgbaBytes;
    using M = const SxImageAlphaByte;
    const std::vector<BlendCase> cases {
        { "overlay images", [](D& d, I& b, I& t, M&) { blendOverlayImages(d, b, t, 0.0f); },
          Expected::destinationKept },
        { "overlay images, scaled top",
          [](D& d, I& b, I&, M&) { blendOverlayImages(d, b, *seededImage(9, 5, 31), 0.0f); },
          Expected::destinationKept },
        { "multiply masked", [](D& d, I& b, I& t, M& m) { blendMultiplyMasked(d, b, t, m, 0.0f); },
          Expected::destinationKept },
        { "multiply squared", [](D& d, I& b, I& t, M& m) { blendMultiplySquared(d, b, t, m, 0.0f); },
          Expected::destinationKept },
        { "overlay by level distance, opacity not finite",
          [](D& d, I& b, I& t, M&) { blendOverlayByLevelDistance(d, b, t, std::numeric_limits<float>::quiet_NaN(), 3); },
          Expected::destinationKept },
        { "lighten darken, amount not finite",
          [](D& d, I& b, I& t, M&) { blendLightenDarkenTexture(d, b, t, std::numeric_limits<float>::infinity()); },
          Expected::destinationKept },
    };
    const auto fullMask = filledMask(255);
    for (const BlendCase& c : cases)
        expectOutcome(c, *fullMask);
}

// White times b is 255 * b >> 8, which is b - 1 for b from 1 to 255 and 0 for 0. The weight is
// about 0.992, so 200 becomes 200 * 0.008 + 199 * 0.992 = 199.008, truncated to 199.
TEST(MaskedBlends, MultiplyByWhiteOnItselfLosesOneLevel)
{
    using namespace maskedBlendsTest;
    auto image = seededImage(5);
    for (int i = 0; i < side * side; ++i)
        image->getPixels()[i * 4] = 255;
    const std::vector<uint8_t> before = bytesOf(*image);
    blendMultiplyMasked(*image, *image, *solidImage(pack(255, 255, 255, 255)), *filledMask(255), 1.0f);
    const std::vector<uint8_t> after = bytesOf(*image);
    for (size_t i = 0; i < before.size(); ++i)
        if (i % 4 != 0)
        {
            EXPECT_EQ(after[i], before[i] > 0 ? before[i] - 1 : 0) << "byte " << i;
        }
}

// The multiply blends mix alpha toward the base's: where the two alphas are
// equal (an opaque photo over itself) every mask byte and opacity keeps it.
TEST(MaskedBlends, MultiplyBlendsKeepAnAlphaTheBaseAndDestinationShare)
{
    using namespace maskedBlendsTest;
    using MultiplyBlend = void (*)(SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&,
                                   const SxImageAlphaByte&, float, SxRect);
    // A call through a function pointer cannot use default arguments, so the rectangle is passed
    // as {} below.
    const std::pair<const char*, MultiplyBlend> blends[] = { { "multiply masked", blendMultiplyMasked },
                                                             { "multiply squared", blendMultiplySquared } };
    SxImageAlphaByte everyByte(256, 1);
    for (int x = 0; x < 256; ++x)
        everyByte.getRowPointer(0)[x] = (uint8_t) x;
    for (const auto& [name, blend] : blends)
        for (const int alpha : { 255, 128, 1 })
            for (const float opacity : { 1.0f, 0.7f, 0.45f })
            {
                auto base = seededImage(11, 256, 1);
                for (int x = 0; x < 256; ++x)
                    base->getPixels()[x * 4] = (uint8_t) alpha;
                auto destination = std::make_unique<SxImageRgbaBytes>(*base);
                blend(*destination, *base, *seededImage(12, 256, 1), everyByte, opacity, {});
                // Counted rather than checked one by one, so a failure gives one message per
                // blend, alpha and opacity. A mix such as 128 with 128 may come out just under 128
                // in floats, and truncation would then store 127.
                int changed = 0;
                for (int x = 0; x < 256; ++x)
                    changed += destination->getPixels()[x * 4] != alpha ? 1 : 0;
                EXPECT_EQ(changed, 0) << name << ", alpha " << alpha << ", opacity " << opacity;
            }
}

TEST(MaskedBlends, OverlayOfMidGreyKeepsDarkBasesNearDoubleTheirShare)
{
    using namespace maskedBlendsTest;
    auto base = std::make_unique<SxImageRgbaBytes>(256, 1);
    for (int b = 0; b < 256; ++b)
        base->setPixel(pack(255, b, b, b), b, 0);
    auto destination = solidImage(pack(255, 0, 0, 0), 256, 1);
    blendOverlayImagesMasked(*destination, *base, *solidImage(pack(255, 128, 128, 128), 256, 1),
                             *filledMask(255, 256, 1));
    for (int b = 0; b < 256; ++b)
    {
        const uint8_t* p = destination->getRow(0) + b * 4;
        EXPECT_EQ(p[0], 255);
        // b = 100 gives 2 * 100 * 128 / 255 = 100. The light half works down from white, 255 - 2 *
        // 55 * 127 / 255 = 201 for b = 200, hence the tolerance of 1.
        if (b < 128)
            EXPECT_EQ(p[1], 2 * b * 128 / 255) << b;
        else
            EXPECT_NEAR(p[1], b, 1) << b;
        EXPECT_EQ(p[2], p[1]);
        EXPECT_EQ(p[3], p[1]);
    }
}

TEST(MaskedBlends, LevelDistanceLeavesPixelsWhoseTopMeanIsTheLevel)
{
    using namespace maskedBlendsTest;
    auto destination = seededImage(11);
    auto base = seededImage(12);
    auto top = seededImage(13);
    const int level = 100;
    // 90 + 100 + 111 = 301, and 301 / 3 truncates to 100, the level, so even columns have no
    // distance for the blend to work with.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; x += 2)
            top->setPixel(pack(255, 90, 100, 111), x, y);
    for (int i = 0; i < side * side; ++i)
        top->getPixels()[i * 4] = 255;
    for (int i = 0; i < side * side; ++i)
        base->getPixels()[i * 4] = 255;
    const std::vector<uint8_t> before = bytesOf(*destination);
    blendOverlayByLevelDistance(*destination, *base, *top, 1.0f, level);
    int changed = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const bool same = destination->getPixel(x, y) == pixelOf(before, x, y);
            if (x % 2 == 0)
            {
                EXPECT_TRUE(same) << x << "," << y;
            }
            changed += same ? 0 : 1;
        }
    // Odd columns hold random tops, whose mean may happen to be the level or whose blend may give
    // the same pixel, so only the total is tested. Without it a blend that did nothing would pass.
    EXPECT_GT(changed, 0);
}

TEST(MaskedBlends, MaskOverlayFollowsThe128FormAcrossItsBranch)
{
    using namespace maskedBlendsTest;
    struct ByteCase
    {
        uint8_t base, top, expected;
    };
    // The mask overlay divides by 128 where the image overlay doubles and divides by 255: base 127
    // by 200 is 25400 / 128 = 198, and base 128 by 200 is 255 - 127 * 55 / 128 = 201.
    const std::vector<ByteCase> cases {
        { 127, 200, 198 }, { 128, 200, 201 }, { 127, 255, 253 }, { 128, 0, 2 },
        { 0, 255, 0 },     { 255, 0, 255 },   { 64, 128, 64 },   { 100, 240, 187 },
    };
    const int n = (int) cases.size();
    SxImageAlphaByte base(n, 1), top(n, 1), destination(n, 1);
    for (int i = 0; i < n; ++i)
    {
        base.pixels[i] = cases[(size_t) i].base;
        top.pixels[i] = cases[(size_t) i].top;
    }
    blendOverlayMasks(destination, base, top);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(destination.pixels[i], cases[(size_t) i].expected)
            << (int) cases[(size_t) i].base << " by " << (int) cases[(size_t) i].top;
}

TEST(MaskedBlends, RegionsAreClippedToEveryRaster)
{
    using namespace maskedBlendsTest;
    // The mask, 4 by 5, is the smallest raster in both directions, so it sets the limit: columns 2
    // to 3 and rows 1 to 4 remain of the region.
    auto destination = solidImage(pack(255, 0, 0, 0), 8, 6);
    auto base = solidImage(pack(255, 50, 50, 50), 10, 10);
    auto top = solidImage(pack(255, 255, 255, 255), 9, 9);
    auto mask = filledMask(255, 4, 5);
    blendOverlayImagesMasked(*destination, *base, *top, *mask, SxRect(2.0f, 1.0f, 500.0f, 800.0f));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool inside = x >= 2 && x <= 3 && y >= 1 && y <= 4;
            // Base 50 under white gives 2 * 50 * 255 / 255 = 100, so a written pixel cannot be
            // mistaken for the black it replaced.
            EXPECT_EQ(destination->getPixel(x, y) != pack(255, 0, 0, 0), inside) << x << "," << y;
        }

    SxImageAlphaByte small(3, 3), big(20, 20);
    std::memset(big.pixels, 200, 400);
    std::memset(small.pixels, 7, 9);
    blendOverlayMasks(small, big, big, SxRect(-5.0f, -5.0f, 100.0f, 100.0f));
    // Each byte was 7 and base and top are both 200, so all nine must become 255 - 3025 / 128 =
    // 232.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(small.pixels[i], 255 - 55 * 55 / 128);

    auto empty = std::make_unique<SxImageRgbaBytes>();
    // Taken after the blend above, so it holds the partly blended image. An empty base, top or
    // mask leaves no shared area, and each call must return without writing.
    const std::vector<uint8_t> before = bytesOf(*destination);
    blendOverlayImages(*destination, *empty, *top, 1.0f);
    blendOverlayImages(*destination, *base, *empty, 1.0f);
    blendDodgeBurn(*destination, *base, *top, SxImageAlphaByte(), 1.0f);
    EXPECT_EQ(bytesOf(*destination), before);
}

TEST(MaskedBlends, LightenDarkenTextureMixesItsTwoStages)
{
    using namespace maskedBlendsTest;
    auto destination = solidImage(pack(0, 0, 0, 0), 1, 1);
    // Top 0 darkens twice: 2h - 255 each stage; top 255 keeps white.
    blendLightenDarkenTexture(*destination, *solidImage(pack(255, 204, 255, 204), 1, 1),
                              *solidImage(pack(77, 0, 255, 0), 1, 1), 0.5f);
    const uint8_t* p = destination->getRow(0);
    EXPECT_EQ(p[0], 77);
    // Base 204 goes to 2 * 204 - 255 = 153, then 2 * 153 - 255 = 51; the amount 0.5 takes the
    // middle, 102.
    EXPECT_NEAR(p[1], (153 + 51) / 2, 1);
    EXPECT_EQ(p[2], 255);
}

TEST(MaskedBlends, RowBandsGiveTheResultOfOneThread)
{
    using namespace maskedBlendsTest;
    const int w = 317, h = 241;
    auto base = seededImage(21, w, h);
    auto top = seededImage(22, w, h);
    SxImageAlphaByte mask(w, h);
    fillSeeded(mask.pixels, (size_t) w * h, 23);
    // The blends run in a chain on one destination, so later ones work over what earlier ones
    // wrote. Results are saved halfway too, before the last two blends can overwrite them.
    auto runAll = [&] {
        std::vector<std::vector<uint8_t>> results;
        auto destination = seededImage(24, w, h);
        blendOverlayImagesMasked(*destination, *base, *top, mask);
        blendMultiplyMasked(*destination, *base, *top, mask, 0.8f);
        blendDodgeBurn(*destination, *base, *top, mask, 0.6f);
        results.push_back(bytesOf(*destination));
        blendDodgeBurnLightness(*destination, *destination, *top, mask);
        blendLightenDarkenTexture(*destination, *base, *top, 0.4f);
        results.push_back(bytesOf(*destination));
        return results;
    };
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const auto single = runAll();
    // At least four, so that the work can be split even where OpenCV reports one thread.
    cv::setNumThreads(std::max(threads, 4));
    const auto split = runAll();
    // Restored before the comparison, since the setting is global to the process.
    cv::setNumThreads(threads);
    EXPECT_TRUE(single == split);
}
