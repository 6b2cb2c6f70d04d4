/*
 * Paints the flat colour chip and the transparency chip, with shared helpers for the checkerboard,
 * the press or hover shade and the two-ring outline. The colour chip replaces its fill by an
 * opaque-or-not tint of the same alpha rule under the mouse, while the transparency chip lays a
 * translucent shade over its pattern.
 */
#include "ui/kit/SxColorButton.h"

namespace SxChipPainting
{
void fillCheckerboard(juce::Graphics& g, juce::Rectangle<int> area, int cellWidth, int cellHeight)
{
    // A step of 0 would keep the loops below from ever ending.
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    int row = 0;
    for (int y = area.getY(); y < area.getBottom(); y += cellHeight, ++row)
    {
        int column = 0;
        for (int x = area.getX(); x < area.getRight(); x += cellWidth, ++column)
        {
            g.setColour(((row + column) & 1) == 0 ? juce::Colours::white : juce::Colours::black);
            // Cells at the right and bottom edges are cut to the area.
            g.fillRect(x, y, juce::jmin(cellWidth, area.getRight() - x), juce::jmin(cellHeight, area.getBottom() - y));
        }
    }
}

void fillPressOrHoverShade(juce::Graphics& g, juce::Rectangle<int> bounds, bool mouseOver, bool down)
{
    if (down)
        g.setColour(juce::Colour::fromFloatRGBA(0.2f, 0.2f, 0.2f, 0.35f));
    else if (mouseOver)
        g.setColour(juce::Colours::white.withAlpha(0.35f));
    else
        return;
    g.fillRect(bounds);
}

void drawDoubleOutline(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour outer)
{
    g.setColour(juce::Colours::black);
    g.drawRect(bounds.reduced(1), 1);
    g.setColour(outer);
    g.drawRect(bounds, 1);
}
} // namespace SxChipPainting

//==============================================================================
SxColorButton::SxColorButton(const juce::String& name, juce::Colour fill, juce::Colour frame, bool outline)
    : juce::Button(name), colour(fill), frameColour(frame), drawOutline(outline)
{
    setName(name);
}

juce::Colour SxColorButton::tintFor(juce::Colour c, bool pressed)
{
    const int step = pressed ? 90 : 40;
    // Lowering comes first, then raising. Pressed, 200 gives 110, and 100 drops to 10 and returns
    // to 100; hovered, 40 is not above the step and becomes 130. Results stay within 90 to 215, so
    // the cast back to 8 bits loses nothing.
    auto tint = [step](juce::uint8 channel)
    {
        int value = channel;
        if (value > step)
            value -= step;
        if (value < 90)
            value += 90;
        return (juce::uint8) value;
    };
    const auto alpha = c.getAlpha() == 0 ? (juce::uint8) 40 : c.getAlpha();
    return juce::Colour(tint(c.getRed()), tint(c.getGreen()), tint(c.getBlue()), alpha);
}

void SxColorButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const auto bounds = getLocalBounds();
    const bool frameShown = frameColour.getAlpha() != 0;

    if (down || mouseOver)
    {
        // The chip paints nothing at all here, so what lies behind it shows.
        if (! frameShown)
            return;
        g.setColour(tintFor(colour, down));
        g.fillRect(bounds);
        if (drawOutline)
            SxChipPainting::drawDoubleOutline(g, bounds, juce::Colours::white);
        return;
    }

    g.setColour(colour);
    g.fillRect(bounds);
    if (! drawOutline || ! frameShown)
        return;
    if (frameColour == juce::Colours::black)
    {
        g.setColour(juce::Colours::black);
        g.drawRect(bounds, 1);
    }
    else
    {
        SxChipPainting::drawDoubleOutline(g, bounds, juce::Colours::white);
    }
}

//==============================================================================
SxTransparencyColorButton::SxTransparencyColorButton(const juce::String& name) : juce::Button(name) { setName(name); }

void SxTransparencyColorButton::setTransparencyOn(bool on)
{
    transparencyOn = on;
    repaint();
}

void SxTransparencyColorButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const auto bounds = getLocalBounds();
    // Rounding up keeps the pattern to two cells each way: a width of 45 gives columns of 23 and
    // 22, where a cell of 22 would leave a third column 1 px wide.
    SxChipPainting::fillCheckerboard(g, bounds, (getWidth() + 1) / 2, (getHeight() + 1) / 2);
    SxChipPainting::fillPressOrHoverShade(g, bounds, mouseOver, down);
    // Drawn last so that the shade does not tint the outline.
    SxChipPainting::drawDoubleOutline(g, bounds, juce::Colours::white);
}
