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
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"
#include "tests/layers/effect/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>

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

    // The product's frame whose random style (the real one: effect switch,
    // randomised layers, undo snapshot) ends on the chosen settings.
    class ChosenStyleFrame : public PhotoFrame
    {
    public:
        explicit ChosenStyleFrame(const SxPropertySet& style) : chosenStyle(style) {}

        void randomStyle() override
        {
            PhotoFrame::randomStyle();
            if (auto* effect = getLayerStack()->firstEffectLayer())
                effect->loadSettings(chosenStyle, false);
        }

    private:
        const SxPropertySet chosenStyle;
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

        void TearDown() override { tearDownFrame(); }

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
            frame = std::make_unique<ChosenStyleFrame>(settings);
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
            effect->loadSettings(settings, false);
            frame->requestRender();
            ASSERT_TRUE(FramePhotoWorkflow::isRenderThreadRunning());
            // The bound only ends a render that never finishes.
            ASSERT_TRUE(runUntil([] { return ! FramePhotoWorkflow::isRenderThreadRunning(); }, 240000));
            ASSERT_NE(frame->getPhotoWorkflow().getPreviewResult(), nullptr);

            frame->fileToSave = output;
            frame->saveImage();
            ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->problems.joinIntoString("\n");
            tearDownFrame();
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
    const auto input = writeInput(c);
    const auto fromBatch = photos.getChildFile("batch.png");
    const auto fromWindow = photos.getChildFile("window.png");

    runBatch(input, fromBatch);
    saveFromWindow(input, fromWindow);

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
// enlarged to 1501 pixels), the photos larger; the 3000 x 2000 photo renders
// in three tiles across and two down (tileMemoryReadSide), so its tiles meet
// both ways and a middle one on both sides, as a 12 MP photo's do, at half
// the pixels.
INSTANTIATE_TEST_SUITE_P(PhotoSizes, BatchAndWindowSaveTest,
                         ::testing::Values(RoadsCase { "Checkerboard512", 512, 512, RoadsScene::checkerboard,
                                                       "checker.png" },
                                           RoadsCase { "Photo2560x1600", 2560, 1600, RoadsScene::photo, "wide.jpg" },
                                           RoadsCase { "Photo3000x2000", 3000, 2000, RoadsScene::photo, "tiled.jpg" }),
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
