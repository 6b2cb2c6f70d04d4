#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Moving pixels by a random or a texture-driven offset. The destination
// starts as a copy of the source (their overlap), and every source pixel is
// then written to its new place when that lies inside the destination, later
// pixels over earlier ones. Source and destination may be the same raster.
// Radii, scales and distances that are negative or not finite are refused:
// nothing is written and the result is false.

// Each pixel thrown to a random spot of the square of side radius around it,
// drawn from the shared generator reseeded with seed (two draws a pixel).
bool diffuse(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius, int32_t seed);
bool diffuse(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius, int32_t seed);

// The texture, resized by textureScale (at least 1 x 1) and tiled, gives each
// pixel t = texel / 255: it moves by t x distance in the direction t x 2 pi,
// where 0 points down (+y) and a quarter turn points right (+x). An empty
// texture is refused too.
bool displaceByTexture(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxImageAlphaByte& texture,
                       float textureScale, float distance);

// The canvas effect: the archive's "Canvas" texture of "Oil_Effect_General"
// displaces the pixels (texture scale strength x 0.15 + 2, distance
// strength x 0.75), then a median of radius strength x 0.5 + 1 smooths the
// destination. Without that item the destination is left a copy of the source
// and the result is false, as it is for a refused strength (nothing written).
bool applyCanvasTexture(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float strength);
