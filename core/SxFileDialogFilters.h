#pragma once

#include <juce_core/juce_core.h>

// The file dialogs' fixed filter lists: photo lists for opening (with "All")
// and saving, or a one-entry list chosen by the caller's pattern.
struct SxFileDialogFilter
{
    juce::String description;
    juce::String patterns; // separated by ';'
};

struct SxFileDialogFilterChoice
{
    std::vector<SxFileDialogFilter> filters;
    int firstFilter = 1; // one-based
    juce::String defaultExtension = "png";
};

SxFileDialogFilterChoice chooseFileDialogFilters(bool isSaveDialog, const juce::String& filterPattern,
                                                 const juce::File& defaultFile);

// The first filter's patterns as one wildcard for the framework's chooser,
// each pattern also in lower and upper case, since Linux names are
// case-sensitive and the choosers match them exactly.
juce::String fileDialogWildcard(const SxFileDialogFilterChoice& choice);

// Adds the default extension to a saved name that has none.
juce::File withDefaultExtension(const juce::File& file, const SxFileDialogFilterChoice& choice);

// Shows the framework's chooser with the fixed lists. Opening returns the
// chosen files (several when allowed), saving the one file; empty when
// cancelled.
juce::Array<juce::File> browseWithFixedFilters(bool isSaveDialog, const juce::String& title,
                                               const juce::File& defaultFileOrFolder, const juce::String& filterPattern,
                                               bool allowSeveral, bool warnAboutOverwriting);
