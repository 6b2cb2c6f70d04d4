// The flow-line mask on a generated 12 MP mask (4000 x 3000, dark diagonal
// stripes 32 pixels apart with a slow wave), on the GPU. The cold run is the
// first of the process and includes the program builds; warm runs find the
// programs cached.
//
//   bench_gpu_flow_lines
#include "core/SxImageAlphaByte.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/FlowLineMask.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace gpuFlowLinesBench
{

namespace
{
    constexpr int flowWidth = 4000;
    constexpr int flowHeight = 3000;

    const SxImageAlphaByte& flowStripes()
    {
        static SxImageAlphaByte mask = [] {
            SxImageAlphaByte made(flowWidth, flowHeight);
            for (int y = 0; y < flowHeight; ++y)
                for (int x = 0; x < flowWidth; ++x)
                {
                    const int along = (x + y + (int) (20.0 * std::sin(x * 0.003))) & 31;
                    made.getRowPointer(y)[x] = (uint8_t) (along < 5 ? 40 : 220);
                }
            return made;
        }();
        return mask;
    }

    void runFlowLines(benchmark::State& state)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        SxImageAlphaByte mask(flowWidth, flowHeight);
        for (auto _ : state)
        {
            state.PauseTiming();
            mask.copyPixelsFrom(flowStripes());
            state.ResumeTiming();
            if (! flowLineMask(mask, 1.0f, 4.0f, 2.0f))
            {
                state.SkipWithError("flow lines failed");
                break;
            }
        }
        releaseSharedGLContextFully();
        state.counters["pixels"] = benchmark::Counter((double) flowWidth * flowHeight,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    }

    void BM_FlowLineMaskCold(benchmark::State& state) { runFlowLines(state); }
    void BM_FlowLineMaskWarm(benchmark::State& state) { runFlowLines(state); }
}

// Registration order is run order: the cold run comes first.
BENCHMARK(BM_FlowLineMaskCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowLineMaskWarm)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace gpuFlowLinesBench
