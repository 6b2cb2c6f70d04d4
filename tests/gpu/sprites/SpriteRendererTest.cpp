/*
 * Draws sprites into small RGBA images through SpriteRenderer on a GL context and checks the
 * pixels read back, the dirty rectangle and the state the renderer keeps. The fixture owns the
 * sprites and hands a parallel list of raw pointers either to renderSprites, which works in one
 * framebuffer, or to render, which splits large images into tiles. Two flags bracket a sequence of
 * draws: the first draw begins it, the last one finishes it, and the framebuffer lives in the
 * renderer between them. Tests that call GL themselves take the shared context before and release
 * it afterwards.
 */
#include "SpriteTestSupport.h"

#include "../ops/OpsTestSupport.h"

#include "gpu/GLProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace spriteTest;

namespace
{
    // The renderer with the white test sheet, inside a GPU session.
    class SpriteRendererTest : public ::testing::Test
    {
    protected:
        // sheetList() runs while the fixture is still being built. It reads only sheet, which is
        // declared before renderer and so is already set.
        SpriteRendererTest() : sheet(makeWhiteSheet()), renderer(sheetList()) {}

        SpriteSheetList sheetList()
        {
            SpriteSheetList list;
            list.addSheet(sheet.get());
            return list;
        }

        // The returned reference stays valid when more sprites are added, because growing the
        // vector moves only the unique_ptrs. Clearing sprites takes a sprite out of later draws
        // while owned keeps it alive.
        Sprite& add(float x, float y, float w, float h)
        {
            owned.push_back(makeSprite(*sheet, x, y, w, h));
            sprites.push_back(owned.back().get());
            return *owned.back();
        }

        // A begin-and-finish grey draw into a transparent image of the size.
        RasterPtr drawOnce(int width, int height, SxRect* dirty = nullptr)
        {
            RasterPtr image(new SxImageRgbaBytes(width, height));
            SxRect rect;
            // The 1 selects the grey-scale path, the null pointer means no background, and the
            // three flags are begin, finish and erase. EXPECT is used because ASSERT needs a
            // function that returns void.
            EXPECT_TRUE(renderer.renderSprites(image.get(), sprites, 1, nullptr, rect, true, true, false, SxPoint()));
            if (dirty != nullptr)
                *dirty = rect;
            return image;
        }

        // Members are destroyed in reverse order, so the renderer goes while the sheet it draws
        // from and the GPU session still exist.
        GpuTestSession session;
        std::unique_ptr<SpriteSheet> sheet;
        SpriteRenderer renderer;
        std::vector<std::unique_ptr<Sprite>> owned;
        SpritePointers sprites;
    };

    // Pixels whose alpha is 255 exactly inside the inclusive box and 0 outside.
    void expectOpaqueBoxOnly(const SxImageRgbaBytes& image, const SxRect& box)
    {
        // Mismatches are summed into one number, so a bad draw gives a single failure instead of
        // one for each pixel.
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
                wrong += alphaAt(image, x, y) != (inside ? 255 : 0);
            }
        EXPECT_EQ(wrong, 0);
    }

    // maxTextureSize as start-up leaves it unknown, for the scope.
    class UnknownTextureLimit
    {
    public:
        // The old value is saved before the overwrite and put back by the destructor, which also
        // runs when an ASSERT leaves the test early.
        UnknownTextureLimit() : saved(maxTextureSize) { maxTextureSize = -1; }
        ~UnknownTextureLimit() { maxTextureSize = saved; }

    private:
        int saved;
    };

    // Replaces only the fragment text, with one that cannot compile, so the failure arises inside
    // the normal program build of a draw.
    class BrokenProgramRenderer : public SpriteRenderer
    {
    public:
        using SpriteRenderer::SpriteRenderer;
        juce::String programFragmentSource() const override { return "void main() { this is not a shader; }"; }
    };

    // Counts lines, not occurrences: a line holding the text twice still adds one. The match is
    // case sensitive.
    int linesContaining(const CapturingLogger& log, const char* text)
    {
        int count = 0;
        for (const auto& line : log.lines)
            count += line.contains(text);
        return count;
    }
}

TEST_F(SpriteRendererTest, ASpriteCoversItsQuadAndTheDirtyRectangleHoldsIt)
{
    add(10, 10, 20, 20);
    SxRect dirty;
    const RasterPtr image = drawOnce(64, 64, &dirty);
    // Box edges are inclusive, so a sprite at 10 with side 20 ends at 10 + 20 - 1 = 29.
    const SxRect box(10, 10, 29, 29);
    expectOpaqueBoxOnly(*image, box);
    EXPECT_EQ(image->getPixel(15, 15), opaqueWhite);

    // Checked from both sides: the dirty rectangle must hold the whole box, yet stay within the
    // box grown by 2, which is 10 - 2 = 8 to 29 + 2 = 31.
    EXPECT_TRUE(rectContains(dirty, box));
    EXPECT_TRUE(rectContains(SxRect(8, 8, 31, 31), dirty)) << "at most 2 pixels more a side";
}

TEST_F(SpriteRendererTest, DirtyRectanglesAreTheClippedUnionOrTheWholeImage)
{
    SxRect dirty;
    drawOnce(64, 64, &dirty);
    EXPECT_EQ(dirty, SxRect(0, 0, 63, 63)) << "no sprites";

    add(10, 10, 20, 20);
    // This sprite runs to x 79, past the last column 63. The union with the first is 10 to 79 by
    // 10 to 49, and clipping brings its right edge to 63. The upper bound below therefore grows at
    // the bottom, to 51, but not at the right.
    add(50, 40, 30, 10);
    drawOnce(64, 64, &dirty);
    EXPECT_TRUE(rectContains(dirty, SxRect(10, 10, 63, 49)));
    EXPECT_TRUE(rectContains(SxRect(8, 8, 63, 51), dirty));
}

TEST_F(SpriteRendererTest, ErasingRemovesAlphaAndColourWhereTheSpriteIsOpaque)
{
    RasterPtr background(new SxImageRgbaBytes(32, 32));
    background->fill(0x402010ffu); // opaque, red 0x10, green 0x20, blue 0x40
    add(8, 8, 8, 8);
    RasterPtr image(new SxImageRgbaBytes(32, 32));
    SxRect dirty;
    // The target image starts empty and the pixels come from the background, so the result is the
    // background with the sprite cut out of it.
    ASSERT_TRUE(renderer.renderSprites(image.get(), sprites, 1, background.get(), dirty, true, true, true, SxPoint()));
    // Zero for the whole pixel means the colour bytes are cleared too, not just alpha. The two
    // probes lie inside the sprite and on its last pixel, 8 + 8 - 1 = 15.
    EXPECT_EQ(image->getPixel(10, 10), 0u);
    EXPECT_EQ(image->getPixel(15, 15), 0u);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 8 || x > 15 || y < 8 || y > 15)
                changed += image->getPixel(x, y) != 0x402010ffu;
    EXPECT_EQ(changed, 0);
}

TEST_F(SpriteRendererTest, RotationTurnsTheQuadAboutItsCentre)
{
    struct Case
    {
        const char* name;
        float rotation;
        bool coversTop;   // (40, 32): inside only when turned upright
        bool coversLeft;  // (22, 50): inside only when lying
    };
    for (const Case& c : { Case { "quarter turn", juce::MathConstants<float>::halfPi, true, false },
                           Case { "unrotated", 0.0f, false, true } })
    {
        SCOPED_TRACE(c.name);
        sprites.clear();
        // The centre is (40, 50). Unrotated, the quad spans x 20 to 60 and y 45 to 55; after a
        // quarter turn it spans x 35 to 45 and y 30 to 70. Each probe point therefore lies in just
        // one of the two.
        add(20, 45, 40, 10).setRotation(c.rotation);
        const RasterPtr image = drawOnce(100, 100);
        EXPECT_EQ(alphaAt(*image, 40, 32) == 255, c.coversTop);
        EXPECT_EQ(alphaAt(*image, 22, 50) == 255, c.coversLeft);
    }
}

TEST_F(SpriteRendererTest, ASequenceOfUnfinishedDrawsEqualsOneFinishingDraw)
{
    // Only left and top are read, as sprite positions; the zeros for right and bottom carry no
    // meaning.
    const SxRect places[3] = { SxRect(5, 5, 0, 0), SxRect(30, 5, 0, 0), SxRect(5, 30, 0, 0) };
    for (const SxRect& p : places)
        add(p.left, p.top, 12, 12);
    const RasterPtr together = drawOnce(48, 48);

    // Starts from varied bytes rather than an empty image, so that a write outside the dirty
    // rectangle shows up as a changed pixel.
    RasterPtr image = makeDistinctBytesImage(48, 48);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const RasterPtr before = copyOf(*image);
        const SpritePointers one { sprites[(size_t) i] };
        SxRect dirty;
        // Only the first draw begins and only the last finishes; the middle one does neither and
        // must carry on in the framebuffer it finds.
        ASSERT_TRUE(renderer.renderSprites(image.get(), one, 1, nullptr, dirty, i == 0, i == 2, false, SxPoint()));
        if (i == 2)
            break;
        EXPECT_NE(renderer.framebuffer, 0u) << "the framebuffer stays for the next draw";
        int outside = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (! (x >= dirty.left && x <= dirty.right && y >= dirty.top && y <= dirty.bottom))
                    outside += image->getPixel(x, y) != before->getPixel(x, y);
        EXPECT_EQ(outside, 0) << "an unfinished draw writes only its dirty rectangle";
        EXPECT_EQ(alphaAt(*image, (int) places[i].left + 6, (int) places[i].top + 6), 255);
    }
    EXPECT_EQ(renderer.framebuffer, 0u);
    // The single draw went into an empty image, this one into varied bytes. Equality shows that
    // the finishing draw replaces the whole image, not just its last dirty rectangle.
    EXPECT_TRUE(sameBytes(*image, *together));
}

TEST_F(SpriteRendererTest, TheDefaultSheetIsASoftDiscAndStaysBoundForEverySprite)
{
    Sprite& sprite = add(0, 0, 250, 250);
    sprite.sheetIndex = 7; // no such sheet: the default sheet's texture is used all the same
    RasterPtr image(new SxImageRgbaBytes(250, 250));
    SxRect dirty;
    ASSERT_TRUE(renderer.renderWithDefaultSheet(image.get(), sprites, 250, 250, 1, nullptr, dirty, true, true, false));
    EXPECT_EQ(alphaAt(*image, 125, 125), 255);
    EXPECT_EQ(image->getPixel(125, 125), opaqueWhite);
    // The sprite's quad covers the full image, so empty corners can come only from the round shape
    // of the sheet.
    for (const auto& corner : { std::pair { 0, 0 }, std::pair { 249, 0 }, std::pair { 0, 249 }, std::pair { 249, 249 } })
        EXPECT_EQ(alphaAt(*image, corner.first, corner.second), 0);
    EXPECT_EQ(sprite.frameIndex, 0);
    // The upload mark is down again once the finishing draw has ended.
    EXPECT_FALSE(renderer.defaultSheetUploaded);
    EXPECT_EQ(renderer.getDefaultSheet()->getFrame(0).name, "Brush");
}

TEST_F(SpriteRendererTest, ASpriteWhoseSheetHasNoTextureIsSkipped)
{
    // The list holds one sheet, at index 0, so 1 is just past the end and -3 is below the start.
    // Neither may make the draw fail or stop the valid sprite after them.
    add(2, 2, 10, 10).sheetIndex = 1;
    add(20, 2, 10, 10).sheetIndex = -3;
    add(2, 20, 10, 10);
    const RasterPtr image = drawOnce(32, 32);
    EXPECT_EQ(alphaAt(*image, 6, 6), 0);
    EXPECT_EQ(alphaAt(*image, 24, 6), 0);
    EXPECT_EQ(alphaAt(*image, 6, 24), 255);
}

TEST_F(SpriteRendererTest, ImagesAboveTheLimitAreDrawnInTilesThatJoin)
{
    // The order of these two scopes counts: the lowered limit is undone first, and only then does
    // the saved maxTextureSize go back.
    const UnknownTextureLimit unknown;
    const LoweredTextureLimit lowered(256);
    const int limit = SpriteRenderer::tileLimit();
    // The positions below rest on this value: with tiles of 160 the second tile starts at x 160.
    ASSERT_EQ(limit, 160);

    struct Case
    {
        int width, height, framebuffers;
    };
    // One framebuffer is made for each tile. An image of exactly the limit fits in one, while a
    // single extra column or row needs a second. The sprite list is still empty, and the tiles are
    // made all the same.
    for (const Case& c : { Case { limit, limit, 1 }, Case { limit + 1, limit, 2 }, Case { limit, limit + 1, 2 } })
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        SxImageRgbaBytes image(c.width, c.height);
        const int before = SpriteRenderer::getFramebufferCreationCount();
        ASSERT_TRUE(renderer.render(&image, sprites, 1, nullptr, true, true, false));
        EXPECT_EQ(SpriteRenderer::getFramebufferCreationCount() - before, c.framebuffers);
    }

    // A sprite inside the second tile draws as the same sprite on an image of its own.
    Sprite& inSecondTile = add(170, 10, 10, 10);
    SxImageRgbaBytes tiled(200, 40);
    ASSERT_TRUE(renderer.render(&tiled, sprites, 1, nullptr, true, true, false));
    SxImageRgbaBytes secondTile(40, 40);
    // Cuts columns 160 to 199 out to the origin. The sprite at x 170 lands at 170 - 160 = 10, the
    // position it is then given for the small image.
    secondTile.copyRectFrom(tiled, SxRect(160, 0, 199, 39), SxPoint(0, 0));
    inSecondTile.setPosition(10, 10);
    SxImageRgbaBytes small(40, 40);
    ASSERT_TRUE(renderer.render(&small, sprites, 1, nullptr, true, true, false));
    EXPECT_EQ(maxByteDifference(secondTile, small), 0);

    // One across the seam at x 160 matches the untiled draw.
    sprites.clear();
    // The centre is (160, 22), so the seam passes through the middle of the rotated sprite.
    add(150, 12, 20, 20).setRotation(0.3f);
    tiled.clear();
    ASSERT_TRUE(renderer.render(&tiled, sprites, 1, nullptr, true, true, false));
    // Drops the lowered limit early, inside its scope, so that the reference image is drawn in one
    // piece.
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
    SxImageRgbaBytes whole(200, 40);
    const int before = SpriteRenderer::getFramebufferCreationCount();
    ASSERT_TRUE(renderer.render(&whole, sprites, 1, nullptr, true, true, false));
    // Proves that the reference really was untiled; without this check the comparison could set
    // one tiled draw against another.
    ASSERT_EQ(SpriteRenderer::getFramebufferCreationCount() - before, 1);
    // Guards against two blank images passing as equal.
    EXPECT_GT(alphaAt(whole, 160, 22), 0);
    EXPECT_LE(maxByteDifference(tiled, whole), 1);
}

TEST_F(SpriteRendererTest, AnUnfinishedDrawWithoutGreyScaleReadsTheWholeFramebufferAsItIs)
{
    add(4, 4, 4, 4);
    RasterPtr image = makeDistinctBytesImage(16, 16);
    SxRect dirty;
    // The 0 turns grey scale off. In that mode an unfinished draw overwrites the full image,
    // unlike the grey-scale sequence above, which touches only the dirty rectangle.
    ASSERT_TRUE(renderer.renderSprites(image.get(), sprites, 0, nullptr, dirty, true, false, false, SxPoint()));
    EXPECT_EQ(image->getPixel(12, 12), 0u) << "outside the dirty rectangle too";
    EXPECT_EQ(image->getPixel(5, 5), opaqueWhite) << "the mask colour (r x a, r x a, r x a, a)";
    // An empty sprite list may finish a draw; it closes the one begun above so that no framebuffer
    // stays open.
    ASSERT_TRUE(renderer.renderSprites(image.get(), {}, 0, nullptr, dirty, false, true, false, SxPoint()));
}

TEST_F(SpriteRendererTest, BlendingSetUps)
{
    struct Case
    {
        const char* name;
        bool multiply, erase;
        GLint sourceColour, destinationColour, sourceAlpha, destinationAlpha;
    };
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // With GL's additive equation, "over" at alpha 0.5 on alpha 0.5 gives 0.5 x 0.5 + 0.5 = 0.75.
    // "Erase" keeps destination x (1 - source alpha), so an opaque sprite leaves 0. "Multiply"
    // with an opaque source of 0.5 on 0.8 gives 0.4, and its alpha factors add up to the unchanged
    // destination alpha.
    for (const Case& c : { Case { "over", false, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE },
                           Case { "erase", false, true, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA },
                           Case { "multiply", true, false, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR,
                                  GL_ONE_MINUS_SRC_ALPHA },
                           Case { "multiply erase", true, true, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO,
                                  GL_ONE_MINUS_SRC_ALPHA } })
    {
        SCOPED_TRACE(c.name);
        // Switched off in each round, so the enabled check below proves that the setter itself
        // turned blending on.
        glDisable(GL_BLEND);
        if (c.multiply)
            renderer.setMultiplyBlending(c.erase);
        else
            renderer.setBlending(c.erase);
        GLint state[4] = {};
        glGetIntegerv(GL_BLEND_SRC_RGB, &state[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &state[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &state[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &state[3]);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(state[0], c.sourceColour);
        EXPECT_EQ(state[1], c.destinationColour);
        EXPECT_EQ(state[2], c.sourceAlpha);
        EXPECT_EQ(state[3], c.destinationAlpha);
    }
    glDisable(GL_BLEND);

    renderer.createBuffers(sheet->vertices, sheet->indices);
    EXPECT_TRUE(glIsBuffer(renderer.vertexBuffer));
    EXPECT_TRUE(glIsBuffer(renderer.indexBuffer));
    // The names are copied because the members belong to the renderer and may change during the
    // draw that follows.
    const GLuint buffers[2] = { renderer.vertexBuffer, renderer.indexBuffer };
    // Released here because drawOnce goes through renderSprites, which takes the context for
    // itself.
    releaseSharedGLContext();
    add(1, 1, 2, 2);
    drawOnce(8, 8);
    ASSERT_TRUE(makeSharedGLContextCurrent());
    EXPECT_FALSE(glIsBuffer(buffers[0])) << "every draw deletes the buffers at its end";
    EXPECT_FALSE(glIsBuffer(buffers[1]));
    releaseSharedGLContext();
}

TEST_F(SpriteRendererTest, TilesTakeTheirBackgroundFromTheBackgroundImage)
{
    const UnknownTextureLimit unknown;
    RasterPtr background = makeDistinctBytesImage(200, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            background->getRow(y)[x * 4] = 255;
    add(150, 10, 20, 20).setRotation(0.5f);

    SxImageRgbaBytes tiled(200, 40), whole(200, 40);
    {
        // The inner scope ends the lowered limit, so the second image below is drawn without it.
        const LoweredTextureLimit lowered(256);
        ASSERT_TRUE(renderer.render(&tiled, sprites, 1, background.get(), true, true, false));
    }
    ASSERT_TRUE(renderer.render(&whole, sprites, 1, background.get(), true, true, false));
    EXPECT_EQ(whole.getPixel(5, 5), background->getPixel(5, 5));
    // This is the centre of the rotated sprite and lies on the seam.
    EXPECT_EQ(whole.getPixel(160, 20), opaqueWhite);
    // A tile that read the background from its own origin would repeat the left columns from x 160
    // on and fail here.
    EXPECT_LE(maxByteDifference(tiled, whole), 1);
}

TEST_F(SpriteRendererTest, TheProgramBuildsOnceWithCleanLogs)
{
    add(4, 4, 8, 8);
    drawOnce(16, 16); // the transfer passes build their programs once per process
    // A new renderer has no program yet, so its first draw must build one and its second must
    // reuse it, even though the first was a finishing draw.
    SpriteRenderer second(sheetList());
    const int compiledBefore = GLProgram::getCompiledProgramCount();
    for (int i = 0; i < 2; ++i)
    {
        SxImageRgbaBytes image(16, 16);
        SxRect dirty;
        ASSERT_TRUE(second.renderSprites(&image, sprites, 1, nullptr, dirty, true, true, false, SxPoint()));
    }
    EXPECT_EQ(GLProgram::getCompiledProgramCount() - compiledBefore, 1);
    ASSERT_NE(second.program, nullptr);
    EXPECT_TRUE(second.program->initialized);

    ASSERT_TRUE(makeSharedGLContextCurrent());
    for (const juce::String& log : { renderer.program->programLog(), second.program->programLog() })
        EXPECT_FALSE(log.containsIgnoreCase("error")) << log;
    // Pairs the plain fragment text with the renderer's own vertex text by hand, so that inputs
    // which do not match between the two stages show as a failed link.
    GLProgram plain(renderer.vertexShaderSource(), SpriteRenderer::plainFragmentShaderSource());
    plain.addAttribute("a_position");
    plain.addAttribute("a_tex_coords");
    EXPECT_FALSE(plain.vertexShaderLog().containsIgnoreCase("error")) << plain.vertexShaderLog();
    EXPECT_FALSE(plain.fragmentShaderLog().containsIgnoreCase("error")) << plain.fragmentShaderLog();
    EXPECT_TRUE(plain.link()) << plain.programLog();
    releaseSharedGLContext();
    EXPECT_FALSE(SpriteRenderer::plainFragmentShaderSource().isEmpty());
}

TEST_F(SpriteRendererTest, FailedDrawsLeaveTheImageAsItWasAndSayWhyOnce)
{
    add(2, 2, 10, 10);
    const RasterPtr original = makeDistinctBytesImage(16, 16);

    struct Case
    {
        const char* name;
        std::function<bool(SxImageRgbaBytes& image, SxRect& dirty)> draw;
    };
    BrokenProgramRenderer broken(sheetList());
    // No draw is ever begun on this renderer, so a draw with the begin flag off finds no
    // framebuffer to continue.
    SpriteRenderer fresh(sheetList());
    for (const Case& c :
         { Case { "program that does not link",
                  [&](SxImageRgbaBytes& image, SxRect& dirty) {
                      return broken.renderSprites(&image, sprites, 1, nullptr, dirty, true, true, false, SxPoint());
                  } },
           Case { "draw without a begun one",
                  [&](SxImageRgbaBytes& image, SxRect& dirty) {
                      return fresh.renderSprites(&image, sprites, 1, nullptr, dirty, false, true, false, SxPoint());
                  } },
           Case { "default-sheet draw larger than the image", [&](SxImageRgbaBytes& image, SxRect& dirty) {
                     // Asks for 17 columns from an image that has 16.
                     return fresh.renderWithDefaultSheet(&image, sprites, 17, 16, 1, nullptr, dirty, true, true, false);
                 } } })
    {
        SCOPED_TRACE(c.name);
        RasterPtr image = copyOf(*original);
        SxRect dirty;
        // Made anew for each case, so the count of one line below refers to that case's draw
        // alone.
        const CapturingLogger log;
        EXPECT_FALSE(c.draw(*image, dirty));
        EXPECT_TRUE(sameBytes(*image, *original));
        EXPECT_EQ(linesContaining(log, "sprite draw"), 1) << log.lines.joinIntoString("\n");
    }
    EXPECT_TRUE(broken.programFailed);

    {
        SCOPED_TRACE("framebuffer above the texture limit");
        // renderSprites does not tile, so the full width goes to a single framebuffer. One row
        // keeps the image small, at 20000 x 4 = 80000 bytes.
        SxImageRgbaBytes wide(20000, 1);
        wide.fill(0x11223344u);
        SxRect dirty;
        const CapturingLogger log;
        EXPECT_FALSE(fresh.renderSprites(&wide, sprites, 1, nullptr, dirty, true, true, false, SxPoint()));
        EXPECT_EQ(wide.getPixel(19999, 0), 0x11223344u);
        EXPECT_EQ(wide.getPixel(0, 0), 0x11223344u);
        EXPECT_EQ(linesContaining(log, "sprite draw"), 1) << log.lines.joinIntoString("\n");
        // A failed start must not leave a framebuffer name behind, or a later draw could take it
        // for a begun one.
        EXPECT_EQ(fresh.framebuffer, 0u);
    }

    // An image without columns and a null image are both refused with false.
    SxImageRgbaBytes empty(0, 16);
    SxRect dirty;
    EXPECT_FALSE(renderer.renderSprites(&empty, sprites, 1, nullptr, dirty, true, true, false, SxPoint()));
    EXPECT_FALSE(renderer.render(&empty, sprites, 1, nullptr, true, true, false));
    EXPECT_FALSE(renderer.render(nullptr, sprites, 1, nullptr, true, true, false));
}

TEST_F(SpriteRendererTest, AContextHeldElsewhereLeavesImageAndRendererUnchanged)
{
    add(2, 2, 10, 10);
    RasterPtr image = makeDistinctBytesImage(16, 16);
    const RasterPtr original = copyOf(*image);
    // A GL context can be current on one thread at a time, so this thread must let go before the
    // other can take it.
    releaseSharedGLContextFully();

    std::atomic<bool> held { false }, done { false };
    // The holder also releases the context itself, since a thread can give up only a context that
    // is current on it.
    std::thread holder([&] {
        held = makeSharedGLContextCurrent();
        while (! done)
            std::this_thread::yield();
        releaseSharedGLContextFully();
    });
    // held takes the result of the call, so the wait ends only once the other thread really has
    // the context.
    while (! held)
        std::this_thread::yield();

    SxRect dirty;
    const bool drew = renderer.renderSprites(image.get(), sprites, 1, nullptr, dirty, true, false, false, SxPoint());
    // The holder is stopped and joined before any check runs; a thread object destroyed while
    // still joinable would end the process.
    done = true;
    holder.join();

    EXPECT_FALSE(drew);
    EXPECT_TRUE(sameBytes(*image, *original));
    // A refused draw must leave no trace of having begun: no framebuffer, no program and no target
    // size.
    EXPECT_EQ(renderer.framebuffer, 0u);
    EXPECT_EQ(renderer.program, nullptr);
    EXPECT_EQ(renderer.targetSize.x, 0.0f);
}

TEST_F(SpriteRendererTest, BadSpritesDrawNothingOutsideTheImage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers zero size, negative size, NaN in position and rotation, infinite bounds and a null
    // pointer. The huge sprite runs from -1e9 to 1e9, so it covers the image and has to be clipped
    // to it.
    add(4, 4, 0, 0);
    add(4, 4, -6, -6);
    add(nan, 3, 5, 5);
    add(3, nan, 5, 5).setRotation(nan);
    add(-1.0e9f, -1.0e9f, 2.0e9f, 2.0e9f);
    add(inf, 0, inf, 5);
    sprites.push_back(nullptr);
    // Both modes are needed because an unfinished grey-scale draw writes back only its dirty
    // rectangle, where bad bounds would do harm.
    for (bool finish : { false, true })
    {
        SCOPED_TRACE(finish);
        // The image sits inside a larger block whose margin must stay untouched.
        std::vector<uint8_t> block((size_t) (24 * 24 + 2 * 256) * 4, 0xa5);
        // The pixels start 256 x 4 = 1024 bytes into the block and fill 24 x 24 x 4 = 2304,
        // leaving 1024 bytes on either side. A write one row too high would land 96 bytes before
        // the image, inside the margin.
        SxImageRgbaBytes image(24, 24, block.data() + 256 * 4);
        SxRect dirty;
        EXPECT_TRUE(renderer.renderSprites(&image, sprites, 1, nullptr, dirty, true, finish, false, SxPoint()));
        EXPECT_TRUE(rectContains(SxRect(0, 0, 23, 23), dirty));
        int margin = 0;
        // One index walks both margins, forwards from the first byte and backwards from the last.
        for (size_t i = 0; i < 256 * 4; ++i)
            margin += (block[i] != 0xa5) + (block[block.size() - 1 - i] != 0xa5);
        EXPECT_EQ(margin, 0);
        if (! finish)
        {
            // Closes the draw left open, so that the next round starts from a finished renderer.
            ASSERT_TRUE(renderer.renderSprites(&image, {}, 1, nullptr, dirty, false, true, false, SxPoint()));
        }
    }
}
