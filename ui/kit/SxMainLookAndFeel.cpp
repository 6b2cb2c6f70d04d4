#include "ui/kit/SxMainLookAndFeel.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxPopupMenuItemPainter.h"

namespace
{
    SxMainLookAndFeel::AlertSound& alertSound()
    {
        static SxMainLookAndFeel::AlertSound sound;
        return sound;
    }

    const juce::Colour tooltipBackground(66, 66, 66);
}

SxMainLookAndFeel& getSharedMainLookAndFeel()
{
    // Never deleted: the framework keeps it as the default look to the end.
    static auto* look = new SxMainLookAndFeel();
    return *look;
}

void SxMainLookAndFeel::setAlertSound(AlertSound sound) { alertSound() = std::move(sound); }

void SxMainLookAndFeel::playAlertSound()
{
    auto* frame = getRegisteredFrame();
    if (frame == nullptr || ! frame->isPanelModal())
        return;

    if (auto& sound = alertSound())
        sound();
    else
        juce::LookAndFeel_V2::playAlertSound();
}

void SxMainLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    juce::LookAndFeel_V2::drawPopupMenuBackground(g, width, height);
}

void SxMainLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    sxDrawPopupMenuItem(*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                        shortcutKeyText, icon, textColour, SxPopupMenuItemStyle());
}

void SxMainLookAndFeel::drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow(g, width, height, isScrollUpArrow);
}

void SxMainLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                                              juce::MenuBarComponent& menuBar)
{
    juce::LookAndFeel_V2::drawMenuBarBackground(g, width, height, isMouseOverBar, menuBar);
}

void SxMainLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                        const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                        bool isMouseOverBar, juce::MenuBarComponent& menuBar)
{
    juce::LookAndFeel_V2::drawMenuBarItem(g, width, height, itemIndex, itemText, isMouseOverItem, isMenuOpen,
                                          isMouseOverBar, menuBar);
}

juce::TextLayout SxMainLookAndFeel::layoutTooltipText(const juce::String& tipText, juce::Colour colour)
{
    juce::AttributedString text;
    text.setJustification(juce::Justification::left);
    text.append(tipText, juce::Font(tooltipFontHeight, juce::Font::bold), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(text, tooltipMaxWidth);
    return layout;
}

void SxMainLookAndFeel::getTooltipSize(const juce::String& tipText, int& width, int& height)
{
    const auto layout = layoutTooltipText(tipText, juce::Colours::black);
    width = (int) (layout.getWidth() + 8.0f);
    height = (int) (layout.getHeight() + 8.0f);
}

juce::Rectangle<int> SxMainLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    int width = 0, height = 0;
    getTooltipSize(tipText, width, height);

    // Below and to the right of the pointer, or on the other side of it when
    // the pointer is past the middle of the area, so the tip stays in view.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - 12 : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - height - 6 : screenPos.y + 6;
    return juce::Rectangle<int>(x, y, width, height).constrainedWithin(parentArea);
}

void SxMainLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setOpacity(1.0f);
    g.fillAll(tooltipBackground);
    g.setColour(juce::Colours::white);
    g.drawRect(0, 0, width, height, 1);
    layoutTooltipText(text, juce::Colours::white)
        .draw(g, juce::Rectangle<float>(4.0f, 3.0f, (float) width, (float) height));
}
