/*
 * Checks the renderers derived from SpriteRenderer: the shader texts they choose for their inputs,
 * the uniforms and texture units a draw sets, how long their textures live, and whether tiled
 * draws match untiled ones. A table pairs a factory for each variant with the two texts it should
 * use, and one test runs through it. The others build a renderer directly and often look at it
 * between a beginning and a finishing draw, while its textures exist. VariantInputs owns the
 * sheet, canvas and photo that the renderers get as raw pointers, so it has to outlive them.
 */
#include "BrushLookTestSupport.h"

#include "tests/gpu/GpuTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/filters/SpriteShaderTexts.h"
#include "gpu/sprites/SpriteRenderer2ColorBrush.h"
#include "gpu/sprites/SpriteRenderer2NormalBrush.h"
#include "gpu/sprites/SpriteRendererCharcoal.h"
#include "gpu/sprites/SpriteRendererColorBrush.h"
#include "gpu/sprites/SpriteRendererDepthOnlyGrayNormalBrush.h"
#include "gpu/sprites/SpriteRendererDepthOnlyNormalBrush.h"
#include "gpu/sprites/SpriteRendererTextured.h"
#include "gpu/sprites/SpriteRendererTextured_Depth.h"
#include "gpu/sprites/SpriteRendererTextured_Spill.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/relief/SxLight.h"

#include <gtest/gtest.h>

#include <functional>

// Inside the fixtures' namespace: in the unity build no using-directive
// reaches the neighbouring test files.
namespace BrushLookTest
{

namespace
{
    // Four different channel values, in fifths of 255 (0.2, 0.4, 0.8, 0.6), so that swapped
    // channels cannot pass unnoticed.
    constexpr uint32_t lightTint = packed(51, 102, 204, 153);

    // What every variant of the table is made from.
    struct VariantInputs
    {
        // Must stay ahead of sheets, whose initialiser reads it. The unequal sides, 32 by 16,
        // expose a swap of width and height in the resolution uniforms.
        std::unique_ptr<SpriteSheet> sheet = makeSolidSheet(32, 16, packed(255, 255, 255, 255));
        SxOwned<SxImageAlphaByte> canvas = makeFlatCanvas(8, 100);
        SxOwned<SxImageRgbaBytes> photo = makeGreyRamp(40, 20);
        SpriteSheetList sheets = sheetListOf(*sheet);

        // Every call makes a new sheet and gives up its ownership through release(), so the
        // renderer that receives the pointer has to own it. One sheet must not go to two
        // renderers.
        SpriteSheet* newFadeSheet() const { return makeSolidSheet(8, 8, packed(128, 128, 128, 255)).release(); }
    };

    struct VariantCase
    {
        const char* name;
        std::function<std::unique_ptr<SpriteRenderer>(VariantInputs&)> make;
        // Both texts are held by reference, so an entry may only name strings that live as long as
        // the table.
        const juce::String& vertexText;
        const juce::String& fragmentText;
    };

    const std::vector<VariantCase>& variantCases()
    {
        // Built at the first call and kept for the rest of the run. The entries hold factories
        // rather than renderers, so no renderer is made before a test asks for one.
        static const std::vector<VariantCase> cases {
            { "Textured",
              [](VariantInputs& in) { return std::make_unique<SpriteRendererTextured>(in.sheets, in.canvas.get(), 2.0f); },
              spriteVertexShaderText, spriteCanvasFragmentShaderText },
            { "Textured_Spill",
              [](VariantInputs& in)
              {
                  // After the photo come the spill, the light's azimuth, elevation and height, and
                  // its tint.
                  return std::make_unique<SpriteRendererTextured_Spill>(in.sheets, in.canvas.get(), 2.0f, in.photo.get(),
                                                                        0.5f, 0.1f, 0.2f, 10.0f, lightTint);
              },
              spriteVertexShaderText, spriteSpillFragmentShaderText },
            { "2ColorBrush",
              [](VariantInputs& in)
              {
                  // The fade sheet is made inside the factory because each renderer needs one of
                  // its own.
                  return std::make_unique<SpriteRenderer2ColorBrush>(in.sheets, in.canvas.get(), 2.0f, in.photo.get(),
                                                                     in.newFadeSheet(), 0.5f, 0.1f, 0.2f, 10.0f,
                                                                     lightTint);
              },
              spriteFadeVertexShaderText, spriteTwoColourFragmentShaderText },
            { "2NormalBrush",
              [](VariantInputs& in)
              {
                  return std::make_unique<SpriteRenderer2NormalBrush>(in.sheets, in.canvas.get(), 2.0f, in.photo.get(),
                                                                      in.newFadeSheet(), 0.5f, 0.1f, 0.2f, 10.0f,
                                                                      lightTint);
              },
              spriteFadeVertexShaderText, spriteTwoNormalFragmentShaderText },
            { "DepthOnlyNormalBrush",
              [](VariantInputs& in)
              {
                  return std::make_unique<SpriteRendererDepthOnlyNormalBrush>(in.photo.get(), in.sheets, 0.1f, 0.2f,
                                                                              10.0f, lightTint);
              },
              spriteVertexShaderText, spriteDepthSourceFragmentShaderText },
            { "DepthOnlyGrayNormalBrush",
              [](VariantInputs& in)
              { return std::make_unique<SpriteRendererDepthOnlyGrayNormalBrush>(in.sheets, 0.1f, 0.2f, 10.0f, lightTint); },
              spriteVertexShaderText, spriteDepthGreyFragmentShaderText },
            { "Textured_Depth",
              [](VariantInputs& in)
              {
                  return std::make_unique<SpriteRendererTextured_Depth>(in.sheets, in.canvas.get(), 2.0f, 0.1f, 0.2f,
                                                                        10.0f, lightTint);
              },
              spriteInstanceTexturedVertexShaderText, spriteDepthTexturedFragmentShaderText },
            { "Charcoal",
              [](VariantInputs& in)
              {
                  return std::make_unique<SpriteRendererCharcoal>(in.sheets, in.canvas.get(), 2.0f, SxPoint(3.0f, 4.0f),
                                                                  in.photo.get(), 0.5f);
              },
              spriteVertexShaderText, spriteCharcoalFragmentShaderText },
            { "ColorBrush", [](VariantInputs& in) { return std::make_unique<SpriteRendererColorBrush>(in.sheets, 0.5f); },
              spriteInstanceVertexShaderText, spriteColourBrushFragmentShaderText },
        };
        return cases;
    }

    // A beginning draw of one sprite; finishing as asked.
    bool drawOneSprite(SpriteRenderer& renderer, const SpriteSheet& sheet, SxImageRgbaBytes& image, bool begin,
                       bool finish)
    {
        // The sprite covers 10 to 29 on both axes, with its centre at (20, 20), and lives only for
        // this call. A sequence of calls thus draws a new sprite at the same place each time.
        auto sprite = makeSprite(sheet, 10.0f, 10.0f, 20.0f, 20.0f);
        SxRect dirty;
        return renderer.renderSprites(&image, { sprite.get() }, 1, nullptr, dirty, begin, finish, false, SxPoint());
    }
}

TEST(GpuSpriteBrushVariants, EachBuildsItsProgramOnceFromItsPairOfTexts)
{
    const GpuTestSession session;
    {
        // The transfer passes build their programs at their first use.
        VariantInputs inputs;
        // Without this plain draw, the first variant's count would include the transfer programs
        // and exceed one.
        SpriteRenderer plain(inputs.sheets);
        auto image = makeImage(64, 64);
        ASSERT_TRUE(drawOneSprite(plain, *inputs.sheet, *image, true, true));
    }
    for (const auto& c : variantCases())
    {
        SCOPED_TRACE(c.name);
        // Declared before the renderer, so it is destroyed after it and the raw pointers stay
        // valid throughout.
        VariantInputs inputs;
        auto renderer = c.make(inputs);
        // The texts are compared before any draw, so the choice must already follow from the
        // constructor's arguments.
        EXPECT_EQ(renderer->programVertexSource(), c.vertexText);
        EXPECT_EQ(renderer->programFragmentSource(), c.fragmentText);

        // Starts after construction and covers both draws, so any line logged while building the
        // program or drawing fails the case.
        CapturingLogger log;
        const int compiledBefore = GLProgram::getCompiledProgramCount();
        auto image = makeImage(64, 64);
        ASSERT_TRUE(drawOneSprite(*renderer, *inputs.sheet, *image, true, false));
        // The finishing draw must reuse the program of the beginning one; a second build would
        // raise the count to 2.
        ASSERT_TRUE(drawOneSprite(*renderer, *inputs.sheet, *image, false, true));
        EXPECT_EQ(GLProgram::getCompiledProgramCount() - compiledBefore, 1);
        ASSERT_NE(renderer->program, nullptr);
        EXPECT_FALSE(renderer->programFailed);
        for (const auto& text : { renderer->program->vertexShaderLog(), renderer->program->fragmentShaderLog(),
                                  renderer->program->programLog() })
            EXPECT_FALSE(text.containsIgnoreCase("error")) << text;
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.joinIntoString("\n");
        // Every sprite is drawn: the centre of the sprite has some cover.
        EXPECT_GT(lookPixelAt(*image, 20, 20)[0], 0);
    }
}

TEST(GpuSpriteBrushVariants, FragmentTextsBesideTheProgramTexts)
{
    // No GPU session is opened here, because this test only asks which text is chosen and never
    // draws.
    VariantInputs inputs;
    // Without canvas and fade sheet the two getters part: fragmentShaderSource falls back to the
    // plain text, while programFragmentSource, the one a draw builds from, keeps the two-normal
    // text.
    SpriteRenderer2NormalBrush plainNormal(inputs.sheets, nullptr, 1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1.0f,
                                           0xffffffffu);
    EXPECT_EQ(plainNormal.fragmentShaderSource(), spriteFragmentShaderText);
    EXPECT_EQ(plainNormal.programFragmentSource(), spriteTwoNormalFragmentShaderText);

    // With a canvas and a fade sheet fragmentShaderSource gives the two-normal text as well, even
    // though the photo is still null.
    SpriteRenderer2NormalBrush fullNormal(inputs.sheets, inputs.canvas.get(), 1.0f, nullptr, inputs.newFadeSheet(),
                                          0.0f, 0.0f, 0.0f, 1.0f, 0xffffffffu);
    EXPECT_EQ(fullNormal.fragmentShaderSource(), spriteTwoNormalFragmentShaderText);

    // Here the getters differ regardless of inputs such as a canvas, which this constructor does
    // not take: one gives the depth source text, the other the grey one.
    SpriteRendererDepthOnlyGrayNormalBrush grey(inputs.sheets, 0.0f, 0.0f, 1.0f, 0xffffffffu);
    EXPECT_EQ(grey.fragmentShaderSource(), spriteDepthSourceFragmentShaderText);
    EXPECT_EQ(grey.programFragmentSource(), spriteDepthGreyFragmentShaderText);

    // Unlike the two-normal brush, these two fall back to the plain text for the program itself
    // when there is no canvas.
    SpriteRendererTextured_Spill noCanvas(inputs.sheets, nullptr, 1.0f, nullptr, 0.0f, 0.0f, 0.0f, 1.0f, 0xffffffffu);
    EXPECT_EQ(noCanvas.programFragmentSource(), spriteFragmentShaderText);
    SpriteRendererTextured plainTextured(inputs.sheets, nullptr, 1.0f);
    EXPECT_EQ(plainTextured.programFragmentSource(), spriteFragmentShaderText);
    // The random offset is off until setRandomCanvasOffset turns it on.
    EXPECT_FALSE(plainTextured.randomCanvasOffset);
}

TEST(GpuSpriteBrushVariants, LightUniformsFollowTheLightSettings)
{
    const GpuTestSession session;
    VariantInputs inputs;
    struct Case
    {
        float azimuth, elevation, height, wantHeight;
    };
    // The expected values fit 25 / height: 25 / 25 = 1 and 25 / 5 = 5. Height 0 gives the finite
    // 10000 where the division would have no result.
    for (const Case& c : { Case { 0.0f, 0.0f, 0.0f, 10000.0f }, Case { 0.3f, 0.25f, 25.0f, 1.0f },
                           Case { -0.2f, 0.6f, 5.0f, 5.0f } })
    {
        SCOPED_TRACE(c.height);
        SpriteRendererTextured_Spill renderer(inputs.sheets, inputs.canvas.get(), 1.0f, inputs.photo.get(), 0.0f,
                                              c.azimuth, c.elevation, c.height, lightTint);
        auto image = makeImage(64, 64);
        ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, true, false));

        // The tolerance scales with the value: 0.1 at 10000, but 0.00001 at 1.
        EXPECT_NEAR(uniformFloats(renderer, "normalizedHeight", 1)[0], c.wantHeight, c.wantHeight * 1.0e-5f);
        // The expected direction is the azimuth turned back by an eighth of a circle and the
        // elevation with its sign flipped. Azimuth 0 becomes about -0.785. The subtraction is done
        // in double and narrowed once, to keep rounding below the tolerance used for the normal.
        const SxLight light(SxLightFractions { (float) ((double) c.azimuth - juce::MathConstants<double>::pi / 4.0),
                                               -c.elevation },
                            0xffffffffu);
        const auto want = light.getDirection();
        const auto normal = uniformFloats(renderer, "lightNormal", 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(normal[(size_t) i], want[(size_t) i], 1.0e-6f);
        const auto colour = uniformFloats(renderer, "lightColor", 4);
        // Bytes reach the shader as fractions in the order red, green, blue, alpha: 51 / 255 =
        // 0.2.
        EXPECT_FLOAT_EQ(colour[0], 51.0f / 255.0f);
        EXPECT_FLOAT_EQ(colour[1], 102.0f / 255.0f);
        EXPECT_FLOAT_EQ(colour[2], 204.0f / 255.0f);
        EXPECT_FLOAT_EQ(colour[3], 153.0f / 255.0f);
        EXPECT_FLOAT_EQ(uniformFloats(renderer, "lightAdjuster", 1)[0], 1.0f);
        // Closes the draw, so that the renderer does not go out of scope with one still open.
        ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, false, true));
    }
}

TEST(GpuSpriteBrushVariants, TextureUnitsAndResolutions)
{
    const GpuTestSession session;
    VariantInputs inputs;
    SpriteRenderer2ColorBrush twoColour(inputs.sheets, inputs.canvas.get(), 2.0f, inputs.photo.get(),
                                        inputs.newFadeSheet(), 0.5f, 0.1f, 0.2f, 10.0f, lightTint);
    auto image = makeImage(64, 64);
    ASSERT_TRUE(drawOneSprite(twoColour, *inputs.sheet, *image, true, false));
    // A sampler uniform holds the number of a texture unit, not a texture name. The three must
    // differ, or one texture would be read in place of another.
    EXPECT_EQ(uniformInt(twoColour, "u_canvasTexture"), 2);
    EXPECT_EQ(uniformInt(twoColour, "u_origImage"), 5);
    EXPECT_EQ(uniformInt(twoColour, "u_fadeTextureID"), 3);
    // These are the plain pixel sizes of the sheet and the canvas; the 2.0f passed along with the
    // canvas does not change the 8 by 8.
    EXPECT_EQ(uniformFloats(twoColour, "u_brush_tex_resolution", 2), (std::vector<float> { 32.0f, 16.0f }));
    EXPECT_EQ(uniformFloats(twoColour, "u_canvasTextureResolution", 2), (std::vector<float> { 8.0f, 8.0f }));
    EXPECT_FLOAT_EQ(uniformFloats(twoColour, "u_spill", 1)[0], 0.5f);
    ASSERT_TRUE(drawOneSprite(twoColour, *inputs.sheet, *image, false, true));

    SpriteRendererTextured_Depth depth(inputs.sheets, inputs.canvas.get(), 2.0f, 0.1f, 0.2f, 10.0f, lightTint);
    // The same image serves one renderer after another, which works because each sequence is
    // finished before the next begins.
    ASSERT_TRUE(drawOneSprite(depth, *inputs.sheet, *image, true, false));
    EXPECT_FLOAT_EQ(uniformFloats(depth, "lightAdjuster", 1)[0], 1.0f);
    EXPECT_FLOAT_EQ(uniformFloats(depth, "shadowAdjuster", 1)[0], 1.0f);
    EXPECT_EQ(uniformFloats(depth, "u_brush_tex_resolution", 2), (std::vector<float> { 32.0f, 16.0f }));
    ASSERT_TRUE(drawOneSprite(depth, *inputs.sheet, *image, false, true));

    // The photo may be null for this variant; the draw still succeeds.
    SpriteRendererCharcoal charcoal(inputs.sheets, inputs.canvas.get(), 2.0f, SxPoint(3.0f, 4.0f), nullptr, 0.0f);
    ASSERT_TRUE(drawOneSprite(charcoal, *inputs.sheet, *image, true, true));
    // Read after the finishing draw: uniform values belong to the program object, which the
    // renderer keeps when the draw ends.
    EXPECT_EQ(uniformFloats(charcoal, "canvasOffset", 2), (std::vector<float> { 3.0f, 4.0f }));

    SpriteRendererColorBrush sepia(inputs.sheets, 0.75f);
    ASSERT_TRUE(drawOneSprite(sepia, *inputs.sheet, *image, true, true));
    EXPECT_FLOAT_EQ(uniformFloats(sepia, "sepiaStrength", 1)[0], 0.75f);
}

TEST(GpuSpriteBrushVariants, TexturesLiveFromTheBeginningToTheFinishingDraw)
{
    const GpuTestSession session;
    VariantInputs inputs;
    SpriteRenderer2ColorBrush renderer(inputs.sheets, inputs.canvas.get(), 2.0f, inputs.photo.get(),
                                       inputs.newFadeSheet(), 0.5f, 0.1f, 0.2f, 10.0f, lightTint);
    auto image = makeImage(64, 64);
    ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, true, false));
    // The names are copied because the finishing draw sets the members to 0, and the old names are
    // needed to ask GL about them.
    const std::array<GLuint, 3> made { renderer.canvasTextureName, renderer.origImageTexture, renderer.fadeTexture };
    for (GLuint name : made)
        EXPECT_TRUE(isTexture(name)) << name;

    // A middle draw must neither upload again nor delete; new names here would mean that the first
    // three textures were replaced.
    ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, false, false));
    EXPECT_EQ((std::array<GLuint, 3> { renderer.canvasTextureName, renderer.origImageTexture, renderer.fadeTexture }),
              made);

    ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, false, true));
    // Two things are checked: GL no longer knows the names, and the members are 0, so that a later
    // draw or the destructor does not take them for live textures.
    for (GLuint name : made)
        EXPECT_FALSE(isTexture(name)) << name;
    EXPECT_EQ(renderer.canvasTextureName, 0u);
    EXPECT_EQ(renderer.origImageTexture, 0u);
    EXPECT_EQ(renderer.fadeTexture, 0u);
}

TEST(GpuSpriteBrushVariants, DestroyingAfterAnUnfinishedDrawDeletesItsTextures)
{
    const GpuTestSession session;
    VariantInputs inputs;
    // Lives outside the block, so the names are still at hand after the renderer has been
    // destroyed.
    std::array<GLuint, 3> made {};
    {
        SpriteRenderer2ColorBrush renderer(inputs.sheets, inputs.canvas.get(), 2.0f, inputs.photo.get(),
                                           inputs.newFadeSheet(), 0.5f, 0.1f, 0.2f, 10.0f, lightTint);
        auto image = makeImage(64, 64);
        // Begins without finishing, which leaves the deletion of the textures to the destructor at
        // the end of the block.
        ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, true, false));
        made = { renderer.canvasTextureName, renderer.origImageTexture, renderer.fadeTexture };
    }
    for (GLuint name : made)
        EXPECT_FALSE(isTexture(name)) << name;
}

TEST(GpuSpriteBrushVariants, RandomCanvasOffsetTakesTwoSharedValues)
{
    const GpuTestSession session;
    VariantInputs inputs;
    SpriteRendererTextured renderer(inputs.sheets, inputs.canvas.get(), 2.0f);
    renderer.setRandomCanvasOffset(true);
    // Seeding, taking two values and seeding again puts the shared generator back at the start, so
    // the draw meets the same two values. Another use of it in between would shift the sequence.
    seedSharedRandom(7);
    const float first = sharedRandomFloat();
    const float second = sharedRandomFloat();
    seedSharedRandom(7);

    auto image = makeImage(80, 50);
    ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, true, false));
    const auto pos = uniformFloats(renderer, "u_pos", 2);
    // The first value is scaled by the width and the second by the height. The sides differ, 80
    // and 50, so a swapped order or axis shows.
    EXPECT_FLOAT_EQ(pos[0], first * 80.0f);
    EXPECT_FLOAT_EQ(pos[1], second * 50.0f);
    ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, false, true));

    // Without the switch "u_pos" stays the sprite's position.
    renderer.setRandomCanvasOffset(false);
    // A new beginning draw is needed for the changed switch to reach the uniform; (10, 10) is
    // where drawOneSprite puts its sprite.
    ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, true, false));
    EXPECT_EQ(uniformFloats(renderer, "u_pos", 2), (std::vector<float> { 10.0f, 10.0f }));
    ASSERT_TRUE(drawOneSprite(renderer, *inputs.sheet, *image, false, true));
}

TEST(GpuSpriteBrushVariants, TiledSpillDrawScalesThePhotoToTheTargetThenCutsIt)
{
    const GpuTestSession session;
    VariantInputs inputs;
    // A photo of another size and shape than the target.
    // A gentle ramp and half the spill: a level the two resampling roads
    // round apart stays under a level of alpha.
    auto photo = makeGreyRamp(50, 30, 90, 140);
    // Gives each of the two draws its own renderer with equal settings, so nothing left over from
    // the first can influence the second.
    auto makeRenderer = [&]
    {
        return std::make_unique<SpriteRendererTextured_Spill>(inputs.sheets, inputs.canvas.get(), 1.0f, photo.get(),
                                                              0.5f, 0.1f, 0.2f, 10.0f, 0xffffffffu);
    };
    // Sprites inside the first tile, across both seams and in the last tile.
    std::vector<std::unique_ptr<Sprite>> owned;
    // With tiles of 40 the seams lie at x 40 and y 40. The first sprite ends at (23, 23), the
    // second covers 30 to 49 by 28 to 45 and so meets all four tiles, and the third starts at (50,
    // 44).
    for (auto [x, y] : { std::pair { 4.0f, 6.0f }, std::pair { 30.0f, 28.0f }, std::pair { 50.0f, 44.0f } })
        owned.push_back(makeSprite(*inputs.sheet, x, y, 20.0f, 18.0f, packed(128, 128, 128, 255)));
    const SpritePointers sprites { owned[0].get(), owned[1].get(), owned[2].get() };

    auto untiledRenderer = makeRenderer();
    // Drawn before the limit is lowered, so this is the reference made in one piece.
    auto untiled = drawLookOnce(*untiledRenderer, sprites, 72, 64);
    EXPECT_EQ(untiledRenderer->framebuffer, 0u);
    ASSERT_NE(untiled, nullptr);

    auto tiledRenderer = makeRenderer();
    SxOwned<SxImageRgbaBytes> tiled;
    int framebuffersMade = 0;
    {
        // Holds only inside this block, which also contains both readings of the counter, so the
        // difference counts the tiled draw alone.
        const ScopedTileLimit limit(40);
        const int framebuffersBefore = SpriteRenderer::getFramebufferCreationCount();
        tiled = drawLookOnce(*tiledRenderer, sprites, 72, 64);
        framebuffersMade = SpriteRenderer::getFramebufferCreationCount() - framebuffersBefore;
    }
    ASSERT_NE(tiled, nullptr);

    // 72 by 64 in tiles of 40 needs two columns and two rows, and each of the four tiles makes one
    // framebuffer.
    EXPECT_EQ(framebuffersMade, 4);
    // The renderer must point to the caller's photo again after the last tile; a pointer left on a
    // tile's own cut would outlast that cut.
    EXPECT_EQ(tiledRenderer->origImage, photo.get());
    // If each tile scaled the photo to its own size instead of the full target's, the ramp would
    // start afresh at the seams and differ by far more than one level.
    EXPECT_LE(maxByteDifference(*tiled, *untiled), 1);
    // The spill shows: the photo's dark left holds the grey back more than its middle.
    EXPECT_LT(lookPixelAt(*untiled, 10, 10)[0], lookPixelAt(*untiled, 36, 36)[0]);
}

TEST(GpuSpriteBrushVariants, SpillFamilyWithoutSheetsLeavesTheImage)
{
    const GpuTestSession session;
    VariantInputs inputs;
    // The list is empty although the sprite below has a sheet, so the renderer has no texture to
    // draw it with.
    SpriteRendererTextured_Spill renderer(SpriteSheetList(), inputs.canvas.get(), 1.0f, inputs.photo.get(), 0.5f,
                                          0.0f, 0.0f, 1.0f, 0xffffffffu);
    auto sprite = makeSprite(*inputs.sheet, 10.0f, 10.0f, 20.0f, 20.0f);
    // Filled with small non-zero values that differ by channel, so that a clear or a partial write
    // is noticed as well as a drawn sprite.
    auto image = makeImage(64, 64, packed(1, 2, 3, 4));
    const auto before = copyOf(*image);
    // The draw must report failure rather than count as a successful draw of nothing.
    EXPECT_FALSE(renderer.render(image.get(), { sprite.get() }, 1, nullptr, true, true, false));
    EXPECT_TRUE(sameBytes(*image, *before));
}
} // namespace BrushLookTest
