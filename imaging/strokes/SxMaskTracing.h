#pragma once

#include "imaging/strokes/SxBezierCurve.h"

#include <potracelib.h>

#include <vector>

class SxImageAlphaByte;

// Outlines of a mask traced with potrace, in mask pixel coordinates (pixel
// corners at whole numbers). A pixel is inside when its value is at least
// fixedTraceThreshold (low = fixedThresholdRule) or lies in [low, high].
// Potrace runs with its defaults, the caller's turd size (regions of at most
// that many pixels are dropped) and a corner threshold of 1. Curves are only
// ever appended to the caller's array, one whole curve at a time; when memory
// runs out the array keeps the curves appended before.
constexpr int fixedThresholdRule = -1;
constexpr int fixedTraceThreshold = 76;

// One open curve per traced path: the path's start point, then per curve
// segment one record (anchor = its second control point, handle 1 = its
// first, handle 2 = its end point), per corner segment the corner and the
// end point as records of their own. PositivePath tells outlines from holes.
void traceMaskToCurves(std::vector<SxBezierCurve>& curves, const SxImageAlphaByte& mask, int turdSize, int low,
                       int high);

// One closed curve per path, a record at each segment's end point; every path
// but the last of potrace's list keeps its sign in PositivePath, the last
// reads positive.
void traceMaskToClosedCurves(std::vector<SxBezierCurve>& curves, const SxImageAlphaByte& mask, int turdSize,
                             int low, int high);

// Traces the source, smooths each outline by amount (0 unchanged, 1 fully)
// and fills it into the destination: 255 for outlines and for the last path,
// 0 for the holes before it. The window rule leaves the source's one-pixel
// border outside. The destination is not cleared first. True when done;
// false, with the reason stated (core/SxOperationError.h), for a destination
// of another size or without pixels (untouched then), and when the tracing or
// an outline finds no memory (the outlines filled before stay).
bool smoothMaskByTracing(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int turdSize, int low,
                         int high, float amount);

// The bitmap potrace reads: rows of platform words, (w + bits - 1) / bits
// words a row, the leftmost pixel of a word in its most significant bit.
struct SxTraceBitmap
{
    std::vector<potrace_word> words;
    potrace_bitmap_t bitmap {};
};

enum class SxTraceBorder
{
    included,
    // The one-pixel border stays outside under the window rule.
    outsideForWindow,
};

// The mask packed by the inside rule above; throws std::bad_alloc when the
// words cannot be had.
void packMaskForTracing(SxTraceBitmap& packed, const SxImageAlphaByte& mask, int low, int high, SxTraceBorder border);
