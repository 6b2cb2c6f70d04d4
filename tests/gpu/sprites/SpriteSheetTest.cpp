/*
 * Tests how a sprite sheet turns an image and a plist text into frames, and how a list of sheets
 * brings them to one size and gives them GL textures. Frame rectangles come from the text; texture
 * coordinates, quads and average colours follow from the rectangles and the image. Right and
 * bottom edges are inclusive, so a width is right - left + 1, and the expected numbers depend on
 * that. A sheet owns its image unless told otherwise, so tests hand over an image made with new
 * and leave its release to the sheet.
 */
#include "SpriteTestSupport.h"

#include "imaging/colour/SxLabImages.h"

#include <gtest/gtest.h>

using namespace spriteTest;

namespace
{
    void expectRect(const SpriteFrame& f, float left, float top, float right, float bottom)
    {
        EXPECT_FLOAT_EQ(f.left, left);
        EXPECT_FLOAT_EQ(f.top, top);
        EXPECT_FLOAT_EQ(f.right, right);
        EXPECT_FLOAT_EQ(f.bottom, bottom);
    }

    // An A, R, G, B image of the size with the pixel function's values.
    template <typename PixelOf>
    SxImageRgbaBytes* makeImage(int width, int height, PixelOf pixelOf)
    {
        auto* image = new SxImageRgbaBytes(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(pixelOf(x, y), x, y);
        return image;
    }
}

TEST(SpriteSheet, SheetTextGivesScaledFramesWithVerticesAndIndices)
{
    SpriteSheet sheet;
    // The scale applies to position and size before the inclusive edge is taken: the tall frame
    // has left 64 * 0.5 = 32 and right 32 + 32 * 0.5 - 1 = 47. Scaling the edge 95 itself would
    // give 47.5.
    sheet.loadFromPlistText(new SxImageRgbaBytes(128, 64),
                            sheetText({ { "wide", 0, 0, 64, 32 }, { "tall", 64, 0, 32, 64 } }), 0.5f);

    ASSERT_EQ(sheet.getNumFrames(), 2);
    EXPECT_EQ(sheet.getFrame(0).name, "wide");
    expectRect(sheet.getFrame(0), 0, 0, 31, 15);
    expectRect(sheet.getFrame(1), 32, 0, 47, 31);

    const SpriteFrame& second = sheet.getFrame(1);
    EXPECT_EQ(second.firstIndex, 6);
    EXPECT_EQ(second.reservedValue, 0);
    ASSERT_EQ(sheet.indices.size(), 12u);
    EXPECT_EQ(std::vector<int32_t>(sheet.indices.begin() + 6, sheet.indices.end()),
              (std::vector<int32_t> { 4, 5, 6, 6, 7, 4 }));

    ASSERT_EQ(sheet.vertices.size(), 8u);
    // Texture coordinates are the scaled edges over the image's own 128 x 64 pixels, while the
    // quad spans the full size, 47 - 32 + 1 = 16 wide. Corners run top left, top right, bottom
    // right, bottom left, the order the indices rely on.
    const float s0 = 32.0f / 128.0f, s1 = 47.0f / 128.0f, t0 = 0.0f, t1 = 31.0f / 64.0f;
    const float expected[4][4] = { { 0, 0, s0, t0 }, { 16, 0, s1, t0 }, { 16, 32, s1, t1 }, { 0, 32, s0, t1 } };
    for (int i = 0; i < 4; ++i)
    {
        const SpriteVertex& v = sheet.vertices[(size_t) (4 + i)];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v.s, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.t, expected[i][3]) << i;
    }

    float coords[8];
    sheet.getTexCoords(1, coords);
    const float corners[8] = { s0, t0, s1, t0, s1, t1, s0, t1 };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(coords[i], corners[i]) << i;
}

TEST(SpriteSheet, FittingFramesIntoABox)
{
    SpriteSheet sheet;
    sheet.convertImage = false;
    EXPECT_FLOAT_EQ(sheet.smallestFittedSide(10, 10), 50000.0f);

    sheet.loadFromPlistText(new SxImageRgbaBytes(96, 64),
                            sheetText({ { "wide", 0, 0, 64, 32 }, { "tall", 64, 0, 32, 64 } }), 1.0f);
    // Proportions are kept: 64 x 32 is scaled by 10 / 64 to 10 x 5, and 32 x 64 by the same factor
    // to 5 x 10, which leaves 5 as the smallest side.
    const SxPoint wide = sheet.fitFrameSize(0, 10, 10), tall = sheet.fitFrameSize(1, 10, 10);
    EXPECT_FLOAT_EQ(wide.x, 10.0f);
    EXPECT_FLOAT_EQ(wide.y, 5.0f);
    EXPECT_FLOAT_EQ(tall.x, 5.0f);
    EXPECT_FLOAT_EQ(tall.y, 10.0f);
    EXPECT_FLOAT_EQ(wide.weight, 1.0f);
    EXPECT_FLOAT_EQ(sheet.smallestFittedSide(10, 10), 5.0f);

    // From 96 x 64 to 192 x 32, x doubles and y halves. The inclusive edges are multiplied as they
    // stand, so right 95 becomes 190, not 191, and bottom 63 becomes 31.5.
    sheet.scaleFrames(192, 32);
    expectRect(sheet.getFrame(1), 128, 0, 190, 31.5f);
}

TEST(SpriteSheet, TextThatIsNotXmlGivesNoFramesButStillConvertsTheImage)
{
    for (const char* text : { "", "count = 2", "<plist><dict><key>count</key>", "<unclosed" })
    {
        SCOPED_TRACE(text);
        auto* image = new SxImageRgbaBytes(2, 1);
        image->setPixel(0x44332211u, 0, 0); // bytes A 0x11, R 0x22, G 0x33, B 0x44
        SpriteSheet sheet;
        sheet.loadFromPlistText(image, text, 1.0f);
        EXPECT_EQ(sheet.getNumFrames(), 0);
        EXPECT_EQ(sheet.image, image);
        // Conversion reorders the bytes in memory from A, R, G, B to R, G, B, A, so red 0x22 now
        // comes first.
        const uint8_t* p = image->getRow(0);
        EXPECT_EQ(p[0], 0x22);
        EXPECT_EQ(p[3], 0x11) << "alpha moved last";
    }
}

TEST(SpriteSheet, CountIsHeldToTheFramesTheTextHoldsKeysFor)
{
    SxPropertySet set;
    // The text holds three keys in all, and the frame count is bounded by them, hence a range of 1
    // to 3 below. The absent 1_x and 1_y read as 0.
    set.setInt("count", 2000000000);
    set.setFloat("1_width", 4);
    set.setFloat("1_height", 4);
    SpriteSheet sheet;
    sheet.loadFromPlistText(new SxImageRgbaBytes(4, 4), set.toPlistXml()->toString(), 1.0f);
    EXPECT_LE(sheet.getNumFrames(), 3);
    EXPECT_GE(sheet.getNumFrames(), 1);
    expectRect(sheet.getFrame(0), 0, 0, 3, 3);
}

// Colour channels are weighted by alpha and divided by the alpha sum, alpha is divided by the
// pixel count, and fractions are cut off. Blue at alpha 255 beside green at 128 sums to 383: blue
// 255 * 255 / 383 = 169 (0xa9), green 255 * 128 / 383 = 85 (0x55), alpha 383 / 2 = 191 (0xbf). An
// alpha sum of 0 gives 0 for the whole colour.
TEST(SpriteSheet, AverageColourWeighsColourByAlphaAndAveragesAlphaOverThePixels)
{
    struct Case
    {
        const char* name;
        uint32_t left, right;
        uint32_t average;
    };
    // Packed: alpha in bits 0-7, then red, green, blue.
    for (const Case& c : { Case { "half opaque red, half transparent", 0x0000ffffu, 0x00000000u, 0x0000ff7fu },
                           Case { "all transparent", 0x00ff0000u, 0x00ff0000u, 0u },
                           Case { "opaque blue and half-transparent green", 0xff0000ffu, 0x00ff0080u, 0xa95500bfu } })
    {
        SCOPED_TRACE(c.name);
        SpriteSheet sheet;
        sheet.loadFromPlistText(makeImage(2, 1, [&](int x, int) { return x == 0 ? c.left : c.right; }),
                                sheetText({ { "f", 0, 0, 2, 1 } }), 1.0f);
        ASSERT_EQ(sheet.getNumFrames(), 1);
        const SpriteFrame& f = sheet.getFrame(0);
        EXPECT_EQ(f.averageColour, c.average) << std::hex << f.averageColour;
        float lab[4] = { 0, 0, 0, 0 };
        packedColourToLab(c.average, lab);
        EXPECT_FLOAT_EQ(f.labColour[0], 0.0f);
        for (int i = 1; i < 4; ++i)
            EXPECT_FLOAT_EQ(f.labColour[i], lab[i]) << i;
    }
}

TEST(SpriteSheet, FramesOutsideTheImageAndSheetsWithoutAnImageAreSafe)
{
    SpriteSheet sheet;
    // The first frame overlaps the image in pixels 2 to 3 both ways, the second lies wholly
    // outside, and the third has right 3 - 10 - 1 = -8, left of its own left edge, so it holds no
    // pixels.
    sheet.loadFromPlistText(makeImage(4, 4, [](int, int) { return 0xff0000ffu; }),
                            sheetText({ { "across the edge", 2, 2, 40, 40 },
                                        { "far away", 1.0e9f, -1.0e9f, 1.0e9f, 5 },
                                        { "negative", 3, 3, -10, -10 } }),
                            1.0f);
    ASSERT_EQ(sheet.getNumFrames(), 3);
    EXPECT_EQ(sheet.getFrame(0).averageColour, 0xff0000ffu) << "only the pixels inside count";
    EXPECT_EQ(sheet.getFrame(1).averageColour, 0u);
    EXPECT_EQ(sheet.getFrame(2).averageColour, 0u);
    EXPECT_EQ(sheet.copyFrameImage(1), nullptr);
    EXPECT_EQ(sheet.copyFrameImage(7), nullptr);

    SpriteSheet empty;
    SpriteFrame frame;
    frame.right = frame.bottom = 9.0f;
    empty.addFrame(frame, 0);
    // Filled with 1 so that the zeros below prove getTexCoords writes the array even with no image
    // size to divide by.
    float coords[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    empty.getTexCoords(0, coords);
    for (float c : coords)
        EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(empty.getFrame(0).averageColour, 0u);
    EXPECT_EQ(empty.getFrame(5).name, "") << "a number outside the list gives an empty frame";
}

TEST(SpriteSheet, CopyFrameImageHoldsTheFramesPixels)
{
    SpriteSheet sheet;
    sheet.convertImage = false;
    // A pixel carries its own position, y * 8 + x, above the alpha byte, so a copy shifted by a
    // row or column cannot match.
    sheet.loadFromPlistText(makeImage(8, 8, [](int x, int y) { return (uint32_t) (y * 8 + x) << 8 | 0xffu; }),
                            sheetText({ { "f", 2, 3, 4, 2 } }), 1.0f);
    SxOwned<SxImageRgbaBytes> copy(sheet.copyFrameImage(0));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->width, 4);
    ASSERT_EQ(copy->height, 2);
    EXPECT_EQ(copy->getPixel(0, 0), sheet.image->getPixel(2, 3));
    EXPECT_EQ(copy->getPixel(3, 1), sheet.image->getPixel(5, 4));
}

TEST(SpriteSheet, ImagesAreGivenUpAsOwnedOrRestored)
{
    auto* kept = new SxImageRgbaBytes(1, 1);
    kept->setPixel(0x44332211u, 0, 0);
    // Without this the owning sheet below would drop the last reference, and the count could not
    // be read afterwards.
    kept->retain(); // the test's own reference
    {
        SpriteSheet sheet;
        sheet.setOwnsImage(false);
        sheet.setImage(kept, true);
        EXPECT_EQ(kept->getRow(0)[3], 0x11) << "R, G, B, A while the sheet has it";
        sheet.setImage(new SxImageRgbaBytes(1, 1), false);
        EXPECT_EQ(kept->getPixel(0, 0), 0x44332211u) << "a new image gives the old one up, restored";
        // The second image has no other holder, so the sheet must own it again before the block
        // ends.
        sheet.setOwnsImage(true);
    }
    EXPECT_EQ(kept->getReferenceCount(), 2);

    {
        SpriteSheet owning;
        // setImage takes over a reference instead of adding one, so the count falls from 2 to 1
        // when the sheet goes.
        owning.setImage(kept, false);
    }
    EXPECT_EQ(kept->getReferenceCount(), 1) << "an owning sheet releases its image";
    kept->release();
}

TEST(SpriteSheetList, EqualisingResizesToTheLargestSheetAndScalesFrames)
{
    // The list gets bare pointers and does not delete the sheets, so they are declared first and
    // outlive it.
    SpriteSheet small, large;
    small.convertImage = large.convertImage = false;
    small.loadFromPlistText(new SxImageRgbaBytes(100, 50), sheetText({ { "a", 10, 5, 20, 10 } }), 1.0f);
    large.loadFromPlistText(new SxImageRgbaBytes(200, 100), sheetText({ { "b", 0, 0, 10, 10 } }), 1.0f);
    SpriteSheetList list;
    list.addSheet(&small);
    list.addSheet(&large);
    list.equaliseSheetSizes();

    EXPECT_TRUE(list.equalised);
    EXPECT_EQ(small.image->width, 200);
    EXPECT_EQ(small.image->height, 100);
    // Edges 10, 5, 29, 14 times 200 / 100 and 100 / 50, both 2; the largest sheet's frame stays as
    // it was.
    expectRect(small.getFrame(0), 20, 10, 58, 28);
    expectRect(large.getFrame(0), 0, 0, 9, 9);

    SpriteSheetList none;
    none.equaliseSheetSizes();
    EXPECT_TRUE(none.equalised);
}

TEST(SpriteSheetList, TexturesAreMadeOnePerSheetBoundOnceAndDeleted)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    auto first = makeWhiteSheet(), second = makeWhiteSheet();
    SpriteSheetList list;
    list.addSheet(first.get());
    list.addSheet(second.get());

    list.createTextures(true);
    ASSERT_EQ(list.textures.size(), 2u);
    EXPECT_EQ(list.boundIndex, SpriteSheetList::noBoundSheet);
    // A generated name counts as a texture only once it has been bound, so this shows that
    // creation went beyond reserving names.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(glIsTexture(list.textures[i])) << i;
    EXPECT_EQ(first->textureId, list.textures[0]);
    EXPECT_EQ(second->textureId, list.textures[1]);

    glActiveTexture(GL_TEXTURE4);
    ASSERT_TRUE(list.bindSheet(1));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint) bound, list.textures[1]);
    // Unbinding behind the list's back tells a skipped bind from a repeated one. The list does not
    // notice such a change, so code that binds directly cannot count on bindSheet to put the
    // texture back.
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(list.bindSheet(1));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "the second bind of the same sheet makes no GL call";
    EXPECT_FALSE(list.bindSheet(2)) << "no texture for a sheet the list does not hold";
    EXPECT_FALSE(list.bindSheet(-1));

    first->textureId = second->textureId = 0;
    list.createTextures(false);
    EXPECT_EQ(first->textureId, list.textures[0]) << "an unfinished draw takes the names again";

    // Copied first, because deleteTextures empties the vector. Deleting and checking both need the
    // context, which is therefore released last.
    const std::vector<GLuint> made = list.textures;
    list.deleteTextures();
    EXPECT_TRUE(list.textures.empty());
    for (GLuint texture : made)
        EXPECT_FALSE(glIsTexture(texture));
    releaseSharedGLContext();
}
