#pragma once

#include <juce_events/juce_events.h>

// A posted message that repaints the frame's canvas on a later turn of the
// message loop. It holds nothing, so any thread may post it (the mask render
// does, from its worker); a frame or canvas gone by then is skipped.
class RepaintMaskCallback : public juce::CallbackMessage
{
public:
    void messageCallback() override;

    // Posts a repaint; the message deletes itself once delivered.
    static void postRepaint() { (new RepaintMaskCallback())->post(); }
};
