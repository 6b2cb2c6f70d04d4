/*
 * Checks film-like grain from the noise settings up to its use on masks and images. Grain is a
 * byte mask made from seeded noise, and it moves a value by (grain - 127) * amount, held to
 * 0..255. generateGrainRows is the reference that the whole-mask form, band views and the worker
 * thread must match byte for byte, with firstRow placing a band inside the larger mask. The apply
 * tests pass either their own grain mask or null, which has the grain generated from size, scale
 * and seed. Image pixels are stored as A, R, G, B, and alpha must stay as it was.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/raster/SxMaskBandView.h"
#include "imaging/texture/SxFractalNoise.h"
#include "imaging/texture/SxGrain.h"
#include "imaging/texture/detail/GenerateGrainThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

namespace graintest
{
// Copies the pixels as one block, which relies on rows lying one after another without padding.
// The cast makes the product a size_t, so large masks do not overflow int.
std::vector<uint8_t> maskBytes(const SxImageAlphaByte& mask)
{
    return { mask.pixels, mask.pixels + (size_t) mask.width * mask.height };
}

std::vector<uint8_t> imageBytes(const SxImageRgbaBytes& image)
{
    return { image.pixels, image.pixels + (size_t) image.width * image.height * 4 };
}

// Reseeds the shared generator on each call, so the same size and seed give the same picture
// whatever ran before. Code that draws from that generator afterwards continues from this state.
SxImageRgbaBytes seededPicture(int w, int h, int32_t seed)
{
    SxImageRgbaBytes image(w, h);
    seedSharedRandom(seed);
    for (size_t i = 0; i < (size_t) w * h * 4; ++i)
        image.pixels[i] = (uint8_t) (sharedRandomFloat() * 256.0f);
    return image;
}

std::vector<uint8_t> rowsOf(int w, int h, float size, float scale, int32_t seed, int32_t firstRow)
{
    SxImageAlphaByte mask(w, h);
    generateGrainRows(mask, size, scale, seed, firstRow);
    return maskBytes(mask);
}

// Looks through the names of this process's threads under /proc, so it works on Linux. The kernel
// keeps only 15 characters of a thread name, which cuts GenerateGrainThread to GenerateGrainTh;
// hence the test for a shorter prefix. A thread that ends during the scan yields an empty name and
// does not match, and an unreadable directory counts as no worker.
bool grainWorkerAlive()
{
    bool alive = false;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
        {
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            alive = alive || name.rfind("GenerateGrain", 0) == 0;
        }
        closedir(tasks);
    }
    return alive;
}

TEST(GrainTest, NoiseSettingsGiveTheirLatticeFrequencies)
{
    const auto rows = grainRowNoise(3);
    // The gap from one octave to the next roughly doubles: 0.15, 0.3, 0.6, 1.2 and so on. A
    // changed scale, frequency or octave count in the settings shifts these values and with them
    // every grain pattern.
    const float rowFrequencies[] = { 0.2f, 0.35f, 0.65f, 1.25f, 2.45f, 4.8f, 9.45f };
    ASSERT_EQ(rows.getOctaves(), 7);
    EXPECT_FLOAT_EQ(rows.getPersistence(), 0.75f);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(rows.getLatticeFrequency(i), rowFrequencies[i], 1e-5f) << i;

    const auto chosen = grainNoiseWithOctaves(3, 8, 0.6f);
    const float chosenFrequencies[] = { 0.05f, 0.075f, 0.125f, 0.225f, 0.425f, 0.825f, 1.625f, 3.2f };
    ASSERT_EQ(chosen.getOctaves(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(chosen.getLatticeFrequency(i), chosenFrequencies[i], 1e-5f) << i;
    // Octave counts are held to 1..8, so 0 becomes 1 and 40 becomes 8.
    EXPECT_EQ(grainNoiseWithOctaves(3, 0, 0.6f).getOctaves(), 1);
    EXPECT_EQ(grainNoiseWithOctaves(3, 40, 0.6f).getOctaves(), 8);

    const auto colour = colourGrainNoise(3);
    ASSERT_EQ(colour.getOctaves(), 4);
    EXPECT_NEAR(colour.getLatticeFrequency(3), 1.25f, 1e-5f);
}

TEST(GrainTest, WholeMaskGrainEqualsTheRowFormWithoutASeam)
{
    struct Size { int width, height; };
    // The sizes include a single row, which cannot be divided by rows, two rows, an odd height and
    // a very wide, flat mask. Work split between threads must not show in any of them.
    for (const auto& size : { Size { 64, 1 }, Size { 64, 2 }, Size { 90, 101 }, Size { 200, 480 }, Size { 40000, 2 } })
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        SxImageAlphaByte whole(size.width, size.height);
        generateGrain(whole, 30.0f, 1.5f, 77);
        const auto expected = rowsOf(size.width, size.height, 30.0f, 1.5f, 77, 0);
        EXPECT_EQ(maskBytes(whole), expected);
        // generateGrain must not return while a worker still runs, since that worker could write
        // to a mask the caller has already released.
        EXPECT_FALSE(grainWorkerAlive());

        // A band view continuing at row k repeats the whole mask's rows k..
        const int k = size.height / 3;
        SxImageAlphaByte again(size.width, size.height);
        // The view writes straight into again, so only rows k and below are filled and compared.
        // At height 101, k is 33, and passing it as firstRow makes local row 0 use noise row 33;
        // with 0 the band would restart the pattern.
        SxMaskBandView band(again, k, size.height - k);
        generateGrainRows(band.mask(), 30.0f, 1.5f, 77, k);
        EXPECT_TRUE(std::equal(again.pixels + (size_t) k * size.width, again.pixels + expected.size(),
                               expected.begin() + (long) ((size_t) k * size.width)));
    }

    // The grain spreads around the middle; it is no constant fill.
    const auto sample = rowsOf(200, 100, 30.0f, 1.0f, 5, 0);
    const auto [low, high] = std::minmax_element(sample.begin(), sample.end());
    EXPECT_LT(*low, 110);
    EXPECT_GT(*high, 146);
}

TEST(GrainTest, SeedsRepeatAndDifferAndOnlyTheCellSizeCounts)
{
    EXPECT_EQ(rowsOf(120, 40, 20.0f, 1.0f, 9, 0), rowsOf(120, 40, 20.0f, 1.0f, 9, 0));
    EXPECT_NE(rowsOf(120, 40, 20.0f, 1.0f, 9, 0), rowsOf(120, 40, 20.0f, 1.0f, 10, 0));
    // 60 * 1 and 15 * 4 both give a cell of 60, so the bytes must be equal.
    EXPECT_EQ(rowsOf(120, 40, 60.0f, 1.0f, 9, 0), rowsOf(120, 40, 15.0f, 4.0f, 9, 0));

    // Sizes or scales that give no cell size give the neutral grain.
    const std::vector<uint8_t> neutral(120 * 40, neutralGrain);
    for (const auto& settings : { std::pair<float, float> { 0.0f, 1.0f }, { 20.0f, -1.0f }, { std::nanf(""), 1.0f },
                                  { 20.0f, INFINITY } })
    {
        SCOPED_TRACE(std::to_string(settings.first) + ", " + std::to_string(settings.second));
        EXPECT_EQ(rowsOf(120, 40, settings.first, settings.second, 9, 0), neutral);
        SxImageAlphaByte whole(120, 40);
        generateGrain(whole, settings.first, settings.second, 9);
        EXPECT_EQ(maskBytes(whole), neutral);
    }

    // Octave counts outside 1..8 are held to the nearest.
    SxImageAlphaByte one(80, 20), none(80, 20), eight(80, 20), many(80, 20);
    generateGrainWithOctaves(one, 20.0f, 1.0f, 1, 0.5f, 4);
    generateGrainWithOctaves(none, 20.0f, 1.0f, -3, 0.5f, 4);
    generateGrainWithOctaves(eight, 20.0f, 1.0f, 8, 0.5f, 4);
    generateGrainWithOctaves(many, 20.0f, 1.0f, 99, 0.5f, 4);
    EXPECT_EQ(maskBytes(none), maskBytes(one));
    EXPECT_EQ(maskBytes(many), maskBytes(eight));
    // Without this check the two equalities above would also hold if the octave count had no
    // effect at all.
    EXPECT_NE(maskBytes(one), maskBytes(eight));
}

TEST(GrainTest, TheWorkerCarriesItsNameAndFillsItsBand)
{
    SxImageAlphaByte band(50, 8);
    // The y of the point is the first row, so this band must equal rows 6 to 13 of the full
    // pattern.
    GenerateGrainThread worker(band, 25.0f, 1.0f, 12, SxPoint(0.0f, 6.0f));
    EXPECT_EQ(worker.getThreadName(), juce::String("GenerateGrainThread"));
    ASSERT_TRUE(worker.startThread());
    // The wait has no time limit and must come before the band is read, because the worker fills
    // it from its own thread.
    ASSERT_TRUE(worker.waitForThreadToExit(-1));
    EXPECT_EQ(maskBytes(band), rowsOf(50, 8, 25.0f, 1.0f, 12, 6));
}

TEST(GrainTest, ApplyingGrainChangesOnlyWhatItShould)
{
    const auto picture = seededPicture(30, 20, 8);

    // A neutral grain mask, or amount 0, leaves the image.
    SxImageAlphaByte neutralMask(30, 20);
    // 600 is 30 * 20, one byte for each pixel of the mask.
    std::memset(neutralMask.pixels, neutralGrain, 600);
    SxImageRgbaBytes image(picture);
    applyGrain(image, &neutralMask, 20.0f, 1.0f, 3, 1.0f);
    // The rectangle test below goes on with the same image and compares it with picture, so this
    // call and the next must leave it untouched.
    EXPECT_EQ(imageBytes(image), imageBytes(picture));
    applyGrain(image, nullptr, 20.0f, 1.0f, 3, 0.0f);
    EXPECT_EQ(imageBytes(image), imageBytes(picture));

    // A rectangle limits the change to its clipped area; alpha never moves.
    SxImageAlphaByte bright(30, 20);
    std::memset(bright.pixels, 200, 600);
    // The right edge of 40 is clipped to the image, leaving columns 25 to 29. The bottom edge
    // counts as inside, so rows 5 to 9 change, five in all.
    const SxRect rect(25.0f, 5.0f, 40.0f, 9.0f);
    applyGrain(image, &bright, 20.0f, 1.0f, 3, 0.5f, &rect);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const uint8_t* was = picture.getRow(y) + x * 4;
            const uint8_t* now = image.getRow(y) + x * 4;
            const bool inside = x >= 25 && y >= 5 && y <= 9;
            ASSERT_EQ(now[0], was[0]);
            // The shift is (200 - 127) * 0.5 = 36.5, and the fraction is cut only after adding:
            // 100 becomes 136, while 240 is held at 255.
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ(now[c], inside ? std::min(255, (int) (was[c] + 36.5f)) : was[c]) << x << ", " << y;
        }

    // A grain mask smaller than the image moves only the pixels it covers.
    SxImageRgbaBytes partly(picture);
    SxImageAlphaByte small(10, 5);
    std::memset(small.pixels, 0, 50);
    applyGrain(partly, &small, 20.0f, 1.0f, 3, 1.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            for (int c = 1; c < 4; ++c)
            {
                const int was = picture.getRow(y)[x * 4 + c];
                // Grain 0 at full amount subtracts 127, so 200 becomes 73 and 100 stops at 0.
                ASSERT_EQ(partly.getRow(y)[x * 4 + c], x < 10 && y < 5 ? std::max(0, was - 127) : was);
            }

    // Generated grain moves colours but not alpha; NaN amounts and rectangles
    // outside the image change nothing.
    SxImageRgbaBytes grained(picture);
    applyGrain(grained, nullptr, 20.0f, 1.0f, 3, 1.0f);
    EXPECT_NE(imageBytes(grained), imageBytes(picture));
    for (size_t i = 0; i < 600 * 4; i += 4)
        ASSERT_EQ(grained.pixels[i], picture.pixels[i]);
    SxImageRgbaBytes untouched(picture);
    const SxRect outside(100.0f, 100.0f, 120.0f, 130.0f);
    const SxRect notFinite(NAN, 0.0f, 10.0f, 10.0f);
    applyGrain(untouched, &bright, 20.0f, 1.0f, 3, std::nanf(""));
    applyGrain(untouched, &bright, 20.0f, 1.0f, 3, 1.0f, &outside);
    applyGrain(untouched, &bright, 20.0f, 1.0f, 3, 1.0f, &notFinite);
    // Size 0 gives no cell size, so the generated grain has nothing to add even at full amount.
    applyGrain(untouched, nullptr, 0.0f, 1.0f, 3, 1.0f);
    EXPECT_EQ(imageBytes(untouched), imageBytes(picture));
}

TEST(GrainTest, MaskGrainMixesByTheAmount)
{
    SxImageAlphaByte values(40, 10);
    // The cast wraps, so i = 37 gives 259 - 256 = 3. As 7 is odd, 400 steps pass through all 256
    // byte values, and the clamps at both ends are reached.
    for (int i = 0; i < 400; ++i)
        values.pixels[i] = (uint8_t) (i * 7);
    const auto before = maskBytes(values);

    // Amount 0 returns every value, with or without a grain mask.
    applyGrain(values, nullptr, 20.0f, 1.0f, 2, 0.0f);
    EXPECT_EQ(maskBytes(values), before);

    // A caller's grain mask is used unblurred: with amount 1 each value moves
    // by its own grain byte - 127, whatever its neighbours hold.
    SxImageAlphaByte grain(40, 10);
    // The bytes lie 20 above and 20 below 127 in alternate columns. Blurring them would average
    // neighbours towards 127 and almost cancel the shift, so an unwanted blur shows at once.
    for (int i = 0; i < 400; ++i)
        grain.pixels[i] = (uint8_t) (i % 2 == 0 ? 147 : 107);
    applyGrain(values, &grain, 20.0f, 1.0f, 2, 1.0f);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(values.pixels[i], std::clamp(before[(size_t) i] + (i % 2 == 0 ? 20 : -20), 0, 255)) << i;

    // Generated grain moves some values; bad settings or amounts none.
    SxImageAlphaByte generated(40, 10);
    std::memcpy(generated.pixels, before.data(), 400);
    applyGrain(generated, nullptr, 20.0f, 1.0f, 2, 1.0f);
    EXPECT_NE(maskBytes(generated), before);
    SxImageAlphaByte kept(40, 10);
    std::memcpy(kept.pixels, before.data(), 400);
    applyGrain(kept, nullptr, 20.0f, 0.0f, 2, 1.0f);
    applyGrain(kept, &grain, 20.0f, 1.0f, 2, std::nanf(""));
    EXPECT_EQ(maskBytes(kept), before);
    SxImageAlphaByte empty;
    // An empty mask has no expectation to meet; the call only has to return.
    applyGrain(empty, nullptr, 20.0f, 1.0f, 2, 1.0f);
}

TEST(GrainTest, GrainOnOnePixel)
{
    struct Case
    {
        const char* name;
        uint8_t red, green, blue;
        float amount;
        uint8_t expected[4];
    };
    // Pixels are A, R, G, B, starting at 200, 100, 150, 200.
    const Case cases[] = {
        { "amount 0", 255, 255, 255, 0.0f, { 200, 100, 150, 200 } },
        { "full grain, clamped", 255, 255, 255, 1.0f, { 200, 228, 255, 255 } },
        { "neutral byte", 127, 127, 127, 1.0f, { 200, 100, 150, 200 } },
        { "one byte a channel", 127, 255, 0, 1.0f, { 200, 100, 255, 73 } },
        { "half amount", 167, 167, 167, 0.5f, { 200, 120, 170, 220 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t pixel[4] = { 200, 100, 150, 200 };
        applyGrainToPixelChannels(pixel, c.red, c.green, c.blue, c.amount);
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), std::vector<uint8_t>(c.expected, c.expected + 4));
        // Where the three grain bytes agree, the single-byte form must give the same pixel as the
        // three-channel form.
        if (c.red == c.green && c.green == c.blue)
        {
            uint8_t same[4] = { 200, 100, 150, 200 };
            applyGrainToPixel(same, c.red, c.amount);
            EXPECT_EQ(std::vector<uint8_t>(same, same + 4), std::vector<uint8_t>(pixel, pixel + 4));
        }
    }
    uint8_t pixel[4] = { 1, 2, 3, 4 };
    // A NaN amount leaves the pixel alone, and a null pixel is accepted and ignored.
    applyGrainToPixel(pixel, 255, std::nanf(""));
    applyGrainToPixel(nullptr, 255, 1.0f);
    EXPECT_EQ(pixel[1], 2);
}

TEST(GrainTest, ColourGrainGivesEachChannelItsOwnSeed)
{
    SxImageRgbaBytes grey(60, 30);
    // Equal channels are needed here: differences between them, and matches across images, can
    // then come only from the grain. The lowest byte of the word is alpha, 0xff.
    grey.fill(0x808080ffu);
    SxImageRgbaBytes first(grey), second(grey);
    addColourGrain(first, 20.0f, 1.0f, 5, 1.0f);
    addColourGrain(second, 20.0f, 1.0f, 5, 1.0f);
    EXPECT_EQ(imageBytes(first), imageBytes(second));

    int differing = 0;
    for (int i = 0; i < 60 * 30; ++i)
    {
        const uint8_t* p = first.pixels + i * 4;
        ASSERT_EQ(p[0], 0xff);
        // Adds 1 only if all three channels differ from one another. Grain bytes may coincide by
        // chance, so more than half of the pixels is enough.
        differing += p[1] != p[2] && p[2] != p[3] && p[1] != p[3];
    }
    EXPECT_GT(differing, 60 * 30 / 2);

    // Each channel follows the grain rows of its seed: red seed 5, green 6, blue 7.
    SxImageRgbaBytes other(grey);
    addColourGrain(other, 20.0f, 1.0f, 6, 1.0f);
    for (int i = 0; i < 60 * 30; ++i)
    {
        // Seed 6 shifts the channel seeds to 6, 7 and 8, so red here repeats the green of the
        // first image and green repeats its blue. Blue, with seed 8, has no partner.
        ASSERT_EQ(other.pixels[i * 4 + 1], first.pixels[i * 4 + 2]) << i;
        ASSERT_EQ(other.pixels[i * 4 + 2], first.pixels[i * 4 + 3]) << i;
    }

    SxImageRgbaBytes unchanged(grey);
    addColourGrain(unchanged, 20.0f, 0.0f, 5, 1.0f);
    addColourGrain(unchanged, 20.0f, 1.0f, 5, std::nanf(""));
    addColourGrain(unchanged, 20.0f, 1.0f, 5, 0.0f);
    EXPECT_EQ(imageBytes(unchanged), imageBytes(grey));
}
} // namespace graintest
