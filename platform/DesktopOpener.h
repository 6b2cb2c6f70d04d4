#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Hands an address (a web page, a mailto: link) or a folder to the desktop's
// opener, "xdg-open" found on PATH. The target reaches the opener as one
// argument: no shell sees it, so quotes, "$(" or backticks in it mean
// nothing. Returns at once, without waiting for the opener; the ended opener
// is collected in the background. False when no opener was found, the
// target is empty or holds control characters, or the start failed.
namespace DesktopOpener
{
    // Told once a started opener has ended: failed is true when it ended
    // with a failure status (it found no program for the target, or that
    // program could not be started). Called on the thread that collects the
    // opener; never when open returns false. An opener collected elsewhere
    // ended unknown: it counts as not failed.
    using EndHandler = std::function<void(bool failed)>;

    bool open(const juce::String& target, EndHandler whenOpenerEnded = {});

    // The opener program on PATH; File() when there is none.
    juce::File findOpener();
}
