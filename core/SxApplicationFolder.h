#pragma once

#include <juce_core/juce_core.h>

// The program's own folder under the user's application-data folder, named
// after the product ("Tessaryn Art"). Created when missing. Answers File()
// when no frame exists yet or the folder cannot be made, so callers fail cleanly.
juce::File getApplicationFolder();

// True when name is a plain file name (no separator, not "." or "..").
bool isPlainFileName(const juce::String& name);
