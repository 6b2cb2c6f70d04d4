/*
 * Draws alert boxes, tooltips and pop-up menu items in the kit's dark style and leaves the menu
 * bar and menu background to the V2 base class. For an alert, createAlertWindow() lets the base
 * build the window and recolours its buttons, and drawAlertBox() later paints the frame, icon and
 * text with the colours set in the constructor. For a tip, getTooltipBounds() and drawTooltip()
 * both rely on layoutTooltipText(), so the measured size and the painted lines agree. The alert
 * sound is the one piece of state shared by the whole process.
 */
#include "ui/kit/SxMainLookAndFeel.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPopupMenuItemPainter.h"

#include <algorithm>

namespace
{
    SxMainLookAndFeel::AlertSound& alertSound()
    {
        // Created on first use, so a sound can be set at any time, even before a look exists. The
        // returned reference lets the setter and the player work on the same object.
        static SxMainLookAndFeel::AlertSound sound;
        return sound;
    }

    const juce::Colour tooltipBackground(66, 66, 66);

    // The dialog panels' colours.
    const juce::Colour alertBackground(65, 65, 65);
    const juce::Colour alertFrame(45, 45, 45);
    const juce::Colour alertText(250, 250, 250);
    const juce::Colour alertButton(90, 90, 90);
    constexpr int alertFrameThickness = 3;
    constexpr int alertIconSize = 56;
    constexpr float badgeSize = 22.0f;

    // A round badge in the icon's lower right corner telling the kind of
    // alert; the whole icon when there is no application picture.
    void drawAlertBadge(juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area)
    {
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        // Whatever is neither a warning nor an information alert gets the question mark. The
        // caller deals with alerts that want no icon.
        const juce::String glyph = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        g.setColour(warning ? juce::Colour(225, 150, 30) : juce::Colour(60, 140, 220));
        g.fillEllipse(area);
        g.setColour(alertText);
        // Pulled in by half a pixel so that the one-pixel outline falls wholly inside the area.
        g.drawEllipse(area.reduced(0.5f), 1.0f);
        // The glyph scales with the badge: 16.5 high in the small badge of 22, and 42 when the
        // badge fills an icon of 56.
        g.setFont(juce::Font(area.getHeight() * 0.75f, juce::Font::bold));
        g.drawText(glyph, area, juce::Justification::centred, false);
    }
}

SxMainLookAndFeel::SxMainLookAndFeel()
{
    // Stored as look-and-feel colours because drawAlertBox() asks the alert for them; a colour set
    // on a single alert window therefore takes precedence.
    setColour(juce::AlertWindow::backgroundColourId, alertBackground);
    setColour(juce::AlertWindow::textColourId, alertText);
    setColour(juce::AlertWindow::outlineColourId, alertFrame);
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
    // Without a registered frame, or with no modal panel, the alert stays silent, and a
    // replacement sound is not called either.
    if (frame == nullptr || ! frame->isPanelModal())
        return;

    if (auto& sound = alertSound())
        sound();
    else
        juce::LookAndFeel_V2::playAlertSound();
}

juce::AlertWindow* SxMainLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    auto* alert = juce::LookAndFeel_V2::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                          numButtons, associatedComponent);
    // Only the alert's own buttons: the program's other text buttons keep theirs.
    for (auto* child : alert->getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*>(child);
        if (button == nullptr)
            continue;
        button->setColour(juce::TextButton::buttonColourId, alertButton);
        button->setColour(juce::TextButton::buttonOnColourId, alertButton.brighter(0.3f));
        button->setColour(juce::TextButton::textColourOffId, alertText);
        button->setColour(juce::TextButton::textColourOnId, alertText);
    }
    return alert;
}

juce::Rectangle<int> SxMainLookAndFeel::alertIconArea(const juce::Rectangle<int>& textArea)
{
    // The icon shrinks with a low text area and is centred in the column less 8 pixels, which keep
    // it off the text. At the full size of 56 it starts (80 - 8 - 56) / 2 = 8 pixels from the
    // left; at 30 it starts at 21.
    const int size = std::min(alertIconSize, textArea.getHeight());
    return { textArea.getX() + (alertIconColumn - 8 - size) / 2, textArea.getY() + 4, size, size };
}

void SxMainLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    // The whole box is filled with the frame colour first and the background is laid over it 3
    // pixels further in, so what remains visible at the edge is the frame.
    g.fillAll(alert.findColour(juce::AlertWindow::outlineColourId));
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRect(alert.getLocalBounds().reduced(alertFrameThickness));

    int iconSpaceUsed = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = alertIconArea(textArea).toFloat();
        const auto picture = sxApplicationIcon();
        if (picture.isValid())
        {
            // Images are drawn with the current opacity, which the background colour set above
            // could have lowered.
            g.setOpacity(1.0f);
            g.drawImage(picture, area, juce::RectanglePlacement::centred);
            // With an icon area of 56 by 56 at (8, 4), the badge covers 42 to 64 across and 38 to
            // 60 down, flush with the icon's lower right corner.
            drawAlertBadge(g, alert.getAlertType(),
                           juce::Rectangle<float>(badgeSize, badgeSize).withPosition(area.getRight() - badgeSize,
                                                                                      area.getBottom() - badgeSize));
        }
        else
        {
            drawAlertBadge(g, alert.getAlertType(), area);
        }
        iconSpaceUsed = alertIconColumn;
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    // The text gives up the icon column only when an icon was drawn; an alert without one uses the
    // full text area.
    textLayout.draw(g, textArea.withTrimmedLeft(iconSpaceUsed).toFloat());
}

void SxMainLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // This and the overrides for the scroll arrow, the menu bar and its items pass straight to V2,
    // so they look as they would without an override.
    juce::LookAndFeel_V2::drawPopupMenuBackground(g, width, height);
}

void SxMainLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    // A default-constructed style gives the plain item appearance, and the look passes itself
    // along for the painter to use.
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
    // Balancing evens out the line lengths, so a tip slightly too long for one line does not end
    // in a single stray word.
    layout.createLayoutWithBalancedLineLengths(text, tooltipMaxWidth);
    return layout;
}

void SxMainLookAndFeel::getTooltipSize(const juce::String& tipText, int& width, int& height)
{
    // The colour has no influence on the size, so any will do here.
    const auto layout = layoutTooltipText(tipText, juce::Colours::black);
    // The 8 extra pixels are the margins around the text, and the cast drops fractions: a layout
    // 100.6 wide gives 108.
    width = (int) (layout.getWidth() + 8.0f);
    height = (int) (layout.getHeight() + 8.0f);
}

juce::Rectangle<int> SxMainLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    int width = 0, height = 0;
    // This call is virtual, so a derived look that changes the size also changes where the tip is
    // placed.
    getTooltipSize(tipText, width, height);

    // Below and to the right of the pointer, or on the other side of it when
    // the pointer is past the middle of the area, so the tip stays in view.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - 12 : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - height - 6 : screenPos.y + 6;
    // The final constraint matters near edges and for large tips. In an area 1000 wide, a tip of
    // 200 with the pointer at 800 starts at 588, while at 100 it starts at 124.
    return juce::Rectangle<int>(x, y, width, height).constrainedWithin(parentArea);
}

void SxMainLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setOpacity(1.0f);
    g.fillAll(tooltipBackground);
    g.setColour(juce::Colours::white);
    g.drawRect(0, 0, width, height, 1);
    // The offset of 4 and 3 sits within the 8 pixels getTooltipSize() added. Since the text is
    // left-justified, passing the full width does not shift it.
    layoutTooltipText(text, juce::Colours::white)
        .draw(g, juce::Rectangle<float>(4.0f, 3.0f, (float) width, (float) height));
}
