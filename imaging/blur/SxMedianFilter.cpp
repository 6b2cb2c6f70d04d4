/*
 * Filters images with a square median whose cost per pixel depends little on the radius. An image
 * is cut into overlapping vertical strips, and each channel of each strip is a separate job with
 * its own column histograms. Going down a row swaps one pixel per column, while going right adds
 * and removes whole column histograms in a window kernel. The median is found in two steps, first
 * among 16 coarse bins and then among the 16 values of the chosen bin. Very small radii go to
 * OpenCV, and the two-part functions split the image at a horizontal seam and use one extra
 * thread.
 */
#include "imaging/blur/SxMedianFilter.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/detail/MedianFilterThreads.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{
constexpr int medianCoarseBins = 16;
constexpr int medianFineBins = 256;
// 272 counters of 4 bytes make 1088 bytes for a column.
constexpr int medianCountersPerHistogram = medianCoarseBins + medianFineBins;
// The last-updated column of a fine segment that has never been filled.
constexpr int medianSegmentNeverFilled = INT_MIN / 2;

inline int medianRadiusFor(int radius) noexcept { return std::clamp(radius, 0, medianLargestRadius); }

// Repeats the edge: an index before the first or after the last row or column maps to the nearest
// real one.
inline int clampToRange(int value, int last) noexcept { return value < 0 ? 0 : (value > last ? last : value); }

// Coarse counters then fine counters for every column of a strip, for one
// channel at a time: 481 columns of them fill the 512 KiB budget.
class MedianColumnHistograms
{
public:
    MedianColumnHistograms(int columnCount, int channelCount, int filteredChannel)
        : columns(columnCount),
          channels(channelCount),
          channel(filteredChannel),
          counts((size_t) columnCount * medianCountersPerHistogram, 0)
    {
    }

    int32_t* coarse(int column) noexcept { return counts.data() + (size_t) column * medianCountersPerHistogram; }
    // The 16 fine counters that belong to coarse bin b start at fine(column) + 16 * b.
    int32_t* fine(int column) noexcept { return coarse(column) + medianCoarseBins; }

    void addRow(const uint8_t* row) noexcept
    {
        int32_t* histogram = counts.data();
        for (int c = 0; c < columns; ++c, histogram += medianCountersPerHistogram)
        {
            const uint8_t value = row[(size_t) c * channels + channel];
            // The upper four bits choose the coarse bin: value 200 counts in coarse bin 12 and in
            // fine counter 200, which is entry 8 of segment 12.
            ++histogram[value >> 4];
            ++histogram[medianCoarseBins + value];
        }
    }

    // Moves every column from one row to another (no change where they agree).
    void replaceRow(const uint8_t* leaving, const uint8_t* entering) noexcept
    {
        int32_t* histogram = counts.data();
        for (int c = 0; c < columns; ++c, histogram += medianCountersPerHistogram)
        {
            const uint8_t out = leaving[(size_t) c * channels + channel];
            const uint8_t in = entering[(size_t) c * channels + channel];
            // Equal values would cancel out, so flat areas and repeated edge rows cost only the
            // comparison.
            if (out == in)
                continue;
            --histogram[out >> 4];
            --histogram[medianCoarseBins + out];
            ++histogram[in >> 4];
            ++histogram[medianCoarseBins + in];
        }
    }

private:
    int columns;
    int channels;
    int channel;
    std::vector<int32_t> counts;
};

// The window's histogram of one channel: coarse counters kept exact for the
// current column, fine segments brought up to date only when the median falls
// into them.
struct MedianKernel
{
    int32_t coarse[medianCoarseBins];
    // The first index is the coarse bin, the second the value's lower four bits.
    int32_t fine[medianCoarseBins][medianCoarseBins];
    // A segment holds the virtual columns lastColumn - 2r - 1 .. lastColumn - 1.
    int lastColumn[medianCoarseBins];

    // Has to run before each output row, because the column histograms have changed since the last
    // one. The fine counters may keep old contents: the marker set here makes the first use of a
    // segment clear and refill it.
    void reset() noexcept
    {
        std::memset(coarse, 0, sizeof(coarse));
        for (int& c : lastColumn)
            c = medianSegmentNeverFilled;
    }
};

inline void addCounts(int32_t* to, const int32_t* from, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        to[i] += from[i];
}

inline void subtractCounts(int32_t* to, const int32_t* from, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        to[i] -= from[i];
}

// One output row of one channel.
void medianFilterStripRow(MedianColumnHistograms& columns, MedianKernel& kernel, uint8_t* destination, int n,
                          int r, int channel, int channels, bool padLeft, bool padRight)
{
    const int last = n - 1;
    // Half of the window without its centre, ((2r + 1)^2 - 1) / 2. The median is the first value
    // whose cumulative count exceeds it: r = 1 gives 4, so the fifth of 9 values is taken.
    const int32_t threshold = 2 * r * r + 2 * r;
    // On a side without a pad the outer r columns serve only as window context, since the
    // neighbouring strip writes them. With n = 20 and r = 3 and no pads, columns 3 to 16 are
    // written.
    const int firstOutput = padLeft ? 0 : r;
    const int lastOutput = padRight ? last : n - r - 1;

    kernel.reset();
    // Adds the first 2r columns of the window; the loop below adds the last one, j + r, at the
    // start of each step.
    for (int c = firstOutput - r; c < firstOutput + r; ++c)
        addCounts(kernel.coarse, columns.coarse(clampToRange(c, last)), medianCoarseBins);

    for (int j = firstOutput; j <= lastOutput; ++j)
    {
        addCounts(kernel.coarse, columns.coarse(clampToRange(j + r, last)), medianCoarseBins);

        int32_t sum = 0;
        int bin = 0;
        // The last bin needs no test: the window holds more values than the threshold, so if the
        // first 15 bins do not pass it, the median lies in bin 15. On leaving, sum counts the
        // values in the bins before the chosen one.
        for (; bin < medianCoarseBins - 1; ++bin)
        {
            if (sum + kernel.coarse[bin] > threshold)
                break;
            sum += kernel.coarse[bin];
        }

        int32_t* segment = kernel.fine[bin];
        const int segmentOffset = bin * medianCoarseBins;
        // lastColumn is one past the newest column the segment holds. At j - r or less, the held
        // columns share nothing with the current window, so the segment is rebuilt from its 2r + 1
        // columns.
        if (kernel.lastColumn[bin] <= j - r)
        {
            std::memset(segment, 0, sizeof(kernel.fine[bin]));
            for (int c = j - r; c <= j + r; ++c)
                addCounts(segment, columns.fine(clampToRange(c, last)) + segmentOffset, medianCoarseBins);
        }
        else
        {
            // Catches up one column at a time, each step dropping the column 2r + 1 places before
            // the one it adds. With r = 2, a segment last used at j = 10 holds columns 8 to 12 and
            // has lastColumn 13; at j = 12 it drops 8 and 9 and takes in 13 and 14.
            for (int c = kernel.lastColumn[bin]; c <= j + r; ++c)
            {
                subtractCounts(segment, columns.fine(clampToRange(c - 2 * r - 1, last)) + segmentOffset,
                               medianCoarseBins);
                addCounts(segment, columns.fine(clampToRange(c, last)) + segmentOffset, medianCoarseBins);
            }
        }
        kernel.lastColumn[bin] = j + r + 1;

        // Drops the leftmost column only after the search, leaving 2r columns ready for the next
        // step's entering one.
        subtractCounts(kernel.coarse, columns.coarse(clampToRange(j - r, last)), medianCoarseBins);

        // Continues from the count of the lower bins. As with the coarse search, the last value is
        // reached by elimination.
        int value = 0;
        for (; value < medianCoarseBins - 1; ++value)
        {
            sum += segment[value];
            if (sum > threshold)
                break;
        }
        // Bin 12 with value 8 gives 12 * 16 + 8 = 200.
        destination[(size_t) j * (size_t) channels + (size_t) channel] = (uint8_t) (segmentOffset + value);
    }
}

// One channel of one strip, its column histograms kept for the whole strip.
void medianFilterStripChannel(const uint8_t* source, uint8_t* destination, int stripWidth, int height,
                              int sourceRowStep, int destinationRowStep, int radius, int channels, int channel,
                              bool padLeft, bool padRight)
{
    if (source == nullptr || destination == nullptr || stripWidth <= 0 || height <= 0 || channels <= 0)
        return;
    const int r = medianRadiusFor(radius);
    // A strip narrower than its window writes nothing on a side without a pad.
    if ((padLeft ? 0 : r) > (padRight ? stripWidth - 1 : stripWidth - r - 1))
        return;

    std::unique_ptr<MedianColumnHistograms> columns;
    try
    {
        columns = std::make_unique<MedianColumnHistograms>(stripWidth, channels, channel);
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory ends this job without an exception, its output bytes left as they
        // were.
        return;
    }
    MedianKernel kernel;

    const int lastRow = height - 1;
    auto sourceRow = [&](int y) { return source + (size_t) clampToRange(y, lastRow) * (size_t) sourceRowStep; };

    // The window of row 0 without its lowest row: row 0 repeated upward.
    for (int y = -r - 1; y < r; ++y)
        columns->addRow(sourceRow(y));

    for (int i = 0; i < height; ++i)
    {
        // The histograms hold rows i - r - 1 to i + r - 1 here and i - r to i + r afterwards. With
        // r = 2 they start with rows -3 to 1, and for i = 0 row -3 is exchanged for row 2. A row
        // is read again when it leaves, so the source must not change meanwhile and cannot be the
        // destination.
        columns->replaceRow(sourceRow(i - r - 1), sourceRow(i + r));
        medianFilterStripRow(*columns, kernel, destination + (size_t) i * (size_t) destinationRowStep, stripWidth, r,
                             channel, channels, padLeft, padRight);
    }
}

template <typename Raster>
size_t medianRowBytes(const Raster& raster, int channels)
{
    // Rows are taken to follow each other without padding, which the block copies and row steps
    // below depend on.
    return (size_t) raster.width * (size_t) channels;
}

// The median of the whole source into a raster of the source's size, then the
// shared area into the destination (source and destination may be one raster).
template <typename Raster>
void medianFilterRaster(const Raster& source, Raster& destination, int radius, int channels)
{
    if (! source.isValid() || ! destination.isValid())
        return;
    const int r = medianRadiusFor(radius);

    // Writing straight into the destination needs a separate raster of the same size; other cases
    // go through a temporary result.
    const bool direct = &source != &destination && source.width == destination.width
                        && source.height == destination.height;
    if (direct && r == 0)
    {
        std::memcpy(destination.pixels, source.pixels, medianRowBytes(source, channels) * (size_t) source.height);
        return;
    }
    if (direct)
    {
        const int step = (int) medianRowBytes(source, channels);
        medianFilterInStrips(source.pixels, destination.pixels, source.width, source.height, step, step, r, channels,
                             medianStripMemoryBudget);
        return;
    }
    if (r == 0)
    {
        if (&source != &destination)
            destination.copyPixelsFrom(source);
        return;
    }

    Raster result(source.width, source.height);
    // The destination has not been touched yet, so it keeps its pixels when there is no memory.
    if (! result.isValid())
        return;
    const int step = (int) medianRowBytes(source, channels);
    medianFilterInStrips(source.pixels, result.pixels, source.width, source.height, step, step, r, channels,
                         medianStripMemoryBudget);
    destination.copyPixelsFrom(result);
}

// Copies rowCount whole rows between two rasters of the same width.
template <typename Raster>
void copyMedianRows(const Raster& from, int fromRow, Raster& to, int toRow, int rowCount, int channels)
{
    const size_t rowBytes = medianRowBytes(from, channels);
    std::memcpy(to.pixels + (size_t) toRow * rowBytes, from.pixels + (size_t) fromRow * rowBytes,
                rowBytes * (size_t) rowCount);
}

// Splits the image at row c and gives each part r additional rows from across the seam, so that
// windows near the seam see real pixels instead of repeated edges. With h = 100 and r = 5, the top
// part holds rows 0 to 54 and the bottom part rows 45 to 99.
template <typename Raster, typename Worker>
void medianFilterInTwoParts(Raster& image, int radius, int channels)
{
    if (! image.isValid())
        return;
    const int r = medianRadiusFor(radius);
    if (r == 0)
        return;
    const int h = image.height;
    const int c = h / 2;
    // The parts as laid out need r rows on both sides of the seam.
    if (h < 2 || r >= c)
    {
        medianFilterRaster(image, image, r, channels);
        return;
    }

    Raster top(image.width, c + r);
    Raster bottom(image.width, h - c + r);
    // Without memory for both parts, the whole image is filtered on the calling thread.
    if (! top.isValid() || ! bottom.isValid())
    {
        medianFilterRaster(image, image, r, channels);
        return;
    }
    copyMedianRows(image, 0, top, 0, c + r, channels);
    copyMedianRows(image, c - r, bottom, 0, h - c + r, channels);

    {
        Worker worker(top, r);
        // The worker has the top part while this thread filters the bottom one. If the thread does
        // not start, the worker's part is run here afterwards.
        const bool started = worker.startThread();
        medianFilterRaster(bottom, bottom, r, channels);
        // Waits without a time limit, because the top part is read below and must be finished.
        if (started)
            worker.waitForThreadToExit(-1);
        else
            worker.filterPart();
    }

    // The additional rows are dropped here: in the example above, top rows 0 to 49 and bottom rows
    // 5 to 54 are copied back.
    copyMedianRows(top, 0, image, 0, c, channels);
    copyMedianRows(bottom, r, image, c, h - c, channels);
}
} // namespace

std::vector<SxMedianStrip> planMedianStrips(int width, int radius, int memoryBudget)
{
    std::vector<SxMedianStrip> strips;
    if (width <= 0)
        return strips;
    const int r = medianRadiusFor(radius);
    const int overlap = 2 * r;
    // A strip wider than the budget allows when the radius needs it: every
    // strip then still writes at least as many columns as it overlaps.
    const int budgetColumns = std::max(1, memoryBudget / medianHistogramBytes);
    // The minimum of 4r + 1 columns leaves 2r + 1 to write after r context columns on both sides,
    // and keeps the divisor below positive.
    const int stripColumns = std::max(budgetColumns, 2 * overlap + 1);

    if (width <= overlap || width <= stripColumns)
    {
        strips.push_back({ 0, width, true, true });
        return strips;
    }

    // Spreads the columns evenly over the fewest strips that respect the limit. For width 1000, r
    // = 10 and room for 481 columns, the overlap is 20, so ceil(980 / 461) = 3 strips of ceil(1040
    // / 3) = 347 columns.
    const double stripes = std::ceil((double) (width - overlap) / (double) (stripColumns - overlap));
    const int stripSize = (int) std::ceil(((double) width + stripes * overlap - overlap) / stripes);

    for (int i = 0; i < width;)
    {
        const int next = i + stripSize - overlap;
        // A remainder no wider than the overlap is taken into the current strip, which even then
        // is not wider than stripSize. In the example, strips start at 0, 327 and 654; the third
        // would leave 19 columns, so it ends the plan with 346. They write columns 0 to 336, 337
        // to 663 and 664 to 999, without gap or overlap.
        const bool lastStrip = next >= width || width - next < overlap + 1;
        const int stripWidth = lastStrip ? width - i : stripSize;
        strips.push_back({ i, stripWidth, i == 0, lastStrip });
        if (lastStrip)
            break;
        i = next;
    }
    return strips;
}

void medianFilterStrip(const uint8_t* source, uint8_t* destination, int stripWidth, int height, int sourceRowStep,
                       int destinationRowStep, int radius, int channels, bool padLeft, bool padRight)
{
    // The channels run one after another on the calling thread, each with newly built histograms.
    for (int channel = 0; channel < channels; ++channel)
        medianFilterStripChannel(source, destination, stripWidth, height, sourceRowStep, destinationRowStep, radius,
                                 channels, channel, padLeft, padRight);
}

void medianFilterInStrips(const uint8_t* source, uint8_t* destination, int width, int height, int sourceRowStep,
                          int destinationRowStep, int radius, int channels, int memoryBudget)
{
    // Also guarantees that the plan below has at least one strip, which strips.front() needs.
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || channels <= 0)
        return;
    const int r = medianRadiusFor(radius);
    // The 3 x 3 and 5 x 5 medians of one or four channels are OpenCV's
    // sorting networks, edges repeated as here: the same bytes, several
    // times faster than the histograms at these radii.
    if ((r == 1 || r == 2) && (channels == 1 || channels == 4))
    {
        // The Mat constructor takes a non-const pointer, hence the cast; this Mat is used only as
        // the input.
        const cv::Mat from(height, width, CV_8UC(channels), const_cast<uint8_t*>(source), (size_t) sourceRowStep);
        // Wraps the destination's memory. Size and type already match the result, so OpenCV writes
        // into it without allocating.
        cv::Mat to(height, width, CV_8UC(channels), destination, (size_t) destinationRowStep);
        cv::medianBlur(from, to, 2 * r + 1);
        return;
    }
    const auto strips = planMedianStrips(width, r, memoryBudget);
    // Each channel of each strip is a job of its own; roughly the work of one
    // of its pixels.
    const double workPerJob = (double) strips.front().width * (double) height * 64.0;
    // Jobs are numbered channel by channel within a strip: with 4 channels, job 6 is channel 2 of
    // strip 1. No two jobs write the same byte, so they need no locking.
    forEachBand((int) strips.size() * channels, workPerJob,
                [&](int begin, int end)
                {
                    for (int job = begin; job < end; ++job)
                    {
                        const auto& strip = strips[(size_t) (job / channels)];
                        // Moves both pointers to the strip's first column, since the strip code
                        // counts columns from 0.
                        const size_t offset = (size_t) strip.firstColumn * (size_t) channels;
                        medianFilterStripChannel(source + offset, destination + offset, strip.width, height,
                                                 sourceRowStep, destinationRowStep, r, channels, job % channels,
                                                 strip.padLeft, strip.padRight);
                    }
                });
}

void medianFilterRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int radius)
{
    // Alpha is filtered like the three colour channels.
    medianFilterRaster(source, destination, radius, 4);
}

void medianFilterAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius)
{
    medianFilterRaster(source, destination, radius, 1);
}

void medianFilterRgbaTwoPart(SxImageRgbaBytes& image, int radius)
{
    medianFilterInTwoParts<SxImageRgbaBytes, MedianFilterColorThread>(image, radius, 4);
}

void medianFilterAlphaTwoPart(SxImageAlphaByte& mask, int radius)
{
    medianFilterInTwoParts<SxImageAlphaByte, MedianFilterAlphaThread>(mask, radius, 1);
}
