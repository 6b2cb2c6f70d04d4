// The news hand-back on the message thread with 20 cached items of 750 x 254
// pictures (stale sweep, XML parse, picture decode, sort, the viewed-flags
// file read per item) and one new item written to the cache (JPEG at 0.8 and
// the XML); and the send to another program: the 4000 x 3000 result written
// as PNG into <Pictures>/Korvalin and a program that exits at once started
// with it, with the peak resident memory.
#include "bench/support/BenchRasters.h"
#include "core/SxImageBridges.h"
#include "core/SxPropertySet.h"
#include "online/SxNewsController.h"
#include "online/SxNewsObject.h"
#include "online/SxProShareSendToAppController.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

namespace onlineNewsBench
{

namespace
{
    constexpr int cachedItems = 20;
    // Lies outside the cached ids 1 to 20, so the new item's cache file cannot clash with one that
    // fillCache wrote.
    constexpr int newItemId = 999;

    // createTempFile only picks an unused name, so the directory has to be made here. The static
    // keeps that one name for the whole process, and the news cache and the sent pictures both go
    // below it.
    juce::File scratchFolder()
    {
        static const juce::File folder = [] {
            auto made = juce::File::createTempFile("sx-bench-news");
            made.createDirectory();
            return made;
        }();
        return folder;
    }

    juce::Image newsPicture(int seed)
    {
        juce::Image image(juce::Image::RGB, 750, 254, false);
        juce::Graphics g(image);
        // The seed shifts the start colour, so items differ in their pixels: seed 1 starts at
        // 0xff152331, seed 2 at 0xff1a2632.
        g.setGradientFill(juce::ColourGradient(juce::Colour((juce::uint32) (0xff102030 + seed * 0x050301)), 0, 0,
                                               juce::Colours::orange, 750, 254, false));
        g.fillAll();
        g.setColour(juce::Colours::white);
        g.drawText("News " + juce::String(seed), image.getBounds(), juce::Justification::centred);
        return image;
    }

    // Builds an item by a round trip: the fields are saved to a property set, the PNG is added
    // under "image", and a second object loads the set and prepares its picture. The picture can
    // only join through the set, so the first object is dropped.
    std::unique_ptr<SxNewsObject> newsItem(int id)
    {
        SxNewsItemFields fields;
        fields.newsId = id;
        fields.imageAddress = "https://www.korvalin.com/news_inapp/pictures/" + juce::String(id) + ".png";
        fields.pageAddress = "https://www.korvalin.com/news/" + juce::String(id);
        auto item = std::make_unique<SxNewsObject>("https://www.korvalin.com/news_inapp/items/" + juce::String(id) + ".xml");
        item->setFields(fields);
        SxPropertySet set;
        item->saveToPropertySet(set);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(newsPicture(id), png);
        // JUCE's own base64 form, with the byte count in front, which a standard base64 decoder
        // does not read.
        set.setString("image", png.getMemoryBlock().toBase64Encoding());
        auto loaded = std::make_unique<SxNewsObject>(juce::String());
        loaded->loadFromPropertySet(set, "tessarynart");
        loaded->prepareNewsImage(nullptr, {}, "tessarynart");
        return loaded;
    }

    juce::File newsFolder() { return scratchFolder().getChildFile("News"); }

    SxPublisherServer switchedOff()
    {
        SxPublisherServer server;
        server.base = {};
        return server;
    }

    // Starts from an empty folder and lets the controller itself write the items, so the timed
    // load reads the format the controller produces. Needs JUCE running, because newsItem draws
    // text.
    void fillCache()
    {
        newsFolder().deleteRecursively();
        SxNewsController writer(switchedOff(), "tessarynart", newsFolder());
        for (int id = 1; id <= cachedItems; ++id)
            writer.saveNewsToCache(*newsItem(id));
        SxPropertySet viewed;
        // Marks ids 1 to 10 under the keys "1Viewed" to "10Viewed"; 11 to 20 get no key.
        for (int id = 1; id <= cachedItems / 2; ++id)
            viewed.setBool(juce::String(id) + "Viewed", true);
        viewed.toPlistXml()->writeTo(newsFolder().getChildFile("News.plist"));
    }

    void BM_NewsHandBack(benchmark::State& state)
    {
        static juce::ScopedJuceInitialiser_GUI framework;
        fillCache();
        juce::Array<int> listed;
        for (int id = 1; id <= cachedItems; ++id)
            listed.add(id);
        // With the new id, 21 ids are listed, so no cached item counts as stale.
        listed.add(newItemId);

        for (auto _ : state)
        {
            // Untimed: the file the last iteration saved is removed, so the new item is written
            // afresh each time, and a new controller starts without the earlier list.
            state.PauseTiming();
            newsFolder().getChildFile(juce::String(newItemId) + ".newsObject").deleteFile();
            std::vector<std::unique_ptr<SxNewsObject>> fresh;
            fresh.push_back(newsItem(newItemId));
            SxNewsController controller(switchedOff(), "tessarynart", newsFolder());
            state.ResumeTiming();

            controller.finishDownload(listed, std::move(fresh));
            if (controller.getNewsList().size() != (size_t) cachedItems + 1)
                state.SkipWithError("the cache did not load");
        }
    }

    // The kernel's high-water mark, in kilobytes on Linux. It never falls while the process runs.
    long peakResidentKilobytes()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    void BM_SendFullSizeResult(benchmark::State& state)
    {
        static juce::ScopedJuceInitialiser_GUI framework;
        ::setenv("HOME", scratchFolder().getFullPathName().toRawUTF8(), 1);
        // Read before the photo is made, so peakAddedMB includes the photo itself. If an earlier
        // benchmark already pushed the peak higher, only the excess over that shows.
        const auto before = peakResidentKilobytes();
        auto result = bench::makeRingsPhoto(4000, 3000);
        SxProShareSendToAppController controller(nullptr);
        const auto pictures = scratchFolder().getChildFile("Pictures/Korvalin");

        for (auto _ : state)
        {
            juce::String failure;
            const auto written = controller.saveImageForSending("bench photo", *result, { 300.0f, 300.0f }, failure);
            // The launch is tried only once the file is written; either step leaves its reason in
            // failure.
            if (written == juce::File() || ! controller.launchAppWithFile(written, juce::File("/bin/true"), failure))
                state.SkipWithError(failure.toRawUTF8());
            state.PauseTiming();
            written.deleteFile();
            state.ResumeTiming();
        }
        result.reset();
        state.counters["peakMB"] = (double) peakResidentKilobytes() / 1024.0;
        state.counters["peakAddedMB"] = (double) (peakResidentKilobytes() - before) / 1024.0;
        pictures.deleteRecursively();
    }
}

// Wall time is reported, since waiting for the disk would not show in CPU time.
BENCHMARK(BM_NewsHandBack)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_SendFullSizeResult)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace onlineNewsBench
