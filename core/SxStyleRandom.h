#pragma once

#include <juce_core/juce_core.h>

// The generator a style is drawn from (the random effect, its randomised
// settings). The framework's system generator cannot be seeded, so a seed
// given here switches the draws to a generator of their own, for the rest of
// the process. Use it on the message thread.
namespace SxStyleRandom
{
    // The seeded generator once a seed was given, else the system's.
    juce::Random& generator();

    // Seeds the draws from text holding a whole number (surrounding blanks
    // allowed); false, changing nothing, for any other text.
    bool seedFromText(const juce::String& text);

    // Seeds the draws from TESSARYN_STYLE_SEED when it holds a whole number,
    // so that tests can compare two batch runs; false when it is unset or
    // holds anything else.
    bool seedFromEnvironment();
}
