#pragma once

#include <juce_core/juce_core.h>

#include <map>

// GL locations of one sprite draw by key: "a_pos" and "a_tc" (attribute
// indices of "a_position" and "a_tex_coords"), "u_model_matrix" (the uniform
// "u_model_mat"), and "u_brushTexture", "u_color", "u_color2", "u_color3",
// "u_opacity", "u_pos", "u_options" (uniforms of the same names). Renderer
// variants add keys of their own.
using SpriteLocationMap = std::map<juce::String, int>;

// The location under key; -1 (which GL ignores) when the map has none.
inline int spriteLocation(const SpriteLocationMap& locations, const juce::String& key)
{
    const auto found = locations.find(key);
    return found == locations.end() ? -1 : found->second;
}
