#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxLight;
struct SxRect;

// Relief lighting from an 8-bit height mask and one light given in degrees
// (the light's degrees constructor, opaque white). Height masks of another
// size than the target, or a texture scale other than 1, are first tiled to
// the target's size (tileTexture).
//
// The normal at (x, y) comes from a 3 x 3 window of rows y - 1, y, y + 1
// (clamped) and columns x, x + 1, x + 2 (collapsing onto x near the right
// edge): (left column sum - right column sum, top row sum - bottom row sum,
// 2550 / max(depth x (larger side / 1024 + 1) x 0.5 x 0.4, 0.001)).
//
// The reliefs below answer false, their target as it was, when the target or
// the height mask has no pixels, a setting is not a number (an infinite
// strength is taken) or there is no memory for the tiled heights; the
// reason is the thread's operation error (core/SxOperationError.h). A rect
// outside the target is done: true.

// Shades the image in place over rect (null: the whole image; clipped to the
// image): each pixel through shadePixelWithLight with the weight
// 1 - weight mask / 255 (1 without a weight mask; pixels outside a weight
// mask are left).
bool embossWithLight(SxImageRgbaBytes& image, const SxImageAlphaByte& heightMask, const SxImageAlphaByte* weightMask,
                     float textureScale, float azimuth, float elevation, float depth, float brightness,
                     float highlight, const SxRect* rect);

// One A, R, G, B pixel lit for the normal (any length): brightness x 255 is
// added to red, green and blue; where the surface faces the light more than
// flat paper does the light's colour is added by the difference (and by its
// square x 16 x highlight when highlight > 0), elsewhere taken away, both
// times the weight. Alpha is kept.
void shadePixelWithLight(uint8_t* pixel, const float* normal, float weight, const SxLight& light, float brightness,
                         float highlight) noexcept;

// Writes a grey relief into mask over rect (null: the whole mask; clipped):
// 128 where flat, brighter facing the light, darker facing away.
bool embossMask(SxImageAlphaByte& mask, const SxImageAlphaByte& heightMask, float textureScale, float azimuth,
                float elevation, float depth, const SxRect* rect);

// Integer bump mapping of the image's colours: each pixel of rows 1 to
// height - 3 and columns 0 to width - 3 has its red, green and blue scaled
// by the shade of the 3 x 3 window below and right of it over 255 x sin of
// the elevation; facingAwayShade (times sin of the elevation) is the shade
// of windows turned away from the light. Alpha is kept; the first row and
// the last two rows and columns never change.
bool embossClassic(SxImageRgbaBytes& image, const SxImageAlphaByte& heightMask, float textureScale, float azimuth,
                   float elevation, float depth, float facingAwayShade);

// Adds (mask - 127) x strength x 2 to the red, green and blue of every pixel
// of rect (null: the whole image; clipped to the image and the mask), each
// truncated and held to 0..255. Alpha is kept.
bool applyEmbossMask(SxImageRgbaBytes& image, const SxImageAlphaByte& reliefMask, float strength, const SxRect* rect);
