#pragma once

class SxImageRgbaBytes;

// The moving-average shrink of interleaved 8-bit channels along one axis, byte
// for byte the arithmetic CImg's resize uses when a side gets smaller: every
// output is the sum of the source values it covers, each weighted by the
// overlap in units of 1 / (from x to), divided by the source side in float and
// truncated. Only for sides where that sum stays exact in float
// (canShrinkByMovingAverage); every channel, alpha included, alike.

// True when a side of from pixels can shrink to to pixels on this road.
bool canShrinkByMovingAverage(int from, int to) noexcept;

// destination: (to width) x source.height, or source.width x (to height).
void shrinkWidthByMovingAverage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source);
void shrinkHeightByMovingAverage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source);

// Both passes at once where both sides of the destination are exactly half
// the source's: the same bytes as the two in turn.
void halveByMovingAverage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source);
