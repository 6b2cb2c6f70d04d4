#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A plain colour chip. Its frame colour decides two things only: alpha 0
// means nothing is drawn while hovered or pressed and no outline; opaque
// black means a single black outline in the normal state. Owners may replace
// both colours directly and repaint.
class SxColorButton : public juce::Button, public SxUpdateComponent
{
public:
    SxColorButton(const juce::String& name, juce::Colour colour, juce::Colour frameColour, bool drawOutline);

    juce::Colour colour;
    juce::Colour frameColour;
    bool drawOutline = false;

    // The hover or pressed fill for a colour: pressed lowers each colour
    // channel above 90 by 90, hover one above 40 by 40, and then any channel
    // below 90 is raised by 90. Alpha is kept, or 40 when it is 0.
    static juce::Colour tintFor(juce::Colour colour, bool pressed);

    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;
};

// A chip showing transparency: a 2 x 2 white-and-black checkerboard with the
// pickers' hover and pressed shades and the black-and-white outline.
class SxTransparencyColorButton : public juce::Button, public SxUpdateComponent
{
public:
    explicit SxTransparencyColorButton(const juce::String& name);

    // Stored and repainted; the painting does not depend on it.
    void setTransparencyOn(bool on);
    bool isTransparencyOn() const noexcept { return transparencyOn; }

    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

private:
    bool transparencyOn = true;
};

// Painting shared by the colour chips.
namespace SxChipPainting
{
// Cells of cellWidth x cellHeight over the area, white in the area's first
// cell and alternating with black.
void fillCheckerboard(juce::Graphics& g, juce::Rectangle<int> area, int cellWidth, int cellHeight);
// The pickers' shade: dark at 0.35 while pressed, white at 0.35 under the mouse.
void fillPressOrHoverShade(juce::Graphics& g, juce::Rectangle<int> bounds, bool mouseOver, bool down);
// A black one-pixel outline one pixel inside the bounds and an outer one in
// the given colour on the bounds.
void drawDoubleOutline(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour outer);
} // namespace SxChipPainting
