/*
 * Paints the closed combo box and the parts of its pop-up list, and works out the row sizes and
 * fonts that both use. Combo and bubble colours are looked up on the component being drawn, pop-up
 * colours on this look itself. Row drawing asks getItemFont for its face, which either returns the
 * fixed pop-up font or searches the process-wide font list, depending on the preview flag, the
 * only state the class adds.
 */
#include "ui/kit/SxComboBoxLookAndFeel.h"

const juce::Array<juce::Font>& sxGetInstalledFonts()
{
    // The list is filled on the first call and kept until the process ends, so the returned
    // reference stays valid, but fonts installed later do not appear in it.
    static const juce::Array<juce::Font> fonts = [] {
        juce::Array<juce::Font> found;
        juce::Font::findFonts(found);
        return found;
    }();
    return fonts;
}

void SxComboBoxLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble,
                                       const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    // The tip gets a 1 by 1 area so that the union with the body contains it even on the right or
    // bottom edge; the path draws an arrow only when the tip lies inside that area.
    const juce::Rectangle<float> tipArea(tip.x, tip.y, 1.0f, 1.0f);
    const auto area = body.isEmpty() ? tipArea : body.getUnion(tipArea);
    const float arrowBase = juce::jmin(15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f);

    juce::Path path;
    path.addBubble(body.reduced(0.5f), area, tip, 5.0f, arrowBase);

    g.setColour(bubble.findColour(juce::BubbleComponent::backgroundColourId));
    g.fillPath(path);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void SxComboBoxLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

juce::Font SxComboBoxLookAndFeel::getItemFont(const juce::String& text, int itemHeight)
{
    // The height limit below applies to previews only; the plain pop-up font is returned whatever
    // the item height.
    if (! fontPreview)
        return getPopupMenuFont();

    juce::Font font;
    for (const auto& installed : sxGetInstalledFonts())
    {
        if (installed.getTypefaceName() == text)
        {
            font = installed;
            break;
        }
    }
    // Fonts are shrunk but never enlarged: an item 26 px high allows 20 px of font height.
    const float maxHeight = (float) itemHeight / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight(maxHeight);
    return font;
}

void SxComboBoxLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                              bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                              bool hasSubMenu, const juce::String& text, const juce::String&,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        // Each removeFromTop also moves the top of r down, so the light line lands directly under
        // the dark one: for a height of 10 they are at offsets 4 and 5.
        r.removeFromTop(area.getHeight() / 2 - 1);
        g.setColour(juce::Colour(0x33000000));
        g.fillRect(r.removeFromTop(1));
        g.setColour(juce::Colour(0x66ffffff));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    auto r = area.reduced(1);
    auto colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    // This colour serves the text, the tick and the submenu arrow, so all three fade on an
    // inactive row; an icon keeps its full opacity.
    g.setColour(colour.withMultipliedAlpha(isActive ? 1.0f : 0.3f));
    g.setFont(getItemFont(text, area.getHeight()));

    // The column is taken off even without an icon or tick, so that the texts of all rows line up.
    // A 22-px row leaves r 20 high, giving a column 25 wide.
    auto iconArea = r.removeFromLeft(juce::jmin(r.getWidth(), r.getHeight() * 5 / 4)).reduced(3).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
    }

    if (hasSubMenu)
    {
        const float a = 0.6f * getPopupMenuFont().getAscent();
        // Takes the arrow's strip off before the text is laid out, so the text cannot run under
        // the arrow.
        r.removeFromRight((int) a);
        const float x = (float) r.getRight();
        const float cy = (float) r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle(x, cy - a / 2.0f, x, cy + a / 2.0f, x + 0.6f * a, cy);
        g.fillPath(arrow);
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1, 0.7f);
}

juce::Font SxComboBoxLookAndFeel::getPopupMenuFont() { return juce::Font(13.0f, juce::Font::plain); }

void SxComboBoxLookAndFeel::drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // The framework's strip fading into the menu, with a cyan triangle.
    const auto background = findColour(juce::PopupMenu::backgroundColourId);
    // The fade runs from the middle of the strip towards the items: down to the bottom edge for
    // the upper strip, up to the top edge for the lower one.
    g.setGradientFill(juce::ColourGradient(background, 0.0f, (float) height * 0.5f, background.withAlpha(0.0f), 0.0f,
                                           isScrollUpArrow ? (float) height : 0.0f, false));
    g.fillRect(1, 1, width - 2, height - 2);

    const float hw = (float) width * 0.5f;
    const float arrowW = (float) height * 0.3f;
    const float y1 = (float) height * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = (float) height * (isScrollUpArrow ? 0.3f : 0.6f);

    juce::Path p;
    p.addTriangle(hw - arrowW, y1, hw + arrowW, y1, hw, y2);
    g.setColour(juce::Colour(0, 255, 255));
    g.fillPath(p);
}

void SxComboBoxLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0)
    {
        if (font.getHeight() > (float) standardMenuItemHeight / 1.3f)
            font.setHeight((float) standardMenuItemHeight / 1.3f);
        idealHeight = standardMenuItemHeight;
    }
    else
    {
        // Without a standard height, the 13-px font gives 16.9, rounded to 17.
        idealHeight = juce::roundToInt(font.getHeight() * 1.3f);
    }
    idealWidth = font.getStringWidth(text) + idealHeight * 2;
}

void SxComboBoxLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool, int buttonX, int buttonY, int buttonW,
                                         int buttonH, juce::ComboBox& box)
{
    g.fillAll(box.findColour(juce::ComboBox::backgroundColourId));
    // A disabled box shows its background but no arrows.
    if (! box.isEnabled())
        return;

    const float bx = (float) buttonX, by = (float) buttonY, bw = (float) buttonW, bh = (float) buttonH;
    juce::Path arrows;
    arrows.addTriangle(bx + bw * 0.5f, by + bh * 0.25f, bx + bw * 0.7f, by + bh * 0.45f, bx + bw * 0.3f,
                       by + bh * 0.45f);
    arrows.addTriangle(bx + bw * 0.5f, by + bh * 0.75f, bx + bw * 0.7f, by + bh * 0.55f, bx + bw * 0.3f,
                       by + bh * 0.55f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrows);
}

juce::Font SxComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox&) { return juce::Font(13.0f, juce::Font::plain); }

// The combo box takes ownership of the returned label.
juce::Label* SxComboBoxLookAndFeel::createComboBoxTextBox(juce::ComboBox&) { return new juce::Label({}, {}); }

juce::Colour SxComboBoxLookAndFeel::getComboBoxTextColour(juce::ComboBox& box)
{
    return box.findColour(juce::ComboBox::textColourId);
}

void SxComboBoxLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Leaves the right end free for the arrows: in a 200 by 20 box the label spans x 1 to 184. The
    // font is reset here too, so a different item font must be applied after this call.
    label.setBounds(1, 1, box.getWidth() + 3 - box.getHeight(), box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}
