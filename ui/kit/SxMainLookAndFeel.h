#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The frame's look and the process's default look: dark tooltips, the kit's
// pop-up menu items, the framework's alert boxes in the panels' colours with
// the application picture as their icon, and an alert sound that only sounds
// while the frame has a panel open modally. Everything else is the
// framework's V2 drawing.
class SxMainLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxMainLookAndFeel();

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

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;

    // Where an alert box's icon goes: inside the column the framework's
    // layout keeps free left of the text.
    static juce::Rectangle<int> alertIconArea(const juce::Rectangle<int>& textArea);

    // The framework's alert layout keeps this many pixels left of the text
    // for the icon.
    static constexpr int alertIconColumn = 80;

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
