#pragma once

#include <juce_graphics/juce_graphics.h>

// Embedded interface art as a framework image, decoded once and then kept in
// the framework's image cache under the art's name. An unknown name or art
// that does not decode gives the null image.
juce::Image sxGetInterfaceArt(const juce::String& name);

// The embedded application picture ("icon_png"); the null image when missing.
juce::Image sxApplicationIcon();

// How many times art has been decoded so far (each successful decode counts).
int sxInterfaceArtDecodeCount() noexcept;
