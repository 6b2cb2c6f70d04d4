#include "TessarynEffectTestSupport.h"

#include "layers/effect/TessarynCpuOperations.h"
#include "layers/effect/TessarynForwardingOperations.h"
#include "layers/effect/TessarynGpuOperations.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "tests/imaging/effect/CpuBandRowsOverride.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace
{
    LayerRenderContext renderContextFor(SxImageRgbaBytes& source, bool finalRender)
    {
        LayerRenderContext context;
        context.imageBelow = &source;
        context.scale = 1.0f;
        context.finalRender = finalRender;
        return context;
    }

    bool roadForcedTo(const char* road)
    {
        const char* value = std::getenv("TESSARYN_RENDER_ROAD");
        return value != nullptr && std::string(value) == road;
    }

    // Holds a lock on a thread of its own until told to let go.
    class LockHolder
    {
    public:
        explicit LockHolder(const juce::CriticalSection& lockToHold)
            : holder([this, &lockToHold] {
                  const juce::ScopedLock lock(lockToHold);
                  std::unique_lock<std::mutex> guard(mutex);
                  held = true;
                  changed.notify_all();
                  changed.wait(guard, [this] { return released; });
              })
        {
            std::unique_lock<std::mutex> guard(mutex);
            changed.wait(guard, [this] { return held; });
        }

        ~LockHolder()
        {
            {
                const std::lock_guard<std::mutex> guard(mutex);
                released = true;
            }
            changed.notify_all();
            holder.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, released = false;
        std::thread holder;
    };
}

// While another thread holds the GL lock (a thumbnail's GPU work), a render
// on the CPU road runs to its end: it takes no GL lock.
TEST_F(TessarynRenderFixture, ACpuRoadRenderWaitsForNoGlWork)
{
    auto source = makeScene(96, 64, 3);
    effect.renderOperations = &TessarynCpuOperations::instance();
    for (bool final : { false, true })
    {
        std::future<bool> rendered;
        {
            LockHolder gl(gpuRenderLock);
            rendered = std::async(std::launch::async, [&] {
                effect.markDirty();
                auto context = renderContextFor(*source, final);
                return effect.renderIfNeeded(context) != nullptr;
            });
            // Generous for a loaded machine; a render waiting for the lock
            // would wait for ever.
            EXPECT_EQ(rendered.wait_for(std::chrono::minutes(2)), std::future_status::ready)
                << "final " << final << ": the render waited for the GL lock";
        }
        EXPECT_TRUE(rendered.get()) << "final " << final;
    }
}

// A render on the CPU road gives the same bytes whether its stroke passes
// draw the image in one band or in bands of a few rows: the bands join
// without seams, in the preview and at full size.
TEST_F(TessarynRenderFixture, CpuRoadBandsGiveTheBytesOfOneBand)
{
    auto source = makeScene(150, 200, 5);
    effect.renderOperations = &TessarynCpuOperations::instance();
    for (bool final : { false, true })
    {
        effect.markDirty();
        auto context = renderContextFor(*source, final);
        const SxImageRgbaBytes* rendered = effect.renderIfNeeded(context);
        ASSERT_NE(rendered, nullptr) << "final " << final;
        const TestRaster oneBand = copyOf(*rendered);
        for (int rows : { 17, 64 })
        {
            const ScopedCpuBandRows bands(rows);
            effect.markDirty();
            rendered = effect.renderIfNeeded(context);
            ASSERT_NE(rendered, nullptr) << "final " << final << ", bands of " << rows;
            EXPECT_EQ(maxByteDifference(*rendered, *oneBand), 0) << "final " << final << ", bands of " << rows;
        }
    }
}

namespace
{
    // The CPU road through the interface's own forms of the orientation
    // field and of the passes over their image: each from a full-size copy,
    // the passes merged by the CPU kernel all the same.
    class CopyingCpuOperations : public TessarynForwardingOperations
    {
    public:
        CopyingCpuOperations() : TessarynForwardingOperations(TessarynCpuOperations::instance()) {}

        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                const SxImageRgbaBytes& field, const float* angles, int angleCount,
                                const SxStrokePassSettings& settings) override
        {
            return inner.renderStrokePasses(result, source, field, angles, angleCount, settings);
        }
    };
}

// The CPU road makes its orientation field without a copy of the source and
// draws the stroke passes in place; a render gives the bytes of one that
// works on copies, in the preview and at full size, in one band or many.
TEST_F(TessarynRenderFixture, CpuRoadInPlaceGivesTheBytesOfCopies)
{
    auto source = makeScene(160, 210, 9);
    CopyingCpuOperations copying;
    for (bool final : { false, true })
        for (int rows : { 0, 17 })
        {
            const ScopedCpuBandRows bands(rows);
            auto context = renderContextFor(*source, final);
            effect.renderOperations = &copying;
            effect.markDirty();
            const SxImageRgbaBytes* rendered = effect.renderIfNeeded(context);
            ASSERT_NE(rendered, nullptr) << "final " << final << ", bands of " << rows;
            const TestRaster fromCopies = copyOf(*rendered);

            effect.renderOperations = &TessarynCpuOperations::instance();
            effect.markDirty();
            rendered = effect.renderIfNeeded(context);
            ASSERT_NE(rendered, nullptr) << "final " << final << ", bands of " << rows;
            EXPECT_EQ(maxByteDifference(*rendered, *fromCopies), 0) << "final " << final << ", bands of " << rows;
        }
}

// A preview re-render draws its brush source over the one it keeps while
// the size holds, from the source of this render: after the source's bytes
// change, the kept raster holds what a fresh one would.
TEST_F(TessarynRenderFixture, APreviewRedrawsItsKeptBrushSource)
{
    auto source = makeScene(120, 90, 2);
    effect.renderOperations = &TessarynCpuOperations::instance();
    auto context = renderContextFor(*source, false);
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    const SxImageRgbaBytes* kept = effect.brushSourceImage.get();
    ASSERT_NE(kept, nullptr);

    source->copyPixelsFrom(*makeScene(120, 90, 8));
    effect.markDirty();
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    ASSERT_EQ(effect.brushSourceImage.get(), kept) << "the kept brush source is drawn over";
    const TestRaster redrawn = copyOf(*effect.brushSourceImage);

    effect.releaseCachedImages();
    effect.markDirty();
    ASSERT_NE(effect.renderIfNeeded(context), nullptr);
    ASSERT_NE(effect.brushSourceImage, nullptr);
    EXPECT_EQ(maxByteDifference(*effect.brushSourceImage, *redrawn), 0);

    auto larger = makeScene(130, 90, 8);
    auto largerContext = renderContextFor(*larger, false);
    effect.markDirty();
    ASSERT_NE(effect.renderIfNeeded(largerContext), nullptr);
    ASSERT_NE(effect.brushSourceImage, nullptr);
    EXPECT_EQ(effect.brushSourceImage->width, 130);
}

// The CPU road's band rasters stay for the next preview of the size, and go
// after a final render, which would otherwise hold them through the save.
TEST_F(TessarynRenderFixture, AFinalRenderLeavesNoBandRastersKept)
{
    auto source = makeScene(150, 200, 4);
    effect.renderOperations = &TessarynCpuOperations::instance();
    for (bool final : { false, true, false })
    {
        effect.markDirty();
        auto context = renderContextFor(*source, final);
        ASSERT_NE(effect.renderIfNeeded(context), nullptr) << "final " << final;
        EXPECT_EQ(keptTessarynCpuWorkingRasterSets(), final ? 0 : 1) << "final " << final;
    }
}

namespace
{
    // The CPU road, noting how many sets of band rasters are kept when the
    // stroke passes start.
    class KeptSetsAtThePasses : public TessarynForwardingOperations
    {
    public:
        KeptSetsAtThePasses() : TessarynForwardingOperations(TessarynCpuOperations::instance()) {}

        bool renderStrokePassesInPlace(SxImageRgbaBytes& image, const SxImageRgbaBytes& field, const float* angles,
                                       int angleCount, const SxStrokePassSettings& settings) override
        {
            keptSets = keptTessarynCpuWorkingRasterSets();
            return inner.renderStrokePassesInPlace(image, field, angles, angleCount, settings);
        }

        int keptSets = -1;
    };
}

// A preview's passes reuse the rasters its pre-sharpening kept; a final
// render's start without them, so the two sets are never held at once.
TEST_F(TessarynRenderFixture, AFinalRendersPassesStartWithoutThePreSharpeningsRasters)
{
    auto source = makeScene(150, 200, 6);
    KeptSetsAtThePasses noting;
    effect.renderOperations = &noting;
    for (bool final : { false, true })
    {
        effect.markDirty();
        auto context = renderContextFor(*source, final);
        ASSERT_NE(effect.renderIfNeeded(context), nullptr) << "final " << final;
        EXPECT_EQ(noting.keptSets, final ? 0 : 1) << "final " << final;
    }
}

// The effect's kept images and the brush mask have a guard of their own: a
// mask edit is dropped while a render holds it, not while GL work runs.
TEST_F(TessarynRenderFixture, TheMaskLockIsTheEffectsOwn)
{
    EXPECT_EQ(&effect.getMaskLock(), &TessarynEffect::imageLock);
    EXPECT_NE(&effect.getMaskLock(), &gpuRenderLock);
}

// Forced to the CPU road (its ctest entries, without an EGL vendor), the
// process's real operations are the CPU ones and a whole render makes no GL
// context at all.
TEST_F(TessarynRenderFixture, TheForcedCpuRoadRendersWithoutGl)
{
    if (! roadForcedTo("cpu"))
        GTEST_SKIP() << "runs where TESSARYN_RENDER_ROAD=cpu";
    EXPECT_NE(dynamic_cast<TessarynCpuOperations*>(&TessarynRenderOperations::real()), nullptr);
    const int setUps = GPUImageOpenGLESContext::getSetUpCount();
    auto source = makeScene(80, 60, 4);
    for (bool final : { false, true })
    {
        effect.markDirty();
        auto context = renderContextFor(*source, final);
        EXPECT_NE(effect.renderIfNeeded(context), nullptr) << "final " << final;
    }
    EXPECT_EQ(GPUImageOpenGLESContext::getSetUpCount(), setUps);
}

TEST_F(TessarynRenderFixture, TheForcedGpuRoadIsTheMergedPassOne)
{
    if (! roadForcedTo("gpu"))
        GTEST_SKIP() << "runs where TESSARYN_RENDER_ROAD=gpu";
    EXPECT_NE(dynamic_cast<TessarynMergedPassGpuOperations*>(&TessarynRenderOperations::real()), nullptr);
}

// TESSARYN_THREADS gives the CPU road's thread count when it holds a whole
// number of 1 to 1024; anything else leaves the machine's own count (0).
TEST(TessarynCpuThreads, TheCountComesFromTessarynThreads)
{
    const char* before = std::getenv("TESSARYN_THREADS");
    const std::string kept = before != nullptr ? before : "";
    const struct
    {
        const char* text;
        int count;
    } cases[] = { { "1", 1 }, { "2", 2 }, { "1024", 1024 }, { "0", 0 },  { "1025", 0 }, { "-2", 0 },
                  { "", 0 },  { "2x", 0 }, { " 3", 3 },      { "abc", 0 } };
    for (const auto& c : cases)
    {
        setenv("TESSARYN_THREADS", c.text, 1);
        EXPECT_EQ(TessarynCpuOperations::threadCountFromEnvironment(), c.count) << '"' << c.text << '"';
    }
    unsetenv("TESSARYN_THREADS");
    EXPECT_EQ(TessarynCpuOperations::threadCountFromEnvironment(), 0);
    if (before != nullptr)
        setenv("TESSARYN_THREADS", kept.c_str(), 1);
}
