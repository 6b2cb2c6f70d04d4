/*
 * Checks that a canvas texture taken from the resource archive displaces an image and that a
 * median filter then runs over the result. The fixture writes a small archive holding one PNG and
 * loads the index from it, which has to happen before the effect is applied. The expected image is
 * built by calling the two steps directly with the same texture, made in memory from the formula
 * that also fills the PNG. A false result has two meanings: without the texture the destination
 * becomes a copy of the source, while a refused strength leaves it untouched.
 */
#include "imaging/texture/SxPixelScatter.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"
#include "imaging/blur/SxMedianFilter.h"
#include "resources/archive/SxArchiveWriter.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr int canvasTestTextureSize = 12;

    // A woven grey pattern: every texel value is its own, so the displacement
    // turns pixels in many directions.
    uint8_t canvasTestTexel(int x, int y) { return (uint8_t) ((x * 37 + y * 91 + (x * y) % 7 * 13) % 256); }

    SxImageAlphaByte canvasTestTexture()
    {
        SxImageAlphaByte texture(canvasTestTextureSize, canvasTestTextureSize);
        for (int y = 0; y < canvasTestTextureSize; ++y)
            for (int x = 0; x < canvasTestTextureSize; ++x)
                texture.getRowPointer(y)[x] = canvasTestTexel(x, y);
        return texture;
    }

    std::vector<uint8_t> canvasTestTexturePng()
    {
        juce::Image image(juce::Image::RGB, canvasTestTextureSize, canvasTestTextureSize, false);
        for (int y = 0; y < canvasTestTextureSize; ++y)
            for (int x = 0; x < canvasTestTextureSize; ++x)
            {
                const uint8_t grey = canvasTestTexel(x, y);
                // Three equal channels keep the grey value through a conversion to one byte, and
                // PNG is lossless, so the archived texture should decode to the bytes of
                // canvasTestTexture.
                image.setPixelAt(x, y, juce::Colour(grey, grey, grey));
            }
        juce::MemoryOutputStream output;
        juce::PNGImageFormat().writeImageToStream(image, output);
        const auto* data = static_cast<const uint8_t*>(output.getData());
        // Copies the bytes out, because the stream and its buffer end with this function.
        return { data, data + output.getDataSize() };
    }

    SxImageRgbaBytes canvasTestImage(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        // At (10, 4) the bytes from the top are 255, 68, 122 and 210, so the varying channels
        // differ from each other.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(0xff000000u | ((uint32_t) ((x * 11 + y * 3) % 256) << 8)
                                   | ((uint32_t) ((y * 17) % 256) << 16) | (uint32_t) (200 + x % 50),
                               x, y);
        return image;
    }

    bool sameCanvasTestPixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.getPixels(), b.getPixels(), (size_t) a.width * (size_t) a.height * 4) == 0;
    }

    // An archive of the test's own; the index goes back to an empty archive
    // afterwards.
    class CanvasTextureArchiveTest : public ::testing::Test
    {
    protected:
        void writeArchive(const juce::String& group, const juce::String& item)
        {
            SxArchiveGroupSource source;
            source.name = group.toStdString();
            source.items.push_back({ item.toStdString(), canvasTestTexturePng() });
            // The assertion returns from this helper alone, before the index is loaded; the
            // calling test carries on.
            ASSERT_TRUE(SxArchiveWriter::writeFile(archive.getFile().getFullPathName().toStdString(),
                                                   SxArchiveWriter::build({ source })));
            loadResourceArchiveIndexFrom(archive.getFile());
        }

        // The index outlives a single test. TearDown runs before the fixture's members are
        // destroyed, so the index has let go of the file by the time TemporaryFile deletes it.
        void TearDown() override { loadResourceArchiveIndexFrom(juce::File()); }

        juce::TemporaryFile archive { ".dat" };
    };
}

TEST_F(CanvasTextureArchiveTest, DisplacesByTheArchivedCanvasThenTakesTheMedian)
{
    writeArchive("Oil_Effect_General", "Canvas");
    const SxImageRgbaBytes source = canvasTestImage(41, 29);
    const SxImageAlphaByte texture = canvasTestTexture();
    for (const float strength : { 0.0f, 1.5f, 6.0f })
    {
        SxImageRgbaBytes displaced(41, 29);
        // Strength 6 gives 2.9 and 4.5 here and a median argument of 4. Strength 0 gives 2, 0 and
        // 1, so the median step still runs.
        ASSERT_TRUE(displaceByTexture(displaced, source, texture, strength * 0.15f + 2.0f, strength * 0.75f));
        SxImageRgbaBytes expected(41, 29);
        medianFilterRgba(expected, displaced, (int) (strength * 0.5f + 1.0f));

        SxImageRgbaBytes destination(41, 29);
        EXPECT_TRUE(applyCanvasTexture(destination, source, strength)) << strength;
        EXPECT_TRUE(sameCanvasTestPixels(destination, expected)) << strength;

        SxImageRgbaBytes inPlace(source);
        EXPECT_TRUE(applyCanvasTexture(inPlace, inPlace, strength)) << strength;
        EXPECT_TRUE(sameCanvasTestPixels(inPlace, expected)) << "in place, " << strength;
    }
}

TEST_F(CanvasTextureArchiveTest, WithoutTheCanvasItemTheDestinationIsACopy)
{
    const SxImageRgbaBytes source = canvasTestImage(23, 19);
    // Each case gets one name right and the other wrong: both group and item have to match.
    for (const auto& [group, item] : { std::pair<const char*, const char*> { "Oil_Effect_General", "Fibers" },
                                       std::pair<const char*, const char*> { "Paper", "Canvas" } })
    {
        writeArchive(group, item);
        SxImageRgbaBytes destination(23, 19);
        EXPECT_FALSE(applyCanvasTexture(destination, source, 3.0f)) << group << " " << item;
        EXPECT_TRUE(sameCanvasTestPixels(destination, source)) << group << " " << item;
    }
}

TEST_F(CanvasTextureArchiveTest, RefusedStrengthsWriteNothing)
{
    writeArchive("Oil_Effect_General", "Canvas");
    const SxImageRgbaBytes source = canvasTestImage(17, 13);
    // Width and height are swapped against the source, so a destination that was resized or
    // written to would be noticed.
    const SxImageRgbaBytes untouched = canvasTestImage(13, 17);
    // 3.0e9 is finite but larger than an int can hold, so a check for finite values alone would
    // accept it.
    for (const float strength : { -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  3.0e9f })
    {
        SxImageRgbaBytes destination(untouched);
        EXPECT_FALSE(applyCanvasTexture(destination, source, strength)) << strength;
        EXPECT_TRUE(sameCanvasTestPixels(destination, untouched)) << strength;
    }
}
