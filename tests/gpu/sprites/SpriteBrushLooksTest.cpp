/*
 * Draws sprites through the brush-look renderers and compares the pixels with values worked out
 * here or with the base renderer. The first two tests draw one sprite over a transparent image and
 * read the pixel at its centre, so each expected value follows from a short formula for grain,
 * spill, relief, sepia or fade. The last two compare alpha alone with SpriteRenderer, since the
 * looks may change colour but have to put sprites in the same place. Canvases and photos are
 * handed over as raw pointers from owners declared before the renderer, so they outlive it.
 */
#include "BrushLookTestSupport.h"

#include "tests/gpu/GpuTestSupport.h"

#include "gpu/sprites/SpriteRenderer2ColorBrush.h"
#include "gpu/sprites/SpriteRendererCharcoal.h"
#include "gpu/sprites/SpriteRendererColorBrush.h"
#include "gpu/sprites/SpriteRendererDepthOnlyGrayNormalBrush.h"
#include "gpu/sprites/SpriteRendererTextured.h"
#include "gpu/sprites/SpriteRendererTextured_Depth.h"
#include "gpu/sprites/SpriteRendererTextured_Spill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

// Inside the fixtures' namespace: in the unity build no using-directive
// reaches the neighbouring test files.
namespace BrushLookTest
{

namespace
{
    constexpr uint32_t opaqueWhite = packed(255, 255, 255, 255);
    constexpr uint8_t canvasGrey = 200;

    // The canvas factor of the textured looks for strength s over a canvas byte.
    float canvasFactor(float s, uint8_t canvas)
    {
        // A darker canvas gives more paint. For s = 0.35 and canvas 200: c = 55 / 255 = 0.216, k =
        // 1, contrast = -0.284 * 1.044 + 0.5 = 0.203, and 0.203 * 1.825 = 0.371, which byteOf
        // turns into 95. For s = 0, k is 0 and the factor is 1, so the canvas has no say.
        const float c = 1.0f - (float) canvas / 255.0f;
        const float k = std::min(s / 0.35f, 1.0f);
        const float contrast = (c - 0.5f) * std::max(s * 0.125f + 1.0f, 0.0f) + 0.5f;
        return (1.0f - k) + k * std::min(contrast * (2.0f - s * 0.5f), 1.0f);
    }

    // What the renderer of one case draws from. A factory takes raw pointers out of it, so it has
    // to live longer than the renderer made from it.
    struct LookInputs
    {
        uint32_t sheetColour = opaqueWhite;
        std::unique_ptr<SpriteSheet> sheet;
        SpriteSheetList sheets;
        SxOwned<SxImageAlphaByte> canvas = makeFlatCanvas(8, canvasGrey);
        SxOwned<SxImageAlphaByte> blackCanvas = makeFlatCanvas(8, 0);
        SxOwned<SxImageRgbaBytes> blackPhoto = makeImage(16, 16, packed(0, 0, 0, 255));
    };

    // -1: not checked.
    struct Want
    {
        int alpha, red, green, blue;
    };

    struct LookCase
    {
        const char* name;
        uint32_t sheetColour;
        // Called inside the loop, once the pass has its own LookInputs; the table cannot hold
        // finished renderers because those inputs do not exist yet.
        std::function<std::unique_ptr<SpriteRenderer>(LookInputs&)> make;
        uint32_t spriteColour;
        float opacity;
        float canvasStrength;
        Want want;
    };

    // Rounds to the nearest level: 0.1 / 0.35 is 0.2857, times 255 is 72.86, so 73.
    int byteOf(float unit)
    {
        return (int) std::lround(unit * 255.0f);
    }

    // Looks at alpha only, which is index 0, so looks with other colours can be compared by shape.
    // The loops run over the size of a, so b must be at least as large.
    int worstAlphaDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        int worst = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                worst = std::max(worst, std::abs(lookPixelAt(a, x, y)[0] - lookPixelAt(b, x, y)[0]));
        return worst;
    }

    // One complete default-sheet draw of the sprite over the whole of a new
    // transparent 64 x 64 image; null when the draw fails.
    SxOwned<SxImageRgbaBytes> drawDefaultSheetOnce(SpriteRenderer& renderer, Sprite& sprite)
    {
        auto image = makeImage(64, 64);
        SxRect dirty;
        if (! renderer.renderWithDefaultSheet(image.get(), { &sprite }, 64, 64, 1, nullptr, dirty, true, true, false))
            return nullptr;
        return image;
    }
}

TEST(GpuSpriteBrushLooks, OneSpriteOnATransparentImage)
{
    const GpuTestSession session;
    // Returns a factory that copies the amounts, because it is called after this lambda has
    // returned.
    const auto spill = [](float amount, float azimuth = 0.1f, float elevation = 0.2f, float height = 10.0f)
    {
        return [=](LookInputs& in) -> std::unique_ptr<SpriteRenderer>
        {
            return std::make_unique<SpriteRendererTextured_Spill>(in.sheets, in.canvas.get(), 1.0f, in.blackPhoto.get(),
                                                                  amount, azimuth, elevation, height, opaqueWhite);
        };
    };
    const auto textured = [](LookInputs& in) -> std::unique_ptr<SpriteRenderer>
    { return std::make_unique<SpriteRendererTextured>(in.sheets, in.canvas.get(), 1.0f); };
    const auto charcoal = [](LookInputs& in) -> std::unique_ptr<SpriteRenderer>
    {
        return std::make_unique<SpriteRendererCharcoal>(in.sheets, in.blackCanvas.get(), 1.0f, SxPoint(), in.blackPhoto.get(),
                                                        0.0f);
    };
    const auto sepia = [](float strength)
    {
        return [=](LookInputs& in) -> std::unique_ptr<SpriteRenderer>
        { return std::make_unique<SpriteRendererColorBrush>(in.sheets, strength); };
    };
    const auto greyDepth = [](LookInputs& in) -> std::unique_ptr<SpriteRenderer>
    {
        // Elevation -1 puts the light straight above the paper.
        return std::make_unique<SpriteRendererDepthOnlyGrayNormalBrush>(in.sheets, 0.3f, -1.0f, 25.0f, opaqueWhite);
    };

    // Spill takes 1.65 * amount * gap from the alpha and stops at 0; over the black photo the gap
    // is the sprite's brightness. White has gap 1, so amount 0.5 leaves 1 - 0.825 = 0.175, or 45.
    // For grey 160 the gap is 0.627, and 1.65 * 0.627 = 1.035 takes all of it. Sepia mixes brush
    // and sprite colour linearly: at 0.5, red is (40 + 250) / 2 = 145, green 90 and blue 115.
    const LookCase cases[] = {
        { "canvas strength 0 keeps the plain alpha", opaqueWhite, textured, opaqueWhite, 0.5f, 0.0f, { 128, -1, -1, -1 } },
        { "canvas strength 0.35 applies the whole term", opaqueWhite, textured, opaqueWhite, 1.0f, 0.35f,
          { byteOf(canvasFactor(0.35f, canvasGrey)), 255, 255, 255 } },
        { "canvas strength 0.7", opaqueWhite, textured, opaqueWhite, 1.0f, 0.7f,
          { byteOf(canvasFactor(0.7f, canvasGrey)), 255, 255, 255 } },
        { "spill 0 keeps alpha", opaqueWhite, spill(0.0f), opaqueWhite, 1.0f, 0.0f, { 255, -1, -1, -1 } },
        { "spill 1, white over black", opaqueWhite, spill(1.0f), opaqueWhite, 1.0f, 0.0f, { 0, -1, -1, -1 } },
        // Brightness 160 / 255 over black: a gap above 1 / 1.65.
        { "spill 1, gap just above 1/1.65", opaqueWhite, spill(1.0f), packed(160, 160, 160, 255), 1.0f, 0.0f,
          { 0, -1, -1, -1 } },
        { "spill 0.5 holds part back", opaqueWhite, spill(0.5f), opaqueWhite, 1.0f, 0.0f,
          { byteOf(1.0f - 1.65f * 0.5f), -1, -1, -1 } },
        { "charcoal strength 0 keeps 0.1 / 0.35 of the grain", opaqueWhite, charcoal, opaqueWhite, 1.0f, 0.0f,
          { byteOf(0.1f / 0.35f), -1, -1, -1 } },
        { "charcoal strength 1", opaqueWhite, charcoal, opaqueWhite, 1.0f, 1.0f, { 255, -1, -1, -1 } },
        // All eight relief samples equal: the normal is (0, 0, 1), no shading.
        { "flat relief keeps the colour", opaqueWhite, spill(0.0f, 0.3f, 0.2f, 10.0f), packed(200, 100, 50, 255), 1.0f,
          0.0f, { 255, 200, 100, 50 } },
        { "grey depth pass under a light straight above", packed(128, 128, 0, 255), greyDepth, opaqueWhite, 1.0f,
          0.0f, { 255, 128, 128, 128 } },
        { "sepia 0 keeps the brush colour", packed(40, 160, 220, 255), sepia(0.0f), packed(250, 20, 10, 255), 1.0f,
          0.0f, { 255, 40, 160, 220 } },
        { "sepia 1 takes the sprite colour", packed(40, 160, 220, 255), sepia(1.0f), packed(250, 20, 10, 255), 1.0f,
          0.0f, { 255, 250, 20, 10 } },
        { "sepia keeps the opacity", packed(40, 160, 220, 255), sepia(0.5f), packed(250, 20, 10, 255), 0.5f, 0.0f,
          { 128, 145, 90, 115 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the renderer and so destroyed after it; each case gets fresh inputs.
        LookInputs inputs;
        inputs.sheet = makeSolidSheet(16, 16, c.sheetColour);
        // The list is built from the sheet itself, so the sheet has to be made first.
        inputs.sheets = sheetListOf(*inputs.sheet);
        auto renderer = c.make(inputs);
        // A 20-pixel square from (22, 22) has its centre at (32, 32), the pixel read below, well
        // away from its edges.
        auto sprite = makeSprite(*inputs.sheet, 22.0f, 22.0f, 20.0f, 20.0f, c.spriteColour, c.opacity);
        sprite->setCanvasStrength(c.canvasStrength);
        sprite->setOptions(0.0f, 1.0f, 0.0f);
        auto image = drawLookOnce(*renderer, { sprite.get() });
        ASSERT_NE(image, nullptr);

        const auto got = lookPixelAt(*image, 32, 32);
        const int want[4] = { c.want.alpha, c.want.red, c.want.green, c.want.blue };
        for (int channel = 0; channel < 4; ++channel)
            if (want[channel] >= 0)
            {
                EXPECT_NEAR(got[(size_t) channel], want[channel], 2) << "channel " << channel;
            }
        // Outside the sprite nothing is drawn.
        EXPECT_EQ(lookPixelAt(*image, 5, 5)[0], 0);
    }
}

TEST(GpuSpriteBrushLooks, TwoColoursMixedByTheFadeTexture)
{
    const GpuTestSession session;
    const uint32_t first = packed(250, 0, 0, 255);
    const uint32_t second = packed(0, 0, 250, 255);
    // Fade frames: 0 black (the first colour), 1 white (the second).
    struct Case
    {
        const char* name;
        bool twoColourSprite;
        int fadeFrame;
        bool withFadeSheet;
        std::array<int, 3> wantRgb;
    };
    const Case cases[] = {
        { "fade 0", true, 0, true, { 250, 0, 0 } },
        { "fade 1", true, 1, true, { 0, 0, 250 } },
        // A plain sprite reads the fade texture at (0, 0): frame 0's black.
        { "plain sprite", false, 1, true, { 250, 0, 0 } },
        // Without a fade sheet the draw goes on: the sprite as a plain one.
        { "no fade sheet", true, 1, false, { 250, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto sheet = makeSolidSheet(16, 16, opaqueWhite);
        const auto canvas = makeFlatCanvas(8, 0);
        const auto photo = makeImage(16, 16, packed(0, 0, 0, 255));
        // Released because the renderer takes a raw pointer; null stands for no fade sheet.
        SpriteSheet* fade = c.withFadeSheet ? makeStripSheet(8, { packed(0, 0, 0, 255), opaqueWhite }).release() : nullptr;
        SpriteRenderer2ColorBrush renderer(sheetListOf(*sheet), canvas.get(), 1.0f, photo.get(), fade, 0.0f, 0.0f, 0.0f, 1.0f,
                                           opaqueWhite);

        std::unique_ptr<Sprite> sprite;
        if (c.twoColourSprite)
        {
            auto twoColour = makeSprite<Sprite3Color>(*sheet, 22.0f, 22.0f, 20.0f, 20.0f, first);
            // Both fade frames are the same, so the fade has one value however the two are
            // combined: frame 0 leaves the first colour and frame 1 the second.
            twoColour->setFadeFrame1(c.fadeFrame);
            twoColour->setFadeFrame2(c.fadeFrame);
            sprite = std::move(twoColour);
        }
        else
            sprite = makeSprite(*sheet, 22.0f, 22.0f, 20.0f, 20.0f, first);
        // Set on the plain sprite too, so that reading the fade texture at the wrong place would
        // show as blue instead of red.
        sprite->colour2 = second;

        auto image = drawLookOnce(renderer, { sprite.get() });
        ASSERT_NE(image, nullptr);
        const auto got = lookPixelAt(*image, 32, 32);
        // The fade chooses the colour and leaves the alpha at full.
        EXPECT_EQ(got[0], 255);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[(size_t) i + 1], c.wantRgb[(size_t) i], 2) << "channel " << i + 1;
    }
}

TEST(GpuSpriteBrushLooks, PerVertexLooksPlaceSpritesAsTheBaseRenderer)
{
    const GpuTestSession session;
    auto sheet = makeSolidSheet(16, 16, opaqueWhite);
    const auto sheets = sheetListOf(*sheet);
    const auto canvas = makeFlatCanvas(8, canvasGrey);

    // Fractional position, unequal sides, rotation, pivot offset and moved origin are all set, so
    // a look that leaves one out of its vertex computation puts the sprite elsewhere. The second
    // sprite, without rotation or offsets, shows whether values carry over from one sprite to the
    // next.
    auto sprite = makeSprite(*sheet, 13.5f, 20.0f, 30.0f, 12.0f);
    sprite->setRotation(0.6f);
    sprite->setPivotOffset(2.0f, -3.0f);
    sprite->setQuadOrigin(1.0f, 2.0f);
    auto second = makeSprite(*sheet, 40.0f, 40.0f, 10.0f, 16.0f);
    const SpritePointers sprites { sprite.get(), second.get() };

    SpriteRenderer plain(sheets);
    const auto want = drawLookOnce(plain, sprites);
    ASSERT_NE(want, nullptr);

    SpriteRendererTextured_Depth depth(sheets, canvas.get(), 1.0f, 0.0f, 0.0f, 25.0f, opaqueWhite);
    SpriteRendererColorBrush sepia(sheets, 0.0f);
    for (SpriteRenderer* renderer : { (SpriteRenderer*) &depth, (SpriteRenderer*) &sepia })
    {
        const auto got = drawLookOnce(*renderer, sprites);
        ASSERT_NE(got, nullptr);
        // One level of difference allows for rounding; a misplaced edge would differ by far more.
        EXPECT_LE(worstAlphaDifference(*got, *want), 1);
    }
}

TEST(GpuSpriteBrushLooks, PerVertexLooksDrawTheDefaultSheetUnshiftedAfterShiftedDraws)
{
    const GpuTestSession session;
    auto sheet = makeSolidSheet(16, 16, opaqueWhite);
    const auto sheets = sheetListOf(*sheet);
    const auto canvas = makeFlatCanvas(8, canvasGrey);

    auto defaultSheetSprite = makeSprite(*sheet, 20.0f, 24.0f, 24.0f, 24.0f);
    SpriteRenderer plain(sheets);
    // The base renderer's draw, made before any shifted one, is the reference.
    const auto want = drawDefaultSheetOnce(plain, *defaultSheetSprite);
    ASSERT_NE(want, nullptr);
    // The disc shows, so a shifted one differs by far more than a level.
    ASSERT_GT(worstAlphaDifference(*want, *makeImage(64, 64)), 200);

    // What ran before the default-sheet draw: a draw at an offset of its
    // own, or a tiled draw, whose last tile is drawn at that tile's offset.
    struct EarlierDraw
    {
        const char* name;
        std::function<bool(SpriteRenderer&, Sprite&)> draw;
    };
    const std::vector<EarlierDraw> earlierDraws {
        { "offset draw",
          [](SpriteRenderer& renderer, Sprite& sprite)
          {
              auto image = makeImage(64, 64);
              SxRect dirty;
              // An offset left in place would move the later disc by 17 columns and 9 rows.
              return renderer.renderSprites(image.get(), { &sprite }, 1, nullptr, dirty, true, true, false,
                                            SxPoint(-17.0f, -9.0f));
          } },
        { "tiled draw",
          [](SpriteRenderer& renderer, Sprite& sprite)
          {
              const ScopedTileLimit limit(40);
              return drawLookOnce(renderer, { &sprite }) != nullptr;
          } },
    };
    for (const EarlierDraw& earlier : earlierDraws)
    {
        // New renderers for each earlier draw keep the two cases apart. Within a case the same
        // renderer makes both draws, since an offset left over in its state is what the test looks
        // for.
        SpriteRendererTextured_Depth depth(sheets, canvas.get(), 1.0f, 0.0f, 0.0f, 25.0f, opaqueWhite);
        SpriteRendererColorBrush sepia(sheets, 0.0f);
        for (SpriteRenderer* renderer : { (SpriteRenderer*) &depth, (SpriteRenderer*) &sepia })
        {
            // Placed and sized differently from the sprite drawn afterwards, so left-over geometry
            // would show too.
            auto earlierSprite = makeSprite(*sheet, 40.0f, 40.0f, 12.0f, 12.0f);
            ASSERT_TRUE(earlier.draw(*renderer, *earlierSprite)) << earlier.name;
            const auto got = drawDefaultSheetOnce(*renderer, *defaultSheetSprite);
            ASSERT_NE(got, nullptr) << earlier.name;
            EXPECT_LE(worstAlphaDifference(*got, *want), 1) << earlier.name;
        }
    }
}
} // namespace BrushLookTest
