/*
 * Tests how a brush mask generator records dabs as strokes, stores them as text and redraws the
 * mask from them. The storage tests need no direction field and no GL session: they finish or load
 * strokes and look at the list or at the saved keys. The drawing tests set a sheet, call
 * renderMask and then addDab, which adds a point to the current stroke, changes the mask and
 * reports a dirty rectangle. endStroke moves the current stroke into the list that saving and
 * rebuilding use. The last test checks that addDab waits for the render lock.
 */
#include "BrushLookTestSupport.h"

#include "tests/gpu/GpuTestSupport.h"
#include "tests/support/MessageLoopWait.h"

#include "core/SxPropertySet.h"
#include "gpu/sprites/BrushMaskGenerator.h"
#include "imaging/raster/FloatPlane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

// Inside the fixtures' namespace: in the unity build no using-directive
// reaches the neighbouring test files.
namespace BrushLookTest
{

namespace
{
    // A NaN fails every ordered comparison, so a check such as size <= 0 lets it through; the
    // bad-input cases use it to demand an explicit test.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

    // Sample (x, y) holds x + 100 y, so a recorded angle names its sample.
    std::unique_ptr<FloatPlane> makeIndexField(int width, int height)
    {
        // A value names one sample only while the width is at most 100: x 5, y 10 gives 1005,
        // which no other sample of such a field holds. The widest field made here is 70.
        auto field = std::make_unique<FloatPlane>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                field->data[(size_t) y * (size_t) width + (size_t) x] = (float) x + 100.0f * (float) y;
        return field;
    }

    // True while the thread sleeps in the kernel's wait on the lock: its
    // current system call is a futex wait on the mutex, which is the
    // critical section's first and only member.
    bool isWaitingForLock(pid_t threadId, const juce::CriticalSection& lock)
    {
        if (threadId == 0)
            return false;
        // Linux writes the number of the call a blocked thread sits in, then its arguments in
        // hexadecimal. For a thread that is running it writes a word instead, so reading the
        // number fails and the result is false.
        std::ifstream call("/proc/self/task/" + std::to_string(threadId) + "/syscall");
        long number = -1;
        std::string firstArgument;
        if (! (call >> number >> firstArgument) || number != SYS_futex)
            return false;
        // A futex call takes the address of the lock word as its first argument. Comparing it with
        // the address of the lock tells this wait from a futex wait on something else, and works
        // only while the mutex is at offset 0 in the critical section.
        return std::strtoull(firstArgument.c_str(), nullptr, 16) == (unsigned long long) (uintptr_t) &lock;
    }

    std::unique_ptr<FloatPlane> makeFlatField(int width, int height, float angle)
    {
        auto field = std::make_unique<FloatPlane>(width, height);
        std::fill(field->data, field->data + (size_t) width * (size_t) height, angle);
        return field;
    }

    // Three frames whose alphas differ, so a dab's random frame shows.
    SpriteSheet* newBrushSheet()
    {
        return makeStripSheet(16, { packed(255, 255, 255, 255), packed(255, 255, 255, 120), packed(255, 255, 255, 40) })
            .release();
    }

    bool sameMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b, int tolerance = 0)
    {
        if (a.width != b.width || a.height != b.height)
            return false;
        for (size_t i = 0; i < (size_t) a.width * (size_t) a.height; ++i)
            if (std::abs((int) a.pixels[i] - (int) b.pixels[i]) > tolerance)
                return false;
        return true;
    }

    SxOwned<SxImageAlphaByte> maskCopy(const SxImageAlphaByte& mask)
    {
        return SxOwned<SxImageAlphaByte>(mask.clone());
    }

    // Three strokes that bring together what a rebuild must repeat: overlapping dabs, partial
    // opacities, fractional positions and an erasing stroke over painted ground. The dab with
    // opacity 0.005 lies between 0 and 0.01, both of which FaintDabsAndBadInputLeaveTheMask
    // expects to be dropped.
    void paintStrokes(BrushMaskGenerator& generator, SxImageAlphaByte& mask)
    {
        struct Dab
        {
            float x, y, size, opacity;
            bool erase;
        };
        const std::vector<std::vector<Dab>> strokes {
            { { 10, 12, 20, 1.0f, false }, { 18, 15, 24, 0.8f, false }, { 26, 20, 18, 1.0f, false } },
            { { 40, 40, 30, 0.6f, false }, { 46.7f, 44.2f, 30, 0.005f, false }, { 50, 48, 22, 1.0f, false } },
            { { 20, 16, 10, 1.0f, true }, { 44, 42, 12, 0.9f, true } },
        };
        for (const auto& stroke : strokes)
        {
            for (const auto& d : stroke)
            {
                SxRect dirty;
                generator.addDab(SxPoint(d.x, d.y), 1.0f, mask, d.size, d.opacity, d.erase, dirty);
            }
            // The erase flag belongs to the stroke, not to the point, so the erasing dabs need a
            // stroke of their own.
            generator.endStroke();
        }
    }

    SxPropertySet strokeSet(std::initializer_list<SxMaskStroke> strokes)
    {
        SxPropertySet set;
        set.setInt("StrokeCount", (int) strokes.size());
        int i = 0;
        for (const auto& s : strokes)
            set.setString("Stroke_" + juce::String(i++), s.toBlockText());
        return set;
    }
}

TEST(BrushMaskGeneratorStorage, SavesOneKeyPerFinishedStroke)
{
    BrushMaskGenerator generator(nullptr);
    for (int i = 0; i < 3; ++i)
        generator.endStroke();
    SxPropertySet set;
    generator.saveToPropertySet(set, "ignored");
    EXPECT_EQ(set.getValue("StrokeCount"), "3");
    for (const char* key : { "Stroke_0", "Stroke_1", "Stroke_2" })
        EXPECT_TRUE(set.containsKey(key)) << key;
    EXPECT_FALSE(set.containsKey("Stroke_3"));
}

TEST(BrushMaskGeneratorStorage, LoadThenSaveGivesTheSameText)
{
    SxMaskStroke painted;
    painted.points = { { 1.5f, 2.0f, 3.0f, 0.5f, 1.0f }, { -4.0f, 8.0f, 9.0f, -0.25f, 0.75f } };
    SxMaskStroke erased;
    erased.erase = true;
    erased.points = { { 10.0f, 20.0f, 7.5f, 0.25f, 1.0f } };
    auto set = strokeSet({ painted, erased });
    // An empty text is a stroke without points.
    set.setInt("StrokeCount", 3);
    set.setString("Stroke_2", "");

    BrushMaskGenerator generator(nullptr);
    generator.loadFromPropertySet(set, {});
    ASSERT_EQ(generator.getStrokes().size(), 3u);
    EXPECT_TRUE(generator.getStrokes()[1].erase);
    EXPECT_TRUE(generator.getStrokes()[2].points.empty());

    SxPropertySet saved;
    generator.saveToPropertySet(saved, {});
    for (const char* key : { "StrokeCount", "Stroke_0", "Stroke_1" })
        EXPECT_EQ(saved.getValue(key), set.getValue(key)) << key;
    EXPECT_EQ(saved.getValue("Stroke_2"), SxMaskStroke().toBlockText());
}

TEST(BrushMaskGeneratorStorage, StrokeCountIsHeldToTheKeysPresent)
{
    SxMaskStroke one;
    one.points = { { 1.0f, 2.0f, 3.0f, 4.0f, 0.5f } };
    struct Case
    {
        const char* name;
        juce::String count;
        size_t wantStrokes;
    };
    const Case cases[] = {
        { "as saved", "2", 2 },
        { "huge", "2000000000", 2 },
        { "negative", "-5", 0 },
        { "not a number", "many", 0 },
        // Absent keys below the count still read as strokes without points.
        { "one more than kept", "3", 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The set holds two strokes in each case, so only the count varies. A count of 3 gives
        // min(3, 2) = 2, while a negative or non-numeric one gives 0.
        auto set = strokeSet({ one, one });
        set.setString("StrokeCount", c.count);
        BrushMaskGenerator generator(nullptr);
        generator.loadFromPropertySet(set, {});
        EXPECT_EQ(generator.getStrokes().size(), c.wantStrokes);
    }

    // A gap in the keys: the count stays within the two keys present.
    SxPropertySet gapped = strokeSet({ one });
    gapped.setString("Stroke_5", one.toBlockText());
    // Strokes are read by number from 0 up to the held count. Here min(6, 2) = 2, so Stroke_0 and
    // the absent Stroke_1 are read and Stroke_5 is not reached.
    gapped.setInt("StrokeCount", 6);
    BrushMaskGenerator generator(nullptr);
    generator.loadFromPropertySet(gapped, {});
    ASSERT_EQ(generator.getStrokes().size(), 2u);
    EXPECT_EQ(generator.getStrokes()[0].points.size(), 1u);
    EXPECT_TRUE(generator.getStrokes()[1].points.empty());
}

TEST(BrushMaskGeneratorStorage, FitStrokesToSize)
{
    SxMaskStroke stroke;
    stroke.points = { { 10.0f, 20.0f, 8.0f, 0.5f, 0.75f } };
    struct Case
    {
        const char* name;
        int mode;
        SxPoint newSize, oldSize;
        SxMaskPoint want;
    };
    const SxPoint wide(200.0f, 100.0f), square(100.0f, 100.0f);
    // Going from 100 x 100 to 200 x 100 gives factors of 2 and 1. Mode 4 uses the smaller and
    // centres: 10 * 1 + (200 - 100) / 2 = 60. Mode 1 scales each axis by its own factor and
    // doubles the dab size, mode 2 uses 2 for position and size, mode 3 uses 1 without centring.
    // An unlisted mode, or a size that is zero, negative or not finite, leaves the point as it
    // was.
    const Case cases[] = {
        { "fit and centre", 4, wide, square, { 60.0f, 20.0f, 8.0f, 0.5f, 0.75f } },
        { "stretch", 1, wide, square, { 20.0f, 20.0f, 16.0f, 0.5f, 0.75f } },
        { "fill", 2, wide, square, { 20.0f, 40.0f, 16.0f, 0.5f, 0.75f } },
        { "fit", 3, wide, square, { 10.0f, 20.0f, 8.0f, 0.5f, 0.75f } },
        { "other mode", 7, wide, square, { 10.0f, 20.0f, 8.0f, 0.5f, 0.75f } },
        { "zero old size", 1, wide, SxPoint(0.0f, 100.0f), { 10.0f, 20.0f, 8.0f, 0.5f, 0.75f } },
        { "negative size", 1, SxPoint(-200.0f, 100.0f), square, { 10.0f, 20.0f, 8.0f, 0.5f, 0.75f } },
        { "not finite", 4, SxPoint(notANumber, 100.0f), square, { 10.0f, 20.0f, 8.0f, 0.5f, 0.75f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BrushMaskGenerator generator(nullptr);
        generator.loadFromPropertySet(strokeSet({ stroke }), {});
        generator.fitStrokesToSize(c.newSize, c.oldSize, (SxFitMode) c.mode);
        const auto& p = generator.getStrokes()[0].points[0];
        EXPECT_FLOAT_EQ(p.x, c.want.x);
        EXPECT_FLOAT_EQ(p.y, c.want.y);
        EXPECT_FLOAT_EQ(p.size, c.want.size);
        EXPECT_FLOAT_EQ(p.angle, c.want.angle);
        EXPECT_FLOAT_EQ(p.opacity, c.want.opacity);
    }
}

TEST(GpuBrushMaskGenerator, ADabIsRecordedAndSavedAsItsBlock)
{
    const GpuTestSession session;
    const auto field = makeFlatField(64, 64, 0.25f);
    BrushMaskGenerator generator(field.get());
    generator.setBrushSheet(newBrushSheet());
    SxImageAlphaByte mask(64, 64);
    generator.renderMask(mask, false);

    SxRect dirty;
    // The point recorded should be x 10, y 20, size 7.5, angle 0.25 and opacity 1: the position
    // loses its fraction and the size is three quarters of the 10 asked for.
    generator.addDab(SxPoint(10.7f, 20.2f), 1.0f, mask, 10.0f, 1.0f, true, dirty);
    generator.endStroke();
    SxPropertySet set;
    generator.saveToPropertySet(set, {});
    EXPECT_EQ(set.getValue("StrokeCount"), "1");
    // A literal text pins the stored form. A round trip alone would still pass if writing and
    // reading changed together, and strokes saved earlier would then no longer load.
    EXPECT_EQ(set.getValue("Stroke_0"), "32..D...D....P........HAA..fFD...OP...f9....9C");
    // The current stroke starts again empty and keeps its erase flag.
    EXPECT_TRUE(generator.getCurrentStroke().points.empty());
    EXPECT_TRUE(generator.getCurrentStroke().erase);
}

TEST(GpuBrushMaskGenerator, DirectionFieldIsReadAtTheClampedScaledPixel)
{
    const GpuTestSession session;
    struct Case
    {
        const char* name;
        int fieldWidth, fieldHeight;
        SxPoint at;
        float wantX, wantY, wantAngle;
    };
    // The recorded position is truncated but not clamped; only the place read in the field is.
    // Below the mask, y 70.9 is stored as 70 and read at row 63, giving 30 + 6300 = 6330. With a
    // field half the mask's size, (10, 20) reads sample (5, 10), giving 1005. Truncating -0.5
    // gives 0, where rounding down would give -1.
    const Case cases[] = {
        { "left of the mask", 64, 64, SxPoint(-5.0f, 10.0f), -5.0f, 10.0f, 0.0f + 100.0f * 10.0f },
        { "below the mask", 64, 64, SxPoint(30.0f, 70.9f), 30.0f, 70.0f, 30.0f + 100.0f * 63.0f },
        { "field of half the size", 32, 32, SxPoint(10.0f, 20.0f), 10.0f, 20.0f, 5.0f + 100.0f * 10.0f },
        { "truncated toward zero", 64, 64, SxPoint(-0.5f, 3.9f), 0.0f, 3.0f, 0.0f + 100.0f * 3.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto field = makeIndexField(c.fieldWidth, c.fieldHeight);
        BrushMaskGenerator generator(field.get());
        generator.setBrushSheet(newBrushSheet());
        SxImageAlphaByte mask(64, 64);
        generator.renderMask(mask, false);
        SxRect dirty;
        generator.addDab(c.at, 1.0f, mask, 12.0f, 0.5f, false, dirty);
        ASSERT_EQ(generator.getCurrentStroke().points.size(), 1u);
        const auto& p = generator.getCurrentStroke().points[0];
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
        EXPECT_EQ(p.size, 9.0f);
        EXPECT_EQ(p.angle, c.wantAngle);
        EXPECT_EQ(p.opacity, 0.5f);
    }
}

TEST(GpuBrushMaskGenerator, RebuildingGivesTheMaskPaintedDabByDab)
{
    const GpuTestSession session;
    const auto field = makeIndexField(64, 64);
    BrushMaskGenerator generator(field.get());
    generator.setBrushSheet(newBrushSheet());

    SxImageAlphaByte mask(64, 64);
    generator.renderMask(mask, false);
    for (size_t i = 0; i < (size_t) mask.width * (size_t) mask.height; ++i)
        ASSERT_EQ(mask.pixels[i], 0);
    paintStrokes(generator, mask);
    const auto painted = maskCopy(mask);
    EXPECT_GT(painted->getValue(26, 20), 0);

    SxImageAlphaByte rebuilt(64, 64);
    generator.renderMask(rebuilt, false);
    // One level of difference is accepted between painting dab by dab and rebuilding, while the
    // two rebuilds below must match byte for byte.
    EXPECT_TRUE(sameMask(rebuilt, *painted, 1));

    SxImageAlphaByte again(64, 64);
    generator.renderMask(again, false);
    // The frames' alphas are 255, 120 and 40, so a rebuild that chose another random frame for a
    // dab would show here: the choice has to repeat.
    EXPECT_TRUE(sameMask(again, rebuilt));

    // Stored, loaded by another generator and rebuilt: the same mask.
    SxPropertySet set;
    generator.saveToPropertySet(set, {});
    BrushMaskGenerator loaded(field.get());
    loaded.setBrushSheet(newBrushSheet());
    loaded.loadFromPropertySet(set, {});
    SxImageAlphaByte fromStore(64, 64);
    loaded.renderMask(fromStore, false);
    EXPECT_TRUE(sameMask(fromStore, rebuilt));
}

TEST(GpuBrushMaskGenerator, StartOpaqueStartsFrom255)
{
    const GpuTestSession session;
    BrushMaskGenerator generator(nullptr);
    generator.setBrushSheet(newBrushSheet());
    SxImageAlphaByte mask(40, 30);
    generator.renderMask(mask, true);
    for (size_t i = 0; i < (size_t) mask.width * (size_t) mask.height; ++i)
        ASSERT_EQ(mask.pixels[i], 255);

    // An erase dab takes it away inside its rectangle only.
    SxRect dirty;
    generator.addDab(SxPoint(20.0f, 15.0f), 1.0f, mask, 12.0f, 1.0f, true, dirty);
    EXPECT_EQ(mask.getValue(20, 15), 0);
    EXPECT_EQ(mask.getValue(2, 2), 255);
}

TEST(GpuBrushMaskGenerator, DirtyRectangleCoversTheDabInsideTheMask)
{
    const GpuTestSession session;
    const auto field = makeFlatField(64, 48, 0.3f);
    // One dab lies well inside and two sit near opposite corners, where a 24-pixel dab hangs over
    // the edges and the rectangle has to be cut to the mask.
    for (const SxPoint at : { SxPoint(30.0f, 20.0f), SxPoint(1.0f, 2.0f), SxPoint(63.0f, 47.0f) })
    {
        SCOPED_TRACE(juce::String(at.x) + ", " + juce::String(at.y));
        BrushMaskGenerator generator(field.get());
        generator.setBrushSheet(newBrushSheet());
        SxImageAlphaByte mask(64, 48);
        generator.renderMask(mask, false);
        const auto before = maskCopy(mask);
        SxRect dirty;
        generator.addDab(at, 1.0f, mask, 24.0f, 1.0f, false, dirty);

        EXPECT_GE(dirty.left, 0.0f);
        EXPECT_GE(dirty.top, 0.0f);
        EXPECT_LE(dirty.right, 63.0f);
        EXPECT_LE(dirty.bottom, 47.0f);
        EXPECT_TRUE(dirty.containsPoint(at));
        int changed = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.getValue(x, y) != before->getValue(x, y))
                {
                    ++changed;
                    // The check is one-sided: each changed pixel must lie in the rectangle, but
                    // the rectangle may also hold unchanged ones.
                    EXPECT_TRUE(dirty.containsPoint(SxPoint((float) x, (float) y))) << x << ", " << y;
                }
        EXPECT_GT(changed, 0);
    }
}

TEST(GpuBrushMaskGenerator, FaintDabsAndBadInputLeaveTheMask)
{
    const GpuTestSession session;
    const auto field = makeFlatField(32, 32, 0.0f);
    struct Case
    {
        const char* name;
        SxPoint at;
        float size, opacity;
    };
    // The opacity 0.01 is itself refused, so it belongs to the faint side of the limit.
    const Case cases[] = {
        { "opacity 0.01", SxPoint(10.0f, 10.0f), 12.0f, 0.01f },
        { "opacity 0", SxPoint(10.0f, 10.0f), 12.0f, 0.0f },
        { "size not finite", SxPoint(10.0f, 10.0f), notANumber, 1.0f },
        { "negative size", SxPoint(10.0f, 10.0f), -4.0f, 1.0f },
        { "opacity not finite", SxPoint(10.0f, 10.0f), 12.0f, notANumber },
        { "position not finite", SxPoint(notANumber, 10.0f), 12.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BrushMaskGenerator generator(field.get());
        generator.setBrushSheet(newBrushSheet());
        SxImageAlphaByte mask(32, 32);
        // An erasing dab would change nothing on an empty mask, so the mask starts at 255, where a
        // dab drawn by mistake shows.
        generator.renderMask(mask, true);
        const auto before = maskCopy(mask);
        SxRect dirty;
        generator.addDab(c.at, 1.0f, mask, c.size, c.opacity, true, dirty);
        EXPECT_TRUE(sameMask(mask, *before));
        EXPECT_EQ(dirty, SxRect::emptyStart);
        EXPECT_TRUE(generator.getCurrentStroke().points.empty());
    }
}

TEST(GpuBrushMaskGenerator, WithoutADrawableSheetNothingIsRecordedOrDrawn)
{
    const GpuTestSession session;
    const auto field = makeFlatField(32, 32, 0.0f);
    auto emptySheet = std::make_unique<SpriteSheet>();
    emptySheet->setImage(new SxImageRgbaBytes(8, 8), true);
    for (SpriteSheet* sheet : { (SpriteSheet*) nullptr, emptySheet.release() })
    {
        BrushMaskGenerator generator(field.get());
        generator.setBrushSheet(sheet);
        SxImageAlphaByte mask(32, 32);
        // 77 is neither of the values renderMask starts from, 0 or 255, so even a cleared mask is
        // noticed: without a drawable sheet renderMask must leave the pixels alone.
        std::fill(mask.pixels, mask.pixels + 32 * 32, (uint8_t) 77);
        generator.renderMask(mask, false);
        SxRect dirty;
        generator.addDab(SxPoint(10.0f, 10.0f), 1.0f, mask, 12.0f, 1.0f, false, dirty);
        EXPECT_TRUE(generator.getCurrentStroke().points.empty());
        EXPECT_EQ(dirty, SxRect::emptyStart);
        for (size_t i = 0; i < 32 * 32; ++i)
            ASSERT_EQ(mask.pixels[i], 77);
    }
}

TEST(GpuBrushMaskGenerator, AboveTheLimitADabIsACompleteTiledDraw)
{
    const GpuTestSession session;
    const auto field = makeIndexField(70, 50);
    auto paint = [&](SxImageAlphaByte& mask, SxRect& dirty)
    {
        BrushMaskGenerator generator(field.get());
        generator.setBrushSheet(newBrushSheet());
        generator.renderMask(mask, false);
        // Across the seams of 40-pixel tiles.
        generator.addDab(SxPoint(40.0f, 38.0f), 1.0f, mask, 30.0f, 1.0f, false, dirty);
        // This dab lies wholly inside the first tile, yet it is expected to cost four framebuffers
        // just like the one across the seams.
        generator.addDab(SxPoint(12.0f, 10.0f), 1.0f, mask, 16.0f, 0.7f, false, dirty);
    };
    SxImageAlphaByte untiled(70, 50);
    SxRect untiledDirty;
    paint(untiled, untiledDirty);

    SxImageAlphaByte tiled(70, 50);
    SxRect tiledDirty;
    int framebuffersMade = 0;
    {
        const ScopedTileLimit limit(40);
        // The counter belongs to the class, not to one renderer, and may already have been raised
        // by earlier draws, so only the difference counts.
        const int framebuffersBefore = SpriteRenderer::getFramebufferCreationCount();
        paint(tiled, tiledDirty);
        framebuffersMade = SpriteRenderer::getFramebufferCreationCount() - framebuffersBefore;
    }
    // Four tiles for each dab; the rebuild keeps no framebuffer.
    EXPECT_EQ(framebuffersMade, 8);

    EXPECT_GT(tiled.getValue(40, 38), 0);
    EXPECT_TRUE(sameMask(tiled, untiled, 1));
    EXPECT_EQ(tiledDirty, untiledDirty);
}

TEST(GpuBrushMaskGenerator, AddDabWaitsForTheRenderLock)
{
    const auto field = makeFlatField(32, 32, 0.0f);
    BrushMaskGenerator generator(field.get());
    generator.setBrushSheet(newBrushSheet());
    SxImageAlphaByte mask(32, 32);
    {
        const GpuTestSession session;
        generator.renderMask(mask, false);
    }

    juce::WaitableEvent done;
    std::atomic<pid_t> painterId { 0 };
    std::thread painter;
    {
        const juce::ScopedLock held(gpuRenderLock);
        painter = std::thread([&]
        {
            // Stored before addDab, since the thread then sleeps until the lock is free and the
            // poll below needs the id by then.
            painterId = gettid();
            SxRect dirty;
            generator.addDab(SxPoint(16.0f, 16.0f), 1.0f, mask, 12.0f, 1.0f, false, dirty);
            // A GL context can be current on only one thread at a time, so the painter gives it up
            // before it signals and ends.
            releaseSharedGLContextFully();
            done.signal();
        });
        // Not an ASSERT: the painter must still be let go and joined.
        EXPECT_TRUE(testloop::runUntil([&] { return isWaitingForLock(painterId, gpuRenderLock); }));
        EXPECT_FALSE(done.wait(0));
        // The point is not recorded either, so the wait comes before any change to the stroke.
        EXPECT_TRUE(generator.getCurrentStroke().points.empty());
    }
    EXPECT_TRUE(done.wait(60000));
    painter.join();
    EXPECT_EQ(generator.getCurrentStroke().points.size(), 1u);
    EXPECT_GT(mask.getValue(16, 16), 0);
}
} // namespace BrushLookTest
