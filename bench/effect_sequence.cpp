// The product effect's GPU sequence on a generated photo: orientation field,
// Lab pre-sharpening ("Sharp"), 12 stroke passes, 11 lightens, 2 colour steps
// and the post-sharpening, every continuous control at 0.5, light strokes.
//
// Four runs in this order: cold (the first of the process, with the program
// builds), warm with the same settings, another stroke length, and back to
// the first settings. Each reports its total time, the time per operation
// kind and the programs it compiled; the second and fourth should compile
// none. 1500 x 1125 by default; --full runs 6000 x 4000 (3 x 2 tiles).
#include "tests/gpu/ops/EffectSequence.h"

#include "core/SxUtilities.h"
#include "gpu/GLProgram.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace effectSequenceBench
{

namespace
{
    bool fullSize = false;

    // Gradients, hard-edged patches and seeded noise, opaque.
    effect_sequence_detail::Raster makePhoto(int width, int height)
    {
        effect_sequence_detail::Raster image(new SxImageRgbaBytes(width, height));
        std::mt19937 random(11);
        std::uniform_int_distribution<int> noise(-6, 6);
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row = image->getRow(y);
            for (int x = 0; x < width; ++x)
            {
                const double u = (double) x / width, v = (double) y / height;
                const bool patch = ((int) (u * 9.0) + (int) (v * 6.0)) % 2 == 0;
                const int n = noise(random);
                uint8_t* p = row + (size_t) x * 4;
                p[0] = 255;
                p[1] = (uint8_t) juce::jlimit(0, 255, (int) (40 + 150 * u) + (patch ? 40 : 0) + n);
                p[2] = (uint8_t) juce::jlimit(0, 255, (int) (60 + 120 * v) + (patch ? 0 : 30) + n);
                p[3] = (uint8_t) juce::jlimit(0, 255, (int) (200 - 140 * u * v) + n);
            }
        }
        return image;
    }

    const SxImageRgbaBytes& photo()
    {
        static const auto image = fullSize ? makePhoto(6000, 4000) : makePhoto(1500, 1125);
        return *image;
    }

    void runSequence(benchmark::State& state, float strokeLength)
    {
        EffectSequenceControls controls;
        controls.strokeLength = strokeLength;
        const SxImageRgbaBytes& image = photo();
        EffectSequenceTimes times;
        int compiled = 0;
        for (auto _ : state)
        {
            const int before = GLProgram::getCompiledProgramCount();
            if (! runEffectSequence(image, controls, nullptr, times))
            {
                state.SkipWithError("a GPU operation failed");
                return;
            }
            compiled += GLProgram::getCompiledProgramCount() - before;
        }
        const double runs = (double) state.iterations();
        state.counters["orientation_s"] = times.orientation / runs;
        state.counters["pre_sharpen_s"] = times.preSharpen / runs;
        state.counters["stroke_passes_s"] = times.strokePasses / runs;
        state.counters["lightens_s"] = times.lightens / runs;
        state.counters["colour_s"] = times.colour / runs;
        state.counters["post_sharpen_s"] = times.postSharpen / runs;
        state.counters["programs_compiled"] = compiled;
        state.counters["cores"] = getCachedCpuCount();
        state.SetLabel(juce::String(image.width).toStdString() + " x " + juce::String(image.height).toStdString());
    }

    void BM_EffectSequenceCold(benchmark::State& state) { runSequence(state, 0.5f); }
    void BM_EffectSequenceWarm(benchmark::State& state) { runSequence(state, 0.5f); }
    void BM_EffectSequenceOtherStrokeLength(benchmark::State& state) { runSequence(state, 0.8f); }
    void BM_EffectSequenceBackToFirstSettings(benchmark::State& state) { runSequence(state, 0.5f); }
}

// Registered in the order they must run.
BENCHMARK(BM_EffectSequenceCold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectSequenceWarm)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectSequenceOtherStrokeLength)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectSequenceBackToFirstSettings)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace effectSequenceBench

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--full") == 0)
            effectSequenceBench::fullSize = true;
        else
            arguments.push_back(argv[i]);
    }
    int count = (int) arguments.size();
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
