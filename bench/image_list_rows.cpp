// Cost of the image-list rows, which build their list's whole thumbnail grid
// when they are made: an SxLabelImageList over a 60-item archive group of
// 200 x 200 JPEGs with a cold key cache (every picture decoded; target under
// 150 ms, reported per item too) and a warm one (target under 20 ms a row), a
// four-row panel of mixed rows, and one 10 ms cross-fade frame of an
// SxTabController with two 256 x 600 pages painted with the software
// renderer (target under 3 ms). Also the horizontal strip's build of 60
// embedded 130 x 130 JPEGs, which flattens every cell, as a ratio to the base
// list's strip of the same items (goal: at most 2).
#include "core/SxKeyImageCache.h"
#include "core/SxResourceArchive.h"
#include "extras/wizards/GenericImageList.h"
#include "resources/archive/SxArchiveWriter.h"
#include "extras/wizards/SxLabelImageList.h"
#include "extras/wizards/SxLabelImageListSlider.h"
#include "extras/wizards/SxHorizontalMobileImageList.h"
#include "bench/support/PeerTiming.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxSlider.h"
#include "ui/kit/SxTabController.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace imageListRowsBench
{

namespace
{
constexpr int archiveItems = 60;
const char* const groupName = "benchTextures";

// A photograph-like picture so that the JPEG decoder has real work.
std::vector<uint8_t> jpegPicture(int seed)
{
    juce::Image image(juce::Image::RGB, 200, 200, false);
    juce::Graphics g(image);
    juce::Random random(seed);
    g.setGradientFill(juce::ColourGradient(juce::Colour(random.nextInt()), 0, 0, juce::Colour(random.nextInt()), 200,
                                           200, false));
    g.fillAll();
    for (int i = 0; i < 40; ++i)
    {
        g.setColour(juce::Colour(random.nextInt()).withAlpha(0.5f));
        g.fillEllipse(random.nextFloat() * 200, random.nextFloat() * 200, 30, 30);
    }
    juce::MemoryOutputStream output;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(0.85f);
    jpeg.writeImageToStream(image, output);
    auto* data = static_cast<const uint8_t*>(output.getData());
    return { data, data + output.getDataSize() };
}

// JUCE, the archive (loaded straight from a temporary file, so no frame is
// needed) and an item table of twelve encoded pictures, made once.
struct BenchWorld
{
    BenchWorld()
    {
        archive = juce::File::createTempFile(".bin");
        SxArchiveGroupSource group;
        group.name = groupName;
        for (int i = 0; i < archiveItems; ++i)
            group.items.push_back({ "textures\\texture" + std::to_string(i) + ".jpg", jpegPicture(i) });
        SxArchiveWriter::writeFile(archive.getFullPathName().toStdString(), SxArchiveWriter::build({ group }));
        loadResourceArchiveIndexFrom(archive);
        for (int i = 0; i < 12; ++i)
        {
            tableBytes.push_back(jpegPicture(100 + i));
            names.push_back("item");
        }
        for (auto& bytes : tableBytes)
        {
            data.push_back(bytes.data());
            sizes.push_back((int) bytes.size());
        }
    }
    ~BenchWorld() { archive.deleteFile(); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File archive;
    std::vector<std::vector<uint8_t>> tableBytes;
    std::vector<const void*> data;
    std::vector<int> sizes;
    std::vector<const char*> names;
};

BenchWorld& world()
{
    // Kept until the process ends: kit components hold the shared looks.
    static auto* instance = new BenchWorld();
    return *instance;
}

void dropCachedPictures()
{
    SxKeyImageCache::getInstance().releaseUnusedImages();
    juce::ImageCache::releaseUnusedImages();
}

std::unique_ptr<SxLabelImageList> makeArchiveRow()
{
    return std::make_unique<SxLabelImageList>("benchRow", "Texture", groupName, "Textures", false, false, "", true,
                                              true);
}

void BM_ArchiveRowColdCache(benchmark::State& state)
{
    world();
    for (auto _ : state)
    {
        state.PauseTiming();
        dropCachedPictures();
        state.ResumeTiming();
        auto row = makeArchiveRow();
        benchmark::DoNotOptimize(row.get());
        state.PauseTiming();
        row.reset();
        state.ResumeTiming();
    }
    state.counters["per_item"] = benchmark::Counter(archiveItems, benchmark::Counter::kIsIterationInvariantRate
                                                                      | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArchiveRowColdCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchiveRowWarmCache(benchmark::State& state)
{
    world();
    auto keeper = makeArchiveRow(); // holds every picture in the key cache
    for (auto _ : state)
    {
        auto row = makeArchiveRow();
        benchmark::DoNotOptimize(row.get());
        state.PauseTiming();
        row.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArchiveRowWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();

struct MixedPanel : SxComponent
{
    MixedPanel()
    {
        auto& w = world();
        const int count = (int) w.data.size();
        add(new SxLabelImageList("table", "Paper", count, w.data, w.names, w.sizes, "Papers", false, false, "", true,
                                 true));
        add(new SxLabelImageListSlider("slider", this, "Grain", groupName, "Grains", false, false, "", true, true,
                                       false));
        add(new SxLabelDualImageList("dual", "Edge", count, w.data, w.names, w.sizes, "Edges", "Frame", count, w.data,
                                     w.names, w.sizes, "Frames", false, false, ""));
        add(new SxColorChipImageListSlider("chip", this, "Tint", &colour, count, w.data, w.names, w.sizes, "Tints",
                                           false));
    }
    void add(juce::Component* row)
    {
        addAndMakeVisible(row);
        row->setBounds(0, 60 * getNumChildComponents(), 256, 60);
    }
    uint32_t colour = 0xffffffffu;
};

void BM_MixedPanelOfFourRows(benchmark::State& state)
{
    world();
    MixedPanel keeper; // warm caches, as when a panel is opened a second time
    for (auto _ : state)
    {
        auto panel = std::make_unique<MixedPanel>();
        benchmark::DoNotOptimize(panel.get());
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MixedPanelOfFourRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TabCrossFadeFrame(benchmark::State& state)
{
    world();
    int bound = 1;
    SxTabController switcher(&bound, "benchSwitcher");
    switcher.setBounds(0, 0, 256, 600);
    switcher.createPages(2, 10, 10);
    std::vector<float> values(24, 0.5f);
    for (int p = 0; p < 2; ++p)
    {
        auto* page = switcher.getPage(p);
        for (int i = 0; i < 12; ++i)
        {
            auto* row = new SxLabelSlider("row" + juce::String(i), &switcher, "Control " + juce::String(i), false);
            row->setSize(256, 44);
            row->setValuePointer(&values[(size_t) (p * 12 + i)]);
            page->addControlRow(row, false);
        }
        page->finishLayout();
    }
    juce::Image target(juce::Image::ARGB, 256, 600, true, juce::SoftwareImageType());
    float t = 0.0f;
    for (auto _ : state)
    {
        // One 10 ms step of the 200 ms fades: the old page out, the new one in.
        t = t >= 1.0f ? 0.05f : t + 0.05f;
        switcher.getPage(0)->setAlpha(1.0f - t);
        switcher.getPage(1)->setAlpha(t);
        juce::Graphics g(target);
        g.fillAll(juce::Colours::black);
        switcher.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(target.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_TabCrossFadeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sixty 130 x 130 JPEG items, kept for the run (the image cache keys them by
// address).
struct StripItems
{
    StripItems()
    {
        for (int i = 0; i < 60; ++i)
        {
            auto bytes = jpegPicture(200 + i);
            juce::Image picture = juce::ImageFileFormat::loadFrom(bytes.data(), bytes.size())
                                      .rescaled(130, 130, juce::Graphics::highResamplingQuality);
            juce::MemoryOutputStream output;
            juce::JPEGImageFormat().writeImageToStream(picture, output);
            blocks.push_back(output.getMemoryBlock());
        }
    }
    void fill(GenericImageList& list) const
    {
        list.itemCount = (int) blocks.size();
        for (const auto& block : blocks)
        {
            list.itemKeys.add("item");
            list.embeddedImages.data.push_back(block.getData());
            list.embeddedImages.sizes.push_back((int) block.getSize());
        }
    }
    std::vector<juce::MemoryBlock> blocks;
};

// Argument 1: every picture decoded afresh for each build (a list's first
// build); 0: decoded once for the run.
void BM_HorizontalStripBesideBaseStrip(benchmark::State& state)
{
    world();
    static const StripItems items;
    const bool cold = state.range(0) != 0;
    double stripSeconds = 0.0, baseSeconds = 0.0;
    for (auto _ : state)
    {
        if (cold)
            dropCachedPictures();
        stripSeconds += bench::secondsOf([&] {
            SxHorizontalMobileImageList strip("bench");
            items.fill(strip);
            strip.setSize(1200, 150);
            strip.buildList(false);
            benchmark::DoNotOptimize(strip.getThumbnails().size());
        });
        if (cold)
            dropCachedPictures();
        baseSeconds += bench::secondsOf([&] {
            GenericImageList base(false, false, {}, false);
            items.fill(base);
            base.columns = 1;
            base.rows = 1;
            base.setSize(1200, 150);
            base.buildList(false);
            benchmark::DoNotOptimize(base.getThumbnails().size());
        });
    }
    bench::reportBeside(state, "strip_ms", stripSeconds, "base_strip_ms", baseSeconds);
}
BENCHMARK(BM_HorizontalStripBesideBaseStrip)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
} // namespace

} // namespace imageListRowsBench
