/*
 * Gives the relief height of a texture at an image position and derives the highlight values from
 * the roughness. setHeightMap stores the map and sets the scale that textureHeightAt uses for
 * tiling, so it has to run before heights are read for a new map. displacePointByHeight is the
 * point shift shared with displaceImageByHeight.
 */
#include "SxMaterial.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxResampling.h"
#include "imaging/raster/FloatPlane.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A rougher surface gets a lower exponent, hence a broader highlight: roughness 0 gives 9 x 9
    // = 81, roughness 1 gives 2.5 x 2.5 = 6.25.
    float highlightExponentFor(float roughness) noexcept
    {
        const float base = ((1.0f - (0.65f * roughness + 0.2f)) + 0.1f) * 10.0f;
        return base * base;
    }

    // Texture coordinates are held to 0..limit; anything that is not a
    // number goes to 0.
    float textureCoordinateWithin(float v, float limit) noexcept
    {
        return v > 0.0f ? std::min(v, limit) : 0.0f;
    }
}

SxMaterial::SxMaterial() : specularExponent(highlightExponentFor(roughness)) {}

void SxMaterial::setHeightMap(const FloatPlane* map, bool reduceTextureRelief) noexcept
{
    reducedTextureRelief = reduceTextureRelief;
    // Only the pointer is kept, so the map must outlive its use by this material.
    heightMap = map;
    specularExponent = highlightExponentFor(roughness);
    specularMultiplier = (1.0f - 0.75f * roughness) * 2.0f + 1.0f;
    // A map whose larger side is 2048 gives 2, so a tiled texture keeps its size relative to the
    // image.
    scale = map != nullptr ? (float) std::max(map->width, map->height) / 1024.0f : 1.0f;
}

float SxMaterial::textureHeightAt(float x, float y, int imageWidth, int imageHeight) const noexcept
{
    if (texture == nullptr || ! texture->isValid())
        return 0.0f;
    if (textureDisplacement != 0.0f && heightMap != nullptr)
        displacePointByHeight(x, y, *heightMap, textureDisplacement);

    const float textureWidth = (float) texture->width, textureHeight = (float) texture->height;
    float tx, ty;
    if (tileTexture)
    {
        const float step = textureScale * scale;
        // Written as a negation so that not-a-number is turned away along with zero and negative
        // steps, before the divisions below.
        if (! (step > 0.0f))
            return 0.0f;
        // With step 2, a texture 100 wide, x 250 and no offset, 125 wraps to 25.
        tx = std::fmod((x + textureOffsetX) / step, textureWidth);
        ty = std::fmod((y + textureOffsetY) / step, textureHeight);
    }
    else
    {
        if (imageWidth <= 0 || imageHeight <= 0)
            return 0.0f;
        tx = textureWidth / (float) imageWidth * x;
        ty = textureHeight / (float) imageHeight * y;
    }
    uint8_t value = 0;
    texture->sample(&value, textureCoordinateWithin(tx, textureWidth), textureCoordinateWithin(ty, textureHeight),
                    SxMaskSample::bilinear);
    const float relief = reducedTextureRelief ? 1.0f : 1.35f;
    // A texture value of 255 at strength 1 gives about 1.03, or 0.765 with reduced relief.
    return relief * 0.03f * (float) value * textureStrength * 0.1f;
}

void displacePointByHeight(float& x, float& y, const FloatPlane& plane, float amount) noexcept
{
    if (! plane.isValid() || ! std::isfinite(x) || ! std::isfinite(y))
        return;
    const float hw = (float) plane.width * 0.5f, hh = (float) plane.height * 0.5f;
    const int column = (int) std::clamp(x, 0.0f, (float) (plane.width - 1));
    const int row = (int) std::clamp(y, 0.0f, (float) (plane.height - 1));
    const float h = plane.data[(size_t) row * (size_t) plane.width + (size_t) column];
    // Adding the half size back after subtracting it can round differently from plain x, so
    // shortening the expression may change results slightly.
    float moved[2] = { ((x - hw) + hw) - ((x - hw) / hw) * h * 2.75f * amount,
                       ((y - hh) + hh) - ((y - hh) / hh) * h * 2.75f * amount };
    const int sizes[2] = { plane.width, plane.height };
    for (int axis = 0; axis < 2; ++axis)
    {
        if (moved[axis] < 0.0f)
            moved[axis] = 0.0f;
        else if (moved[axis] >= (float) sizes[axis])
            moved[axis] = (float) (sizes[axis] - 1);
    }
    // A height or amount that is not a number leaves the point.
    if (! std::isnan(moved[0]) && ! std::isnan(moved[1]))
    {
        x = moved[0];
        y = moved[1];
    }
}
