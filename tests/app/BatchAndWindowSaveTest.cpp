// The "-r" batch and the window's full-size save are two roads to one
// render: the batch gives the base layer the photo at full size straight
// away, the window renders its preview of the working copy (enlarged or
// shrunk to the preview box) first and switches to full size for the save.
// With the same settings both must write the same image, whatever the
// photo's size against the preview box. The batch draws its style at
// random; here the drawn style is followed by the settings the test chose,
// so that both roads render the same ones.

#include "PhotoTestSupport.h"

#include "app/PhotoFileReader.h"
#include "app/PhotoFileWriter.h"
#include "core/SxTileGeometry.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/GpuOpScope.h"
#include "imaging/effect/SxStrokePassPlan.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"
#include "layers/effect/TessarynGpuOperations.h"
#include "tests/layers/effect/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace phototest;

namespace
{
    enum class RoadsScene
    {
        checkerboard, // opaque black and white squares of 32 pixels
        photo,        // soft gradients, a lit disc and slanted edges
    };

    struct RoadsCase
    {
        const char* name;
        int width;
        int height;
        RoadsScene scene;
        const char* fileName;
        // The GL texture limit the GPU road tiles under (0: the machine's),
        // and the stroke tiles it then cuts the full-size photo into.
        int textureLimit = 0;
        SxTileCounts fullSizeTiles = { 1, 1 };
    };

    void PrintTo(const RoadsCase& c, std::ostream* os) { *os << c.name; }

    uint8_t roadsByte(double value) { return (uint8_t) juce::jlimit(0.0, 255.0, std::round(value)); }

    void paintRoadsScene(SxImageRgbaBytes& image, RoadsScene scene)
    {
        const double w = image.width, h = image.height;
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                double r, g, b;
                if (scene == RoadsScene::checkerboard)
                {
                    r = g = b = ((x / 32 + y / 32) & 1) ? 255.0 : 0.0;
                }
                else
                {
                    const double u = x / w, v = y / h;
                    const double dx = u - 0.62, dy = v - 0.4;
                    const double disc = 1.0 / (1.0 + std::exp((std::sqrt(dx * dx + dy * dy) - 0.18) * 60.0));
                    const double stripe = std::sin((u * 3.0 + v * 2.0) * 2.0 * juce::MathConstants<double>::pi * 6.0);
                    r = 40.0 + 150.0 * u + 60.0 * disc;
                    g = 60.0 + 120.0 * v + 30.0 * (stripe > 0.0 ? 1.0 : 0.0);
                    b = 170.0 - 110.0 * u * v + 50.0 * disc;
                }
                p[0] = 255;
                p[1] = roadsByte(r);
                p[2] = roadsByte(g);
                p[3] = roadsByte(b);
            }
        }
    }

    // The GPU road's stroke tiles over each width of image the effect's
    // stroke passes were given (a window's preview and its save's full-size
    // render), planned as the road plans them under the texture limit in
    // force; the passes themselves run as the process's road runs them.
    class StrokeTileWatch : public TessarynForwardingOperations
    {
    public:
        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                const SxImageRgbaBytes& field, const float* angles, int angleCount,
                                const SxStrokePassSettings& settings) override
        {
            if (isGpuRoad())
                tilesByWidth[source.width] = plannedTiles(source, field, settings);
            return inner.renderStrokePasses(result, source, field, angles, angleCount, settings);
        }

        static bool isGpuRoad() { return &TessarynRenderOperations::real() == &TessarynMergedPassGpuOperations::instance(); }

        std::map<int, SxTileCounts> tilesByWidth;

    private:
        static SxTileCounts plannedTiles(const SxImageRgbaBytes& source, const SxImageRgbaBytes& field,
                                         const SxStrokePassSettings& settings)
        {
            int textureLimit = 0;
            {
                const SharedContextHold context;
                if (context.acquired)
                    textureLimit = queryMaxTextureSize();
            }
            SxStrokePassPlan plan;
            if (! planStrokePass(source.width, field.width, textureLimit, settings, plan))
                return {};
            limitStrokeTilesForMemory(source.width, source.height, plan);
            return computeTileCounts(SxPoint((float) source.width, (float) source.height), plan.side);
        }
    };

    // The product's frame whose random style (the real one: effect switch,
    // randomised layers, undo snapshot) ends on the chosen settings.
    class ChosenStyleFrame : public PhotoFrame
    {
    public:
        ChosenStyleFrame(const SxPropertySet& style, TessarynRenderOperations& operations)
            : chosenStyle(style), renderOperations(operations)
        {
        }

        void randomStyle() override
        {
            PhotoFrame::randomStyle();
            if (auto* effect = getLayerStack()->firstEffectLayer())
                chooseStyle(*effect);
        }

        void chooseStyle(Layer& effect)
        {
            effect.loadSettings(chosenStyle, false);
            if (auto* tessaryn = dynamic_cast<TessarynEffect*>(&effect))
                tessaryn->renderOperations = &renderOperations;
        }

    private:
        const SxPropertySet chosenStyle;
        TessarynRenderOperations& renderOperations;
    };

    // The effect's start values, whose strokes smear the checkerboard's
    // edges at its size.
    SxPropertySet startValueSettings()
    {
        TessarynEffect effect;
        applyTessarynStartValues(effect);
        SxPropertySet settings;
        effect.saveSettings(settings, false);
        return settings;
    }

    class BatchAndWindowSaveTest : public ::testing::TestWithParam<RoadsCase>, protected PhotoDesk
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
        }

        void TearDown() override
        {
            tearDownFrame();
            GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
        }

        juce::File writeInput(const RoadsCase& c)
        {
            SxImageRgbaBytes image(c.width, c.height);
            paintRoadsScene(image, c.scene);
            auto file = photos.getChildFile(c.fileName);
            juce::String reason;
            EXPECT_TRUE(writePhotoFile(image, file, {}, 72.0f, 72.0f, reason)) << reason;
            return file;
        }

        // With the product's preview box, shown in a window.
        void setUpStyledFrame()
        {
            frame = std::make_unique<ChosenStyleFrame>(settings, tileWatch);
            window = std::make_unique<juce::DocumentWindow>("Tessaryn Art", juce::Colours::grey, 0);
            window->setContentNonOwned(frame.get(), true);
            window->setVisible(true);
        }

        void runBatch(const juce::File& input, const juce::File& output)
        {
            setUpStyledFrame();
            frame->setBatch(input.getFullPathName(), output.getFullPathName());
            frame->runRandomRender();
            EXPECT_FALSE(frame->hasBatchFailed()) << frame->problems.joinIntoString("\n");
            tearDownFrame();
        }

        // The window's road: the photo opened, the settings chosen, their
        // preview rendered on the render thread and shown, then the save.
        // The brush mask of a newly opened photo shows the effect
        // everywhere, as "Fill" does.
        void saveFromWindow(const juce::File& input, const juce::File& output)
        {
            setUpStyledFrame();
            ASSERT_TRUE(openWithoutRender(input)) << frame->problems.joinIntoString("\n");
            auto* effect = frame->getLayerStack()->firstEffectLayer();
            ASSERT_NE(effect, nullptr);
            static_cast<ChosenStyleFrame&>(*frame).chooseStyle(*effect);
            frame->requestRender();
            ASSERT_TRUE(FramePhotoWorkflow::isRenderThreadRunning());
            // How long the render takes depends on the build and the load (the
            // CPU road's kernels under the sanitizers on a loaded machine took
            // minutes): only the entry's own time ends one that never finishes.
            while (FramePhotoWorkflow::isRenderThreadRunning())
                runUntil([] { return ! FramePhotoWorkflow::isRenderThreadRunning(); });
            ASSERT_NE(frame->getPhotoWorkflow().getPreviewResult(), nullptr);

            frame->fileToSave = output;
            frame->saveImage();
            ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->problems.joinIntoString("\n");
            tearDownFrame();
        }

        // The tiles of the road that ran last.
        void expectFullSizeTiles(const RoadsCase& c, const char* road)
        {
            if (! StrokeTileWatch::isGpuRoad())
                return;
            const auto fullSize = tileWatch.tilesByWidth.find(c.width);
            ASSERT_NE(fullSize, tileWatch.tilesByWidth.end()) << road << ": no full-size stroke passes";
            EXPECT_EQ(fullSize->second.columns, c.fullSizeTiles.columns) << road;
            EXPECT_EQ(fullSize->second.rows, c.fullSizeTiles.rows) << road;
            tileWatch.tilesByWidth.clear();
        }

        // The window's save straight after the open, with no preview
        // rendered before it.
        void saveFromWindowWithoutPreview(const juce::File& input, const juce::File& output)
        {
            setUpStyledFrame();
            ASSERT_TRUE(openWithoutRender(input)) << frame->problems.joinIntoString("\n");
            auto* effect = frame->getLayerStack()->firstEffectLayer();
            ASSERT_NE(effect, nullptr);
            effect->loadSettings(settings, false);
            frame->fileToSave = output;
            frame->saveImage();
            ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->problems.joinIntoString("\n");
            tearDownFrame();
        }

        const SxPropertySet settings = startValueSettings();
        StrokeTileWatch tileWatch;
    };

    // The batch shows nothing and renders from the photo itself, so it makes
    // its working image at the preview size without drawing the photo into
    // it; the window's save makes the whole working image. Both must write
    // the same pixels.
    class BatchAgainstWindowSaveTest : public BatchAndWindowSaveTest
    {
    };
}

TEST_P(BatchAndWindowSaveTest, GiveTheSameImageForTheSameSettings)
{
    const auto& c = GetParam();
    if (c.textureLimit > 0 && ! StrokeTileWatch::isGpuRoad())
        GTEST_SKIP() << "the CPU road renders in bands whatever the texture limit; its agreement on a photo larger "
                        "than the preview box is Photo2560x1600's";
    const auto input = writeInput(c);
    const auto fromBatch = photos.getChildFile("batch.png");
    const auto fromWindow = photos.getChildFile("window.png");

    GPUImageOpenGLESContext::setMaxTextureSizeOverride(c.textureLimit);
    runBatch(input, fromBatch);
    expectFullSizeTiles(c, "batch");
    saveFromWindow(input, fromWindow);
    expectFullSizeTiles(c, "window");

    SxOpenedPhoto source, batch, window;
    ASSERT_TRUE(readPhotoFile(input, source)) << source.failureReason;
    ASSERT_TRUE(readPhotoFile(fromBatch, batch)) << batch.failureReason;
    ASSERT_TRUE(readPhotoFile(fromWindow, window)) << window.failureReason;
    ASSERT_EQ(batch.image->width, c.width);
    ASSERT_EQ(batch.image->height, c.height);
    // A render that left the photo as it was would show nothing of the roads.
    EXPECT_FALSE(batch.image->isEqualTo(*source.image)) << "the effect left the photo as it was";

    const auto comparison = measureAgainst(*window.image, *batch.image, {});
    EXPECT_TRUE(comparison.passed) << comparison.message;
}

// The checkerboard is smaller than the preview box (its working copy is
// enlarged to 1501 pixels), the photos larger. On the GPU road the stroke
// tiles of both photos meet both ways, with a middle one on both sides: the
// 2560 x 1600 photo's three across and two down are those the memory bound
// (tileMemoryReadSide) cuts, the 1800 x 1200 photo's those of a lowered
// texture limit, as a 12 MP photo's are cut under a real one.
INSTANTIATE_TEST_SUITE_P(PhotoSizes, BatchAndWindowSaveTest,
                         ::testing::Values(RoadsCase { "Checkerboard512", 512, 512, RoadsScene::checkerboard,
                                                       "checker.png" },
                                           RoadsCase { "Photo2560x1600", 2560, 1600, RoadsScene::photo, "wide.jpg", 0,
                                                       { 3, 2 } },
                                           RoadsCase { "Photo1800x1200Tiled", 1800, 1200, RoadsScene::photo,
                                                       "tiled.jpg", 800, { 3, 2 } }),
                         [](const ::testing::TestParamInfo<RoadsCase>& info) { return info.param.name; });

TEST_P(BatchAgainstWindowSaveTest, WritesThePixelsOfTheSaveOfAFreshlyOpenedPhoto)
{
    const auto& c = GetParam();
    const auto input = writeInput(c);
    const auto extension = input.getFileExtension();
    const auto fromBatch = photos.getChildFile("batch" + extension);
    const auto fromWindow = photos.getChildFile("window" + extension);

    runBatch(input, fromBatch);
    saveFromWindowWithoutPreview(input, fromWindow);

    SxOpenedPhoto source, batch, window;
    ASSERT_TRUE(readPhotoFile(input, source)) << source.failureReason;
    ASSERT_TRUE(readPhotoFile(fromBatch, batch)) << batch.failureReason;
    ASSERT_TRUE(readPhotoFile(fromWindow, window)) << window.failureReason;
    ASSERT_EQ(batch.image->width, c.width);
    ASSERT_EQ(batch.image->height, c.height);
    EXPECT_FALSE(batch.image->isEqualTo(*source.image)) << "the effect left the photo as it was";
    EXPECT_TRUE(batch.image->isEqualTo(*window.image));
}

// Photos enlarged to the preview box (a PNG of 32 pixels, a 600 x 400 JPEG)
// and one shrunk to it.
INSTANTIATE_TEST_SUITE_P(PhotoSizes, BatchAgainstWindowSaveTest,
                         ::testing::Values(RoadsCase { "Png32x32", 32, 32, RoadsScene::photo, "small.png" },
                                           RoadsCase { "Jpeg600x400", 600, 400, RoadsScene::photo, "medium.jpg" },
                                           RoadsCase { "Png1800x1000", 1800, 1000, RoadsScene::photo, "wide.png" }),
                         [](const ::testing::TestParamInfo<RoadsCase>& info) { return info.param.name; });
