#pragma once

#include <juce_core/juce_core.h>

// GLSL texts of the sprite brush renderers and of the brush-mask generator's
// copy draws. All are plain text. The sprite fragment texts write straight
// RGBA (no swizzleOut); the copy texts go with defaultVertexShaderText.
//
// Vertex texts and the varyings they supply:
//   spriteVertexShaderText                  tex_coord
//   spriteFadeVertexShaderText              tex_coord, fade1_Tex_coord, fade2_Tex_coord
//   spriteInstanceVertexShaderText          tex_coord, _opacity, _color, _options
//   spriteInstanceTexturedVertexShaderText  those plus u_pos, _textureStrength
// The instance texts turn each sprite by "a_orientation" (radians) about
// "a_pivot", then move it by "a_translation".

extern const juce::String spriteVertexShaderText;
extern const juce::String spriteFadeVertexShaderText;
extern const juce::String spriteInstanceVertexShaderText;
extern const juce::String spriteInstanceTexturedVertexShaderText;
// The same text as defaultVertexShaderText.
extern const juce::String spritePassThroughVertexShaderText;

// contrastPixel, brightnessPixel, contrast and brightness, all mediump, on one
// line whose parts are separated by tabs (so no line comment may stand in it).
extern const juce::String spriteContrastHelpersText;
// blendPixel, sepiaPixel, sepiaPixelSmooth and sepiaBlendPixel. Some of its
// floats carry no precision: a text using it declares one in front of it.
extern const juce::String spriteSepiaHelpersText;

extern const juce::String spriteFragmentShaderText;
extern const juce::String spritePlainTexturedFragmentShaderText;
extern const juce::String spriteCanvasFragmentShaderText;
extern const juce::String spriteSpillFragmentShaderText;
extern const juce::String spriteTwoColourFragmentShaderText;
extern const juce::String spriteTwoNormalFragmentShaderText;
extern const juce::String spriteCharcoalFragmentShaderText;
extern const juce::String spriteDepthTexturedFragmentShaderText;
extern const juce::String spriteDepthGreyFragmentShaderText;
extern const juce::String spriteDepthSourceFragmentShaderText;
extern const juce::String spriteColourBrushFragmentShaderText;
extern const juce::String spriteColourBrushCanvasFragmentShaderText;

// Copies of "inputImageTexture": premultiplied (not swizzled out), swizzled
// out only, and un-premultiplied then swizzled out (alpha 0 gives 0).
extern const juce::String premultiplyCopyFragmentShaderText;
extern const juce::String swizzleCopyFragmentShaderText;
extern const juce::String unpremultiplyCopyFragmentShaderText;
