#pragma once

#include <juce_graphics/juce_graphics.h>

class Layer;

// A named list of effect prototypes with an icon. The prototypes are not
// owned; they live for the whole run.
struct SxEffectGroup
{
    juce::Array<Layer*> effects;
    juce::String name;
    juce::Image icon;
};
