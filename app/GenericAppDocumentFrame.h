#pragma once

// What the canvas and the canvas tools ask of the frame, in one place.

#include "ui/panels/HostKind.h"

// The frame's host-kind test (see HostKind). Without a frame the program runs
// standalone.
bool genericFrameIsHost(HostKind kind);

// The frame's hook that lets the canvas leave out its background fill in the
// touch host kinds; true without a frame.
bool genericFrameDrawsCanvasBackground();

namespace juce { class Component; }

// Paints the pending regions of the component's window before returning.
void flushPendingRepaintsNow(juce::Component& component);
