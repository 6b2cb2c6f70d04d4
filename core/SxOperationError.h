#pragma once

#include <juce_core/juce_core.h>

// Why the last operations of the calling thread failed, in plain words.
// Operations keep answering true or false; the one that fails first states
// its reason here, and whatever else gives up after it adds its own. Whoever
// shows the failure to the user takes the text (which clears it), and takes
// it once before starting too, so that no earlier failure shows as this one's.

// The first reason since the last take sets the text; later ones are appended
// ("; "), a reason equal to the last one is not repeated.
void sxSetOperationError(const juce::String& reason);

// States why an operation refuses its arguments (as sxSetOperationError)
// and answers false, for `return sxRefuse("...");`.
bool sxRefuse(const juce::String& reason);

// The reasons gathered on this thread since the last take, then none.
juce::String sxTakeOperationError();

// The reason a raster of width x height could not be had.
juce::String describeImageMemoryFailure(int width, int height);

// States why a raster of width x height was not allocated: above the pixel
// limit, or no memory for it. Asking for no pixels is no failure.
void noteImageAllocationFailure(int64_t width, int64_t height);
