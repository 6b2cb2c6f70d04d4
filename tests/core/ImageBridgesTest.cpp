/*
 * Checks the conversions between the program's rasters and masks and juce::Image, byte by byte. A
 * raster pixel lies in memory as A, R, G, B with straight colours, while the framework's ARGB
 * pixel is read here as B, G, R, A with colours multiplied by alpha. The tests therefore write and
 * read raw memory through small helpers instead of using colour accessors. Some conversions work
 * on a copy and others rewrite the raster itself, and the tests check the source bytes afterwards
 * to tell the two apart.
 */
#include "core/SxImageBridges.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
    // Writes the stored bytes directly. setPixelAt would multiply by alpha, and could not produce
    // a pixel such as colour 200 over alpha 100.
    juce::Image argbPixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a)
    {
        juce::Image image(juce::Image::ARGB, 1, 1, true);
        const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        uint8_t* p = bitmap.data;
        p[0] = b; p[1] = g; p[2] = r; p[3] = a;
        return image;
    }

    // Returns the bytes in memory order, so element 0 is alpha.
    std::array<uint8_t, 4> rasterPixel(const SxImageRgbaBytes& raster, int x, int y)
    {
        std::array<uint8_t, 4> bytes {};
        std::memcpy(bytes.data(), raster.getRow(y) + x * 4, 4);
        return bytes;
    }

    // Reads the premultiplied bytes as stored; getPixelAt would divide the alpha out again and
    // hide rounding differences.
    std::array<uint8_t, 4> frameworkBytes(const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
        std::array<uint8_t, 4> bytes {};
        std::memcpy(bytes.data(), bitmap.getPixelPointer(x, y), 4);
        return bytes;
    }

    using Pixel = std::array<uint8_t, 4>;
}

TEST(ImageBridges, RasterFromFrameworkArgbUnpremultiplies)
{
    struct Case { Pixel stored; Pixel expected; };  // stored B, G, R, A; expected A, R, G, B
    // Results are cut, not rounded: 64 x 255 / 128 is 127.5 and gives 127. In the last row 200 x
    // 255 / 100 is 510, hence the clamp.
    const Case cases[] = {
        { { 90, 90, 90, 0 }, { 0, 0, 0, 0 } },          // alpha 0 drops the colour bytes
        { { 64, 64, 64, 128 }, { 128, 127, 127, 127 } }, // 64 x 255 / 128
        { { 10, 20, 30, 255 }, { 255, 30, 20, 10 } },
        { { 200, 200, 200, 100 }, { 100, 255, 255, 255 } }, // clamped at 255
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes raster(argbPixel(c.stored[0], c.stored[1], c.stored[2], c.stored[3]));
        ASSERT_TRUE(raster.isValid());
        EXPECT_EQ(rasterPixel(raster, 0, 0), c.expected) << (int) c.stored[3];
    }
}

TEST(ImageBridges, RasterFromRgbAndSingleChannel)
{
    // The image starts cleared and only pixel 0 is written, so pixel 1 shows that black without an
    // alpha channel becomes opaque black.
    juce::Image rgb(juce::Image::RGB, 2, 1, true);
    {
        const juce::Image::BitmapData bitmap(rgb, juce::Image::BitmapData::writeOnly);
        uint8_t* p = bitmap.data;
        p[0] = 1; p[1] = 2; p[2] = 3;  // blue, green, red
    }
    SxImageRgbaBytes fromRgb(rgb);
    EXPECT_EQ(rasterPixel(fromRgb, 0, 0), (Pixel { 255, 3, 2, 1 }));
    EXPECT_EQ(rasterPixel(fromRgb, 1, 0), (Pixel { 255, 0, 0, 0 }));

    juce::Image single(juce::Image::SingleChannel, 1, 1, true);
    // A single-channel image keeps only the alpha, 77, which the raster then shows as an opaque
    // grey.
    single.setPixelAt(0, 0, juce::Colour::fromRGBA(0, 0, 0, 77));
    SxImageRgbaBytes fromSingle(single);
    EXPECT_EQ(rasterPixel(fromSingle, 0, 0), (Pixel { 255, 77, 77, 77 }));

    // Braces are needed: with parentheses this line would declare a function.
    SxImageRgbaBytes fromNull { juce::Image() };
    EXPECT_FALSE(fromNull.isValid());
}

TEST(ImageBridges, ToJuceImagePremultipliesACopy)
{
    SxImageRgbaBytes raster(3, 1);
    // Three pixels with alpha 100, 255 and 0. The first gives 200 x 100 / 255 = 78.4, stored as
    // 78; the last loses its colours.
    const uint8_t pixels[] = { 100, 200, 200, 200, 255, 10, 20, 30, 0, 50, 60, 70 };
    std::memcpy(raster.pixels, pixels, sizeof(pixels));

    const auto image = toJuceImage(raster);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ(frameworkBytes(image, 0, 0), (Pixel { 78, 78, 78, 100 }));
    EXPECT_EQ(frameworkBytes(image, 1, 0), (Pixel { 30, 20, 10, 255 }));
    EXPECT_EQ(frameworkBytes(image, 2, 0), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(0, std::memcmp(raster.pixels, pixels, sizeof(pixels)));

    // Drawing into the framework image never touches the raster, and a copy
    // of the image keeps what was drawn.
    juce::Image drawnOn = image;
    {
        // The context lives in its own block, so drawing has ended before the pixels are compared.
        // Assigning a juce::Image shares its pixels, so this draws into the image that toJuceImage
        // returned.
        juce::Graphics g(drawnOn);
        g.fillAll(juce::Colours::blue);
    }
    EXPECT_EQ(0, std::memcmp(raster.pixels, pixels, sizeof(pixels)));
    const auto copy = drawnOn.createCopy();
    EXPECT_EQ(copy.getPixelAt(2, 0), juce::Colours::blue);

    SxImageRgbaBytes empty;
    EXPECT_FALSE(toJuceImage(empty).isValid());
}

TEST(ImageBridges, WrapAsJuceImageViewsTheRasterMemory)
{
    SxImageRgbaBytes raster(2, 1);
    const uint8_t pixels[] = { 100, 200, 200, 200, 255, 10, 20, 30 };
    std::memcpy(raster.pixels, pixels, sizeof(pixels));

    juce::Image view;
    // This converts the raster's own memory to the framework's layout, so from here on its bytes
    // must no longer be read as straight A, R, G, B.
    raster.wrapAsJuceImage(view);
    ASSERT_TRUE(view.isValid());
    const uint8_t converted[] = { 78, 78, 78, 100, 30, 20, 10, 255 };
    EXPECT_EQ(0, std::memcmp(raster.pixels, converted, sizeof(converted)));

    // Byte 4 is the blue of pixel 1. It was 30 after the conversion, so 255 proves that the write
    // went through to the raster.
    view.setPixelAt(1, 0, juce::Colours::white);
    EXPECT_EQ(raster.pixels[4], 255);

    // A copy of the view is independent of the raster.
    auto copy = view.createCopy();
    copy.setPixelAt(0, 0, juce::Colours::black);
    EXPECT_EQ(raster.pixels[0], 78);
}

TEST(ImageBridges, CopyToJuceImageWritesWhatAWholeCopyHolds)
{
    // Opaque pixels (255 among them) and a few translucent ones: a refresh
    // of any rectangle must paint the bytes of a whole new copy.
    SxImageRgbaBytes raster(64, 16);
    // A fixed seed makes a failure repeatable.
    juce::Random random(37);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
        {
            uint8_t* p = raster.getRow(y) + x * 4;
            // Rows 0 to 11 are opaque and rows 12 to 15 get random alpha. Every fifth column has
            // full colours, so it is pure white in the opaque rows.
            p[0] = (uint8_t) (y < 12 ? 255 : random.nextInt(256));
            for (int c = 1; c < 4; ++c)
                p[c] = (uint8_t) (x % 5 == 0 ? 255 : random.nextInt(256));
        }

    const auto whole = toJuceImage(raster);
    juce::Image refreshed(juce::Image::ARGB, raster.width, raster.height, true);
    // The two rectangles overlap from column 30 and together cover the raster. Pixels copied twice
    // must come out the same, which holds only if the copy leaves the raster unconverted.
    raster.copyToJuceImage(refreshed, SxRect(0, 0, 40, 16), false);
    raster.copyToJuceImage(refreshed, SxRect(30, 0, 64, 16), false);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            ASSERT_EQ(frameworkBytes(refreshed, x, y), frameworkBytes(whole, x, y)) << x << "," << y;
}

TEST(ImageBridges, CopyToJuceImageKeepsOpaqueWhiteAndClipsToBothImages)
{
    SxImageRgbaBytes raster(2, 2);
    raster.fill(0xffffffffu); // opaque white
    const uint8_t transparentRed[] = { 0, 255, 0, 0 };
    std::memcpy(raster.getRow(1) + 4, transparentRed, 4);

    juce::Image destination(juce::Image::ARGB, 4, 4, false);
    // The image was created without clearing, so it gets a known colour first. The expected bytes
    // are then read back, because the framework premultiplies that colour in its own way.
    destination.clear(destination.getBounds(), juce::Colour::fromRGBA(1, 2, 3, 4));
    const auto untouched = frameworkBytes(destination, 3, 3);

    // The rectangle exceeds both images. The 2 x 2 raster sets the limit, so column 2 and row 2 of
    // the destination keep their colour.
    raster.copyToJuceImage(destination, SxRect(-5, -5, 100, 100), false);
    EXPECT_EQ(frameworkBytes(destination, 0, 0), (Pixel { 255, 255, 255, 255 }));
    EXPECT_EQ(frameworkBytes(destination, 1, 1), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(frameworkBytes(destination, 2, 0), untouched);
    EXPECT_EQ(frameworkBytes(destination, 0, 2), untouched);

    // A destination smaller than the rectangle is written only where it exists.
    juce::Image small(juce::Image::ARGB, 1, 1, true);
    // With the last argument true, a default rectangle is enough to have the pixel written.
    raster.copyToJuceImage(small, SxRect(), true);
    EXPECT_EQ(frameworkBytes(small, 0, 0), (Pixel { 255, 255, 255, 255 }));

    // Other formats are left alone.
    juce::Image rgb(juce::Image::RGB, 2, 2, true);
    raster.copyToJuceImage(rgb, SxRect(), true);
    EXPECT_EQ(rgb.getPixelAt(0, 0), juce::Colours::black);
}

TEST(ImageBridges, MasksFromAndToFrameworkImages)
{
    SxImageAlphaByte fromTransparent(argbPixel(90, 90, 90, 0));
    EXPECT_EQ(fromTransparent.getValue(0, 0), 0);
    // 60 is the mean of the stored bytes, (30 + 60 + 90) / 3. Dividing by alpha 200 first would
    // give 38, 76 and 114, with a mean of 76.
    SxImageAlphaByte fromArgb(argbPixel(30, 60, 90, 200));
    EXPECT_EQ(fromArgb.getValue(0, 0), 60);

    juce::Image rgb(juce::Image::RGB, 1, 1, true);
    rgb.setPixelAt(0, 0, juce::Colour(10, 20, 31));
    // (10 + 20 + 31) / 3 is 20.33, cut to 20.
    EXPECT_EQ(SxImageAlphaByte(rgb).getValue(0, 0), 20);

    SxImageAlphaByte mask(2, 1);
    mask.pixels[0] = 12;
    mask.pixels[1] = 250;
    juce::Image grey;
    mask.toJuceImage(grey);
    ASSERT_TRUE(grey.isValid());
    EXPECT_EQ(grey.getPixelAt(0, 0), juce::Colour(12, 12, 12));
    EXPECT_EQ(grey.getPixelAt(1, 0), juce::Colour(250, 250, 250));
}

TEST(ImageBridges, InPlaceAlphaConversions)
{
    SxImageRgbaBytes raster(3, 1);
    // The raster is refilled from these bytes before each conversion, since each one overwrites
    // it. Alpha 0 must clear the colours in all three.
    const uint8_t pixels[] = { 100, 200, 150, 50, 0, 9, 9, 9, 128, 64, 32, 16 };

    std::memcpy(raster.pixels, pixels, sizeof(pixels));
    raster.premultiplyInPlace();
    // Cut, not rounded: 150 x 100 / 255 is 58.8 and gives 58, and 50 x 100 / 255 is 19.6 and gives
    // 19.
    const uint8_t premultiplied[] = { 100, 78, 58, 19, 0, 0, 0, 0, 128, 32, 16, 8 };
    EXPECT_EQ(0, std::memcmp(raster.pixels, premultiplied, sizeof(premultiplied)));

    std::memcpy(raster.pixels, pixels, sizeof(pixels));
    raster.unpremultiplyInPlace();
    // 200 and 150 over alpha 100 pass 255 and are clamped, while 50 x 255 / 100 is 127.5 and gives
    // 127.
    const uint8_t straight[] = { 100, 255, 255, 127, 0, 0, 0, 0, 128, 127, 63, 31 };
    EXPECT_EQ(0, std::memcmp(raster.pixels, straight, sizeof(straight)));

    std::memcpy(raster.pixels, pixels, sizeof(pixels));
    raster.unpremultiplySwappedInPlace();
    // The same values as above with red and blue exchanged; alpha stays in byte 0.
    const uint8_t swapped[] = { 100, 127, 255, 255, 0, 0, 0, 0, 128, 31, 63, 127 };
    EXPECT_EQ(0, std::memcmp(raster.pixels, swapped, sizeof(swapped)));
}
