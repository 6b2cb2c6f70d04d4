#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Shader texts shared by the filter graph. They are inline variables so that
// texts of other files built from them at start-up always find them made.
//
// Rasters go up as GL_RGBA bytes in their A, R, G, B memory order, so a texel's
// r, g, b, a hold A, R, G, B. Colour shaders read through swizzleIn, which
// gives (R, G, B, A), and write through swizzleOut, which stores it back in the
// raster's order. No identifier in these texts may contain a precision word:
// the desktop-GL path removes those words wherever they appear.

// Fragment helpers; begins with the default float precision.
inline const juce::String swizzleHelpersText {
    "precision highp float;\n"
    "vec4 swizzleIn(vec4 c)\n"
    "{\n"
    "    return vec4(c.g, c.b, c.a, c.r);\n"
    "}\n"
    "vec4 swizzleOut(vec4 c)\n"
    "{\n"
    "    return vec4(c.a, c.r, c.g, c.b);\n"
    "}\n"
};

// deMultiplyAlpha leaves a fully transparent colour as it is.
inline const juce::String alphaHelpersText {
    "vec4 deMultiplyAlpha(vec4 c)\n"
    "{\n"
    "    if (c.a <= 0.0)\n"
    "        return c;\n"
    "    return vec4(c.rgb / c.a, c.a);\n"
    "}\n"
    "vec4 preMultiplyAlpha(vec4 c)\n"
    "{\n"
    "    return vec4(c.rgb * c.a, c.a);\n"
    "}\n"
};

// Hue, saturation and value or lightness, all in 0..1 (hue in turns);
// yuv = rgbToYuv * rgb with the BT.601 weights.
inline const juce::String colourSpaceHelpersText {
    "const mat3 rgbToYuv = mat3(0.299, -0.14713, 0.615,\n"
    "                           0.587, -0.28886, -0.51499,\n"
    "                           0.114, 0.436, -0.10001);\n"
    "float hueOfColour(vec3 c, float largest, float range)\n"
    "{\n"
    "    if (range <= 0.0)\n"
    "        return 0.0;\n"
    "    float sector;\n"
    "    if (largest == c.r)\n"
    "        sector = mod((c.g - c.b) / range, 6.0);\n"
    "    else if (largest == c.g)\n"
    "        sector = (c.b - c.r) / range + 2.0;\n"
    "    else\n"
    "        sector = (c.r - c.g) / range + 4.0;\n"
    "    return sector / 6.0;\n"
    "}\n"
    "vec3 colourOfHue(float hue, float chroma)\n"
    "{\n"
    "    float sector = fract(hue) * 6.0;\n"
    "    float second = chroma * (1.0 - abs(mod(sector, 2.0) - 1.0));\n"
    "    if (sector < 1.0) return vec3(chroma, second, 0.0);\n"
    "    if (sector < 2.0) return vec3(second, chroma, 0.0);\n"
    "    if (sector < 3.0) return vec3(0.0, chroma, second);\n"
    "    if (sector < 4.0) return vec3(0.0, second, chroma);\n"
    "    if (sector < 5.0) return vec3(second, 0.0, chroma);\n"
    "    return vec3(chroma, 0.0, second);\n"
    "}\n"
    "vec3 rgb2hsv(vec3 c)\n"
    "{\n"
    "    float largest = max(c.r, max(c.g, c.b));\n"
    "    float range = largest - min(c.r, min(c.g, c.b));\n"
    "    float saturation = largest > 0.0 ? range / largest : 0.0;\n"
    "    return vec3(hueOfColour(c, largest, range), saturation, largest);\n"
    "}\n"
    "vec3 hsv2rgb(vec3 c)\n"
    "{\n"
    "    float chroma = c.z * c.y;\n"
    "    return colourOfHue(c.x, chroma) + vec3(c.z - chroma);\n"
    "}\n"
    "vec3 rgb2hsl(vec3 c)\n"
    "{\n"
    "    float largest = max(c.r, max(c.g, c.b));\n"
    "    float smallest = min(c.r, min(c.g, c.b));\n"
    "    float range = largest - smallest;\n"
    "    float lightness = (largest + smallest) * 0.5;\n"
    "    float spread = 1.0 - abs(2.0 * lightness - 1.0);\n"
    "    float saturation = spread > 0.0 ? range / spread : 0.0;\n"
    "    return vec3(hueOfColour(c, largest, range), saturation, lightness);\n"
    "}\n"
    "vec3 hsl2rgb(vec3 c)\n"
    "{\n"
    "    float chroma = (1.0 - abs(2.0 * c.z - 1.0)) * c.y;\n"
    "    return colourOfHue(c.x, chroma) + vec3(c.z - chroma * 0.5);\n"
    "}\n"
};

// Attributes "position" and "inputTextureCoordinate"; "textureCoordinate" out.
inline const juce::String defaultVertexShaderText {
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "varying vec2 textureCoordinate;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    textureCoordinate = inputTextureCoordinate.xy;\n"
    "}\n"
};

// As the default text plus "inputTextureCoordinate2" -> "textureCoordinate2".
inline const juce::String twoInputVertexShaderText {
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "attribute vec4 inputTextureCoordinate2;\n"
    "varying vec2 textureCoordinate;\n"
    "varying vec2 textureCoordinate2;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    textureCoordinate = inputTextureCoordinate.xy;\n"
    "    textureCoordinate2 = inputTextureCoordinate2.xy;\n"
    "}\n"
};

inline const juce::String passthroughFragmentShaderText {
    swizzleHelpersText
    + "varying vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "void main()\n"
      "{\n"
      "    gl_FragColor = swizzleOut(swizzleIn(texture2D(inputImageTexture, textureCoordinate)));\n"
      "}\n"
};

// What a vertex text of a texel-sized filter takes: "position",
// "inputTextureCoordinate" and the texel size ("texelWidth", "texelHeight").
inline const juce::String texelSizeVertexInputsText {
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "uniform float texelWidth;\n"
    "uniform float texelHeight;\n"
};

// The coordinates of the centre and its eight neighbours, which the
// nearby-texel vertex texts write and the fragment texts read.
inline const juce::String nearbyTexelVaryingsText {
    "varying vec2 textureCoordinate;\n"
    "varying vec2 leftTextureCoordinate;\n"
    "varying vec2 rightTextureCoordinate;\n"
    "varying vec2 topTextureCoordinate;\n"
    "varying vec2 topLeftTextureCoordinate;\n"
    "varying vec2 topRightTextureCoordinate;\n"
    "varying vec2 bottomTextureCoordinate;\n"
    "varying vec2 bottomLeftTextureCoordinate;\n"
    "varying vec2 bottomRightTextureCoordinate;\n"
};

// How a nearby-texel vertex text begins: its inputs, the nine coordinates, and
// main() up to the one-texel steps across and down.
inline const juce::String nearbyTexelVertexOpeningText {
    texelSizeVertexInputsText + nearbyTexelVaryingsText
    + "void main()\n"
      "{\n"
      "    gl_Position = position;\n"
      "    vec2 widthStep = vec2(texelWidth, 0.0);\n"
      "    vec2 heightStep = vec2(0.0, texelHeight);\n"
};

// The centre and its eight neighbours, one texel ("texelWidth", "texelHeight")
// apart; top is the row above (minus one texel height).
inline const juce::String nearbyTexelVertexShaderText {
    nearbyTexelVertexOpeningText
    + "    vec2 diagonalStep = vec2(texelWidth, texelHeight);\n"
      "    vec2 antiDiagonalStep = vec2(texelWidth, -texelHeight);\n"
      "    textureCoordinate = inputTextureCoordinate.xy;\n"
      "    leftTextureCoordinate = textureCoordinate - widthStep;\n"
      "    rightTextureCoordinate = textureCoordinate + widthStep;\n"
      "    topTextureCoordinate = textureCoordinate - heightStep;\n"
      "    topLeftTextureCoordinate = textureCoordinate - diagonalStep;\n"
      "    topRightTextureCoordinate = textureCoordinate + antiDiagonalStep;\n"
      "    bottomTextureCoordinate = textureCoordinate + heightStep;\n"
      "    bottomLeftTextureCoordinate = textureCoordinate - antiDiagonalStep;\n"
      "    bottomRightTextureCoordinate = textureCoordinate + diagonalStep;\n"
      "}\n"
};

// Sum of the nine texels weighted by "convolutionMatrix": [0][0..2] weigh the
// row above (left to right), [1][0..2] the centre row, [2][0..2] the row
// below, so nine floats sent untransposed run row by row from the top left.
// All four channels alike: no swizzle, no clamp.
inline const juce::String convolution3x3FragmentShaderText {
    "precision highp float;\n"
    "uniform sampler2D inputImageTexture;\n"
    "uniform mediump mat3 convolutionMatrix;\n"
    + nearbyTexelVaryingsText
    + "void main()\n"
      "{\n"
      "    vec4 sum = texture2D(inputImageTexture, topLeftTextureCoordinate) * convolutionMatrix[0][0];\n"
      "    sum += texture2D(inputImageTexture, topTextureCoordinate) * convolutionMatrix[0][1];\n"
      "    sum += texture2D(inputImageTexture, topRightTextureCoordinate) * convolutionMatrix[0][2];\n"
      "    sum += texture2D(inputImageTexture, leftTextureCoordinate) * convolutionMatrix[1][0];\n"
      "    sum += texture2D(inputImageTexture, textureCoordinate) * convolutionMatrix[1][1];\n"
      "    sum += texture2D(inputImageTexture, rightTextureCoordinate) * convolutionMatrix[1][2];\n"
      "    sum += texture2D(inputImageTexture, bottomLeftTextureCoordinate) * convolutionMatrix[2][0];\n"
      "    sum += texture2D(inputImageTexture, bottomTextureCoordinate) * convolutionMatrix[2][1];\n"
      "    sum += texture2D(inputImageTexture, bottomRightTextureCoordinate) * convolutionMatrix[2][2];\n"
      "    gl_FragColor = sum;\n"
      "}\n"
};

// Decodes standard base64 up to the first "=" or character outside the
// alphabet; a last group of 2 or 3 characters gives 1 or 2 bytes.
std::string base64Decode(const std::string& text);

// The source of a scrambled shader text: base64-decoded, each byte XORed with
// the key's character at its position modulo the key length.
juce::String descrambleShaderText(const juce::String& key, const juce::String& text);

// The one key of every scrambled shader text of the program.
extern const char* const shaderTextKey;
