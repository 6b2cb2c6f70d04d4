/*
 * Runs renderInTwoHalves with a recording layer and checks how it splits an image into a top and a
 * bottom band, what each band is handed, and how the two results are joined. The input images
 * carry their row number in blue, and the layer writes band and band-local row into red and green,
 * so one output pixel tells which band made it and from which source row. Each band fills its own
 * BandRecord, which the tests read once the call has returned. The remaining cases cover the
 * overlap arithmetic, concurrency, images too small for two full bands, and absent input.
 */
#include "layers/SplitHalfRender.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
    // Alpha sits in the lowest byte and blue in the highest. Arguments are not masked, so each
    // must be 0 to 255; a row number stored in blue therefore limits the test images to 256 rows.
    uint32_t pixelFromArgb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    int redOf(uint32_t p) { return (int) ((p >> 8) & 0xff); }
    int greenOf(uint32_t p) { return (int) ((p >> 16) & 0xff); }
    int blueOf(uint32_t p) { return (int) (p >> 24); }

    constexpr int topBandMark = 1, bottomBandMark = 2;

    // The -1 defaults are values no band can record, so a band that never ran cannot pass for one
    // that started at row 0.
    struct BandRecord
    {
        int rows = -1;
        int firstTargetRow = -1;   // the target row the view starts at
        int firstWorkRowBlue = -1; // the image-below row the work copy starts with
        juce::String threadName;
        bool sawOtherBandRunning = false;
        bool ran = false;
    };

    // Records what each band operation was given and marks every row of its
    // band with the band and the row within it (red, green).
    class RecordingSplitLayer : public SplitHalfLayer
    {
    public:
        void renderTopBand(LayerRenderContext&, SxImageRgbaBytes* work, SxImageRgbaBytes* view) override
        {
            record(top, topBandMark, work, view);
        }

        void renderBottomBand(LayerRenderContext&, SxImageRgbaBytes* work, SxImageRgbaBytes* view) override
        {
            record(bottom, bottomBandMark, work, view);
        }

        float bandOverlap() override { return overlap; }
        SxImageRgbaBytes* bandTarget() override { return outputImage.get(); }
        void prepareBands(LayerRenderContext& context) override
        {
            // The target starts as a copy of the image below, and record() dereferences
            // outputImage, so it has to exist before either band runs.
            ++prepareCount;
            copyImageBelowIntoBandTarget(context);
        }

        float overlap = 4.0f;
        bool marksRows = true;
        bool waitsForTheOtherBand = false;
        int prepareCount = 0;
        BandRecord top, bottom;

    private:
        void record(BandRecord& r, int mark, SxImageRgbaBytes* work, SxImageRgbaBytes* view)
        {
            r.rows = work->height;
            // The view points into the output image's own pixels, so its distance from the first
            // pixel divided by the stride is a row number, such as 46 for the bottom band of 100
            // rows.
            r.firstTargetRow = (int) ((view->getPixels() - outputImage->getPixels()) / outputImage->getLineStride());
            r.firstWorkRowBlue = blueOf(work->getPixel(0, 0));
            // getCurrentThread() returns null on a thread JUCE did not start, which leaves the
            // name empty; the one-row test relies on this to recognise the calling thread.
            if (auto* thread = juce::Thread::getCurrentThread())
                r.threadName = thread->getThreadName();

            // Each band counts itself in and waits for the other. Run one after the other, the
            // first band would time out after ten seconds with a count of 1. The count is not
            // reset, so a waiting layer serves one render.
            if (waitsForTheOtherBand)
            {
                ++started;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (started.load() < 2 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                r.sawOtherBandRunning = started.load() == 2;
                // Keeps the band busy a little longer, so a caller that did not wait would
                // probably find ran still false.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }

            // Blue is carried over from the work copy, so the source row survives the marking.
            if (marksRows)
                for (int y = 0; y < work->height; ++y)
                    for (int x = 0; x < work->width; ++x)
                        work->setPixel(pixelFromArgb(255, mark, y, blueOf(work->getPixel(x, y))), x, y);
            r.ran = true;
        }

        std::atomic<int> started { 0 };
    };

    // Each row's blue channel holds its row number.
    std::unique_ptr<SxImageRgbaBytes> rowNumbered(int width, int height)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(pixelFromArgb(255, 0, 0, y), x, y);
        return image;
    }

    // The context holds a bare pointer, so the image must outlive it.
    LayerRenderContext scaledContextOver(SxImageRgbaBytes* below, float scale = 1.0f)
    {
        LayerRenderContext context;
        context.imageBelow = below;
        context.scale = scale;
        return context;
    }
}

TEST(SplitHalfRender, BandsOverlapAndPasteBackAtTheSeam)
{
    auto below = rowNumbered(7, 100);
    RecordingSplitLayer layer;
    auto context = scaledContextOver(below.get());
    ASSERT_TRUE(renderInTwoHalves(&layer, context));

    EXPECT_EQ(layer.prepareCount, 1);
    EXPECT_EQ(layer.top.rows, 54); // rows 0 .. 53
    EXPECT_EQ(layer.top.firstTargetRow, 0);
    EXPECT_EQ(layer.top.firstWorkRowBlue, 0);
    EXPECT_EQ(layer.bottom.rows, 54); // rows 46 .. 99
    EXPECT_EQ(layer.bottom.firstTargetRow, 46);
    EXPECT_EQ(layer.bottom.firstWorkRowBlue, 46);

    const SxImageRgbaBytes& out = *layer.getOutputImage();
    for (int y = 0; y < 100; ++y)
    {
        // The seam is at 100 / 2 = 50. Both bands marked rows 46 to 53, but rows below 50 must
        // come from the top band and the rest from the bottom one, whose local row is y - 46.
        const uint32_t p = out.getPixel(3, y);
        ASSERT_EQ(redOf(p), y < 50 ? topBandMark : bottomBandMark) << "row " << y;
        ASSERT_EQ(greenOf(p), y < 50 ? y : y - 46) << "row " << y;
        ASSERT_EQ(blueOf(p), y) << "row " << y;
    }
    EXPECT_EQ(greenOf(out.getPixel(0, 50)), 4); // row 50 is the bottom band's row 4
}

TEST(SplitHalfRender, OverlapFollowsScaleAndZeroGivesExactHalves)
{
    struct Case
    {
        float overlap, scale;
        int height, topRows, bottomRows, bottomFirst;
    };
    // The overlap in rows is overlap times scale, cut to a whole number and not below zero: 4 x 2
    // gives 8, so 50 + 8 = 58 rows and a bottom start of 42; 2.9 gives 2; -3 gives 0. An odd
    // height leaves its extra row to the bottom band.
    const Case cases[] = {
        { 0.0f, 1.0f, 100, 50, 50, 50 },
        { 0.0f, 1.0f, 101, 50, 51, 50 },
        { 4.0f, 2.0f, 100, 58, 58, 42 },
        { 2.9f, 1.0f, 20, 12, 12, 8 },
        { -3.0f, 1.0f, 20, 10, 10, 10 },
    };
    for (const auto& c : cases)
    {
        auto below = rowNumbered(3, c.height);
        RecordingSplitLayer layer;
        layer.overlap = c.overlap;
        auto context = scaledContextOver(below.get(), c.scale);
        ASSERT_TRUE(renderInTwoHalves(&layer, context));
        EXPECT_EQ(layer.top.rows, c.topRows) << c.overlap << " x " << c.scale;
        EXPECT_EQ(layer.bottom.rows, c.bottomRows) << c.overlap << " x " << c.scale;
        EXPECT_EQ(layer.bottom.firstTargetRow, c.bottomFirst) << c.overlap << " x " << c.scale;
    }
}

TEST(SplitHalfRender, BothBandsRunAtOnceOnTheNamedWorkersAndTheCallerWaits)
{
    auto below = rowNumbered(4, 40);
    RecordingSplitLayer layer;
    layer.waitsForTheOtherBand = true;
    auto context = scaledContextOver(below.get());
    ASSERT_TRUE(renderInTwoHalves(&layer, context));

    EXPECT_TRUE(layer.top.ran);
    EXPECT_TRUE(layer.bottom.ran);
    EXPECT_TRUE(layer.top.sawOtherBandRunning);
    EXPECT_TRUE(layer.bottom.sawOtherBandRunning);
    EXPECT_EQ(layer.top.threadName, "DualCoreEffectTopThread");
    EXPECT_EQ(layer.bottom.threadName, "DualCoreEffectBottomThread");
}

TEST(SplitHalfRender, SmallImagesHoldTheOverlapInside)
{
    // Three rows, overlap 10: held to one row, so neither band leaves the image.
    auto below = rowNumbered(5, 3);
    RecordingSplitLayer layer;
    layer.overlap = 10.0f;
    auto context = scaledContextOver(below.get());
    ASSERT_TRUE(renderInTwoHalves(&layer, context));
    // The seam is at 3 / 2 = 1. With one row of overlap the top band takes rows 0 and 1, and the
    // bottom band starts at 1 - 1 = 0 and takes all three.
    EXPECT_EQ(layer.top.rows, 2);
    EXPECT_EQ(layer.bottom.rows, 3);
    EXPECT_EQ(layer.bottom.firstTargetRow, 0);

    const SxImageRgbaBytes& out = *layer.getOutputImage();
    EXPECT_EQ(redOf(out.getPixel(0, 0)), topBandMark);
    EXPECT_EQ(greenOf(out.getPixel(0, 0)), 0);
    for (int y = 1; y < 3; ++y)
    {
        EXPECT_EQ(redOf(out.getPixel(0, y)), bottomBandMark);
        EXPECT_EQ(greenOf(out.getPixel(0, y)), y);
        EXPECT_EQ(blueOf(out.getPixel(0, y)), y);
    }

    // One row: a single band rendered on the calling thread.
    auto oneRow = rowNumbered(5, 1);
    RecordingSplitLayer single;
    single.overlap = 10.0f;
    auto singleContext = scaledContextOver(oneRow.get());
    ASSERT_TRUE(renderInTwoHalves(&single, singleContext));
    EXPECT_EQ(single.top.rows, 1);
    EXPECT_FALSE(single.bottom.ran);
    EXPECT_TRUE(single.top.threadName.isEmpty());
    EXPECT_EQ(redOf(single.getOutputImage()->getPixel(4, 0)), topBandMark);
}

TEST(SplitHalfRender, UntouchedBandsPasteBackTheTargetAndMissingImagesRenderNothing)
{
    auto below = rowNumbered(6, 31);
    RecordingSplitLayer layer;
    layer.marksRows = false;
    auto context = scaledContextOver(below.get());
    ASSERT_TRUE(renderInTwoHalves(&layer, context));
    // The work copies go back unchanged over a target that already equals the image below, so a
    // paste shifted by even one row would show here.
    EXPECT_TRUE(layer.getOutputImage()->isEqualTo(*below));

    RecordingSplitLayer nothingBelow;
    auto emptyContext = scaledContextOver(nullptr);
    EXPECT_FALSE(renderInTwoHalves(&nothingBelow, emptyContext));
    EXPECT_FALSE(nothingBelow.top.ran);
    EXPECT_FALSE(renderInTwoHalves(nullptr, emptyContext));
}
