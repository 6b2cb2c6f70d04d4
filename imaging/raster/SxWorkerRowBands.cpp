/*
 * Divides a raster's rows among worker threads and the calling thread, then runs the bands side by
 * side.
 */
#include "SxWorkerRowBands.h"

#include <algorithm>

std::vector<SxRowBand> workerRowBands(int height, int cpuCount)
{
    if (cpuCount < 2 || height < 2)
        return { { 0, height - 1 } };
    if (cpuCount == 2)
        return { { 0, height / 2 - 1 }, { height / 2, height - 1 } };

    const int q = height / 4;
    // Height 10 gives q = 2 and the bands 0..1, 2..2, 3..3 and 4..9. With height 3, q is 0 and 3q
    // - 2 is negative, so max keeps the last band starting at row 0.
    return { { 0, q - 1 }, { q, 2 * q - 2 }, { 2 * q - 1, 3 * q - 3 }, { std::max(0, 3 * q - 2), height - 1 } };
}

void runWorkerRowBands(const std::vector<SxRowBand>& bands,
                       const std::function<std::unique_ptr<juce::Thread>(const SxRowBand&)>& makeWorker,
                       const std::function<void(const SxRowBand&)>& renderBand)
{
    if (bands.empty())
        return;

    struct StartedWorker
    {
        std::unique_ptr<juce::Thread> thread;
        SxRowBand band;
        bool started = false;
    };
    std::vector<StartedWorker> workers;
    for (size_t i = 0; i + 1 < bands.size(); ++i)
    {
        StartedWorker worker { makeWorker(bands[i]), bands[i], false };
        worker.started = worker.thread != nullptr && worker.thread->startThread();
        workers.push_back(std::move(worker));
    }

    // Rendered between starting and waiting, so that this band overlaps in time with the workers.
    renderBand(bands.back());

    for (StartedWorker& worker : workers)
    {
        if (worker.started)
            worker.thread->waitForThreadToExit(-1);
        else
            renderBand(worker.band);
        worker.thread.reset();
    }
}
