#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pieces of the framed slide-in panels (image lists, layout panels): the
// three tile strips of the frame, its three insets, stretched pictures and
// the title label.

// A picture stretched over the component, taking no clicks.
juce::ImageComponent* addStretchedImage(juce::Component& parent, const juce::Image& image, const juce::String& name = {});
// "presetEffectTitleLabel": 14 point, light, centred, at the bounds expression.
juce::Label* addTitleLabel(juce::Component& parent, const juce::String& text, const juce::String& boundsText);

// The top, middle and bottom tile strips, reaching extraWidth beyond the
// host's right edge.
void addFrameTiles(juce::Component& host, int extraWidth);

enum class FrameInset
{
    top,
    centre,
    bottom
};
// "topInsetImgComp", "centerInsetImgComp" or "bottomInsetImgComp" at the bounds expression.
void addFrameInset(juce::Component& host, FrameInset inset, const juce::String& boundsText);
