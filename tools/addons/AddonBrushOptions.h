#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;
class SxSlider;
class SxTool;

// The brush options the mask and point-list brush add-ons put into each of
// their tools' option panels ("toolUIComponent"): "Brush Size:" with the
// "manualBrushSizeSlider" (5 to 250, showing size), then "Mask:" with the
// "Fill", "Clear" and "Invert" buttons, named with the suffix (1 for the
// brush-on tool's panel, 2 for the brush-off tool's). The slider and the
// buttons report to the owner layer. Answers the size slider; null when the
// tool has no option panel.
SxSlider* addAddonBrushOptions(SxTool& tool, int suffix, Layer& owner, float size, const juce::String& sizeTooltip);

// Names, places and describes an add-on's tool button.
void setUpAddonToolButton(SxTool& tool, const juce::String& boundsExpression, const juce::String& tooltip);

// Takes the tool out of the owner's tool list (when there is an owner), makes
// sure neither the frame nor the canvas keeps it as the current tool, and
// deletes it with its option panel.
void deleteAddonTool(Layer* owner, SxTool* tool);

// The size after a '[' (down) or ']' (up) step within minimum..maximum;
// false when the size already sits at the end it would move towards.
bool stepAddonBrushSize(float& size, bool up, float step, float minimum, float maximum) noexcept;
