/*
 * Exercises a layer's preset writing and its check for user presets against real files in a
 * temporary home. A test sets up folder contents, calls the layer, then reads the disk back itself
 * instead of relying on the returned bool alone. The target folder comes from the category, or
 * from the effect name "Test Effect" when the category is empty. Failure cases must return false
 * and leave earlier content byte for byte the same, with no extra file beside it.
 */
#include "LayerTestSupport.h"

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    struct PresetFolderFixture : public ::testing::Test
    {
        // Members are built in this order and destroyed in reverse, so the temporary home exists
        // before the frame and the layer and outlasts both.
        TemporaryHome home;
        LayerTestFrame frame;
        TestEffectLayer effect;

        juce::File presetsRoot() const
        {
            return home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("EffectPresets");
        }

        juce::File effectFolder() const { return presetsRoot().getChildFile("Test Effect"); }

        // Fills the block with a rising pattern that wraps at 256: with seed 7, index 248 holds
        // 255 and index 249 holds 0. Different seeds make old and new content distinguishable from
        // the first byte.
        static juce::MemoryBlock bytes(size_t count, uint8_t seed)
        {
            juce::MemoryBlock block(count);
            for (size_t i = 0; i < count; ++i)
                block[i] = (char) (uint8_t) (seed + i);
            return block;
        }

        // A file that can't be read yields an empty block, so comparing it with non-empty expected
        // data fails.
        static juce::MemoryBlock contentsOf(const juce::File& file)
        {
            juce::MemoryBlock block;
            file.loadFileAsData(block);
            return block;
        }
    };
}

TEST_F(PresetFolderFixture, WritingReplacesAnExistingFileWithExactlyTheNewBytes)
{
    ASSERT_TRUE(effectFolder().createDirectory().wasOk());
    const auto target = effectFolder().getChildFile("01 Bright.pre");
    // The old file is much longer than the new one, 4000 bytes against 120, so a write that did
    // not truncate would leave a tail and fail the comparison.
    ASSERT_TRUE(target.replaceWithData(bytes(4000, 7).getData(), 4000));

    const auto data = bytes(120, 1);
    EXPECT_TRUE(effect.writePresetFile("01 Bright.pre", data.getData(), data.getSize(), {}));

    EXPECT_EQ(contentsOf(target), data);
    // A count of one also proves that no temporary or backup file stays behind.
    EXPECT_EQ(effectFolder().getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST_F(PresetFolderFixture, ACategoryNamesTheFolderAndMissingFoldersAreMade)
{
    const auto data = bytes(64, 3);
    EXPECT_TRUE(effect.writePresetFile("Soft.jpg", data.getData(), data.getSize(), "Portraits"));

    const auto written = presetsRoot().getChildFile("Portraits").getChildFile("Soft.jpg");
    EXPECT_EQ(contentsOf(written), data);
    // The category takes the place of the effect name; it is not a folder below it.
    EXPECT_FALSE(effectFolder().exists());
}

TEST_F(PresetFolderFixture, AnEmptyFileIsWritten)
{
    EXPECT_TRUE(effect.writePresetFile("empty.pre", nullptr, 0, {}));
    EXPECT_TRUE(effectFolder().getChildFile("empty.pre").existsAsFile());
    EXPECT_EQ(effectFolder().getChildFile("empty.pre").getSize(), 0);
}

TEST_F(PresetFolderFixture, NamesThatLeaveThePresetFolderAreRefused)
{
    const auto data = bytes(10, 0);
    struct Case
    {
        const char* fileName;
        const char* category;
    };
    // An empty category selects the effect's own folder, so those rows must fail on the file name.
    // The rows with "ok.pre" must fail on the category alone.
    const Case cases[] = {
        { "../escape.pre", "" }, { "sub/file.pre", "" }, { "back\\slash.pre", "" }, { "..", "" },
        { "ok.pre", ".." }, { "ok.pre", "../../outside" }, { "ok.pre", "a/b" }, { "ok.pre", "a\\b" },
        { "", "" }, { ".", "" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE(effect.writePresetFile(c.fileName, data.getData(), data.getSize(), c.category))
            << c.fileName << " in " << c.category;

    // The search starts well above the preset folder, so it would also catch escapes: category
    // "../../outside" climbs two levels from the presets root and would land directly in the
    // config folder.
    juce::Array<juce::File> everything;
    home.getConfigFolder().findChildFiles(everything, juce::File::findFiles, true, "*");
    EXPECT_TRUE(everything.isEmpty());
}

TEST_F(PresetFolderFixture, AFailedWriteLeavesTheOldFileAsItWas)
{
    ASSERT_TRUE(effectFolder().createDirectory().wasOk());
    const auto target = effectFolder().getChildFile("kept.pre");
    const auto old = bytes(40, 9);
    ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));

    const auto data = bytes(120, 1);
    {
        // Writes past 50 bytes fail as they do on a full disk.
        ScopedFileSizeLimit limit(50);
        // The 120 new bytes cross the limit of 50, so the write breaks off partway. The inner
        // scope lifts the limit before the results are checked.
        EXPECT_FALSE(effect.writePresetFile("kept.pre", data.getData(), data.getSize(), {}));
    }

    EXPECT_EQ(contentsOf(target), old);
    EXPECT_EQ(effectFolder().getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST_F(PresetFolderFixture, AReadOnlyFolderReportsFailureAndKeepsTheOldFile)
{
    ASSERT_TRUE(effectFolder().createDirectory().wasOk());
    const auto target = effectFolder().getChildFile("kept.pre");
    const auto old = bytes(40, 9);
    ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));
    // Mode 0555 forbids adding, renaming or removing entries, but the existing file keeps its own
    // write permission. Overwriting it in place would therefore still succeed and fail this test.
    ASSERT_EQ(chmod(effectFolder().getFullPathName().toRawUTF8(), 0555), 0);

    const auto data = bytes(120, 1);
    if (geteuid() != 0)
    {
        EXPECT_FALSE(effect.writePresetFile("kept.pre", data.getData(), data.getSize(), {}));
    }
    else
    {
        // Permissions do not bind root, so the write is tried by a child
        // process that has given up its privileges.
        for (auto folder = effectFolder().getParentDirectory(); folder != home.getHome().getParentDirectory();
             folder = folder.getParentDirectory())
            ASSERT_EQ(chmod(folder.getFullPathName().toRawUTF8(), 0755), 0);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The group has to change first, because a process that has given up root's user id
            // may no longer change its group.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const bool written = effect.writePresetFile("kept.pre", data.getData(), data.getSize(), {});
            // Leaving through _exit skips destructors and the test runner's shutdown, so the child
            // can't delete the temporary home the parent still uses. Code 0 means the write was
            // refused as expected.
            _exit(written ? 1 : 0);
        }

        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was reported as done; 2: could not drop privileges";
    }

    // Write permission is restored so that the folder's entries can be removed again.
    chmod(effectFolder().getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ(contentsOf(target), old);
    EXPECT_EQ(effectFolder().getNumberOfChildFiles(juce::File::findFiles), 1);
}

// Uses no fixture, since the fixture would create a frame.
TEST(PresetFolder, WithoutAFrameThereIsNoFolder)
{
    TemporaryHome home;
    TestEffectLayer layer;
    EXPECT_FALSE(layer.writePresetFile("a.pre", "x", 1, {}));
    EXPECT_FALSE(layer.hasUserPresets());

    juce::Array<juce::File> everything;
    home.getConfigFolder().findChildFiles(everything, juce::File::findFiles, true, "*");
    EXPECT_TRUE(everything.isEmpty());
}

TEST_F(PresetFolderFixture, UserPresetsNeedMoreThanOneVisibleFile)
{
    EXPECT_FALSE(effect.hasUserPresets());

    ASSERT_TRUE(effectFolder().createDirectory().wasOk());
    EXPECT_FALSE(effect.hasUserPresets());

    ASSERT_TRUE(effectFolder().getChildFile("one.pre").create().wasOk());
    ASSERT_TRUE(effectFolder().getChildFile(".hidden").create().wasOk());
    ASSERT_TRUE(effectFolder().getChildFile("folder").createDirectory().wasOk());
    ASSERT_TRUE(effectFolder().getChildFile("folder").getChildFile("inner.pre").create().wasOk());
    // Only one.pre counts here: the dot file, the subfolder and the file inside it do not, which
    // leaves one where two are needed.
    EXPECT_FALSE(effect.hasUserPresets());

    // The second file has another extension, so the count does not depend on the type.
    ASSERT_TRUE(effectFolder().getChildFile("two.jpg").create().wasOk());
    EXPECT_TRUE(effect.hasUserPresets());
}
