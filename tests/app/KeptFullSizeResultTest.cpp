#include "PhotoTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace phototest;

namespace
{
    // The real operations, counting the stroke passes of full-size renders
    // (those of the photo's width).
    class FullSizeRenderCounter : public TessarynForwardingOperations
    {
    public:
        explicit FullSizeRenderCounter(int photoWidth) : fullWidth(photoWidth) {}

        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                const SxImageRgbaBytes& field, const float* angles, int angleCount,
                                const SxStrokePassSettings& settings) override
        {
            if (source.width == fullWidth)
                ++fullSizeRenders;
            return inner.renderStrokePasses(result, source, field, angles, angleCount, settings);
        }

        const int fullWidth;
        int fullSizeRenders = 0;
    };

    class KeptFullSizeResultTest : public ::testing::Test, protected PhotoDesk
    {
    protected:
        static constexpr int photoWidth = 200, photoHeight = 150;

        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            // The preview box is smaller than the photo, so that full-size
            // renders are told apart by their width.
            setUpFrame(100, true);
            photo = jpeg("photo.jpg", photoWidth, photoHeight, {});
            ASSERT_TRUE(openWithoutRender(photo));
            ASSERT_NE(effect(), nullptr);
            effect()->renderOperations = &counter;
        }

        void TearDown() override
        {
            if (effect() != nullptr)
                effect()->renderOperations = &TessarynRenderOperations::real();
            tearDownFrame();
        }

        TessarynEffect* effect() const
        {
            return frame != nullptr ? dynamic_cast<TessarynEffect*>(frame->getLayerStack()->firstEffectLayer())
                                    : nullptr;
        }

        // One Ctrl+S answered with the file (File(): the user cancels).
        void save(const juce::File& target)
        {
            frame->fileToSave = target;
            frame->saveImage();
        }

        // A save with nothing kept from an earlier one: it renders afresh.
        void saveFresh(const juce::File& target)
        {
            frame->getPhotoWorkflow().keptFullSizeResult.reset();
            save(target);
        }

        juce::MemoryBlock bytesOf(const juce::File& file) const
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData(bytes);
            return bytes;
        }

        juce::File photo;
        FullSizeRenderCounter counter { photoWidth };
    };
}

// A cancelled save keeps its full-size result: the next save, cancelled or
// not, renders nothing before it asks for the name, and the file it writes
// has the bytes of one rendered afresh.
TEST_F(KeptFullSizeResultTest, ASaveAfterACancelledOneUsesTheKeptResultWithTheSameBytes)
{
    save({});
    EXPECT_EQ(counter.fullSizeRenders, 1);
    save({});
    EXPECT_EQ(counter.fullSizeRenders, 1) << "a second cancel renders nothing";

    const auto kept = photos.getChildFile("kept.png");
    save(kept);
    ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->getPhotoWorkflow().getLastSaveFailure();
    EXPECT_EQ(counter.fullSizeRenders, 1);

    const auto fresh = photos.getChildFile("fresh.png");
    saveFresh(fresh);
    ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite());
    EXPECT_EQ(counter.fullSizeRenders, 2);
    EXPECT_TRUE(bytesOf(kept) == bytesOf(fresh)) << "the kept result differs from a fresh render";

    // Brush strokes too: the mask goes to full size and back unchanged.
    TessarynEffect::brushMask->fillRect(SxRect(20, 20, 120, 90), 255);
    save({});
    EXPECT_EQ(counter.fullSizeRenders, 3);
    const auto keptWithStrokes = photos.getChildFile("kept-strokes.jpg");
    save(keptWithStrokes);
    EXPECT_EQ(counter.fullSizeRenders, 3);
    const auto freshWithStrokes = photos.getChildFile("fresh-strokes.jpg");
    saveFresh(freshWithStrokes);
    EXPECT_EQ(counter.fullSizeRenders, 4);
    EXPECT_TRUE(bytesOf(keptWithStrokes) == bytesOf(freshWithStrokes));
    EXPECT_FALSE(bytesOf(keptWithStrokes) == bytesOf(kept));
}

// Whatever changes the document between the cancelled save and the next
// drops the kept result: that save renders again.
TEST_F(KeptFullSizeResultTest, AnyChangeOfTheDocumentRendersAgain)
{
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        { "a setting", [this] { effect()->strokeLength = effect()->strokeLength * 0.5f + 0.1f; } },
        { "the layer's opacity", [this] { effect()->layerOpacity = 0.5f; } },
        { "a brush stroke", [] { TessarynEffect::brushMask->fillRect(SxRect(5, 5, 9, 9), 200); } },
        { "the source's pixels", [this] { frame->getPhotoWorkflow().sourceImage->fillRect(SxRect(0, 0, 3, 3), 0xff0000ffu); } },
        { "a new photo", [this] { ASSERT_TRUE(openWithoutRender(jpeg("other.jpg", photoWidth, photoHeight, {}))); } },
    };

    for (const auto& change : changes)
    {
        save({});
        const int before = counter.fullSizeRenders;
        change.apply();
        save({});
        EXPECT_EQ(counter.fullSizeRenders, before + 1) << change.name;
    }
}

// A save that wrote its file keeps the result too: the next save, into any
// format, renders nothing and writes the bytes of a fresh render. A JPEG
// flattens the transparent parts in its own copy, so a PNG after it keeps
// them.
TEST_F(KeptFullSizeResultTest, ASaveAfterAWrittenOneUsesTheKeptResultWithTheSameBytes)
{
    const auto transparent = pngWithAlpha("transparent.png", photoWidth, photoHeight, photoWidth / 4);
    ASSERT_TRUE(openWithoutRender(transparent));
    effect()->renderOperations = &counter;

    const char* orders[][2] = { { "jpg", "png" }, { "png", "jpg" }, { "tif", "tif" }, { "jpg", "jpg" } };
    int run = 0;
    for (const auto& order : orders)
    {
        SCOPED_TRACE(juce::String(order[0]) + " then " + order[1]);
        ++run;
        const auto first = photos.getChildFile("first-" + juce::String(run) + "." + order[0]);
        const auto second = photos.getChildFile("second-" + juce::String(run) + "." + order[1]);
        const auto fresh = photos.getChildFile("fresh-" + juce::String(run) + "." + order[1]);

        saveFresh(first);
        ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->getPhotoWorkflow().getLastSaveFailure();
        const int rendersBefore = counter.fullSizeRenders;
        save(second);
        ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite());
        EXPECT_EQ(counter.fullSizeRenders, rendersBefore) << "the second save renders nothing";

        saveFresh(fresh);
        EXPECT_EQ(counter.fullSizeRenders, rendersBefore + 1);
        EXPECT_TRUE(bytesOf(second) == bytesOf(fresh)) << "the kept result differs from a fresh render";
    }

    // A change after the written save renders again.
    save(photos.getChildFile("before-change.png"));
    const int rendersBefore = counter.fullSizeRenders;
    TessarynEffect::brushMask->fillRect(SxRect(5, 5, 9, 9), 200);
    save(photos.getChildFile("after-change.png"));
    EXPECT_EQ(counter.fullSizeRenders, rendersBefore + 1);
}
