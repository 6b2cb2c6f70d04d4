#pragma once

#include <juce_core/juce_core.h>

// Hands an address (a web page, a mailto: link) or a folder to the desktop's
// opener, "xdg-open" found on PATH. The target reaches the opener as one
// argument: no shell sees it, so quotes, "$(" or backticks in it mean
// nothing. Returns at once, without waiting for the opener; the ended opener
// is collected in the background. False when no opener was found, the
// target is empty or holds control characters, or the start failed.
namespace DesktopOpener
{
    bool open(const juce::String& target);

    // The opener program on PATH; File() when there is none.
    juce::File findOpener();
}
