// The stored forms of the sprite brushes: the bytes as a sprite list block
// (and, as they are, as the block's memory-block text), read and written
// back, and as a sprite sheet text over a small atlas whose frames are then
// measured and copied.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "gpu/sprites/SpriteSheet.h"
#include "gpu/sprites/SxSpriteList.h"

SX_FUZZ_TARGET(sprite_data)
{
    SxFuzz::initialiseOnce();
    const juce::String text = SxUntrustedText::fromBytes(data, size);
    SxPropertySet set;
    set.setString("block", juce::MemoryBlock(data, size).toBase64Encoding());
    set.setString("text", text);

    for (const char* key : { "block", "text" })
    {
        SxSpriteList list;
        list.loadFromPropertySet(set, key);
        for (const auto& sprite : list.sprites)
            sprite->scale(0.5f);
        list.saveToPropertySet(set, "saved");
    }

    SpriteSheet sheet;
    auto* atlas = new SxImageRgbaBytes(16, 8);
    atlas->fill(0x80402010u);
    sheet.loadFromPlistText(atlas, text, 0.5f);
    float coords[8];
    for (int n = 0; n < sheet.getNumFrames() && n < 64; ++n)
    {
        sheet.getTexCoords(n, coords);
        sheet.fitFrameSize(n, 10.0f, 10.0f);
        if (SxImageRgbaBytes* copy = sheet.copyFrameImage(n))
            copy->release();
    }
    sheet.smallestFittedSide(10.0f, 10.0f);
    sheet.scaleFrames(32.0f, 4.0f);
    return 0;
}
