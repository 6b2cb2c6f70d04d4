#pragma once

#include <juce_core/juce_core.h>

// GL error bookkeeping around a step whose failure must be reported.

// Drops errors left by earlier, unchecked calls.
void clearGLErrors();

// True when GL reports no error; otherwise logs every pending error with the
// step's name and answers false.
bool checkGLErrors(const juce::String& step);
