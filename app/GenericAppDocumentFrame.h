#pragma once

// What the canvas and the canvas tools ask of the frame, in one place.

// The frame's host-kind test: 0 standalone, 1 any host, 7 the touch kinds 5
// and 6, any other value that kind. Without a frame the program runs standalone.
bool genericFrameIsHost(int kind);

// The frame's hook that lets the canvas leave out its background fill in the
// touch host kinds; true without a frame.
bool genericFrameDrawsCanvasBackground();

namespace juce { class Component; }

// Paints the pending regions of the component's window before returning.
void flushPendingRepaintsNow(juce::Component& component);
