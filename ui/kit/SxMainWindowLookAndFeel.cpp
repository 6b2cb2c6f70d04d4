/*
 * Paints bubbles, popup menus and the menu bar from four fixed colours. Menu items are handed to
 * the shared item painter with a style filled in here, while the scroll arrows go back to the V2
 * drawing. An open or hovered bar title is filled with the menu background colour, so it matches
 * the menu that drops from it.
 */
#include "ui/kit/SxMainWindowLookAndFeel.h"

#include "ui/kit/SxPopupMenuItemPainter.h"

const juce::Colour SxMainWindowLookAndFeel::menuBackground(64, 64, 64);
const juce::Colour SxMainWindowLookAndFeel::menuHighlight(94, 94, 94);
const juce::Colour SxMainWindowLookAndFeel::menuText(245, 245, 245);
const juce::Colour SxMainWindowLookAndFeel::menuBarBackground(40, 40, 40);

void SxMainWindowLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                         const juce::Rectangle<float>& body)
{
    const juce::Rectangle<float> tipArea(tip.x, tip.y, 1.0f, 1.0f);
    // The area the bubble may cover has to include the tip. A body of 100 x 40 at (0, 0) with its
    // tip at (50, 60) gives an area of 100 x 61.
    const auto area = body.isEmpty() ? tipArea : body.getUnion(tipArea);
    // The arrow's base is at most 15 wide and at most a fifth of either side, so a small body is
    // not swamped by it: 100 x 40 gives min(15, 20, 8) = 8.
    const float arrowBase = juce::jmin(15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f);

    juce::Path bubble;
    bubble.addBubble(body.reduced(0.5f), area, tip, 5.0f, arrowBase);

    g.setColour(juce::Colour(58, 58, 58));
    g.fillPath(bubble);
    // Stroked after the fill, because the line is centred on the path and its inner half would
    // otherwise be painted over.
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.strokePath(bubble, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void SxMainWindowLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.setOpacity(1.0f);
    g.fillAll(menuBackground);
}

void SxMainWindowLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                                bool hasSubMenu, const juce::String& text,
                                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                const juce::Colour* textColour)
{
    SxPopupMenuItemStyle style;
    // The highlight covers the whole item, and the text colour is fixed to menuText through the
    // style; the caller's textColour is still passed along.
    style.fillWholeItemWhenHighlighted = true;
    style.highlightFill = menuHighlight;
    style.useFixedTextColour = true;
    style.fixedTextColour = menuText;
    sxDrawPopupMenuItem(*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                        shortcutKeyText, icon, textColour, style);
}

void SxMainWindowLookAndFeel::drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height,
                                                       bool isScrollUpArrow)
{
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow(g, width, height, isScrollUpArrow);
}

void SxMainWindowLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.setOpacity(1.0f);
    g.fillAll(menuBarBackground);
}

void SxMainWindowLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                              const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                              bool, juce::MenuBarComponent& menuBar)
{
    if (menuBar.isEnabled())
    {
        if (isMenuOpen || isMouseOverItem)
        {
            g.setColour(menuBackground);
            g.fillRect(0, 0, width, height);
        }
        // Must follow the fill above, which leaves menuBackground as the current colour; the title
        // would otherwise vanish into its own highlight.
        g.setColour(menuText);
    }
    else
    {
        // A disabled bar draws no highlight and fades the popup menu text colour to half its
        // alpha.
        g.setColour(menuBar.findColour(juce::PopupMenu::textColourId).withMultipliedAlpha(0.5f));
    }

    g.setFont(getMenuBarFont(menuBar, itemIndex, itemText));
    // One line, squeezed to no less than 70 % of its width when the title is too long for the
    // item.
    g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}
