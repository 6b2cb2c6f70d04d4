#pragma once

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// The surface of relief-lit paper: how shiny it is, a paper texture adding
// fine relief, and images mixed in along the surface normal. The material
// owns nothing: the caller keeps the height map, images and texture alive
// while it is used, and sets the public fields directly.
class SxMaterial
{
public:
    SxMaterial();
    virtual ~SxMaterial() = default;

    // Stores the map (or null) and the flag, and derives the highlight from
    // the roughness: exponent (((1 - (0.65 r + 0.2)) + 0.1) x 10) squared,
    // multiplier (1 - 0.75 r) x 2 + 1; scale = the map's larger side / 1024,
    // 1 without a map.
    void setHeightMap(const FloatPlane* map, bool reduceTextureRelief) noexcept;

    // The height the paper texture adds at an image position of an image of
    // imageWidth x imageHeight: the texture sampled bilinearly, tiled at
    // textureScale x scale or stretched over the image, times
    // (1 or 1.35) x 0.03 x textureStrength x 0.1. Without a texture, or with
    // a scale, image size or texture size that cannot place it, 0.
    float textureHeightAt(float x, float y, int imageWidth, int imageHeight) const noexcept;

    bool reducedTextureRelief = false;
    float specularStrength = 0.15f;
    float roughness = 0.75f;
    float reflectionMix = 0.2f;
    float refraction = 0.0f;
    float textureStrength = 0.3f;
    float textureScale = 0.5f;
    float textureOffsetX = 0.0f;
    float textureOffsetY = 0.0f;
    bool tileTexture = false;
    float nearReflectionMix = 0.0f;
    float textureDisplacement = 0.0f;
    const FloatPlane* heightMap = nullptr;
    const SxImageRgbaBytes* reflectionImage = nullptr;
    const SxImageRgbaBytes* nearReflectionImage = nullptr;
    const SxImageAlphaByte* texture = nullptr;
    float scale = 1.0f;
    float specularMultiplier = 0.0f;
    float specularExponent;
};

// Moves an image position toward (positive height) or away from the plane's
// centre in proportion to its distance from it:
// x' = x - ((x - W/2) / (W/2)) x h x 2.75 x amount, y likewise, h the sample
// under the truncated, clamped position; the result is held inside the
// plane. An empty plane or a position that is not a number leaves it.
void displacePointByHeight(float& x, float& y, const FloatPlane& plane, float amount) noexcept;
