/*
 * Joins string pieces into the GLSL sources of the sprite brushes and of three copy programs. GLSL
 * needs a name declared before its use, so the pieces run from helpers through declarations and
 * functions to main. Where a text has a grey-scale branch, the brush alpha is the coverage of a
 * given colour, which grain, spill and light may then change; the other branch shows the brush as
 * a grey mask. The constants are built in the order they stand here, so the contrast and sepia
 * helpers must stay above the fragment texts that include them.
 */
#include "gpu/filters/SpriteShaderTexts.h"

#include "gpu/ShaderTexts.h"

namespace
{
    // Pieces the fragment bodies are written from. Each body carries its own
    // copy of the declarations and functions it uses.

    const char* const precisionLine = "precision highp float;\n";

    // tex_coord has to match the varying of the vertex text in name and type. Opacity and colour
    // are uniforms here, one value for the whole draw; texts that take them per sprite leave this
    // piece out and declare the varyings _opacity and _color.
    const char* const spriteBasicDeclarations = "varying vec2 tex_coord;\n"
                                                "uniform sampler2D u_brushTexture;\n"
                                                "uniform vec2 u_resolution;\n"
                                                "uniform vec4 u_color;\n"
                                                "uniform float u_opacity;\n"
                                                "uniform bool u_do_use_grey_scale;\n";

    // The resolution is both the wrap length and the divisor of the canvas lookup, so it is in
    // canvas texels. A scale of 2 spreads each canvas texel over two fragments; the scale is a
    // divisor and must not be 0.
    const char* const canvasDeclarations = "uniform sampler2D u_canvasTexture;\n"
                                           "uniform vec2 u_canvasTextureResolution;\n"
                                           "uniform float u_canvasTextureScale;\n";

    // lightNormal.z is the neutral level of both shading functions: a flat normal (0, 0, 1) has
    // exactly this dot product with the light. normalizedHeight is the z part of the relief normal
    // before normalising, so a larger value flattens the relief.
    const char* const lightDeclarations = "uniform highp vec3 lightNormal;\n"
                                          "uniform highp vec4 lightColor;\n"
                                          "uniform highp float normalizedHeight;\n"
                                          "uniform highp float lightAdjuster;\n"
                                          "uniform highp float shadowAdjuster;\n";

    // u_brush_tex_resolution turns the texel offsets of bumpNormal into texture coordinates. With
    // u_spill at 0 spillFactor is 1 whatever the source image holds.
    const char* const spillDeclarations = "uniform vec3 u_options;\n"
                                          "uniform vec2 u_brush_tex_resolution;\n"
                                          "uniform sampler2D u_origImage;\n"
                                          "uniform vec2 u_origImageTextureResolution;\n"
                                          "uniform float u_spill;\n";

    // The weights add up to 1, so a grey keeps its own value and white gives 1, while pure red
    // gives about 0.49.
    const char* const brightnessFunction = "float perceivedBrightness(vec3 c)\n"
                                           "{\n"
                                           "    return sqrt(0.241 * c.r * c.r + 0.691 * c.g * c.g + 0.068 * c.b * c.b);\n"
                                           "}\n";

    // The canvas grain's alpha factor at the fragment for strength s, the
    // canvas shifted by p.
    const char* const grainFunction
        = "float canvasGrain(float s, vec2 p)\n"
          "{\n"
          "    vec2 w = (gl_FragCoord.xy + p) / u_canvasTextureScale;\n"
          "    float c = 1.0 - texture2D(u_canvasTexture, mod(w, u_canvasTextureResolution) / u_canvasTextureResolution).r;\n"
          "    float k = min(s / 0.35, 1.0);\n"
          "    return (1.0 - k) + k * min(contrast(c, s * 0.125) * (2.0 - s * 0.5), 1.0);\n"
          "}\n";

    // How much of a colour survives over a source pixel of other brightness.
    const char* const spillFunction
        = "float spillFactor(vec3 colour)\n"
          "{\n"
          "    float k1 = perceivedBrightness(swizzleIn(texture2D(u_origImage, gl_FragCoord.xy / u_resolution)).rgb);\n"
          "    float k2 = perceivedBrightness(colour);\n"
          "    return 1.0 - min(abs(k2 - k1) * 1.65 * u_spill, 1.0);\n"
          "}\n";

    // The relief normal from eight samples of one brush channel around the
    // fragment. The offsets are the brushes' own (s02, s20 and s22 lean).
    juce::String bumpNormalFunction(const char* channel, const char* s22Offset)
    {
        // The channel is appended to the lookup as a component selector and the result goes into a
        // float, so it must name exactly one component, such as "a" or "r".
        const juce::String c(channel);
        const auto sample = [&](const char* name, const char* offset)
        {
            // Offsets are in brush texels: on a brush 64 texels wide, -1.5 becomes about -0.023 in
            // texture coordinates.
            return juce::String("    float ") + name + " = texture2D(u_brushTexture, tex_coord + vec2(" + offset
                   + ") / u_brush_tex_resolution)." + c + ";\n";
        };
        // x is the left samples minus the right ones and y the first row minus the last, so a
        // brush that rises to the right tilts the normal to negative x. Where all samples agree
        // both differences are 0, and a positive normalizedHeight gives the flat normal (0, 0, 1).
        return "vec3 bumpNormal()\n"
               "{\n"
               + sample("s00", "-1.5, -1.5") + sample("s20", "1.5, 1.5") + sample("s01", "-1.5, 0.0")
               + sample("s21", "1.5, 0.0") + sample("s10", "0.0, -1.5") + sample("s12", "0.0, 1.5")
               + sample("s02", "0.0, 1.5") + sample("s22", s22Offset)
               + "    return normalize(vec3((s00 + s01 + s02) - (s20 + s21 + s22),\n"
                 "                          (s00 + s10 + s20) - (s02 + s12 + s22), normalizedHeight));\n"
                 "}\n";
    }

    // Red and green hold x and y with 0.5 as zero, and z comes from the uniform, not from blue.
    // Red 1, green 0.5 and a height of 0.5 give a normal leaning 45 degrees along x.
    const char* const normalMapFunction = "vec3 normalMapNormal()\n"
                                          "{\n"
                                          "    vec4 brush = texture2D(u_brushTexture, tex_coord);\n"
                                          "    return normalize(vec3(brush.r - 0.5, brush.g - 0.5, normalizedHeight));\n"
                                          "}\n";

    // Light and shadow both grow linearly with the distance from the neutral level. With
    // lightNormal.z 0.6, d 0.8, a white light of alpha 1 and lightAdjuster 0.5, each channel gains
    // 0.1. A flat normal takes the else branch with a difference of 0 and stays unchanged. Alpha
    // is not touched, and the colour is not clamped here.
    const char* const shadeAFunction
        = "vec4 shadeA(vec4 colour, vec3 normal)\n"
          "{\n"
          "    float d = dot(lightNormal, normal) / length(normal);\n"
          "    if (d > lightNormal.z)\n"
          "        colour.rgb += lightColor.rgb * (d - lightNormal.z) * lightColor.a * lightAdjuster;\n"
          "    else\n"
          "        colour.rgb -= lightColor.rgb * (lightNormal.z - d) * lightColor.a * shadowAdjuster;\n"
          "    return colour;\n"
          "}\n";

    // Highlights follow a cubic curve, shadows stay linear. A lift of 0.1 counts as 0.016, 0.25
    // stays 0.25 and 0.5 becomes 2, so weak slopes hardly shine and steep ones flare. The dot
    // product is not divided by the length as in shadeA, so the normal must arrive normalised. A
    // depthStrength of 0 turns off both light and shadow.
    const char* const shadeBFunction
        = "vec4 shadeB(vec4 colour, vec3 normal, float depthStrength)\n"
          "{\n"
          "    float d = dot(lightNormal, normal);\n"
          "    if (d > lightNormal.z)\n"
          "    {\n"
          "        float lift = d - lightNormal.z;\n"
          "        colour.rgb += lightColor.rgb * (lift * lift * lift * 16.0) * lightColor.a * lightAdjuster * depthStrength;\n"
          "    }\n"
          "    else\n"
          "        colour.rgb -= lightColor.rgb * (lightNormal.z - d) * lightColor.a * shadowAdjuster * depthStrength;\n"
          "    return colour;\n"
          "}\n";

    // The grey is red already multiplied by alpha, while opacity scales alpha alone: red 0.8,
    // alpha 0.5 and opacity 0.5 give grey 0.4 with alpha 0.25.
    const char* const maskModeFunction = "vec4 maskColour(vec4 t, float opacity)\n"
                                         "{\n"
                                         "    float v = t.r * t.a;\n"
                                         "    return vec4(v, v, v, t.a * opacity);\n"
                                         "}\n";

    // What every sprite fragment text of the two helper families starts with.
    juce::String withContrastHelpers(const juce::String& body)
    {
        // canvasGrain calls contrast, and the texts that read the source image call swizzleIn, so
        // both helper texts stand before the body. spriteContrastHelpersText has no line breaks: a
        // // comment added inside it would swallow the functions after it.
        return spriteContrastHelpersText + swizzleHelpersText + body;
    }
}

// Vertex texts -------------------------------------------------------------------

const juce::String spriteVertexShaderText { "attribute vec4 a_position;\n"
                                            "attribute vec2 a_tex_coords;\n"
                                            "uniform mat4 u_projection_mat;\n"
                                            "uniform mat4 u_model_mat;\n"
                                            "varying vec2 tex_coord;\n"
                                            "void main()\n"
                                            "{\n"
                                            "    gl_Position = u_projection_mat * u_model_mat * a_position;\n"
                                            "    tex_coord = a_tex_coords;\n"
                                            "}\n" };

// Does the placement of spriteVertexShaderText and hands on two more sets of coordinates, so a
// fade can run across a stroke independently of the brush image. The model matrix acts first, then
// the projection.
const juce::String spriteFadeVertexShaderText { "attribute vec4 a_position;\n"
                                                "attribute vec2 a_tex_coords;\n"
                                                "attribute vec2 a_fade1_coords;\n"
                                                "attribute vec2 a_fade2_coords;\n"
                                                "uniform mat4 u_projection_mat;\n"
                                                "uniform mat4 u_model_mat;\n"
                                                "varying vec2 tex_coord;\n"
                                                "varying vec2 fade1_Tex_coord;\n"
                                                "varying vec2 fade2_Tex_coord;\n"
                                                "void main()\n"
                                                "{\n"
                                                "    gl_Position = u_projection_mat * u_model_mat * a_position;\n"
                                                "    tex_coord = a_tex_coords;\n"
                                                "    fade1_Tex_coord = a_fade1_coords;\n"
                                                "    fade2_Tex_coord = a_fade2_coords;\n"
                                                "}\n" };

namespace
{
    // Position, angle, colour and opacity are attributes here and not uniforms, so sprites that
    // differ in them can share one draw. The piece holds declarations only, which lets a text add
    // its own before the functions begin.
    const char* const instanceHead = "attribute vec4 a_position;\n"
                                     "attribute vec2 a_pivot;\n"
                                     "attribute vec2 a_translation;\n"
                                     "attribute float a_orientation;\n"
                                     "attribute vec3 a_options;\n"
                                     "attribute vec2 a_texcoord;\n"
                                     "attribute vec4 a_color;\n"
                                     "attribute float a_opacity;\n"
                                     "uniform mat4 u_projection_mat;\n"
                                     "varying vec2 tex_coord;\n"
                                     "varying float _opacity;\n"
                                     "varying vec4 _color;\n"
                                     "varying vec3 _options;\n";

    // The product is read from right to left: move the pivot to the origin, rotate by an angle in
    // radians, move back, then translate. With pivot (10, 10), a quarter turn and translation (5,
    // 0), the point (20, 10) goes to (10, 0), (0, 10), (10, 20) and ends at (15, 20). mat4 takes
    // its values column by column, which is why the translation stands in the last four.
    const char* const instancePlacement
        = "mat4 translation(vec2 t)\n"
          "{\n"
          "    return mat4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, t.x, t.y, 0.0, 1.0);\n"
          "}\n"
          "mat4 rotation(float angle)\n"
          "{\n"
          "    float c = cos(angle);\n"
          "    float s = sin(angle);\n"
          "    return mat4(c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);\n"
          "}\n"
          "void placeSprite()\n"
          "{\n"
          "    mat4 m = translation(a_translation) * translation(a_pivot) * rotation(a_orientation)\n"
          "             * translation(-a_pivot);\n"
          "    gl_Position = u_projection_mat * m * a_position;\n"
          "    tex_coord = a_texcoord;\n"
          "    _opacity = a_opacity;\n"
          "    _color = a_color;\n"
          "    _options = a_options;\n"
          "}\n";
}

// The first piece is wrapped in juce::String because two char pointers cannot be added; the
// operators after it then work on a string.
const juce::String spriteInstanceVertexShaderText { juce::String(instanceHead) + instancePlacement
                                                    + "void main()\n"
                                                      "{\n"
                                                      "    placeSprite();\n"
                                                      "}\n" };

// Adds the two varyings that canvas grain needs per sprite. u_pos is a varying here, though
// spriteFragmentShaderText and others declare a uniform of that name, so a fragment text used with
// this one must declare it as varying. It carries the bare translation, without pivot or rotation.
const juce::String spriteInstanceTexturedVertexShaderText { juce::String(instanceHead)
                                                            + "attribute float a_TextureStrength;\n"
                                                              "varying vec2 u_pos;\n"
                                                              "varying float _textureStrength;\n"
                                                            + instancePlacement
                                                            + "void main()\n"
                                                              "{\n"
                                                              "    placeSprite();\n"
                                                              "    u_pos = a_translation;\n"
                                                              "    _textureStrength = a_TextureStrength;\n"
                                                              "}\n" };

const juce::String spritePassThroughVertexShaderText { defaultVertexShaderText };

// Helper texts -------------------------------------------------------------------

const juce::String spriteContrastHelpersText {
    "mediump vec4 contrastPixel(mediump vec4 colours, mediump float amount) {"
    "\tcolours.rgb = (colours.rgb - 0.5) * max(amount + 1.0, 0.0) + 0.5;"
    "\tcolours.rgb *= colours.a;"
    "\treturn colours;"
    "\t}"
    "\tmediump vec4 brightnessPixel(mediump vec4 colours, mediump float amount) {"
    "\tcolours.rgb += amount;"
    "\tcolours.rgb *= colours.a;"
    "\treturn colours;"
    "\t}"
    "\tmediump float contrast(mediump float value, mediump float amount) {"
    "\treturn (value - 0.5) * max(amount + 1.0, 0.0) + 0.5;"
    "\t}"
    "\tmediump float brightness(mediump float value, mediump float amount) {"
    "\treturn value + amount;"
    "\t}\t"
};

const juce::String spriteSepiaHelpersText {
    "mediump vec4 blendPixel(mediump vec4 src, mediump vec4 blendColour, float t)\n"
    "{\n"
    "    return src * (1.0 - t) + blendColour * t;\n"
    "}\n"
    "mediump vec4 sepiaFrom(mediump vec4 blendColour, mediump vec4 src, mediump float opacity, float amount)\n"
    "{\n"
    "    mediump vec4 sepia;\n"
    "    if (amount < 0.5)\n"
    "        sepia = vec4(blendPixel(vec4(0.0, 0.0, 0.0, 1.0), blendColour, amount * 2.0).rgb, 1.0);\n"
    "    else\n"
    "        sepia = vec4(blendPixel(vec4(1.0, 1.0, 1.0, 1.0), blendColour, 1.0 - (amount - 0.5) * 2.0).rgb, 1.0);\n"
    "    return vec4(blendPixel(sepia, src, 1.0 - opacity).rgb, src.a);\n"
    "}\n"
    "mediump vec4 sepiaPixel(mediump vec4 blendColour, mediump vec4 src, mediump float opacity)\n"
    "{\n"
    "    float amount = 0.15 * src.r + 0.8 * src.g + 0.05 * src.b;\n"
    "    return sepiaFrom(blendColour, src, opacity, amount);\n"
    "}\n"
    "mediump vec4 sepiaPixelSmooth(mediump vec4 blendColour, mediump vec4 src, mediump float opacity)\n"
    "{\n"
    "    float amount = 0.15 * src.r + 0.8 * src.g + 0.05 * src.b;\n"
    "    return sepiaFrom(blendColour, src, opacity, 0.25 + amount * 0.5);\n"
    "}\n"
    "mediump vec4 sepiaBlendPixel(mediump vec4 blendColour, mediump vec4 src, mediump float t)\n"
    "{\n"
    "    return vec4(blendPixel(src, blendColour, t).rgb, src.a);\n"
    "}\n"
};

// Sprite fragment texts ---------------------------------------------------------

const juce::String spriteFragmentShaderText { swizzleHelpersText + precisionLine + spriteBasicDeclarations
                                              + "uniform vec2 u_pos;\n" + maskModeFunction
                                              + "void main()\n"
                                                "{\n"
                                                "    vec4 brush = texture2D(u_brushTexture, tex_coord);\n"
                                                "    if (u_do_use_grey_scale)\n"
                                                "        gl_FragColor = vec4(u_color.rgb, u_color.a * u_opacity * brush.a);\n"
                                                "    else\n"
                                                "        gl_FragColor = maskColour(brush, u_opacity);\n"
                                                "}\n" };

// Keeps the brush image's own colours, where spriteFragmentShaderText replaces them with u_color
// or a grey. Opacity goes into alpha only.
const juce::String spritePlainTexturedFragmentShaderText { swizzleHelpersText + precisionLine
                                                           + spriteBasicDeclarations + "uniform vec2 u_pos;\n"
                                                           + "void main()\n"
                                                             "{\n"
                                                             "    vec4 brush = texture2D(u_brushTexture, tex_coord);\n"
                                                             "    gl_FragColor = vec4(brush.rgb, brush.a * u_opacity);\n"
                                                             "}\n" };

// The grain thins alpha in the grey-scale branch alone; a mask is drawn without it. At strength 0
// canvasGrain returns 1, and from 0.35 on it follows the canvas fully. At strength 1 a canvas red
// of 0.5 gives c = 0.5, which the contrast step leaves alone, times 1.5, so alpha is multiplied by
// 0.75.
const juce::String spriteCanvasFragmentShaderText {
    withContrastHelpers(juce::String(precisionLine) + spriteBasicDeclarations + "uniform vec2 u_pos;\n"
                        + canvasDeclarations + "uniform float u_canvasTextureStrength;\n" + grainFunction
                        + maskModeFunction
                        + "void main()\n"
                          "{\n"
                          "    vec4 brush = texture2D(u_brushTexture, tex_coord);\n"
                          "    if (u_do_use_grey_scale)\n"
                          "    {\n"
                          "        vec4 colour = vec4(u_color.rgb, u_color.a * u_opacity * brush.a);\n"
                          "        colour.a *= canvasGrain(u_canvasTextureStrength, u_pos);\n"
                          "        gl_FragColor = colour;\n"
                          "    }\n"
                          "    else\n"
                          "        gl_FragColor = maskColour(brush, u_opacity);\n"
                          "}\n")
};

namespace
{
    // The declarations of the spill family (canvas, spill and the light).
    juce::String spillFamilyDeclarations()
    {
        // The light uniforms belong to every text of the family because both normal functions read
        // normalizedHeight. A text with further declarations adds them after these and before the
        // functions.
        return juce::String(spriteBasicDeclarations) + "uniform vec2 u_pos;\n" + canvasDeclarations
               + "uniform float u_canvasTextureStrength;\n" + spillDeclarations + lightDeclarations;
    }

    juce::String spillFamilyFunctions(const juce::String& normalFunction)
    {
        // perceivedBrightness stands before spillFactor, which calls it. normalFunction defines
        // either bumpNormal or normalMapNormal, and the main of the text must call the one it was
        // given.
        return juce::String(brightnessFunction) + grainFunction + spillFunction + normalFunction + shadeAFunction
               + shadeBFunction + maskModeFunction;
    }

    // u_color2 is what the mix reaches at full weight, and the red channel of the fade texture
    // sets that weight. The two varyings are written by spriteFadeVertexShaderText, so the
    // two-colour texts have to be linked with it.
    const char* const twoColourDeclarations = "uniform vec4 u_color2;\n"
                                              "uniform vec4 u_color3;\n"
                                              "uniform sampler2D u_fadeTextureID;\n"
                                              "varying vec2 fade1_Tex_coord;\n"
                                              "varying vec2 fade2_Tex_coord;\n";

    const char* const shadowDeclarations = "uniform vec4 u_shadowColor;\n"
                                           "uniform bool u_useShadow;\n"
                                           "uniform float shadowDisplaceX;\n"
                                           "uniform float shadowDisplaceY;\n";

    // The grey-scale branch of the two two-colour texts up to the normal.
    juce::String twoColourStart(const char* fadeWeight)
    {
        // fadeWeight is GLSL, pasted in as the third argument of mix: "fade" runs all the way to
        // the second colour, "fade * 0.5" stops at an even blend. The mix must come before the
        // spill step, which judges the brightness of the mixed colour. The piece relies on brush
        // from greyOrMaskMain and leaves its result in colour.
        return juce::String("        vec4 colour = vec4(u_color.rgb, u_color.a * u_opacity * brush.a);\n"
                            "        vec4 colour2 = vec4(u_color2.rgb, u_color2.a * u_opacity * brush.a);\n"
                            "        float fade = texture2D(u_fadeTextureID, fade1_Tex_coord).r;\n"
                            "        colour = mix(colour, colour2, ")
               + fadeWeight
               + ");\n"
                 "        colour.a *= canvasGrain(u_canvasTextureStrength, u_pos);\n"
                 "        colour.a *= spillFactor(colour.rgb);\n";
    }

    juce::String greyOrMaskMain(const juce::String& greyBranch, const char* opacity)
    {
        // greyBranch may read brush and must declare a vec4 named colour, which is written out
        // after it. It stands in its own block, so its variables do not exist in the mask branch.
        // opacity is the name of a variable in scope, "u_opacity" or "_opacity", according to
        // whether it arrives as uniform or varying.
        return juce::String("void main()\n"
                            "{\n"
                            "    vec4 brush = texture2D(u_brushTexture, tex_coord);\n"
                            "    if (u_do_use_grey_scale)\n"
                            "    {\n")
               + greyBranch
               + "        gl_FragColor = colour;\n"
                 "    }\n"
                 "    else\n"
                 "        gl_FragColor = maskColour(brush, "
               + opacity
               + ");\n"
                 "}\n";
    }
}

// The relief is taken from the brush alpha, so the edge of the stamp itself catches the light.
// Grain and spill both multiply alpha, and either at 0 removes the fragment. With u_spill 1 and a
// brightness difference of 0.3, spillFactor keeps 1 - 0.495 = 0.505 of it.
const juce::String spriteSpillFragmentShaderText {
    withContrastHelpers(juce::String(precisionLine) + spillFamilyDeclarations()
                        + spillFamilyFunctions(bumpNormalFunction("a", "1.5, 1.0"))
                        + greyOrMaskMain("        vec4 colour = vec4(u_color.rgb, u_color.a * u_opacity * brush.a);\n"
                                         "        colour.a *= canvasGrain(u_canvasTextureStrength, u_pos);\n"
                                         "        colour.a *= spillFactor(u_color.rgb);\n"
                                         "        colour = shadeA(colour, bumpNormal());\n",
                                         "u_opacity"))
};

// Here the relief comes from the red channel while alpha still gives the coverage, so shape and
// height can differ within one brush image.
const juce::String spriteTwoColourFragmentShaderText {
    withContrastHelpers(juce::String(precisionLine) + spillFamilyDeclarations() + twoColourDeclarations
                        + shadowDeclarations + spillFamilyFunctions(bumpNormalFunction("r", "1.5, 1.0"))
                        + greyOrMaskMain(twoColourStart("fade") + "        colour = shadeA(colour, bumpNormal());\n",
                                         "u_opacity"))
};

// The halved fade leaves at least half of u_color everywhere. Red and green of the brush act as a
// normal map in this branch, and u_options.g scales the light: at 0 the colour stays flat.
const juce::String spriteTwoNormalFragmentShaderText {
    withContrastHelpers(juce::String(precisionLine) + spillFamilyDeclarations() + twoColourDeclarations
                        + spillFamilyFunctions(normalMapFunction)
                        + greyOrMaskMain(twoColourStart("fade * 0.5")
                                             + "        colour = shadeB(colour, normalMapNormal(), u_options.g);\n",
                                         "u_opacity"))
};

// Uses its own canvas formula in place of canvasGrain, and no light. At strength 0 the canvas
// still counts: even c = 1 gives only 0.1 / 0.35, about 0.29, where canvasGrain would give 1. At
// strength 1 alpha is whole from c = 0.35 on. The canvas is shifted by canvasOffset, not by u_pos.
const juce::String spriteCharcoalFragmentShaderText {
    withContrastHelpers(
        juce::String(precisionLine) + spriteBasicDeclarations + "uniform vec2 canvasOffset;\n" + canvasDeclarations
        + "uniform float u_canvasTextureStrength;\n" + spillDeclarations + brightnessFunction + spillFunction
        + maskModeFunction
        + greyOrMaskMain(
            "        vec4 colour = vec4(u_color.rgb, u_color.a * u_opacity * brush.a);\n"
            "        vec2 w = (gl_FragCoord.xy + canvasOffset) / u_canvasTextureScale;\n"
            "        float c = 1.0 - texture2D(u_canvasTexture, mod(w, u_canvasTextureResolution) / u_canvasTextureResolution).r;\n"
            "        colour.a *= min(c * (0.1 + u_canvasTextureStrength * 0.9) / 0.35, 1.0);\n"
            "        colour.a *= spillFactor(u_color.rgb);\n",
            "u_opacity"))
};

// Colour, opacity, grain strength and position arrive as varyings, so this text needs
// spriteInstanceTexturedVertexShaderText, which writes them all. There is no spill step, and
// u_brush_tex_resolution, otherwise part of the spill declarations, is declared singly for
// bumpNormal.
const juce::String spriteDepthTexturedFragmentShaderText {
    withContrastHelpers(juce::String(precisionLine)
                        + "uniform sampler2D u_brushTexture;\n"
                          "uniform vec2 u_resolution;\n"
                          "uniform bool u_do_use_grey_scale;\n"
                        + canvasDeclarations + "uniform vec2 u_brush_tex_resolution;\n" + lightDeclarations
                        + "varying vec4 _color;\n"
                          "varying float _opacity;\n"
                          "varying float _textureStrength;\n"
                          "varying vec3 _options;\n"
                          "varying vec2 u_pos;\n"
                          "varying vec2 tex_coord;\n"
                        + grainFunction + bumpNormalFunction("a", "1.5, 1.5") + shadeAFunction + maskModeFunction
                        + greyOrMaskMain("        vec4 colour = vec4(_color.rgb, _color.a * _opacity * brush.a);\n"
                                         "        colour.a *= canvasGrain(_textureStrength, u_pos);\n"
                                         "        colour = shadeA(colour, bumpNormal());\n",
                                         "_opacity"))
};

namespace
{
    // Holds no brush colour and no grey-scale switch: the two texts built on it have a single path
    // and find their base colour themselves.
    const char* const depthPassDeclarations = "varying vec2 tex_coord;\n"
                                              "uniform sampler2D u_brushTexture;\n"
                                              "uniform vec2 u_resolution;\n"
                                              "uniform float u_opacity;\n"
                                              "uniform vec3 u_options;\n"
                                              "uniform vec2 u_pos;\n"
                                              "uniform vec2 u_brush_tex_resolution;\n";
}

// The base is mid grey, so flat parts stay at 0.5, lit slopes rise above it and shaded ones fall
// below. The output colour therefore carries the relief and the tint of the light, but no brush
// colour.
const juce::String spriteDepthGreyFragmentShaderText {
    withContrastHelpers(juce::String(precisionLine) + depthPassDeclarations + lightDeclarations + normalMapFunction
                        + shadeBFunction
                        + "void main()\n"
                          "{\n"
                          "    vec4 brush = texture2D(u_brushTexture, tex_coord);\n"
                          "    vec4 colour = vec4(0.5, 0.5, 0.5, u_opacity * brush.a);\n"
                          "    gl_FragColor = shadeB(colour, normalMapNormal(), u_options.g);\n"
                          "}\n")
};

// Lights the source image in place: each fragment reads the source at its own position, so the
// target must have the source's size. At x = 100.5 and a width of 200 the lookup is at 0.5025. The
// two source uniforms are written out because spillDeclarations would declare u_options and
// u_brush_tex_resolution a second time.
const juce::String spriteDepthSourceFragmentShaderText {
    withContrastHelpers(
        juce::String(precisionLine) + depthPassDeclarations + lightDeclarations
        + "uniform sampler2D u_origImage;\n"
          "uniform vec2 u_origImageTextureResolution;\n"
        + normalMapFunction + shadeBFunction
        + "void main()\n"
          "{\n"
          "    vec4 brush = texture2D(u_brushTexture, tex_coord);\n"
          "    vec3 source = swizzleIn(texture2D(u_origImage, gl_FragCoord.xy / u_origImageTextureResolution)).rgb;\n"
          "    vec4 colour = vec4(source, u_opacity * brush.a);\n"
          "    gl_FragColor = shadeB(colour, normalMapNormal(), u_options.g);\n"
          "}\n")
};

namespace
{
    // The sepia helpers need a float precision in force before them.
    juce::String withSepiaHelpers(const juce::String& body)
    {
        // The body brings its own precision line as well; GLSL allows the statement to be
        // repeated.
        return precisionLine + spriteSepiaHelpersText + withContrastHelpers(body);
    }

    // sepiaStrength is one value for the whole draw, while colour and opacity come with each
    // sprite.
    const char* const colourBrushDeclarations = "uniform sampler2D u_brushTexture;\n"
                                                "uniform vec2 u_resolution;\n"
                                                "uniform bool u_do_use_grey_scale;\n"
                                                "uniform float sepiaStrength;\n"
                                                "varying vec2 tex_coord;\n"
                                                "varying float _opacity;\n"
                                                "varying vec4 _color;\n"
                                                "varying vec3 _options;\n";

    // Opacity goes into t.a before the blend because sepiaBlendPixel passes the source alpha
    // through; the alpha of _color has no effect. A strength of 0 keeps the brush colour and 1
    // gives _color. At 0.25 a brush red of 0.8 and a _color red of 0.4 make 0.7.
    const char* const colourBrushColour = "    vec4 t = texture2D(u_brushTexture, tex_coord);\n"
                                          "    t.a *= _opacity;\n"
                                          "    vec4 colour = sepiaBlendPixel(_color, t, sepiaStrength);\n";
}

// Reads no grain varyings, so spriteInstanceVertexShaderText supplies all it needs.
const juce::String spriteColourBrushFragmentShaderText {
    withSepiaHelpers(juce::String(precisionLine) + colourBrushDeclarations
                     + "void main()\n"
                       "{\n"
                     + colourBrushColour
                     + "    gl_FragColor = colour;\n"
                       "}\n")
};

// _textureStrength and u_pos are written by spriteInstanceTexturedVertexShaderText and not by the
// plain instance text, so the two must be paired. The grain changes alpha alone, after the colour
// has been blended.
const juce::String spriteColourBrushCanvasFragmentShaderText {
    withSepiaHelpers(juce::String(precisionLine) + colourBrushDeclarations + canvasDeclarations
                     + "varying float _textureStrength;\n"
                       "varying vec2 u_pos;\n"
                     + grainFunction
                     + "void main()\n"
                       "{\n"
                     + colourBrushColour
                     + "    colour.a *= canvasGrain(_textureStrength, u_pos);\n"
                       "    gl_FragColor = colour;\n"
                       "}\n")
};

// Copy texts ---------------------------------------------------------------------

const juce::String premultiplyCopyFragmentShaderText {
    swizzleHelpersText
    + "varying vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "void main()\n"
      "{\n"
      "    vec4 t = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
      "    t.rgb *= t.a;\n"
      "    gl_FragColor = t;\n"
      "}\n"
};

// Neither multiplies nor divides by alpha, so premultiplied input is not converted here.
const juce::String swizzleCopyFragmentShaderText { swizzleHelpersText
                                                   + "varying vec2 textureCoordinate;\n"
                                                     "uniform sampler2D inputImageTexture;\n"
                                                     "void main()\n"
                                                     "{\n"
                                                     "    gl_FragColor = swizzleOut(texture2D(inputImageTexture, textureCoordinate));\n"
                                                     "}\n" };

// Undoes the multiplication by alpha: a stored 0.2 at alpha 0.5 becomes 0.4. At alpha 0 there is
// no colour to recover and the division would be undefined, so the whole texel is cleared.
// swizzleOut comes last, after the arithmetic on the texel as it was sampled.
const juce::String unpremultiplyCopyFragmentShaderText {
    swizzleHelpersText
    + "varying vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "void main()\n"
      "{\n"
      "    vec4 t = texture2D(inputImageTexture, textureCoordinate);\n"
      "    if (t.a > 0.0)\n"
      "        t.rgb /= t.a;\n"
      "    else\n"
      "        t = vec4(0.0);\n"
      "    gl_FragColor = swizzleOut(t);\n"
      "}\n"
};
