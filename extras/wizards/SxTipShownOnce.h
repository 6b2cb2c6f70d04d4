#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelFrame;

// What the first-run tips share: a key of the frame's main settings file
// that says whether a tip is still to be shown (default true), and the
// deletion of a tip once the event that closed it has returned. The frame is
// the one the tip opens over.
namespace sxtips
{
    // True when the frame's main settings hold no false value under the key,
    // or when forced; false without a frame (no pop-up parent).
    bool shouldShow(PanelFrame& frame, const juce::String& key, bool force);
    // Writes the key with an empty value, which reads as false afterwards,
    // and saves the file if needed. Nothing without a frame.
    void markShown(PanelFrame& frame, const juce::String& key);
    // Takes the component out of its parent and out of the frame's modal
    // state now, and deletes it on a later turn of the message loop.
    void removeAndDeleteLater(PanelFrame& frame, juce::Component* component);
    // The opening check of a tip that shows a picture at half size: false,
    // with closing set and the tip on its way out, when the tip was shown
    // before and is not forced, or when the picture has nothing to show
    // (which still counts as the tip shown).
    bool pictureTipOpens(PanelFrame& frame, juce::Component* tip, bool& closing, const juce::String& key,
                         bool force, const juce::Image& picture);
}
