/*
 * Checks two caches that look images up by text key. One lives in memory and drops an entry once
 * it has gone unheld for longer than a time-out; the other also writes images to files and reads
 * them back after a purge. The timing tests add images, move a hand-driven clock, call purge and
 * look at what is left. The scope of each juce::Image variable matters, because a reference held
 * outside the cache keeps its entry alive.
 */
#include "core/SxKeyImageCache.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

namespace
{
// The red pixel at (1, 1) breaks the symmetry, so a shifted or flipped copy differs from the
// original. Width and height must both be at least 2 for the mark to land inside the image.
juce::Image markedImage(juce::Colour colour, int width = 4, int height = 3)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    image.setPixelAt(1, 1, juce::Colours::red);
    return image;
}

// Compares contents, where == on juce::Image only asks whether both share the same pixel data. An
// image decoded from a file is a new object, so it needs this check.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB())
                return false;
    return true;
}

// The returned lambda reads now through this, so the clock must stay in place and outlive the
// cache that uses it. The tests declare it before the cache for that reason.
struct ManualClock
{
    juce::uint32 now = 100000;
    SxKeyedImageList::Clock function() { return [this] { return now; }; }
};
} // namespace

TEST(KeyImageCacheTest, LookupsByKey)
{
    SxKeyedImageList cache(5000);
    EXPECT_FALSE(cache.findByKey("").isValid());
    // A null image is not stored, so the timer has nothing to watch and stays off.
    cache.addWithKey({}, "null");
    EXPECT_EQ(cache.getNumEntries(), 0);
    EXPECT_FALSE(cache.isTimerRunning());

    const auto older = markedImage(juce::Colours::blue);
    const auto newer = markedImage(juce::Colours::green);
    cache.addWithKey(older, "k");
    cache.addWithKey(newer, "k");
    cache.addWithKey(markedImage(juce::Colours::white), "");
    EXPECT_TRUE(cache.isTimerRunning());
    // With two images under one key the later one wins. The comparison is by shared pixel data, so
    // an equal-looking copy would fail.
    EXPECT_EQ(cache.findByKey("k"), newer);
    EXPECT_FALSE(cache.findByKey("K").isValid());
    EXPECT_FALSE(cache.findByKey("").isValid());
}

TEST(KeyImageCacheTest, ReleaseKeyKeepsImagesSomebodyHolds)
{
    SxKeyedImageList cache(5000);
    {
        auto held = markedImage(juce::Colours::blue);
        cache.addWithKey(held, "k");
        // The variable held is a second reference to the image, so the release leaves the entry in
        // place. Once the scope closes, the cache has the last reference and the same call drops
        // it.
        cache.releaseKey("k");
        EXPECT_EQ(cache.findByKey("k"), held);
    }
    cache.releaseKey("k");
    EXPECT_FALSE(cache.findByKey("k").isValid());
    EXPECT_EQ(cache.getNumEntries(), 0);
}

TEST(KeyImageCacheTest, PurgeDropsUnheldEntriesAfterTheTimeout)
{
    ManualClock clock;
    SxKeyedImageList cache(5000);
    cache.setClock(clock.function());

    auto held = markedImage(juce::Colours::blue);
    cache.addWithKey(held, "held");
    cache.addWithKey(markedImage(juce::Colours::green), "free");

    struct Step { juce::uint32 advance; bool dropHeld; int entriesAfter; bool timerAfter; };
    // +5000 is not yet past the time-out; +5001 is. The held entry's time is
    // refreshed at every tick while it is held, so it goes 5001 ms after the
    // last tick that saw it held.
    const Step steps[] = {
        { 5000, false, 2, true },
        { 1, false, 1, true },
        { 3000, true, 1, true },
        { 2000, false, 1, true },
        { 1, false, 0, false },
    };
    // The clock starts at 100000. At 105000 "free" is exactly 5000 old and stays; at 105001 it
    // goes, and "held" is stamped 105001. Its reference is dropped before the purge at 108001, so
    // the stamp stands: age 5000 at 110001 keeps it, age 5001 at 110002 removes it and the timer
    // stops.
    for (const auto& step : steps)
    {
        clock.now += step.advance;
        if (step.dropHeld)
            held = {};
        cache.purge();
        EXPECT_EQ(cache.getNumEntries(), step.entriesAfter) << "after +" << step.advance;
        EXPECT_EQ(cache.isTimerRunning(), step.timerAfter) << "after +" << step.advance;
    }
}

TEST(KeyImageCacheTest, PurgeHandlesTheWrappedCounter)
{
    ManualClock clock;
    // This is 256 ms before the 32-bit counter wraps, so moving on to 100 means 356 ms have
    // passed.
    clock.now = 0xffffff00u;
    SxKeyedImageList cache(5000);
    cache.setClock(clock.function());
    cache.addWithKey(markedImage(juce::Colours::blue), "k");

    // Crossing the wrap by less than the time-out keeps the entry.
    clock.now = 100;
    cache.purge();
    EXPECT_EQ(cache.getNumEntries(), 1);

    // A last-use time more than 1000 ms ahead of now means the counter wrapped.
    cache.addWithKey(markedImage(juce::Colours::green), "ahead");
    // The result wraps to 901 below 2^32. "ahead" was stamped 100 and is now 1001 ms in the
    // future, while "k" was stamped 256 below the wrap and is 645 ms ahead.
    clock.now = 100 - 1001;
    cache.purge();
    EXPECT_FALSE(cache.findByKey("ahead").isValid());
    EXPECT_TRUE(cache.findByKey("k").isValid()) << "645 ms ahead is within the allowance";
}

TEST(KeyImageCacheTest, SharedCacheUsesTheFiveSecondTimeout)
{
    auto& cache = SxKeyImageCache::getInstance();
    EXPECT_EQ(cache.getCacheTimeout(), 5000);
    const auto image = markedImage(juce::Colours::blue);
    // The instance is shared by the whole process and its entries can outlast this test, so the
    // key carries the test's name to keep clear of others.
    SxKeyImageCache::addImageWithKey(image, "KeyImageCacheTest.shared");
    EXPECT_EQ(SxKeyImageCache::getFromKey("KeyImageCacheTest.shared"), image);
    SxKeyImageCache::releaseKeyedImage("KeyImageCacheTest.shared");
    EXPECT_TRUE(SxKeyImageCache::getFromKey("KeyImageCacheTest.shared").isValid());
}

class ImageCacheFileTest : public ::testing::Test
{
protected:
    // Declared before the frame, so the temporary folder exists first and is removed last.
    TemporaryHome home;
    TestFrame frame;
};

TEST_F(ImageCacheFileTest, PurgedImagesReadBackFromTheirFile)
{
    ManualClock clock;
    auto cache = std::make_unique<ImageCacheFile>();
    cache->setClock(clock.function());
    EXPECT_EQ(cache->getCacheTimeout(), 2000);

    const auto folder = cache->getCacheFolder();
    EXPECT_EQ(folder, home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("ImageCache"));

    const auto original = markedImage(juce::Colours::blue.withAlpha(0.5f), 7, 5);
    {
        // The cache gets a copy that dies with this scope. Adding original itself would keep the
        // entry held, and the purge below would not drop it.
        auto copy = original.createCopy();
        cache->addImage(copy, "thumb 1");
    }
    const auto file = cache->getFileForKey("thumb 1");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getParentDirectory(), folder);
    juce::FileInputStream input(file);
    EXPECT_EQ(input.readString().substring(0, 3), "JRA");

    // One millisecond past the 2000 ms time-out, the first age at which the entry goes.
    clock.now += 2001;
    cache->purge();
    EXPECT_EQ(cache->getNumEntries(), 0);

    const auto back = cache->getFromKey("thumb 1");
    ASSERT_TRUE(back.isValid());
    EXPECT_TRUE(samePixels(back, original));
    // Reading from the file also puts the image back into memory.
    EXPECT_EQ(cache->getNumEntries(), 1);
    EXPECT_FALSE(cache->getFromKey("").isValid());
    EXPECT_FALSE(cache->getFromKey("never added").isValid());

    // A corrupt file reads as nothing.
    cache->releaseUnusedImages();
    cache->addImage(markedImage(juce::Colours::green), "corrupt");
    // The text keeps the "JRA" opening, so the refusal has to come from what follows it. The
    // release after it drops the copy in memory, which would otherwise answer the lookup.
    cache->getFileForKey("corrupt").replaceWithText("JRA garbage");
    cache->releaseUnusedImages();
    EXPECT_FALSE(cache->getFromKey("corrupt").isValid());

    // A new cache starts with an empty folder.
    cache.reset();
    ImageCacheFile next;
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, true).isEmpty());
    EXPECT_FALSE(next.getFromKey("thumb 1").isValid());
}

TEST_F(ImageCacheFileTest, HostileKeysStayInsideTheFolder)
{
    ImageCacheFile cache;
    const auto folder = cache.getCacheFolder();
    const auto parent = folder.getParentDirectory();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // Counted after the cache folder is made, so that folder is part of both counts and a
    // difference can only come from something the keys created.
    const auto before = parent.findChildFiles(juce::File::findFilesAndDirectories, false).size();

    for (const char* key : { "../x", "a/b", "", "..", "/etc/x", "a\\b", "..%2Fx", "~" })
        cache.addImage(markedImage(juce::Colours::blue), juce::String::fromUTF8(key));
    cache.addImage(markedImage(juce::Colours::blue), juce::String::repeatedString("long", 300));

    for (const auto& file : folder.findChildFiles(juce::File::findFilesAndDirectories, true))
    {
        EXPECT_EQ(file.getParentDirectory(), folder) << file.getFullPathName();
        EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
        EXPECT_LE(file.getFileName().length(), 200);
    }
    // Seven of the eight listed keys are non-empty, and the 1200-character key makes eight.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 8) << "one file for each non-empty key";
    EXPECT_EQ(parent.findChildFiles(juce::File::findFilesAndDirectories, false).size(), before);
    EXPECT_FALSE(parent.getChildFile("x").exists());
    EXPECT_TRUE(cache.getFromKey("../x").isValid());
    EXPECT_NE(ImageCacheFile::fileNameForKey("a/b"), ImageCacheFile::fileNameForKey("a\\b"));
    // If a slash were stored as %2F, a key that already contains %2F would share its file unless
    // the percent sign were changed too.
    EXPECT_NE(ImageCacheFile::fileNameForKey("a/b"), ImageCacheFile::fileNameForKey("a%2Fb"));
}
