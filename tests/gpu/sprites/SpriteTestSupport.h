/*
 * Builds the small sheets, texts and sprites that the sprite tests share. Frames described as
 * FrameKeys become a plist text that a sheet can load, while makeWhiteSheet and makeSprite skip
 * the text and set up a drawable pair directly.
 */
#pragma once

#include "../GpuTestSupport.h"

#include "gpu/sprites/Sprite.h"
#include "gpu/sprites/SpriteRenderer.h"
#include "gpu/sprites/SpriteSheet.h"
#include "gpu/sprites/SpriteSheetList.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <memory>

namespace spriteTest
{
    constexpr uint32_t opaqueWhite = 0xffffffffu;

    // A sheet text of the frames (x, y, width, height), numbered from 1.
    struct FrameKeys
    {
        const char* name;
        float x, y, width, height;
    };

    inline juce::String sheetText(std::initializer_list<FrameKeys> frames)
    {
        SxPropertySet set;
        set.setInt("count", (int) frames.size());
        int n = 1;
        for (const FrameKeys& f : frames)
        {
            // Keys take the form "1_x", "2_width", with the number starting at 1, although the
            // sheet counts the loaded frames from 0.
            const juce::String prefix = juce::String(n++) + "_";
            set.setString(prefix + "name", f.name);
            set.setFloat(prefix + "x", f.x);
            set.setFloat(prefix + "y", f.y);
            set.setFloat(prefix + "width", f.width);
            set.setFloat(prefix + "height", f.height);
        }
        return set.toPlistXml()->toString();
    }

    // The sheet the renderer tests draw with: one opaque white 16 x 16 frame,
    // so that a sprite covers exactly the pixels its quad covers.
    inline std::unique_ptr<SpriteSheet> makeWhiteSheet()
    {
        auto sheet = std::make_unique<SpriteSheet>();
        auto* image = new SxImageRgbaBytes(16, 16);
        // White has the same value in all four bytes, so the byte order the sheet converts to
        // makes no difference.
        image->fill(opaqueWhite);
        sheet->setImage(image, true);
        SpriteFrame frame;
        frame.name = "white";
        frame.right = frame.bottom = 15.0f;
        sheet->addFrame(frame, 0);
        return sheet;
    }

    inline std::unique_ptr<Sprite> makeSprite(const SpriteSheet& sheet, float x, float y, float width, float height,
                                              uint32_t colour = opaqueWhite)
    {
        auto sprite = std::make_unique<Sprite>();
        sprite->setPosition(x, y);
        sprite->setSize(width, height);
        // A new sprite is opaque black, so the colour has to be set for it to show the white frame
        // unchanged.
        sprite->colour1 = colour;
        sprite->setFrame(sheet, 0);
        return sprite;
    }

    // Reads the first of a pixel's four bytes, which is alpha only while the image is in A, R, G,
    // B order; after a sheet's conversion it would be red. No range check is made on x or y.
    inline uint8_t alphaAt(const SxImageRgbaBytes& image, int x, int y) { return image.getRow(y)[x * 4]; }

    inline bool rectContains(const SxRect& outer, const SxRect& inner)
    {
        // Shared edges count as inside, so a rectangle contains itself.
        return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right
               && outer.bottom >= inner.bottom;
    }
}
