#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The product's name ("Tessaryn Art"), which names the program's folder and
// its resource archive, asked of the source the frame sets when it is made
// and clears when it goes. Empty while no source is set.
void setProductNameSource(std::function<juce::String()> source);
juce::String getRegisteredProductName();

// The program's own folder under the user's application-data folder, named
// after the product ("Tessaryn Art"). Created when missing. Answers File()
// when no product name is set yet or the folder cannot be made, so callers fail cleanly.
juce::File getApplicationFolder();

// True when name is a plain file name (no separator, not "." or "..").
bool isPlainFileName(const juce::String& name);

// True when name, as the user typed it, may name a file of the program's own
// (a preset, a project): not empty, no "/", "\", "..", NUL or other control
// character, not starting with ".".
bool isAcceptableTypedName(const juce::String& name);
