#pragma once

#include <juce_core/juce_core.h>

// The user's well-known folders, resolved the Linux way (XDG).
namespace KnownFolders
{
    // $HOME when it is a path from the root ("/..."), else the password database's home
    // folder (a value that is not UTF-8 counts as unset, here and below).
    juce::File userHome();

    // Sets $HOME to the password database's home folder ("/" when that is no
    // path from the root either) unless it already is a path from the root in
    // UTF-8. The framework reads $HOME unchecked for its home folder and for
    // every path starting with "~", and without end when it is such a path
    // itself. Called first thing in the process, while it has one thread.
    void settleHomeVariable();

    // $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
    juce::File applicationData();

    // The folder `xdg-user-dir PICTURES` names (run directly, no shell); when
    // the tool is missing, fails, or answers the home folder itself (its
    // answer when no pictures folder is configured): $HOME/Pictures.
    juce::File pictures();

    // The same for `xdg-user-dir DOCUMENTS`, falling back to $HOME/Documents.
    juce::File documents();

    // The folder holding installed programs: the one set with
    // setProgramsFolder, else $TESSARYN_PROGRAMS_FOLDER when it is an absolute
    // path (the variable the filter plug-in reads too), by default the folder
    // that holds the running program's install tree (the parent of the
    // program's own folder).
    juce::File programFiles();

    // An absolute folder to use as programFiles(); File() restores the default.
    void setProgramsFolder(const juce::File& folder);
}
