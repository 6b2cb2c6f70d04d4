#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AddonFrame;
class Layer;
class SxBrushTool;
class SxSlider;
class SxTool;

// The range of every brush add-on's brush size, in pixels.
constexpr float addonMinimumBrushSize = 5.0f;
constexpr float addonMaximumBrushSize = 250.0f;

// The brush options the mask and point-list brush add-ons put into each of
// their tools' option panels ("toolUIComponent"): "Brush Size:" with the
// "manualBrushSizeSlider" (over the range above, showing size), then "Mask:" with the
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
void deleteAddonTool(AddonFrame& frame, Layer* owner, SxTool* tool);

// The size after a '[' (down) or ']' (up) key within the size slider's
// range, a step of a tenth of its maximum (truncated: 25 for 5 to 250);
// false for other keys and when the size already sits at the end it would
// move towards.
bool stepAddonBrushSizeForKey(const juce::KeyPress& key, float& size, SxSlider& sizeSlider);
// Each existing slider shows the size without telling its listeners.
void showAddonBrushSize(std::initializer_list<SxSlider*> sliders, float size);
// stepAddonBrushSizeForKey within the first slider's range, the size then
// shown on both sliders; false without a first slider or when the key did
// not step the size.
bool stepAddonBrushSizeOnSliders(const juce::KeyPress& key, float& size, SxSlider* first, SxSlider* second);

// Each existing tool of the list (null entries are passed over) takes the
// brush size.
void setAddonToolsBrushSize(std::initializer_list<SxBrushTool*> tools, float size);

// Rebuilds the cursor of the first active tool of the list (null entries
// are passed over); nothing when none is active.
void updateActiveAddonToolCursor(std::initializer_list<SxTool*> tools);

// The key's character, letters in upper case ('b' and 'B' are both 'B').
int addonKeyCharacter(const juce::KeyPress& key) noexcept;
