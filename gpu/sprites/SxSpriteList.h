#pragma once

#include "gpu/sprites/Sprite.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class SxPropertySet;

// A named list of sprites kept in a property set as memory-block text.
//
// Block (little-endian): int32 version (258); the name, NUL-terminated UTF-8;
// parameter1 ... parameter3 (float); flag (int32 0 or 1); the sprite count
// (int32); then per sprite its class name ("Sprite" or "Sprite3Color"),
// NUL-terminated, and its stream record.
class SxSpriteList
{
public:
    static constexpr int blockVersion = 258;

    SxSpriteList() = default;
    SxSpriteList(const SxSpriteList&) = delete;
    SxSpriteList& operator=(const SxSpriteList&) = delete;

    // Stores the block under key.
    void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Deletes the sprites, then reads the block under key. An absent or empty
    // key (or text that is no memory block) leaves the list empty and the
    // other fields unchanged. The stored count is held to the records the
    // block can hold.
    void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    // The sprites in order, for a renderer draw; the list keeps them.
    SpritePointers getSpritePointers() const;

    std::vector<std::unique_ptr<Sprite>> sprites;
    juce::String name;
    bool flag = false;
    float parameter1 = 0.0f;
    float parameter2 = 0.0f;
    float parameter3 = 0.0f;
};
