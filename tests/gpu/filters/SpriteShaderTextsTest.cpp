/*
 * Links the sprite shader texts and draws with several of them, comparing pixels read back with
 * values worked out by hand from the shader formulas. SpriteHarness owns a program, a small
 * framebuffer and the textures of one case: samplers and uniforms are set first, then drawQuad or
 * draw renders and returns the bytes, and pixel picks one. The GL tests make the shared context
 * current before anything else and release it at the end. The harness lives in an inner block
 * between the two, so that its destructor still has a context to delete its objects in.
 */
#include "FilterTestImages.h"

#include "gpu/GLProgram.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/SpriteShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // The strings are pointed to and not owned; they are the global text constants. The name only
    // labels failures.
    struct TextPair
    {
        const char* name;
        const juce::String* vertex;
        const juce::String* fragment;
    };

    // Each fragment text with the vertex text that supplies its varyings.
    std::vector<TextPair> spriteTextPairs()
    {
        // The link test covers just the pairs listed here, so a new fragment text needs a line
        // with the vertex text that writes the varyings it reads. A varying that is read but not
        // written makes the link fail.
        return {
            { "sprite", &spriteVertexShaderText, &spriteFragmentShaderText },
            { "plain textured", &spriteVertexShaderText, &spritePlainTexturedFragmentShaderText },
            { "canvas", &spriteVertexShaderText, &spriteCanvasFragmentShaderText },
            { "spill", &spriteVertexShaderText, &spriteSpillFragmentShaderText },
            { "two colour", &spriteFadeVertexShaderText, &spriteTwoColourFragmentShaderText },
            { "two normal", &spriteFadeVertexShaderText, &spriteTwoNormalFragmentShaderText },
            { "charcoal", &spriteVertexShaderText, &spriteCharcoalFragmentShaderText },
            { "depth textured", &spriteInstanceTexturedVertexShaderText, &spriteDepthTexturedFragmentShaderText },
            { "depth grey", &spriteVertexShaderText, &spriteDepthGreyFragmentShaderText },
            { "depth source", &spriteVertexShaderText, &spriteDepthSourceFragmentShaderText },
            { "colour brush", &spriteInstanceVertexShaderText, &spriteColourBrushFragmentShaderText },
            { "colour brush canvas", &spriteInstanceTexturedVertexShaderText, &spriteColourBrushCanvasFragmentShaderText },
            { "premultiply copy", &defaultVertexShaderText, &premultiplyCopyFragmentShaderText },
            { "swizzle copy", &defaultVertexShaderText, &swizzleCopyFragmentShaderText },
            { "unpremultiply copy", &defaultVertexShaderText, &unpremultiplyCopyFragmentShaderText },
        };
    }

    // A texture of RGBA bytes as given (no swizzle), linear and clamped.
    GLuint makeTexture(int unit, int width, int height, const std::vector<uint8_t>& bytes)
    {
        // Leaves the given unit active with the new texture bound to it, which is the state the
        // draw needs. The caller owns the returned name and must delete it.
        GLuint texture = 0;
        glActiveTexture((GLenum) (GL_TEXTURE0 + unit));
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Just one mipmap level is uploaded. GL's default minifying filter expects the whole chain
        // and would treat the texture as incomplete, so a filter without mipmaps has to be set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Reads width x height x 4 bytes from the vector, so it must be at least that long. RGBA
        // rows are a multiple of 4 bytes at any width and so fit GL's default row alignment.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return texture;
    }

    std::vector<uint8_t> uniformTexels(int count, std::array<uint8_t, 4> texel)
    {
        // The count is in texels, four bytes each. A texture of one colour gives the same value
        // wherever and however it is sampled.
        std::vector<uint8_t> bytes((size_t) count * 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = texel[i % 4];
        return bytes;
    }

    // Draws one full-target quad of a sprite program into a fresh framebuffer
    // and reads the bytes back (rows from the bottom, as GL gives them).
    class SpriteHarness
    {
    public:
        // The context must be current before construction, since the program is linked and the
        // framebuffer made here.
        SpriteHarness(const juce::String& vertex, const juce::String& fragment, int side = 16)
            : program(vertex, fragment), side(side)
        {
            // The names are the union of what the sprite vertex texts may read; a given text need
            // not have them all.
            for (const char* attribute : { "a_position", "a_tex_coords", "a_fade1_coords", "a_fade2_coords" })
                program.addAttribute(attribute);
            linked = program.link();
            // A constructor cannot use the fatal ASSERT macros, so the result is kept in linked
            // and each test asserts it before drawing.
            EXPECT_TRUE(linked) << program.fragmentShaderLog() << program.programLog();
            EXPECT_TRUE(createTextureFramebuffer(side, side, framebuffer, target));
        }

        ~SpriteHarness()
        {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &target);
            // Holds each texture made through sampler, including those that a later call on the
            // same unit has replaced.
            for (GLuint texture : textures)
                glDeleteTextures(1, &texture);
        }

        void useProgram() { program.use(); }
        GLint uniform(const char* name) const { return program.uniformIndex(name); }
        // Makes a new texture on every call. Calling it again for the same name and unit binds the
        // new texture in place of the old one, which lives on until the destructor.
        void sampler(const char* name, int unit, int width, int height, const std::vector<uint8_t>& bytes)
        {
            textures.push_back(makeTexture(unit, width, height, bytes));
            program.use();
            glUniform1i(uniform(name), unit);
        }

        // glUniform writes to the program in use, so every setter selects this program first and
        // the order of the setters does not matter.
        void setFloat(const char* name, float v) { program.use(), glUniform1f(uniform(name), v); }
        void setVec2(const char* name, float x, float y) { program.use(), glUniform2f(uniform(name), x, y); }
        void setVec3(const char* name, float x, float y, float z) { program.use(), glUniform3f(uniform(name), x, y, z); }
        void setVec4(const char* name, float x, float y, float z, float w)
        {
            program.use();
            glUniform4f(uniform(name), x, y, z, w);
        }
        void setInt(const char* name, int v) { program.use(), glUniform1i(uniform(name), v); }

        // The quad with the identity matrices, texture coordinates 0..1.
        std::vector<uint8_t> drawQuad()
        {
            static const GLfloat positions[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
            // Texture row 0 lies at the bottom of the quad, and glReadPixels also starts at the
            // bottom. With texture and target of the same size, texel (x, y) therefore lands on
            // pixel (x, y).
            static const GLfloat coordinates[] = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
            static const GLfloat identity[] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
            program.use();
            glUniformMatrix4fv(uniform("u_projection_mat"), 1, GL_FALSE, identity);
            glUniformMatrix4fv(uniform("u_model_mat"), 1, GL_FALSE, identity);
            return draw([&] {
                // Positions and coordinates are bound by name, so one quad serves the plain and
                // the fade vertex texts; bindArray skips what a program lacks.
                bindArray("a_position", positions);
                bindArray("a_tex_coords", coordinates);
                bindArray("a_fade1_coords", coordinates);
                bindArray("a_fade2_coords", coordinates);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            });
        }

        // Submit is called with the framebuffer bound and cleared and the program in use, so it
        // has only to bind arrays and issue the draw call.
        std::vector<uint8_t> draw(const std::function<void()>& submit)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, side, side);
            // Clearing to transparent black means that a pixel the sprite does not cover reads
            // back with alpha 0, which the instance test relies on.
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            program.use();
            submit();
            std::vector<uint8_t> bytes((size_t) side * (size_t) side * 4);
            glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // GL keeps an error until it is asked for, so this also catches one raised earlier,
            // while textures and uniforms were being set up.
            EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
            return bytes;
        }

        // GL keeps the pointer and reads the values at the draw call, so the array must live until
        // then. The arrays in this file are static for that reason or last through the draw.
        void bindArray(const char* name, const GLfloat* values, int size = 2)
        {
            const GLint location = glGetAttribLocation(program.program, name);
            // The location is -1 when the program has no such attribute or the linker removed it
            // as unused; enabling it would raise a GL error.
            if (location < 0)
                return;
            glEnableVertexAttribArray((GLuint) location);
            // A stride of 0 means the values are tightly packed, size floats to a vertex.
            glVertexAttribPointer((GLuint) location, size, GL_FLOAT, GL_FALSE, 0, values);
        }

        // Row 0 is the bottom row, and the bytes come in the order the shader wrote them, with no
        // swizzle.
        std::array<int, 4> pixel(const std::vector<uint8_t>& bytes, int x, int y) const
        {
            const uint8_t* p = bytes.data() + ((size_t) y * (size_t) side + (size_t) x) * 4;
            return { p[0], p[1], p[2], p[3] };
        }

        GLProgram program;
        bool linked = false;
        int side;
        GLuint framebuffer = 0;
        GLuint target = 0;
        std::vector<GLuint> textures;
    };

    // A flat opaque brush and the plain grey-scale settings of the spill text.
    void setUpSpill(SpriteHarness& h, float spill, std::array<uint8_t, 4> sourceArgb)
    {
        h.sampler("u_brushTexture", 0, 16, 16, uniformTexels(256, { 255, 255, 255, 255 }));
        h.sampler("u_canvasTexture", 1, 2, 2, uniformTexels(4, { 204, 0, 0, 255 }));
        h.sampler("u_origImage", 2, 2, 2, uniformTexels(4, sourceArgb));
        h.setInt("u_do_use_grey_scale", 1);
        // Grey 0.25 is written as 0.25 x 255 = 63.75, rounded to 64, which is the unchanged colour
        // that the tests look for.
        h.setVec4("u_color", 0.25f, 0.25f, 0.25f, 1.0f);
        h.setFloat("u_opacity", 1.0f);
        h.setVec2("u_resolution", 16.0f, 16.0f);
        h.setVec2("u_canvasTextureResolution", 2.0f, 2.0f);
        h.setFloat("u_canvasTextureScale", 1.0f);
        // At strength 0 the canvas has no effect on alpha, even though its red of 204 would
        // otherwise lower it.
        h.setFloat("u_canvasTextureStrength", 0.0f);
        h.setVec2("u_brush_tex_resolution", 16.0f, 16.0f);
        h.setFloat("u_spill", spill);
        // Points straight at the viewer, the same way as the normal of a flat brush, so the
        // shading leaves the colour alone until a test tilts the light.
        h.setVec3("lightNormal", 0.0f, 0.0f, 1.0f);
        h.setVec4("lightColor", 1.0f, 1.0f, 1.0f, 1.0f);
        h.setFloat("normalizedHeight", 1.0f);
        h.setFloat("lightAdjuster", 1.0f);
        h.setFloat("shadowAdjuster", 1.0f);
    }
}

TEST(GpuSpriteShaderTexts, HelpersKeepTheirForm)
{
    // The helpers are a single line of text, so a // anywhere in them would turn everything after
    // it into a comment. The checks on the newline and on // belong together.
    EXPECT_FALSE(spriteContrastHelpersText.containsChar('\n'));
    EXPECT_TRUE(spriteContrastHelpersText.containsChar('\t'));
    EXPECT_FALSE(spriteContrastHelpersText.contains("//"));
    for (const char* function : { "contrastPixel", "brightnessPixel", "contrast(", "brightness(" })
        EXPECT_TRUE(spriteContrastHelpersText.contains(function)) << function;
    for (const char* function : { "blendPixel", "sepiaPixel(", "sepiaPixelSmooth", "sepiaBlendPixel" })
        EXPECT_TRUE(spriteSepiaHelpersText.contains(function)) << function;

    // The sepia helpers need a precision in force before them.
    for (const juce::String* text : { &spriteColourBrushFragmentShaderText, &spriteColourBrushCanvasFragmentShaderText })
        EXPECT_TRUE(text->startsWith("precision highp float;\n" + spriteSepiaHelpersText + spriteContrastHelpersText
                                     + swizzleHelpersText));
    // Startswith fixes the order as well as the content: GLSL needs a function declared before its
    // first use, so the helpers must come before the code that calls them.
    EXPECT_TRUE(spriteCanvasFragmentShaderText.startsWith(spriteContrastHelpersText + swizzleHelpersText));
    EXPECT_TRUE(spriteFragmentShaderText.startsWith(swizzleHelpersText));
    EXPECT_EQ(spritePassThroughVertexShaderText, defaultVertexShaderText);

    // The brushes' own sample offsets, uneven as they are.
    for (const char* offset : { "vec2(0.0, 1.5)", "vec2(1.5, 1.0)", "vec2(1.5, 1.5)", "vec2(-1.5, -1.5)" })
        EXPECT_TRUE(spriteSpillFragmentShaderText.contains(offset) || spriteDepthTexturedFragmentShaderText.contains(offset))
            << offset;
    // The two texts differ in the sample s22: the depth text takes it at (1.5, 1.5) and the spill
    // text does not. Sharing one block between them would change the shading of one of the two.
    EXPECT_FALSE(spriteSpillFragmentShaderText.contains("s22 = texture2D(u_brushTexture, tex_coord + vec2(1.5, 1.5)"));
    EXPECT_TRUE(spriteDepthTexturedFragmentShaderText.contains("s22 = texture2D(u_brushTexture, tex_coord + vec2(1.5, 1.5)"));
}

TEST(GpuSpriteShaderTexts, EveryTextLinksWithTheVertexTextOfItsVaryings)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // The checks inside are non-fatal, so a text that fails to link is reported under its name and
    // the rest are still tried.
    for (const TextPair& pair : spriteTextPairs())
    {
        SCOPED_TRACE(pair.name);
        GLProgram program(*pair.vertex, *pair.fragment);
        // The same four names are added for every pair, covering both the default vertex text and
        // the sprite ones, though no single text uses them all.
        for (const char* attribute : { "position", "inputTextureCoordinate", "a_position", "a_tex_coords" })
            program.addAttribute(attribute);
        EXPECT_TRUE(program.link()) << program.vertexShaderLog() << program.fragmentShaderLog() << program.programLog();
    }
    releaseSharedGLContext();
}

TEST(GpuSpriteShaderTexts, GrainKeepsAlphaAtStrengthZeroAndAppliesTheFormulaFromAThird)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    {
        SpriteHarness h(spriteVertexShaderText, spriteCanvasFragmentShaderText);
        ASSERT_TRUE(h.linked);
        h.sampler("u_brushTexture", 0, 16, 16, uniformTexels(256, { 255, 255, 255, 255 }));
        // Canvas red 0.8, so c = 0.2.
        h.sampler("u_canvasTexture", 1, 2, 2, uniformTexels(4, { 204, 0, 0, 255 }));
        // With the grey-scale switch on, the output colour is taken from u_color, and the canvas
        // acts on alpha alone.
        h.setInt("u_do_use_grey_scale", 1);
        h.setVec4("u_color", 1.0f, 0.5f, 0.25f, 1.0f);
        h.setFloat("u_opacity", 1.0f);
        h.setVec2("u_canvasTextureResolution", 2.0f, 2.0f);
        h.setFloat("u_canvasTextureScale", 1.0f);
        h.setVec2("u_pos", 0.0f, 0.0f);

        // With c = 0.2 and strength 0.35, alpha is (-0.3 x 1.04375 + 0.5) x 1.825 = 0.341, or 87
        // of 255. Strength 0.8 gives (-0.3 x 1.1 + 0.5) x 1.6 = 0.272, or 69.
        const double c = 1.0 - 204.0 / 255.0;
        struct GrainCase { float strength; double alpha; };
        // Strength 0 is a case of its own: the formula would give (-0.3 + 0.5) x 2 = 0.4 there,
        // but alpha has to stay 1.
        for (const GrainCase& g : { GrainCase { 0.0f, 1.0 },
                                    { 0.35f, std::min(((c - 0.5) * (1.0 + 0.35 * 0.125) + 0.5) * (2.0 - 0.35 * 0.5), 1.0) },
                                    { 0.8f, std::min(((c - 0.5) * (1.0 + 0.8 * 0.125) + 0.5) * (2.0 - 0.8 * 0.5), 1.0) } })
        {
            h.setFloat("u_canvasTextureStrength", g.strength);
            const auto p = h.pixel(h.drawQuad(), 8, 8);
            EXPECT_NEAR(p[3], g.alpha * 255.0, 1.5) << g.strength;
            // Red stays at 255 while alpha falls to 87 and 69, so the colour is not multiplied by
            // alpha.
            EXPECT_EQ(p[0], 255) << "straight RGBA, no swizzle";
            EXPECT_NEAR(p[1], 128, 1);
        }
    }
    releaseSharedGLContext();
}

TEST(GpuSpriteShaderTexts, SpillKeepsAlphaWithoutSpillOrAtEqualBrightness)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    {
        SpriteHarness h(spriteVertexShaderText, spriteSpillFragmentShaderText);
        ASSERT_TRUE(h.linked);
        // The source as raster bytes A, R, G, B: grey 64 is the colour's
        // brightness (grey 0.25 gives 0.25), white is far from it.
        struct SpillCase { float spill; std::array<uint8_t, 4> source; bool kept; };
        // Alpha is kept either because the spill is 0, whatever the source, or because the
        // brightness difference is nearly 0, whatever the spill. The third case has both a spill
        // and a difference.
        for (const SpillCase& s : { SpillCase { 0.0f, { 255, 255, 255, 255 }, true },
                                    { 1.0f, { 255, 64, 64, 64 }, true },
                                    { 0.5f, { 255, 255, 255, 255 }, false } })
        {
            SCOPED_TRACE(s.spill);
            // Runs for every case on the same harness, so each case starts from the same uniforms
            // and gets fresh textures.
            setUpSpill(h, s.spill, s.source);
            const auto p = h.pixel(h.drawQuad(), 8, 8);
            // Grey 64 is 0.251 and not quite 0.25, so full spill takes off about 0.4 of a level,
            // hence 254 as the bound. In the third case the loss is 0.75 x 1.65 x 0.5 = 0.619,
            // which leaves an alpha of about 97.
            if (s.kept)
                EXPECT_GE(p[3], 254);
            else
                EXPECT_NEAR(p[3], 255.0 * (1.0 - std::min(0.75 * 1.65 * 0.5, 1.0)), 2.0);
            EXPECT_NEAR(p[0], 64, 1) << "a flat brush under a light straight above changes nothing";
        }
    }
    releaseSharedGLContext();
}

TEST(GpuSpriteShaderTexts, ShadeABrightensByTheLightWhereTheNormalFacesIt)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    {
        SpriteHarness h(spriteVertexShaderText, spriteSpillFragmentShaderText);
        ASSERT_TRUE(h.linked);
        // Spill 0 and a source of the colour's own brightness keep the spill out of this test, so
        // only the light can change the pixel.
        setUpSpill(h, 0.0f, { 255, 64, 64, 64 });
        // A brush whose alpha climbs by 10 levels a texel to the right: the
        // eight samples give x = -7.5 g and y = -1.5 g (g = 10 / 255).
        std::vector<uint8_t> ramp;
        // Alpha runs from 40 to 190 over the 16 columns, so it does not overflow a byte and the
        // slope is the same everywhere.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ramp.insert(ramp.end(), { 255, 255, 255, (uint8_t) (40 + 10 * x) });
        // Replaces the flat brush on unit 0. The ramp has no slope in y; the y part of the normal
        // comes from the uneven sample offsets alone.
        h.sampler("u_brushTexture", 0, 16, 16, ramp);
        const double g = 10.0 / 255.0, height = 0.4;
        const double length = std::sqrt(7.5 * g * 7.5 * g + 1.5 * g * 1.5 * g + height * height);
        // The sums x and y with the height as z, scaled to length 1: (-0.294, -0.059, 0.4) / 0.5
        // gives about (-0.588, -0.118, 0.8).
        const double n[3] = { -7.5 * g / length, -1.5 * g / length, height / length };
        h.setFloat("normalizedHeight", (float) height);
        h.setVec4("lightColor", 1.0f, 0.5f, 1.0f, 0.8f);
        h.setFloat("lightAdjuster", 0.5f);

        // Light along the normal: d = 1 > lightNormal.z, so rgb grows by
        // (1 - n.z) x lightColor.rgb x lightColor.a x lightAdjuster.
        h.setVec3("lightNormal", (float) n[0], (float) n[1], (float) n[2]);
        // Column 8 is far enough from the border that samples 1.5 texels away still lie on the
        // ramp and are not clamped at the edge.
        auto p = h.pixel(h.drawQuad(), 8, 8);
        // About 0.2 x 0.8 x 0.5 = 0.08. Red then goes from 64 to about 84, and green, where the
        // light is half as strong, to about 74.
        const double gain = (1.0 - n[2]) * 0.8 * 0.5;
        EXPECT_NEAR(p[0], (0.25 + gain * 1.0) * 255.0, 1.5);
        EXPECT_NEAR(p[1], (0.25 + gain * 0.5) * 255.0, 1.5);

        // A light straight above a flat brush: d = 1, not above 1, no change.
        h.sampler("u_brushTexture", 0, 16, 16, uniformTexels(256, { 255, 255, 255, 255 }));
        // Height, light colour and adjuster keep their values from above, so an unchanged 64 is
        // due to the flat brush and the upright light.
        h.setVec3("lightNormal", 0.0f, 0.0f, 1.0f);
        p = h.pixel(h.drawQuad(), 8, 8);
        EXPECT_NEAR(p[0], 64, 1);
        EXPECT_NEAR(p[1], 64, 1);
    }
    releaseSharedGLContext();
}

TEST(GpuSpriteShaderTexts, MaskModeOfAnOpaqueWhiteTexelIsWhiteAtTheOpacity)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    {
        SpriteHarness h(spriteVertexShaderText, spriteFragmentShaderText);
        ASSERT_TRUE(h.linked);
        h.sampler("u_brushTexture", 0, 16, 16, uniformTexels(256, { 255, 255, 255, 255 }));
        // With the switch off the white has to come from the texel: u_color is not set here, and a
        // uniform that was never set is 0 after linking.
        h.setInt("u_do_use_grey_scale", 0);
        h.setFloat("u_opacity", 0.4f);
        const auto p = h.pixel(h.drawQuad(), 5, 5);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 255);
        EXPECT_EQ(p[2], 255);
        // 0.4 x 255 = 102. The colour stays 255, so the opacity goes into alpha alone.
        EXPECT_NEAR(p[3], 102, 1);
    }
    releaseSharedGLContext();
}

TEST(GpuSpriteShaderTexts, InstanceTextTurnsASpriteAQuarterAboutItsPivot)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    {
        // A target of 32 pixels gives 16 pixels to one NDC unit, so the square of 0.2 is about 3
        // pixels wide and the pixel at its centre is fully covered.
        SpriteHarness h(spriteInstanceVertexShaderText, spriteColourBrushFragmentShaderText, 32);
        ASSERT_TRUE(h.linked);
        h.sampler("u_brushTexture", 0, 4, 4, uniformTexels(16, { 255, 255, 255, 255 }));
        h.setFloat("sepiaStrength", 0.0f);
        static const GLfloat identity[] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
        // Writes to the program that setFloat has just put in use. drawQuad is not used here
        // because this vertex text takes its placement from per-sprite attributes.
        glUniformMatrix4fv(h.uniform("u_projection_mat"), 1, GL_FALSE, identity);

        // A small square around (0.5, 0), turned by a quarter about (0.25, 0):
        // its centre goes to (0.25, 0.25).
        static const GLfloat square[] = { 0.4f, -0.1f, 0.6f, -0.1f, 0.4f, 0.1f, 0.6f, 0.1f };
        static const GLfloat coordinates[] = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
        // Attributes the texts do not read have no location.
        const auto constant = [&](const char* name, float x, float y, float z, float w)
        {
            const GLint location = glGetAttribLocation(h.program.program, name);
            if (location >= 0)
                glVertexAttrib4f((GLuint) location, x, y, z, w);
        };
        const auto bytes = h.draw([&] {
            h.bindArray("a_position", square);
            h.bindArray("a_texcoord", coordinates);
            constant("a_pivot", 0.25f, 0.0f, 0.0f, 1.0f);
            constant("a_translation", 0.0f, 0.0f, 0.0f, 1.0f);
            // A quarter turn in radians, counter-clockwise: the offset (0.25, 0) from the pivot
            // becomes (0, 0.25), and adding the pivot gives (0.25, 0.25).
            constant("a_orientation", 1.5707964f, 0.0f, 0.0f, 1.0f);
            constant("a_options", 0.0f, 0.0f, 0.0f, 1.0f);
            constant("a_color", 1.0f, 1.0f, 1.0f, 1.0f);
            constant("a_opacity", 1.0f, 0.0f, 0.0f, 1.0f);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        });
        // NDC (0.25, 0.25) is pixel (20, 20) of 32; the unturned square sat at (24, 16).
        EXPECT_EQ(h.pixel(bytes, 20, 20)[3], 255);
        // Empty pixels here show that the sprite moved and was not drawn twice; at (16, 16) they
        // also rule out a half turn, which would put the centre at (0, 0).
        EXPECT_EQ(h.pixel(bytes, 24, 16)[3], 0);
        EXPECT_EQ(h.pixel(bytes, 16, 16)[3], 0);
    }
    releaseSharedGLContext();
}

TEST(GpuSpriteShaderTexts, CopyTextsPremultiplySwizzleAndUnpremultiply)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    {
        struct CopyCase
        {
            const char* name;
            const juce::String* text;
            std::array<uint8_t, 4> texel;
            // In the order glReadPixels returns them, which is the order the shader wrote.
            std::array<int, 4> expected;
        };
        for (const CopyCase& c :
             { // Raster bytes A 128, R 200, G 100, B 50: swizzled in, premultiplied, written as r, g, b, a.
               // Premultiplying scales by 128 / 255: 200 becomes 100, 100 becomes 50 and 50
               // becomes 25, with alpha moved to the end. Unpremultiplying goes the other way and
               // puts alpha first: 64 x 255 / 128 = 127.5, read as 128. At alpha 0 there is
               // nothing to divide by, so the result is 0 throughout, whatever colour the texel
               // held.
               CopyCase { "premultiply", &premultiplyCopyFragmentShaderText, { 128, 200, 100, 50 }, { 100, 50, 25, 128 } },
               CopyCase { "swizzle", &swizzleCopyFragmentShaderText, { 10, 20, 30, 40 }, { 40, 10, 20, 30 } },
               CopyCase { "unpremultiply", &unpremultiplyCopyFragmentShaderText, { 64, 32, 16, 128 }, { 128, 128, 64, 32 } },
               CopyCase { "unpremultiply of alpha 0", &unpremultiplyCopyFragmentShaderText, { 200, 100, 50, 0 }, { 0, 0, 0, 0 } } })
        {
            SCOPED_TRACE(c.name);
            GLProgram program(defaultVertexShaderText, *c.text);
            // The array calls below use the locations 0 and 1 directly, so they depend on these
            // two names being added in this order.
            program.addAttribute("position");
            program.addAttribute("inputTextureCoordinate");
            ASSERT_TRUE(program.link());
            GLuint framebuffer = 0, target = 0;
            ASSERT_TRUE(createTextureFramebuffer(2, 2, framebuffer, target));
            // The unit is 2, matching the value given to the sampler uniform below; the two must
            // change together.
            const GLuint texture = makeTexture(2, 2, 2, uniformTexels(4, c.texel));
            program.use();
            glUniform1i(program.uniformIndex("inputImageTexture"), 2);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, 2, 2);
            static const GLfloat positions[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
            static const GLfloat coordinates[] = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
            // No clear is needed, because the quad covers the whole target.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            uint8_t out[4] = {};
            // Texture and quad are uniform, so one pixel stands for all four.
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(out[i], c.expected[(size_t) i], 1) << i;
            // Unbinds the framebuffer before it is deleted. The names are plain integers with no
            // owner, so each case has to delete its own three objects.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &target);
            glDeleteTextures(1, &texture);
        }
    }
    releaseSharedGLContext();
}
