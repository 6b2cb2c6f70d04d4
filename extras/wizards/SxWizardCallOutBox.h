#pragma once

#include "ui/kit/SxCallOutBox.h"

// The blue speech bubble of the pop-up tips: placed only below or above its
// target (vertical) or only to its right or left, filled blue with a cyan and
// a white edge.
class SxWizardCallOutBox : public SxCallOutBox
{
public:
    SxWizardCallOutBox(juce::Component* content, juce::Rectangle<int> targetArea, juce::Component* parent,
                       bool vertical);

    static const juce::Colour fillColour;  // (58, 70, 184)
    static const juce::Colour edgeColour;  // (84, 197, 213)

    // The fill's opacity, 1 unless set.
    float opacity = 1.0f;

    void updatePosition(juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAreaToFitIn) override;
    void paint(juce::Graphics& g) override;

private:
    // The call-out outline with its arrow, as the box itself traces it.
    juce::Path makeOutline() const;

    bool vertical;
};
