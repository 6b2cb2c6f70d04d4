/*
 * Checks the numbers a material derives from its roughness and height map, the relief height it
 * reads from a texture, and the shift of points by height. Expected values are worked out from the
 * formulas, with textures whose columns hold known bytes. Texture lookups and displacement meet in
 * one place: with a height map and a displacement set, the lookup point is moved first and the
 * texture is read at the new position.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SxMaterial, HeightMapSetsTheHighlightAndScale)
{
    struct Case
    {
        float roughness;
        int mapWidth, mapHeight;    // 0: no map
        float exponent, multiplier, scale;
    };
    // The exponent is (9 - 6.5 x roughness) squared and the multiplier 3 - 1.5 x roughness: 0.75
    // gives 4.125 squared = 17.015625 and 1.875. Scale is the longer side of the map over 1024, so
    // 1000 x 3072 gives 3, and it is 1 without a map.
    const Case cases[] = {
        { 0.0f, 512, 256, 81.0f, 3.0f, 0.5f },
        { 1.0f, 2048, 1024, 6.25f, 1.5f, 2.0f },
        { 0.75f, 1000, 3072, 17.015625f, 1.875f, 3.0f },
        { 0.75f, 0, 0, 17.015625f, 1.875f, 1.0f },
    };
    for (const Case& c : cases)
    {
        SxMaterial material;
        material.roughness = c.roughness;
        // A leftover scale that setHeightMap has to replace, with a map or without one.
        material.scale = 7.0f;
        FloatPlane map(c.mapWidth, c.mapHeight);
        material.setHeightMap(c.mapWidth > 0 ? &map : nullptr, true);
        EXPECT_FLOAT_EQ(material.specularExponent, c.exponent) << "roughness " << c.roughness;
        EXPECT_FLOAT_EQ(material.specularMultiplier, c.multiplier) << "roughness " << c.roughness;
        EXPECT_FLOAT_EQ(material.scale, c.scale) << c.mapWidth << " x " << c.mapHeight;
        EXPECT_TRUE(material.reducedTextureRelief);
        // The material holds the address it was given, so the plane has to outlive its use.
        EXPECT_EQ(material.heightMap, c.mapWidth > 0 ? &map : nullptr);
    }
    // A new material has the exponent already, but its multiplier stays 0 until setHeightMap is
    // called.
    const SxMaterial fresh;
    EXPECT_FLOAT_EQ(fresh.specularExponent, 17.015625f) << "the default roughness's exponent";
    EXPECT_FLOAT_EQ(fresh.specularMultiplier, 0.0f);
}

TEST(SxMaterial, TextureHeightSamplesTheTextureTiledOrStretched)
{
    // Columns 0..7 of the texture hold 0, 20, 40, ... 140.
    SxImageAlphaByte texture(8, 4);
    for (int y = 0; y < texture.height; ++y)
        for (int x = 0; x < texture.width; ++x)
            texture.getRowPointer(y)[x] = (uint8_t) (x * 20);
    // A texture byte of 60 gives 1.35 x 0.03 x 60 x 0.3 x 0.1 = 0.0729, or 0.054 with reduced
    // relief, where the factor 1.35 falls away.
    const auto heightOf = [](float v, bool reduced) { return (reduced ? 1.0f : 1.35f) * 0.03f * v * 0.3f * 0.1f; };

    struct Case
    {
        const char* name;
        bool tiled, reduced;
        float textureScale, offsetX, x;
        float expected;
    };
    // The cases with 60 all land on column 3: stretched, 6 x 8 / 16; at half scale, 1.5 / 0.5;
    // wrapped, 11 - 8. Stretching ignores the tile scale of 0.5. With offset -3, column 1 becomes
    // -2, which is held at 0 and not wrapped to 6.
    const Case cases[] = {
        { "stretched over 16 columns", false, false, 0.5f, 0.0f, 6.0f, heightOf(60.0f, false) },
        { "stretched, reduced relief", false, true, 0.5f, 0.0f, 6.0f, heightOf(60.0f, true) },
        { "tiled at half scale", true, false, 0.5f, 0.0f, 1.5f, heightOf(60.0f, false) },
        { "tiled, wraps round the texture", true, false, 1.0f, 0.0f, 11.0f, heightOf(60.0f, false) },
        { "a negative remainder is held at 0", true, false, 1.0f, -3.0f, 1.0f, heightOf(0.0f, false) },
        { "a tile scale of 0 places no texture", true, false, 0.0f, 0.0f, 3.0f, 0.0f },
        { "a negative tile scale places no texture", true, false, -1.0f, 0.0f, 3.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxMaterial material;
        material.texture = &texture;
        material.tileTexture = c.tiled;
        material.reducedTextureRelief = c.reduced;
        material.textureScale = c.textureScale;
        material.textureOffsetX = c.offsetX;
        EXPECT_NEAR(material.textureHeightAt(c.x, 1.0f, 16, 8), c.expected, 1e-6);
    }

    SxMaterial bare;
    EXPECT_FLOAT_EQ(bare.textureHeightAt(3.0f, 3.0f, 16, 8), 0.0f) << "no texture";
    SxImageAlphaByte empty;
    bare.texture = &empty;
    EXPECT_FLOAT_EQ(bare.textureHeightAt(3.0f, 3.0f, 16, 8), 0.0f) << "a texture of zero size";
    // The texture stays set on bare from here on, as the displaced lookup at the end is compared
    // with it.
    bare.texture = &texture;
    EXPECT_FLOAT_EQ(bare.textureHeightAt(3.0f, 3.0f, 0, 0), 0.0f) << "stretched over an image of zero size";
    EXPECT_FLOAT_EQ(bare.textureHeightAt(std::numeric_limits<float>::quiet_NaN(), 3.0f, 16, 8), 0.0f);

    // Displaced lookups: a height of 1 draws the right edge toward the centre.
    FloatPlane ones(16, 8);
    std::fill(ones.data, ones.data + 16 * 8, 1.0f);
    SxMaterial displaced;
    displaced.texture = &texture;
    displaced.heightMap = &ones;
    displaced.textureDisplacement = 0.5f;
    float x = 12.0f, y = 4.0f;
    // x moves by 4 / 8 x 2.75 x 0.5 = 0.6875 to 11.3125, while y is already at the centre.
    // Stretched, that reads the texture at 5.66 instead of 6.
    displacePointByHeight(x, y, ones, 0.5f);
    EXPECT_FLOAT_EQ(displaced.textureHeightAt(12.0f, 4.0f, 16, 8), bare.textureHeightAt(x, y, 16, 8));
}

TEST(SxMaterial, DisplacementMovesPointsByTheirDistanceFromTheCentre)
{
    FloatPlane heights(20, 10);
    std::fill(heights.data, heights.data + 200, 1.0f);
    struct Case
    {
        float x, y, amount;
        float expectedX, expectedY;
    };
    // The half sizes are 10 and 5. At x = 19 the shift is 0.9 x 2.75 = 2.475, so an amount of 1
    // gives 16.525, and -1 would give 21.475 and is held at 19.
    const Case cases[] = {
        { 10.0f, 5.0f, 1.0f, 10.0f, 5.0f },                                   // the centre stays
        { 19.0f, 5.0f, 1.0f, 19.0f - 2.75f * 9.0f / 10.0f, 5.0f },            // right edge, moved left
        { 10.0f, 0.0f, 0.5f, 10.0f, 0.0f + 0.5f * 2.75f },                    // top edge, moved down
        { 0.0f, 5.0f, -1.0f, 0.0f, 5.0f },                                    // pushed out, held at 0
        { 19.0f, 5.0f, -1.0f, 19.0f, 5.0f },                                  // pushed out, held at W - 1
        { 10.0f, 5.0f, std::numeric_limits<float>::quiet_NaN(), 10.0f, 5.0f }, // not a number: left
    };
    for (const Case& c : cases)
    {
        float x = c.x, y = c.y;
        displacePointByHeight(x, y, heights, c.amount);
        EXPECT_NEAR(x, c.expectedX, 1e-5) << c.x << ", " << c.y << " by " << c.amount;
        EXPECT_NEAR(y, c.expectedY, 1e-5) << c.x << ", " << c.y << " by " << c.amount;
    }

    float x = 3.0f, y = 4.0f;
    // An empty plane has no size to take a centre from and no height to read.
    displacePointByHeight(x, y, FloatPlane(), 1.0f);
    EXPECT_FLOAT_EQ(x, 3.0f) << "an empty plane leaves the point";
    EXPECT_FLOAT_EQ(y, 4.0f);
}
