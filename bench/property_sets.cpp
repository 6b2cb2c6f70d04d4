// Property sets and raster storage forms at photo sizes.
//
//   bench_property_sets --benchmark_filter=SaveToPropertySet
//
// Peak memory is the process's peak resident size when the benchmark ends
// ("peak_rss_MB"); run one benchmark per process (with a filter) for a clean
// figure. Raw-file benchmarks write into a private temporary application folder.

#include "app/GenericAppComponent.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"
#include "core/SxPropertySet.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

namespace propertySetsBench
{

namespace
{
    // At four bytes a pixel, one 6000 x 4000 photo is 96,000,000 bytes, about 91.6 MB before
    // compression.
    constexpr int photoWidth = 6000;
    constexpr int photoHeight = 4000;

    // Linux gives ru_maxrss in kilobytes, hence the single division by 1024. The value is a
    // high-water mark that doesn't fall when memory is freed, so it includes a benchmark's setup
    // as well as its timed loop.
    double peakResidentMegabytes()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return (double) usage.ru_maxrss / 1024.0;
    }

    // Smooth gradients with a little noise: compresses about as a photograph does.
    std::unique_ptr<SxImageRgbaBytes> makePhoto(int width, int height)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(width, height);
        // A fixed seed gives the same pixels in each run, so text and compressed sizes can be
        // compared between runs.
        uint32_t noise = 12345;
        for (int y = 0; y < height; ++y)
        {
            uint8_t* p = image->getRow(y);
            for (int x = 0; x < width; ++x, p += 4)
            {
                noise = noise * 1103515245u + 12345u;
                // Bits 16 to 18 give a value from 0 to 7. The lowest bits of this kind of
                // generator repeat after a few steps, which would make the noise far easier to
                // compress.
                const int n = (int) ((noise >> 16) & 7);
                p[0] = 255;
                // The ramp reaches 254 at the right edge (5999 * 255 / 6000), so noise of 7 makes
                // 261 and the mask wraps it to 5. A few dark specks near the bright edges are
                // therefore expected.
                p[1] = (uint8_t) ((x * 255 / width + n) & 0xff);
                p[2] = (uint8_t) ((y * 255 / height + n) & 0xff);
                // This channel can't wrap: its ramp ends at 127, and noise lifts it to 134 at
                // most.
                p[3] = (uint8_t) (((x + y) * 128 / (width + height) + n) & 0xff);
            }
        }
        return image;
    }

    class BenchFrame : public GenericAppComponent
    {
    public:
        BenchFrame() { profile.productName = "Tessaryn Art"; }
    };

    // JUCE, a frame and a private application folder for the file benchmarks.
    struct FileEnvironment
    {
        FileEnvironment()
        {
            home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                       .getNonexistentChildFile("sx-bench-home-", "", false);
            // Creating the nested folder also creates the private home above it.
            home.getChildFile(".config").createDirectory();
            // The variable must be set before the frame is constructed, so that a configuration
            // lookup during construction already sees the private folder. The final 1 replaces a
            // value inherited from the user's session.
            setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
            frame = std::make_unique<BenchFrame>();
        }
        ~FileEnvironment()
        {
            // A destructor's body runs before its members are destroyed, so without this reset the
            // folder would be deleted while the frame still existed.
            frame.reset();
            home.deleteRecursively();
        }

        // Declared first so that JUCE starts before the other members and shuts down after them;
        // the frame must not outlive it.
        juce::ScopedJuceInitialiser_GUI juce;
        juce::File home;
        std::unique_ptr<BenchFrame> frame;
    };

    // Built on the first call and kept until the process exits, so the benchmarks that never call
    // it don't create a frame or a folder, and the two raw-file ones share one environment.
    FileEnvironment& fileEnvironment()
    {
        static FileEnvironment environment;
        return environment;
    }
}

static void SaveToPropertySet(benchmark::State& state)
{
    const auto image = makePhoto(photoWidth, photoHeight);
    size_t textBytes = 0;
    for (auto _ : state)
    {
        SxPropertySet set;
        image->saveToPropertySet(set, "propertyImage0");
        // The pixel payload is stored as text under the image's name with "_data" appended; its
        // UTF-8 length is the size reported as text_MB.
        textBytes = (size_t) set.getValue("propertyImage0_data").getNumBytesAsUTF8();
        benchmark::DoNotOptimize(textBytes);
    }
    state.counters["text_MB"] = (double) textBytes / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(SaveToPropertySet)->Unit(benchmark::kMillisecond)->Iterations(1);

static void LoadImageFromPropertySet(benchmark::State& state)
{
    SxPropertySet set;
    // The temporary photo is freed at the end of this statement, before timing starts, but its
    // pixels and the cost of compressing them still count towards peak_rss_MB.
    makePhoto(photoWidth, photoHeight)->saveToPropertySet(set, "propertyImage0");

    for (auto _ : state)
    {
        // The caller receives a reference it must release. Without the release below, each
        // iteration would leave another decoded photo in memory and raise the reported peak.
        auto* image = loadImageFromPropertySet(set, "propertyImage0");
        benchmark::DoNotOptimize(image);
        if (image == nullptr)
            state.SkipWithError("image did not decode");
        else
            image->release();
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(LoadImageFromPropertySet)->Unit(benchmark::kMillisecond)->Iterations(3);

// The compressed payload at other zlib levels, to weigh the level the
// property-set form uses (9) against faster ones its readers also accept.
static void CompressPhotoPayloadAtLevel(benchmark::State& state)
{
    const auto image = makePhoto(photoWidth, photoHeight);
    const size_t bytes = (size_t) photoWidth * photoHeight * 4;
    size_t compressedBytes = 0;
    for (auto _ : state)
    {
        juce::MemoryOutputStream output(256);
        {
            // The inner block matters: the compressor writes its last data when it is destroyed,
            // so the output size is complete only after the closing brace.
            juce::GZIPCompressorOutputStream zlib(output, (int) state.range(0));
            zlib.write(image->pixels, bytes);
        }
        compressedBytes = output.getDataSize();
    }
    state.counters["compressed_MB"] = (double) compressedBytes / (1024.0 * 1024.0);
}
BENCHMARK(CompressPhotoPayloadAtLevel)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);

static void RawFileSave(benchmark::State& state)
{
    // Called for its side effect: the private configuration folder has to be in place before a raw
    // file is written by its bare name.
    fileEnvironment();
    const auto image = makePhoto(photoWidth, photoHeight);
    for (auto _ : state)
        if (! image->saveRawFile("origBeforeEdit.tmp"))
            state.SkipWithError("raw file not written");
    deleteRawFile("origBeforeEdit.tmp");
    // Casting the iteration count first keeps the whole product in 64 bits. Three iterations make
    // 288,000,000 bytes.
    state.SetBytesProcessed((int64_t) state.iterations() * photoWidth * photoHeight * 4);
}
BENCHMARK(RawFileSave)->Unit(benchmark::kMillisecond)->Iterations(3);

static void RawFileLoad(benchmark::State& state)
{
    fileEnvironment();
    makePhoto(photoWidth, photoHeight)->saveRawFile("origBeforeEdit.tmp");
    for (auto _ : state)
    {
        // A new image for each pass, so no pass starts with pixels from the one before; its
        // destruction is part of the measured time.
        SxImageRgbaBytes image;
        if (! image.loadRawFile("origBeforeEdit.tmp", false))
            state.SkipWithError("raw file not read");
        benchmark::DoNotOptimize(image.pixels);
    }
    deleteRawFile("origBeforeEdit.tmp");
    state.SetBytesProcessed((int64_t) state.iterations() * photoWidth * photoHeight * 4);
}
BENCHMARK(RawFileLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// An undo snapshot copies whole sets; the images inside are shared.
static void CopySetWithFivePhotos(benchmark::State& state)
{
    SxPropertySet set;
    for (int i = 0; i < 5; ++i)
    {
        auto* image = new SxImageRgbaBytes(photoWidth, photoHeight);
        set.addImage(image, "layer" + juce::String(i));
        // Drops the creator's reference, leaving the set to keep the image alive.
        image->release();
    }
    for (int i = 0; i < 50; ++i)
        set.setString("key" + juce::String(i), "value" + juce::String(i));

    for (auto _ : state)
    {
        // The copy is destroyed at the end of each iteration, so the figure covers making and
        // discarding a snapshot.
        SxPropertySet copy(set);
        benchmark::DoNotOptimize(copy.getNumImages());
    }
}
BENCHMARK(CopySetWithFivePhotos)->Unit(benchmark::kMicrosecond);

// The index makes each key distinct, so no pair replaces another and the set ends with exactly the
// requested count.
static SxPropertySet setOfPairs(int count)
{
    SxPropertySet set;
    for (int i = 0; i < count; ++i)
        set.setString("parameter" + juce::String(i), "value of parameter " + juce::String(i));
    return set;
}

static void ByteStreamWrite(benchmark::State& state)
{
    const auto set = setOfPairs((int) state.range(0));
    for (auto _ : state)
    {
        const auto block = set.toMemoryBlock();
        benchmark::DoNotOptimize(block.getData());
    }
}
BENCHMARK(ByteStreamWrite)->Arg(10000)->Unit(benchmark::kMillisecond);

static void ByteStreamRead(benchmark::State& state)
{
    const auto block = setOfPairs((int) state.range(0)).toMemoryBlock();
    for (auto _ : state)
    {
        // Passing false makes the stream read the block in place instead of copying it first, so
        // the block must outlive the stream, as it does here.
        juce::MemoryInputStream input(block, false);
        SxPropertySet set;
        set.readFromStream(input);
        benchmark::DoNotOptimize(set.getAllProperties().size());
    }
}
BENCHMARK(ByteStreamRead)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace propertySetsBench
