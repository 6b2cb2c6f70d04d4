#pragma once

class SxImageRgbaBytes;

// The median of R, G and B, each over the (2a + 1) x (2a + 1) window around
// every pixel (a = radius rounded), with edge pixels repeated beyond the
// image; alpha is copied. Each row slides three 256-bin histograms one column
// at a time, so a step costs 2(2a + 1) updates. Rows run in bands on the
// thread pool with the single-thread result.
//
// A radius that rounds to 0 or less, or one with 3 x radius beyond the
// image's width or height, copies the source. The source may be the
// destination. True when done; false, with the reason stated
// (core/SxOperationError.h) and the destination as it was, for images of
// different sizes or without pixels, a radius that is not finite, or no
// memory for the copy an in-place run reads.
bool medianFilterRgbaKeepAlpha(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius);
