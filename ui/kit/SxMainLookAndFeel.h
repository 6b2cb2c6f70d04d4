#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The frame's look and the process's default look: dark tooltips, the kit's
// pop-up menu items, and an alert sound that only sounds while the frame has
// a panel open modally. Everything else is the framework's V2 drawing.
class SxMainLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxMainLookAndFeel() = default;

    // Beeps (through the replaceable alert sound) only while the frame's
    // panel-modal flag is set.
    void playAlertSound() override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& menuBar) override;
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent& menuBar) override;

    // Width and height of a tip: its bold 13-px layout, at most 300 px wide
    // with balanced lines, plus 8 in each direction.
    virtual void getTooltipSize(const juce::String& tipText, int& width, int& height);
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

    // The tip text as the tooltip lays it out, in the given colour.
    static juce::TextLayout layoutTooltipText(const juce::String& tipText, juce::Colour colour);

    // Replaces the sound the alert plays (the system beep when empty).
    using AlertSound = std::function<void()>;
    static void setAlertSound(AlertSound sound);

    static constexpr float tooltipFontHeight = 13.0f;
    static constexpr float tooltipMaxWidth = 300.0f;
};

// The one look of the frame, created on first use and kept until the process
// ends (components hold plain pointers to it).
SxMainLookAndFeel& getSharedMainLookAndFeel();
