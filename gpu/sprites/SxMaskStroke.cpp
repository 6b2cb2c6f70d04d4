/*
 * Turns a mask stroke into a binary block or its text and back. Writer and reader share no field
 * table, so a change to the order or width of a value has to be made in both, and in the byte-size
 * constants.
 */
#include "gpu/sprites/SxMaskStroke.h"

#include "core/SxUntrustedText.h"

#include <algorithm>

void SxMaskStroke::writeToBlock(juce::MemoryBlock& block) const
{
    juce::MemoryOutputStream output(block, false);
    output.writeInt(blockVersion);
    output.writeInt(erase ? 1 : 0);
    output.writeInt((int) points.size());
    for (const auto& p : points)
    {
        output.writeFloat(p.x);
        output.writeFloat(p.y);
        output.writeFloat(p.size);
        output.writeFloat(p.angle);
        output.writeFloat(p.opacity);
    }
    // The stream may grow the block ahead of need; flushing trims it to the bytes written.
    output.flush();
}

juce::String SxMaskStroke::toBlockText() const
{
    juce::MemoryBlock block;
    writeToBlock(block);
    return block.toBase64Encoding();
}

SxMaskStroke SxMaskStroke::fromBlock(const juce::MemoryBlock& block)
{
    SxMaskStroke stroke;
    // Also keeps the unsigned subtraction below from wrapping round.
    if (block.getSize() < blockHeaderBytes)
        return stroke;

    juce::MemoryInputStream input(block, false);
    input.readInt();
    stroke.erase = input.readInt() != 0;
    const auto stated = (int64_t) input.readInt();
    const auto held = (int64_t) ((block.getSize() - blockHeaderBytes) / blockPointBytes);
    // Held before the resize, so a false count cannot force a huge allocation: 55 bytes leave 43
    // after the header, room for 2 points whatever is stated.
    const auto count = std::clamp(stated, (int64_t) 0, held);

    stroke.points.resize((size_t) count);
    for (auto& p : stroke.points)
    {
        p.x = input.readFloat();
        p.y = input.readFloat();
        p.size = input.readFloat();
        p.angle = input.readFloat();
        p.opacity = input.readFloat();
    }
    return stroke;
}

SxMaskStroke SxMaskStroke::fromBlockText(const juce::String& text)
{
    juce::MemoryBlock block;
    if (text.isEmpty() || !SxUntrustedText::readMemoryBlock(text, block))
        return {};
    return fromBlock(block);
}
