#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's dark combo box without a button face, and its pop-up list, which
// can show each font name in its own font. One instance per combo box.
class SxComboBoxLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxComboBoxLookAndFeel() = default;

    void setFontPreview(bool shouldPreview) noexcept { fontPreview = shouldPreview; }
    bool isFontPreview() const noexcept { return fontPreview; }

    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
    // The colour of the combo's text label: the combo's own text colour. The
    // framework gives the label this colour whenever the combo's look changes.
    virtual juce::Colour getComboBoxTextColour(juce::ComboBox& box);
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    // The font a pop-up item is drawn in: with font preview on, the installed
    // font named by the text (the default font when none is), its height
    // limited to the item height / 1.3; otherwise the pop-up font.
    juce::Font getItemFont(const juce::String& text, int itemHeight);

private:
    bool fontPreview = false;
};

// The system's installed fonts, one per family at its default height, listed
// once per process on first use.
const juce::Array<juce::Font>& sxGetInstalledFonts();
