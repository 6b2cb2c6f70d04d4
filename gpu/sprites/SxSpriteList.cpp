/*
 * Saves a list of sprites as text under one property key and rebuilds it from there. Each record
 * follows its class name, which decides the object created to read it, and saving and loading must
 * keep the same field order. Loading hands the stored version to each sprite, so that it can read
 * its record by the layout of that version.
 */
#include "gpu/sprites/SxSpriteList.h"

#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"

#include <algorithm>

namespace sxSpriteListParts
{
    // The fewest bytes one sprite takes in a block: an empty class name and
    // the record of the oldest version (nine floats, colour1, seven floats).
    constexpr int64_t smallestStoredSprite = 1 + 9 * 4 + 4 * 4 + 7 * 4;

    // Any other name gives a plain Sprite, so a new sprite class has to be added here to be
    // restored as itself.
    std::unique_ptr<Sprite> makeSpriteOfClass(const juce::String& className)
    {
        if (className == "Sprite3Color")
            return std::make_unique<Sprite3Color>();
        return std::make_unique<Sprite>();
    }
}

void SxSpriteList::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    juce::MemoryOutputStream out;
    out.writeInt(blockVersion);
    out.writeString(name);
    out.writeFloat(parameter1);
    out.writeFloat(parameter2);
    out.writeFloat(parameter3);
    out.writeInt(flag ? 1 : 0);
    out.writeInt((int) sprites.size());
    for (const auto& sprite : sprites)
    {
        out.writeString(sprite->getClassName());
        sprite->writeToStream(out, blockVersion);
    }
    set.setString(key, out.getMemoryBlock().toBase64Encoding());
}

void SxSpriteList::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    using namespace sxSpriteListParts;
    // Pointers handed out earlier by getSpritePointers dangle from here on.
    sprites.clear();
    const juce::String text = set.getValue(key);
    juce::MemoryBlock block;
    if (text.isEmpty() || ! SxUntrustedText::readMemoryBlock(text, block))
        return;

    // The stream reads the block in place, so the block has to outlive it.
    juce::MemoryInputStream in(block, false);
    const int version = in.readInt();
    name = SxUntrustedText::readString(in);
    parameter1 = in.readFloat();
    parameter2 = in.readFloat();
    parameter3 = in.readFloat();
    flag = in.readInt() != 0;
    const int stored = in.readInt();
    // An upper limit, since real records may be longer: 200 bytes left allow at most 2 sprites of
    // 81 bytes, and a negative count becomes 0.
    const int64_t count = std::clamp<int64_t>(stored, 0, in.getNumBytesRemaining() / smallestStoredSprite);
    sprites.reserve((size_t) count);
    for (int64_t i = 0; i < count; ++i)
    {
        auto sprite = makeSpriteOfClass(SxUntrustedText::readString(in));
        sprite->readFromStream(in, version);
        sprites.push_back(std::move(sprite));
    }
}

SpritePointers SxSpriteList::getSpritePointers() const
{
    SpritePointers pointers;
    pointers.reserve(sprites.size());
    for (const auto& sprite : sprites)
        pointers.push_back(sprite.get());
    return pointers;
}
