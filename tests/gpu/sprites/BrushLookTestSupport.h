#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "gpu/sprites/Sprite.h"
#include "gpu/sprites/SpriteRenderer.h"
#include "gpu/sprites/SpriteSheet.h"
#include "gpu/sprites/SpriteSheetList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Fixtures of the brush-look and brush-mask tests: sheets made in memory,
// canvas masks, sprites and the GL state the tests read back.
namespace BrushLookTest
{
    // Packed colour from bytes (alpha in bits 0-7, then red, green, blue).
    constexpr uint32_t packed(uint8_t r, uint8_t g, uint8_t b, uint8_t a) noexcept
    {
        return ((uint32_t) b << 24) | ((uint32_t) g << 16) | ((uint32_t) r << 8) | a;
    }

    // A sheet of one frame covering a width x height image of one colour.
    std::unique_ptr<SpriteSheet> makeSolidSheet(int width, int height, uint32_t colour);
    // A sheet of frames side x side laid side by side, each its own colour.
    std::unique_ptr<SpriteSheet> makeStripSheet(int side, const std::vector<uint32_t>& colours);

    SpriteSheetList sheetListOf(SpriteSheet& sheet);
    SxOwned<SxImageAlphaByte> makeFlatCanvas(int side, uint8_t value);
    SxOwned<SxImageRgbaBytes> makeImage(int width, int height, uint32_t colour = 0);
    // Opaque grey rising from low at the left to high at the right.
    SxOwned<SxImageRgbaBytes> makeGreyRamp(int width, int height, int low = 0, int high = 255);

    template <typename SpriteType = Sprite>
    std::unique_ptr<SpriteType> makeSprite(const SpriteSheet& sheet, float x, float y, float w, float h,
                                           uint32_t colour = packed(255, 255, 255, 255), float opacity = 1.0f)
    {
        auto sprite = std::make_unique<SpriteType>();
        sprite->setFrame(sheet, 0);
        sprite->setPosition(x, y);
        sprite->setSize(w, h);
        sprite->colour1 = colour;
        sprite->setOpacity(opacity);
        return sprite;
    }

    // One complete begin-and-finish draw of the sprites into a new
    // transparent image (useGreyScale 1); null when the draw fails.
    SxOwned<SxImageRgbaBytes> drawLookOnce(SpriteRenderer& renderer, const SpritePointers& sprites, int width = 64,
                                       int height = 64);

    // Channel bytes of the pixel: alpha, red, green, blue.
    std::array<int, 4> lookPixelAt(const SxImageRgbaBytes& image, int x, int y);

    // Lowers the sprite renderers' tile limit for its lifetime: the limit is
    // read from the context (start-up's value set aside) with the override.
    class ScopedTileLimit
    {
    public:
        explicit ScopedTileLimit(int limit);
        ~ScopedTileLimit();

    private:
        int startUpLimit;
    };

    // Values of a float uniform of the renderer's program (context current).
    std::vector<float> uniformFloats(const SpriteRenderer& renderer, const char* name, int count);
    int uniformInt(const SpriteRenderer& renderer, const char* name);
    bool isTexture(GLuint name);
}
