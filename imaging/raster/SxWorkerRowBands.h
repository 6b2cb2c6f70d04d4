#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

// Rows top..bottom (inclusive) of one band of a row split.
struct SxRowBand
{
    int top = 0;
    int bottom = -1;

    bool operator==(const SxRowBand& other) const noexcept { return top == other.top && bottom == other.bottom; }
};

// The row split of the threaded relief operations for a raster of height
// rows on cpuCount logical CPUs, the workers' bands first and the calling
// thread's band last: one band on one CPU; the top half (height / 2 rows)
// and the rest on two; on three or more, with q = height / 4, bands of q,
// q - 1 and q - 1 rows and the rest. Bands never share rows; a band of a
// small raster may be empty (bottom < top) and the caller's band then starts
// at row 0 at the latest.
std::vector<SxRowBand> workerRowBands(int height, int cpuCount);

// Runs every band but the last on a worker thread made by makeWorker and
// started at once, renders the last with renderBand on the calling thread,
// then waits for each worker in order without a time limit and deletes it.
// A worker that does not start has its band rendered on the calling thread.
void runWorkerRowBands(const std::vector<SxRowBand>& bands,
                       const std::function<std::unique_ptr<juce::Thread>(const SxRowBand&)>& makeWorker,
                       const std::function<void(const SxRowBand&)>& renderBand);
