#pragma once

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Square-window median in constant time per pixel, whatever the radius: each
// channel (all four bytes of an RGBA pixel, alpha included, or the one byte of
// a mask) is filtered by itself over the (2r + 1)^2 window, the image's edge
// rows and columns repeated outward. Column histograms move one row per output
// row and the kernel histogram one column per pixel; its fine 16-value
// segments are brought up to date only when the median falls into them.
//
// A negative radius counts as 0 (a copy); radii above medianLargestRadius
// count as it (the window's counts must fit 32 bits). Null or empty rasters do nothing.
// When the destination's size differs from the source's, the destination gets
// the median of the area both share (read in the source's frame) and nothing
// outside it is written.
//
// The medians are named medianFilter, the raster kind, then what sets the
// variant apart: medianFilterRgbaKeepAlpha (imaging/blur/SxHistogramMedian.h)
// filters red, green and blue only, medianFilterRgbaClipped
// (imaging/blend/SxBlendModes.h) clips its window at the image's edges.

// The memory the column histograms of one strip may take, and the size of one
// channel's histogram (16 coarse and 256 fine 32-bit counters).
constexpr int medianStripMemoryBudget = 524288;
constexpr int medianHistogramBytes = (16 + 256) * 4;
constexpr int medianLargestRadius = 23000;

void medianFilterRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int radius);
void medianFilterAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius);

// One vertical strip of the image: its first column, its width, and whether
// it reaches the image's left or right edge (there the edge column repeats
// outward; inside, a strip writes only the columns whose window it holds).
struct SxMedianStrip
{
    int firstColumn = 0;
    int width = 0;
    bool padLeft = false;
    bool padRight = false;
};

// The strips of a width-wide image, neighbours overlapping by 2r: at most
// budget / medianHistogramBytes columns each (481 for the standard budget),
// one channel's column histograms then filling the budget. Radii whose 2r
// overlap such a strip cannot outgrow widen it to 4r + 1 columns, so that
// every strip still writes more columns than it shares. An image no wider
// than one strip, or than 2r, is one strip.
std::vector<SxMedianStrip> planMedianStrips(int width, int radius, int memoryBudget);

// The median of a whole image of 1 or 4 channels split into strips, which run
// on OpenCV's thread pool; every split gives the same bytes. Source and
// destination must not overlap.
void medianFilterInStrips(const uint8_t* source, uint8_t* destination, int width, int height, int sourceRowStep,
                          int destinationRowStep, int radius, int channels, int memoryBudget);

// The median of one strip of stripWidth columns starting at the given
// pointers (see SxMedianStrip for the pads).
void medianFilterStrip(const uint8_t* source, uint8_t* destination, int stripWidth, int height, int sourceRowStep,
                       int destinationRowStep, int radius, int channels, bool padLeft, bool padRight);

// The image filtered in place in two parts: the top rows on a worker thread
// (MedianFilterColorThread, MedianFilterAlphaThread), the bottom rows on the
// caller's, each with r rows of real context across the seam; the result is
// that of medianFilterRgba / medianFilterAlpha. Radii of half the height and
// more, and images under two rows, are filtered in one part on the caller's
// thread.
void medianFilterRgbaTwoPart(SxImageRgbaBytes& image, int radius);
void medianFilterAlphaTwoPart(SxImageAlphaByte& mask, int radius);
