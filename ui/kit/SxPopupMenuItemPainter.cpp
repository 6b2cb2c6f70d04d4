/*
 * Draws one pop-up menu item, either a separator or a full row. A row is painted back to front:
 * highlight, icon or tick, text, shortcut, sub-menu arrow. The text colour is settled right after
 * the highlight and stays the current colour of the graphics context, so tick, text, shortcut and
 * arrow share it. The item's height sets the left margin and caps the text font, while the look
 * supplies the font, the tick shape and the default colours.
 */
#include "ui/kit/SxPopupMenuItemPainter.h"

namespace
{
    // In an item 100 wide and 10 high at the origin, both lines run from x 5.5 to 94.5, the dark
    // one at y 5 and the light one at y 6.
    void drawSeparator(juce::Graphics& g, const juce::Rectangle<int>& area)
    {
        const float left = (float) area.getX() + 5.5f;
        const float right = (float) area.getRight() - 5.5f;
        const float halfHeight = (float) area.getY() + (float) area.getHeight() / 2.0f;
        g.setColour(juce::Colour(0x33000000));
        g.drawLine(left, halfHeight, right, halfHeight);
        g.setColour(juce::Colour(0x66ffffff));
        g.drawLine(left, halfHeight + 1.0f, right, halfHeight + 1.0f);
    }
}

void sxDrawPopupMenuItem(juce::LookAndFeel_V2& look, juce::Graphics& g, const juce::Rectangle<int>& area,
                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                         const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                         const juce::Colour* textColourToUse, const SxPopupMenuItemStyle& style)
{
    if (isSeparator)
    {
        drawSeparator(g, area);
        return;
    }

    const int x = area.getX();
    const int y = area.getY();
    const int width = area.getWidth();
    const int height = area.getHeight();
    const float halfHeight = (float) height / 2.0f;

    auto colour = textColourToUse != nullptr ? *textColourToUse : look.findColour(juce::PopupMenu::textColourId);
    if (isHighlighted)
    {
        if (style.fillWholeItemWhenHighlighted)
        {
            g.setColour(style.highlightFill);
            // The border is far thicker than a menu row is high, so its edges meet and the whole
            // item is filled.
            g.drawRect(area, 200);
        }
        else
        {
            g.setColour(look.findColour(juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect(x + 1, y + 1, width - 2, height - 2);
        }
        colour = look.findColour(juce::PopupMenu::highlightedTextColourId);
    }
    // Checked after the highlight, so the fixed colour wins over the caller's colour and the
    // highlighted one.
    if (style.useFixedTextColour)
        colour = style.fixedTextColour;

    g.setColour(colour);
    // Must follow setColour, which would bring back the colour's own alpha. The icon is drawn at
    // its own opacity of 1.0.
    if (! isActive)
        g.setOpacity(0.3f);

    auto font = look.getPopupMenuFont();
    // An item 26 high allows a font height of 20; smaller fonts stay as they are.
    const float maxFontHeight = (float) height / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    g.setFont(font);

    // A height of 20 gives 25. The text starts there with or without an icon or tick, so rows of
    // equal height line up.
    const int leftBorder = (height * 5) / 4;

    if (icon != nullptr)
    {
        // An item of 200 x 20 has an inner size of 198 x 18, which gives an icon area of 16 x 12.
        // Smaller icons are centred in it, not enlarged.
        const int innerWidth = juce::jmax(width - 2, 0);
        const int innerHeight = juce::jmax(height - 2, 0);
        const juce::Rectangle<float> iconArea((float) (x + 4), (float) (y + 4),
                                              (float) juce::jmax(0, juce::jmin(innerWidth, innerHeight * 5 / 4) - 6),
                                              (float) juce::jmax(0, innerHeight - 6));
        icon->drawWithin(g, iconArea,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const float ascent = font.getAscent();
        const juce::Rectangle<float> tickArea((float) x + 2.0f, (float) y + halfHeight - ascent / 2.0f,
                                              (float) (leftBorder - 4), ascent);
        auto tick = look.getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(tickArea, true));
    }

    g.drawFittedText(text, x + leftBorder, y, width - leftBorder - 4, height, juce::Justification::centredLeft, 1,
                     0.7f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, x + leftBorder, y, width - leftBorder - 8, height,
                   juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        // Uses the look's menu font again, not the capped one, so a low item does not shrink the
        // arrow.
        const float arrowHeight = 0.6f * look.getPopupMenuFont().getAscent();
        const float arrowX = (float) x + (float) width - (float) height * 0.6f;
        const float centreY = (float) y + halfHeight;
        juce::Path arrow;
        arrow.addTriangle(arrowX, centreY - arrowHeight / 2.0f, arrowX, centreY + arrowHeight / 2.0f,
                          arrowX + arrowHeight * 0.6f, centreY);
        g.fillPath(arrow);
    }
}
