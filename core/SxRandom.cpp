/*
 * Draws each value from the framework's shared generator.
 */
#include "SxRandom.h"

#include <juce_core/juce_core.h>

float systemRandomFloat() noexcept
{
    return juce::Random::getSystemRandom().nextFloat();
}
