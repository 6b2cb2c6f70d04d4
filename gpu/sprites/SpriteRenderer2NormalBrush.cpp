/*
 * Swaps in the normal-map fragment text; the two-colour brush does the rest.
 */
#include "gpu/sprites/SpriteRenderer2NormalBrush.h"

#include "gpu/filters/SpriteShaderTexts.h"

juce::String SpriteRenderer2NormalBrush::twoColourFragmentText() const
{
    return spriteTwoNormalFragmentShaderText;
}
