/*
 * Formats through std::to_chars, which ignores the locale, so no decimal comma gets into the GLSL
 * source.
 */
#include "gpu/filters/ShaderNumberText.h"

#include <charconv>

juce::String formatShaderFloat(float value)
{
    // The largest float needs 39 digits, a point, six decimals and a sign: 47 characters.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), (double) value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return juce::String(text, (size_t) (result.ptr - text));
}
