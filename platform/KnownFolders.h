#pragma once

#include <juce_core/juce_core.h>

// The user's well-known folders, resolved the Linux way (XDG).
namespace KnownFolders
{
    juce::File userHome();

    // $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
    juce::File applicationData();
}
