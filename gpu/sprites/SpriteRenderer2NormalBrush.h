#pragma once

#include "gpu/sprites/SpriteRenderer2ColorBrush.h"

// The two-colour brush lit as a normal map: the colours mixed by half the
// fade, the normal taken from the brush's red and green, specular light
// scaled by the sprite's second option.
class SpriteRenderer2NormalBrush : public SpriteRenderer2ColorBrush
{
public:
    using SpriteRenderer2ColorBrush::SpriteRenderer2ColorBrush;

protected:
    juce::String twoColourFragmentText() const override;
};
