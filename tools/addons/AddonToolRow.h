#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

class SxLayoutComponent;

// One tool button of an add-on's tool row and where it sits: x is its left
// edge in the row's divider picture (pixels).
struct AddonToolButton
{
    juce::Component* button;
    int x;
};

// Adds the tool row that heads an add-on's option panel to the layout: the
// "Brushes" caption over the divider picture named dividerArt, which holds
// the buttons (null ones are left out).
void addAddonToolRow(SxLayoutComponent& layout, const juce::String& dividerArt,
                     std::initializer_list<AddonToolButton> buttons);
