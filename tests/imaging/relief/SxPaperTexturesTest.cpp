/*
 * Checks the code that embosses paper, gouache and realism textures into pictures and that builds
 * grain, pencil line and outline masks. Tests that need named textures use a fixture, which writes
 * generated pictures to a temporary archive and points the shared index at it; the plain tests
 * make their inputs in memory. Expected results come from repeating a call, from composing the
 * same lower-level steps by hand, or from a formula per pixel. GoogleTest does not let TEST and
 * TEST_F share a suite name, so the two groups carry different ones.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/mask/SxMaskThresholds.h"
#include "imaging/relief/SxPaperTextures.h"
#include "imaging/texture/SxMaskUtilities.h"
#include "imaging/tone/SxBrightnessContrast.h"
#include "resources/archive/SxArchiveWriter.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    constexpr const char* paperTestPaintGroup = "Paint_Texture_Test";

    // A grey texture of its own for every seed.
    std::vector<uint8_t> paperTestTexturePng(int width, int height, int seed)
    {
        juce::Image image(juce::Image::RGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The seed enters all three terms, so textures differ in pattern and not just in
                // brightness: at (1, 1) seed 0 gives 7 + 13 + 17 = 37 and seed 1 gives 8 + 16 + 17
                // = 41.
                const auto grey = (uint8_t) ((x * (7 + seed) + y * (13 + 3 * seed) + (x * y) % (5 + seed) * 17) % 256);
                image.setPixelAt(x, y, juce::Colour(grey, grey, grey));
            }
        juce::MemoryOutputStream output;
        juce::PNGImageFormat().writeImageToStream(image, output);
        const auto* data = static_cast<const uint8_t*>(output.getData());
        return { data, data + output.getDataSize() };
    }

    SxArchiveGroupSource paperTestGroup(const std::string& name, const std::vector<std::string>& items)
    {
        SxArchiveGroupSource group;
        group.name = name;
        int seed = 0;
        // The seed also sets the size: the first item is 24 x 18, the eighth 31 x 32. The comma
        // raises seed after the push, when its three uses are done.
        for (const std::string& item : items)
            group.items.push_back({ item, paperTestTexturePng(24 + seed, 18 + 2 * seed, seed) }), ++seed;
        return group;
    }

    SxImageRgbaBytes paperTestPhoto(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(0xffu | (uint32_t) ((x * 5 + y) % 256) << 8 | (uint32_t) ((y * 7) % 256) << 16
                                   | (uint32_t) ((x * y / 3) % 256) << 24, x, y);
        return image;
    }

    bool paperTestSame(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
    }

    bool paperTestSame(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

    // The textures of the painting looks in an archive of the test's own; the
    // index goes back to an empty archive afterwards.
    class SxPaperTexturesArchive : public ::testing::Test
    {
    protected:
        // The index is shared state, so each test loads its own archive here and TearDown lets go
        // of it. If the file cannot be written, the ASSERT ends SetUp and GoogleTest skips the
        // test body.
        void SetUp() override
        {
            const std::vector<SxArchiveGroupSource> groups {
                paperTestGroup(paperTestPaintGroup, { "Gouche1", "Gouche2", "Gouche3", "Gouche4", "Realism-1",
                                                      "Realism-2", "Realism-3", "Realism-4" }),
                paperTestGroup("General_Velquist_Content", { "GrainF_t" }),
                paperTestGroup("Oil_Effect_General", { "Canvas" }),
                paperTestGroup("Fibre_Test", { "Fibers" }),
                paperTestGroup("Generic_Shared_Content", { "Newsprint_t" }),
            };
            ASSERT_TRUE(SxArchiveWriter::writeFile(archive.getFile().getFullPathName().toStdString(),
                                                   SxArchiveWriter::build(groups)));
            loadResourceArchiveIndexFrom(archive.getFile());
        }

        void TearDown() override { loadResourceArchiveIndexFrom(juce::File()); }

        // As a member it is created before SetUp and deleted with the fixture after TearDown, so
        // the file outlasts the index that refers to it.
        juce::TemporaryFile archive { ".dat" };
    };
}

TEST_F(SxPaperTexturesArchive, TexturePicksAreSeededNumbersOneToFour)
{
    // The range matches the digits that end item names such as Realism-1 to Realism-4; any other
    // number would name an item this archive does not hold.
    for (int seed = 0; seed < 40; ++seed)
    {
        const SxTexturePicks picks = pickArchiveTextures(seed);
        EXPECT_GE(picks.first, 1);
        EXPECT_LE(picks.first, 4);
        EXPECT_GE(picks.second, 1);
        EXPECT_LE(picks.second, 4);
        EXPECT_GE(picks.mix, 0.0f);
        EXPECT_LT(picks.mix, 1.0f);
        const SxTexturePicks again = pickArchiveTextures(seed);
        EXPECT_EQ(again.first, picks.first);
        EXPECT_EQ(again.second, picks.second);
        EXPECT_EQ(again.mix, picks.mix);
    }
}

TEST_F(SxPaperTexturesArchive, ArchivePaperRepeatsAndTakesScalesAboveOneAsOne)
{
    const SxImageRgbaBytes photo = paperTestPhoto(64, 48);
    SxImageRgbaBytes first(photo), again(photo), large(photo), half(photo);
    embossArchivePaper(first, 11, 0.5f, paperTestPaintGroup, "Realism-", 1.0f);
    embossArchivePaper(again, 11, 0.5f, paperTestPaintGroup, "Realism-", 1.0f);
    embossArchivePaper(large, 11, 0.5f, paperTestPaintGroup, "Realism-", 4.0f);
    embossArchivePaper(half, 11, 0.5f, paperTestPaintGroup, "Realism-", 0.5f);
    EXPECT_FALSE(paperTestSame(first, photo));
    EXPECT_TRUE(paperTestSame(first, again));
    EXPECT_TRUE(paperTestSame(first, large));
    EXPECT_FALSE(paperTestSame(first, half));

    // The texture mask: the item's top-left share stretched and inverted.
    const auto whole = archiveTextureMask(paperTestPaintGroup, "Gouche2", 30, 20, 2.0f);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->width, 30);
    // Null is the answer to an unknown item as well as to a scale of 0, so a caller has to test
    // for it.
    EXPECT_EQ(archiveTextureMask(paperTestPaintGroup, "Gouche9", 30, 20, 1.0f), nullptr);
    EXPECT_EQ(archiveTextureMask(paperTestPaintGroup, "Gouche2", 30, 20, 0.0f), nullptr);
}

TEST_F(SxPaperTexturesArchive, GouacheAndRealismEmbossTheImage)
{
    const SxImageRgbaBytes photo = paperTestPhoto(64, 48);
    for (const bool lighter : { false, true })
    {
        SxImageRgbaBytes image(photo), again(photo);
        embossGouacheTexture(image, 3, 0.6f, 1.0f, paperTestPaintGroup, lighter, 1.0f);
        embossGouacheTexture(again, 3, 0.6f, 1.0f, paperTestPaintGroup, lighter, 1.0f);
        EXPECT_FALSE(paperTestSame(image, photo)) << lighter;
        EXPECT_TRUE(paperTestSame(image, again)) << lighter;
    }
    SxImageRgbaBytes realism(photo);
    embossRealismTexture(realism, 8, 0.5f, 1.0f, paperTestPaintGroup);
    EXPECT_FALSE(paperTestSame(realism, photo));
    for (int i = 0; i < 64 * 48; ++i)
        EXPECT_EQ(realism.pixels[i * 4], 255) << "alpha is kept";
}

TEST_F(SxPaperTexturesArchive, MissingTexturesLeaveTheImageAsItWas)
{
    const SxImageRgbaBytes photo = paperTestPhoto(40, 30);
    SxImageRgbaBytes image(photo);
    embossArchivePaper(image, 1, 0.5f, "No_Such_Group", "Realism-", 1.0f);
    embossArchivePaper(image, 1, 0.5f, paperTestPaintGroup, "Missing-", 1.0f);
    embossGouacheTexture(image, 1, 0.5f, 1.0f, "No_Such_Group", false, 1.0f);
    // This group exists but holds no Realism item, while the calls above miss the group or the
    // name prefix. They share one image, so a change by any of them shows in the comparison.
    embossRealismTexture(image, 1, 0.5f, 1.0f, "General_Velquist_Content");
    EXPECT_TRUE(paperTestSame(image, photo));

    // Without an archive there is no grain to tile, and the mask must keep its fill of 77.
    // TearDown loads the empty index once more.
    loadResourceArchiveIndexFrom(juce::File());
    SxImageAlphaByte mask(20, 20);
    std::fill_n(mask.pixels, 400, (uint8_t) 77);
    tileGrainTexture(mask, 2, 1.0f);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(mask.pixels[i], 77);
}

TEST_F(SxPaperTexturesArchive, GrainTextureIsTiledFromTheArchive)
{
    SxOwned<SxImageAlphaByte> texture(loadResourceArchiveAlphaImage("General_Velquist_Content", "GrainF_t"));
    ASSERT_NE(texture, nullptr);
    SxImageAlphaByte mask(50, 40), expected(50, 40);
    tileGrainTexture(mask, 3, 0.02f);
    // The texture is 24 x 18, so the scale is 4500 / 24 x 0.15 x 0.02 = 0.5625 and the offset is
    // (72, 54), three whole textures along each axis.
    tileTexture(expected, *texture, 4500.0f / (float) texture->width * 0.15f * 0.02f,
                SxPoint(3.0f * (float) texture->width, 3.0f * (float) texture->height));
    EXPECT_TRUE(paperTestSame(mask, expected));
}

TEST(SxPaperTextures, WatercolourGrainIsKeptBySize)
{
    SxImageAlphaByte first(70, 50), second(70, 50), other(71, 50), third(70, 50);
    watercolourGrainMask(first, 1, 1.0f);
    watercolourGrainMask(second, 2, 3.0f);
    EXPECT_TRUE(paperTestSame(first, second)) << "the first grain, whatever the seed";
    // The order of these calls matters: the 71 x 50 request has to come between the 70 x 50 ones.
    // Without it third would get the kept grain and equal first, although its seed is 2.
    watercolourGrainMask(other, 2, 1.0f);
    watercolourGrainMask(third, 2, 1.0f);
    EXPECT_FALSE(paperTestSame(first, third)) << "another size replaced the kept grain";
    int distinct = 0;
    for (int i = 1; i < 70 * 50; ++i)
        distinct += first.pixels[i] != first.pixels[0];
    EXPECT_GT(distinct, 100);
}

TEST(SxPaperTextures, ModulatingByATexture)
{
    SxImageAlphaByte mask(30, 20);
    // The values 0 to 250 each occur at least twice in 600 pixels, so the single-texel check at
    // the end has equal pixels to compare.
    for (int i = 0; i < 600; ++i)
        mask.pixels[i] = (uint8_t) (i % 251);
    SxImageAlphaByte texture(6, 5);
    for (int i = 0; i < 30; ++i)
        texture.pixels[i] = (uint8_t) (i * 8);
    const SxImageAlphaByte original(mask);

    for (const bool hard : { false, true })
    {
        SxImageAlphaByte same(original);
        modulateMaskByTexture(same, texture, 1.0f, 0.5f, hard, 0.0f);
        EXPECT_TRUE(paperTestSame(same, original)) << hard;
    }

    // Hard, amount 1: g = trunc((gain + 0.25) x t) held to 255; texel 0 clears.
    SxImageAlphaByte hard(original);
    modulateMaskByTexture(hard, texture, 1.0f, 0.75f, true, 1.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const int t = texture.getValue(x % 6, y % 5);
            const float g = (float) std::min(t, 255);
            const int v = original.getValue(x, y);
            // With gain 0.75 the factor is 1, so g equals t. At (29, 4) t is 232 and v is 149: 232
            // / 255 x 149 = 135.56, cut to 135. The 1.0 and 0.0 are the shares of the modulated
            // and the original value at amount 1.
            EXPECT_EQ(hard.getValue(x, y), (int) (g / 255.0f * (float) v * 1.0f + 0.0f * (float) v)) << x << ", " << y;
        }

    // A texture scaled to nothing keeps one texel: a uniform darkening.
    SxImageAlphaByte tiny(original);
    modulateMaskByTexture(tiny, texture, 1.0e-4f, 0.75f, false, 1.0f);
    EXPECT_FALSE(paperTestSame(tiny, original));
    int darkened[256];
    // -1 marks a mask value not met yet, as 0 is a possible result. The first pixel of a value
    // sets what the later ones must give.
    std::fill_n(darkened, 256, -1);
    for (int i = 0; i < 600; ++i)
    {
        const int v = original.pixels[i];
        EXPECT_LE(tiny.pixels[i], v);
        if (darkened[v] < 0)
            darkened[v] = tiny.pixels[i];
        EXPECT_EQ(tiny.pixels[i], darkened[v]) << "one texel darkens every pixel alike: " << i;
    }
}

TEST(SxPaperTextures, PencilLineMasks)
{
    SxImageRgbaBytes photo = paperTestPhoto(48, 36);
    SxImageAlphaByte grey;
    grey.setFromGrey(photo);

    // Softening 0: divide by the blur, invert, adjust; nothing more.
    SxImageAlphaByte expected(48, 36);
    // The argument 0.5 becomes 0.65 x 0.5 + 0.35 = 0.675. The order of the steps counts, since the
    // brightness and contrast are adjusted on inverted values.
    divideByBlur(expected, grey, 4.0f, 0.65f * 0.5f + 0.35f);
    expected.invertInRect();
    adjustBrightnessContrast(expected, expected, 0.4f, 0.985f);
    SxImageAlphaByte lines(48, 36);
    pencilLineMask(lines, grey, nullptr, 4.0f, 0.5f, 0.0f);
    EXPECT_TRUE(paperTestSame(lines, expected));

    SxImageAlphaByte softened(48, 36), blurred(expected);
    // This form takes the colour picture and must arrive at the same grey; the softening of 2 is
    // then a blur of the finished lines.
    pencilLineMaskFromImage(softened, photo, nullptr, 4.0f, 0.5f, 2.0f);
    blurAlphaSmooth(blurred, blurred, 2.0f);
    EXPECT_TRUE(paperTestSame(softened, blurred));

    // A limit of 0 clears the lines there; 255 keeps them.
    SxImageAlphaByte limit(48, 36);
    for (int y = 0; y < 36; ++y)
        std::fill_n(limit.getRowPointer(y), 48, y < 18 ? (uint8_t) 0 : (uint8_t) 255);
    SxImageAlphaByte limited(48, 36);
    pencilLineMask(limited, grey, &limit, 4.0f, 0.5f, 0.0f);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            EXPECT_EQ(limited.getValue(x, y), y < 18 ? 0 : expected.getValue(x, y)) << x << ", " << y;

    SxImageRgbaBytes drawn(48, 36);
    pencilLineImage(drawn, photo, nullptr, 4.0f, 0.5f, 0.0f);
    for (int i = 0; i < 48 * 36; ++i)
    {
        // The line value goes into the colour bytes under a full alpha, which gives an opaque
        // picture instead of a mask.
        EXPECT_EQ(drawn.pixels[i * 4], 255);
        EXPECT_EQ(drawn.pixels[i * 4 + 1], expected.pixels[i]);
        EXPECT_EQ(drawn.pixels[i * 4 + 3], expected.pixels[i]);
    }
}

TEST(SxPaperTextures, PaintedEdgeOutlineWorkingSize)
{
    // The longer side is brought to about 1500 when large is set and to about 800 otherwise, which
    // can enlarge a picture: 800 x 600 becomes 1501 x 1125. The extra pixel in some sizes is part
    // of the expected result.
    struct Case
    {
        int width, height;
        bool large;
        int workingWidth, workingHeight;
    };
    for (const Case c : { Case { 3000, 2000, true, 1500, 1000 }, Case { 2000, 3000, true, 1001, 1501 },
                          Case { 800, 600, false, 801, 600 }, Case { 800, 600, true, 1501, 1125 } })
    {
        const SxWorkingSize size = paintedEdgeWorkingSize(c.width, c.height, c.large);
        EXPECT_EQ(size.width, c.workingWidth) << c.width << " x " << c.height;
        EXPECT_EQ(size.height, c.workingHeight) << c.width << " x " << c.height;
    }
}

TEST(SxPaperTextures, PaintedEdgeOutlinePaintsAndOutlines)
{
    SxImageRgbaBytes image(96, 64);
    image.fill(0xe0e0e0ffu);
    for (int y = 20; y < 44; ++y)
        for (int x = 30; x < 70; ++x)
            image.setPixel(0x302010ffu, x, y);
    const SxImageRgbaBytes before(image);
    SxImageAlphaByte oil(9, 9);
    std::fill_n(oil.pixels, 81, (uint8_t) 255);
    // The outline starts without a size; the call has to give it that of the image.
    SxImageAlphaByte outline;
    paintedEdgeOutline(image, outline, oil, 0.5f, 0.6f, 0.3f, 0.0f, false);
    ASSERT_EQ(outline.width, 96);
    ASSERT_EQ(outline.height, 64);
    EXPECT_FALSE(paperTestSame(image, before));
    // The two bounds rule out both a blank outline and one that floods the picture: of 6144 pixels
    // at least one, but fewer than 3072, must exceed 128.
    int bright = 0;
    for (int i = 0; i < 96 * 64; ++i)
        bright += outline.pixels[i] > 128;
    EXPECT_GT(bright, 0);
    EXPECT_LT(bright, 96 * 64 / 2);
}
