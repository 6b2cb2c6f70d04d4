/*
 * Declares a V2 look whose overrides paint mainly from shared constants instead of colour ids, so
 * setting the matching ids on an instance leaves most of this drawing unchanged. It adds no state
 * per instance.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark look of the main window, its menu bar and the menus opened from
// it, and of its bubble messages. Everything else is the framework's V2
// drawing.
class SxMainWindowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxMainWindowLookAndFeel() = default;

    // The arrow points at tip, which may lie outside body; both are in the coordinates being drawn
    // in.
    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    // Adds nothing to the V2 arrows; the constants below play no part in them.
    void drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& menuBar) override;
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent& menuBar) override;

    // Serves twice: behind the menus, and behind an open or hovered title in the menu bar.
    static const juce::Colour menuBackground;   // (64, 64, 64)
    static const juce::Colour menuHighlight;    // (94, 94, 94)
    static const juce::Colour menuText;         // (245, 245, 245)
    static const juce::Colour menuBarBackground; // (40, 40, 40)
};
