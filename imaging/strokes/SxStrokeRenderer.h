#pragma once

#include "SxStroke.h"

class SxImageAlphaByte;

// Draws every stroke into the mask in list order, one dab on each stored
// point (no spacing of its own: callers that want a continuous line store
// points at dab spacing). Erasing strokes take their opacity off the mask
// (eraseBrushDab with the opacity as strength); the others stamp at level
// trunc(opacity x 255) for an opacity up to 1, else trunc(opacity). The brush
// has diameter trunc(stroke diameter), softness 0.5 and strength 1; one brush
// is kept between strokes and calls and built again only for a stroke whose
// diameter is not exactly the kept one's (so a diameter with a fraction
// rebuilds it every time). The kept brush makes this one thread at a time.
void renderStrokes(SxImageAlphaByte& mask, const SxStrokeList& strokes);

// How many times renderStrokes has built its brush stamp in this process.
int strokeBrushBuildCount() noexcept;
