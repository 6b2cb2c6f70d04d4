#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pop-up menu item drawing shared by the two main looks. They differ only
// in how a highlighted item is filled and in which colour the text goes.
struct SxPopupMenuItemStyle
{
    // Fills the whole item (not inset by 1 px) in this colour when set.
    juce::Colour highlightFill;
    bool fillWholeItemWhenHighlighted = false;
    // Draws text, shortcut, tick and arrow in this colour whatever the item
    // and its highlight say, when set.
    bool useFixedTextColour = false;
    juce::Colour fixedTextColour;
};

void sxDrawPopupMenuItem(juce::LookAndFeel_V2& look, juce::Graphics& g, const juce::Rectangle<int>& area,
                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                         const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                         const juce::Colour* textColourToUse, const SxPopupMenuItemStyle& style);
