#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The system's packed colour: a 32-bit value whose bytes in memory are alpha,
// red, green, blue, the order of the raster pixels (alpha in bits 0-7, red in
// 8-15, green in 16-23, blue in 24-31).
inline uint32_t sxPackColour(juce::uint8 alpha, juce::uint8 red, juce::uint8 green, juce::uint8 blue) noexcept
{
    return (uint32_t) alpha | ((uint32_t) red << 8) | ((uint32_t) green << 16) | ((uint32_t) blue << 24);
}

inline uint32_t sxPackColour(juce::Colour colour) noexcept
{
    return sxPackColour(colour.getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue());
}

inline juce::Colour sxUnpackColour(uint32_t packed) noexcept
{
    return juce::Colour((juce::uint8) ((packed >> 8) & 0xff), (juce::uint8) ((packed >> 16) & 0xff),
                        (juce::uint8) ((packed >> 24) & 0xff), (juce::uint8) (packed & 0xff));
}
