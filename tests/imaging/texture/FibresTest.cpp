/*
 * Pins down the bytes that a tone curve gives on an alpha mask and those of the paper fibre blend
 * that follows it. The fixture writes a small archive holding one flat grey 5 x 5 PNG and points
 * the global resource index at it, so the fibre byte is the same wherever the texture is sampled.
 * Each blend test loads the texture first, then runs applyFibres on a one-row mask and compares
 * the bytes.
 */
#include "imaging/texture/SxFibres.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxResourceArchive.h"
#include "resources/archive/SxArchiveWriter.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    std::vector<uint8_t> fibreTexturePng(uint8_t grey)
    {
        juce::Image image(juce::Image::RGB, 5, 5, false);
        image.clear(image.getBounds(), juce::Colour(grey, grey, grey));
        juce::MemoryOutputStream output;
        juce::PNGImageFormat().writeImageToStream(image, output);
        const auto* data = static_cast<const uint8_t*>(output.getData());
        return { data, data + output.getDataSize() };
    }

    // An archive of the test's own whose group "paper" holds a flat "Fibers"
    // texture; the index goes back to an empty archive afterwards.
    class FibresArchiveTest : public ::testing::Test
    {
    protected:
        void useFibreTexture(uint8_t grey)
        {
            SxArchiveGroupSource paper;
            paper.name = "paper";
            paper.items.push_back({ "Fibers", fibreTexturePng(grey) });
            // ASSERT_TRUE returns only from this helper, which therefore has to be void; the
            // calling test runs on after a failed write.
            ASSERT_TRUE(SxArchiveWriter::writeFile(archive.getFile().getFullPathName().toStdString(),
                                                   SxArchiveWriter::build({ paper })));
            loadResourceArchiveIndexFrom(archive.getFile());
        }

        // Resets the shared index while the temporary file still exists, because the archive
        // member is destroyed only after TearDown.
        void TearDown() override { loadResourceArchiveIndexFrom(juce::File()); }

        juce::TemporaryFile archive { ".dat" };
    };

    SxImageAlphaByte fibreTestMask(std::initializer_list<uint8_t> values)
    {
        SxImageAlphaByte mask((int) values.size(), 1);
        std::copy(values.begin(), values.end(), mask.getRowPointer(0));
        return mask;
    }

    std::vector<int> fibreTestBytes(const SxImageAlphaByte& mask)
    {
        return { mask.getRowPointer(0), mask.getRowPointer(0) + mask.width };
    }
}

TEST(Fibres, CurvePeaksAboveTheDarkEndAndSettlesAtMiddleGrey)
{
    // The points follow two straight lines: up by 9.65 a step to 193 at 20, then down to 128 at
    // 50. Fractions are cut, so 10 gives 96.5 and thus 96, and 35 gives 193 - 65 * 15 / 30 = 160.5
    // and thus 160.
    const std::vector<std::pair<int, int>> cases = { { 0, 0 },    { 10, 96 },   { 19, 183 }, { 20, 193 },
                                                     { 35, 160 }, { 49, 130 },  { 50, 128 }, { 255, 128 } };
    SxImageAlphaByte mask((int) cases.size(), 1);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(fibreCurveValue(cases[i].first), cases[i].second) << cases[i].first;
        mask.getRowPointer(0)[i] = (uint8_t) cases[i].first;
    }
    applyFibreCurve(mask);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(mask.getRowPointer(0)[i], cases[i].second) << cases[i].first;
}

TEST_F(FibresArchiveTest, FibresDarkenBelowAndLightenAboveMiddleGrey)
{
    struct Case
    {
        uint8_t fibre;
        float gain;
        std::vector<int> expected;  // for the mask 20 (curved 193), 60 (128), 10 (96)
        const char* why;
    };
    // The gain multiplies the blended byte before the clamp: gain 3 turns 128 into 384 and so 255,
    // where a gain held to 1 would leave 128.
    const std::vector<Case> cases = {
        { 255, 1.0f, { 255, 128, 95 }, "a full fibre lifts 193 to 255" },
        { 128, 1.0f, { 193, 128, 48 }, "half fibres keep the lightening, halve the darkening" },
        { 128, 0.5f, { 96, 64, 24 }, "gain scales the result" },
        { 255, 0.0f, { 0, 0, 0 }, "gain 0 makes the mask black" },
        { 255, 3.0f, { 255, 255, 255 }, "gain above 1 is clamped" },
    };
    for (const Case& c : cases)
    {
        useFibreTexture(c.fibre);
        SxImageAlphaByte mask = fibreTestMask({ 20, 60, 10 });
        EXPECT_TRUE(applyFibres(mask, "paper", c.gain)) << c.why;
        EXPECT_EQ(fibreTestBytes(mask), c.expected) << c.why;
    }
}

TEST_F(FibresArchiveTest, WithoutTheTextureTheCurvedMaskStays)
{
    useFibreTexture(255);
    SxImageAlphaByte mask = fibreTestMask({ 20, 60, 10 });
    // Gain 0 would blacken the mask if it were applied, so 193, 128, 96 shows that the curve ran
    // and the gain did not.
    EXPECT_FALSE(applyFibres(mask, "another group", 0.0f));
    EXPECT_EQ(fibreTestBytes(mask), (std::vector<int> { 193, 128, 96 }));

    SxImageAlphaByte untouched = fibreTestMask({ 20, 60, 10 });
    // The gain has to be checked before the curve runs, or 20 would already have become 193.
    for (float bad : { -0.5f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_FALSE(applyFibres(untouched, "paper", bad));
    EXPECT_EQ(fibreTestBytes(untouched), (std::vector<int> { 20, 60, 10 })) << "a refused gain changes nothing";
}
