// The new project wizard's costs: its build, which decodes every paper
// thumbnail (a 24-item archive group of 130 x 130 JPEGs), with a cold and a
// warm image cache (goal: warm at most a fifth of cold); and one paint of the
// whole wizard in the software renderer with a 1600 x 1200 tips picture, as a
// ratio to one drawImage of that picture into the tips frame's 394 x 294
// (goal: at most 2).
#include "bench/support/PeerTiming.h"
#include "core/SxKeyImageCache.h"
#include "core/SxResourceArchive.h"
#include "extras/wizards/SxNewProjectWizard.h"
#include "resources/archive/SxArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace newProjectWizardBench
{

namespace
{
std::vector<uint8_t> paperJpeg(int seed)
{
    juce::Image image(juce::Image::RGB, 130, 130, false);
    juce::Graphics g(image);
    juce::Random random(seed);
    g.setGradientFill(juce::ColourGradient(juce::Colour(random.nextInt()), 0, 0, juce::Colour(random.nextInt()), 130,
                                           130, false));
    g.fillAll();
    juce::MemoryOutputStream output;
    juce::JPEGImageFormat().writeImageToStream(image, output);
    auto* data = static_cast<const uint8_t*>(output.getData());
    return { data, data + output.getDataSize() };
}

juce::Image tipsPicture()
{
    juce::Image picture(juce::Image::RGB, 1600, 1200, false);
    juce::Graphics g(picture);
    g.setGradientFill(juce::ColourGradient(juce::Colours::darkblue, 0, 0, juce::Colours::orange, 1600, 1200, false));
    g.fillAll();
    return picture;
}

struct WizardWorld
{
    WizardWorld()
    {
        archive = juce::File::createTempFile(".bin");
        SxArchiveGroupSource thumbnails, papers;
        thumbnails.name = SxNewProjectWizard::paperThumbnailGroup;
        papers.name = SxNewProjectWizard::paperGroup;
        for (int i = 0; i < 24; ++i)
        {
            const auto name = "papers\\sketch" + std::to_string(i) + ".jpg";
            thumbnails.items.push_back({ name, paperJpeg(i) });
            papers.items.push_back({ name, paperJpeg(i) });
        }
        SxArchiveWriter::writeFile(archive.getFullPathName().toStdString(), SxArchiveWriter::build({ thumbnails, papers }));
        loadResourceArchiveIndexFrom(archive);
        pictures.add(tipsPicture());
        captions.add("A tip");
    }
    ~WizardWorld() { archive.deleteFile(); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File archive;
    juce::Array<juce::Image> pictures;
    juce::StringArray captions;
};

WizardWorld& wizardWorld()
{
    // Kept until the process ends: kit components hold the shared looks.
    static auto* instance = new WizardWorld();
    return *instance;
}

struct OpenWizard
{
    OpenWizard() : wizard(new SxNewProjectWizard(nullptr, wizardWorld().pictures, {}, wizardWorld().captions))
    {
        wizard->setSize(870, 540);
        wizard->buildWizard();
    }
    ~OpenWizard() { delete wizard; }
    SxNewProjectWizard* wizard;
};

void dropPaperPictures()
{
    SxKeyImageCache::getInstance().releaseUnusedImages();
    juce::ImageCache::releaseUnusedImages();
}

void BM_BuildColdBesideWarm(benchmark::State& state)
{
    wizardWorld();
    double cold = 0.0, warm = 0.0;
    for (auto _ : state)
    {
        dropPaperPictures();
        cold += bench::secondsOf([] { OpenWizard open; });
        OpenWizard keeper; // holds the thumbnails in the key cache
        warm += bench::secondsOf([] { OpenWizard open; });
    }
    bench::reportBeside(state, "warm_ms", warm, "cold_ms", cold, "warm_over_cold");
}
BENCHMARK(BM_BuildColdBesideWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_PaintBesideOneDrawImage(benchmark::State& state)
{
    auto& world = wizardWorld();
    OpenWizard open;
    juce::Image target(juce::Image::ARGB, 870, 540, true);
    juce::Image tipsFrame(juce::Image::ARGB, 394, 294, true);
    double paint = 0.0, drawImage = 0.0;
    for (auto _ : state)
    {
        paint += bench::secondsOf([&] {
            juce::Graphics g(target);
            open.wizard->paintEntireComponent(g, true);
        });
        drawImage += bench::secondsOf([&] {
            juce::Graphics g(tipsFrame);
            g.drawImage(world.pictures[0], tipsFrame.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        });
    }
    bench::reportBeside(state, "paint_ms", paint, "draw_image_ms", drawImage);
}
BENCHMARK(BM_PaintBesideOneDrawImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
} // namespace

} // namespace newProjectWizardBench
