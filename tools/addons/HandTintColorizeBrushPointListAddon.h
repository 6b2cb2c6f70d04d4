#pragma once

#include "tools/addons/HandTintBrushPointListAddon.h"

// The hand-tint add-on whose brush paints with the picture's own colours:
// its paint strokes carry style 2 and it shows no colour picker.
class HandTintColorizeBrushPointListAddon : public HandTintBrushPointListAddon
{
public:
    static constexpr int colorizeStyle = 2;

    using HandTintBrushPointListAddon::HandTintBrushPointListAddon;

    int paintStrokeStyle() const override { return colorizeStyle; }

protected:
    juce::String paintToolArt() const override { return "icon_Mtab_brush_orig"; }
    juce::String paintToolTooltip() const override { return "Paint using the original color : keyboard ( B )"; }
};
