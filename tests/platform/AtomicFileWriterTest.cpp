/*
 * Checks that a file is replaced as a whole or not at all. The writer collects its output in a
 * temporary file beside the target, and commit puts that in the target's place; a writer that
 * fails or goes away uncommitted leaves the old content. The fixture gives each test its own
 * scratch folder with one target in it. The tests compare the target's bytes and count the
 * folder's entries, so that a forgotten temporary file shows up as well.
 */
#include "platform/AtomicFileWriter.h"

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    // The low byte of i * 7 repeats every 256 bytes, so i >> 9 adds one more every 512 to make
    // misplaced blocks differ. With seed 1, offsets 0 and 256 both give 1, while offset 512 gives
    // 2.
    juce::MemoryBlock patternBytes(size_t size, uint8_t seed)
    {
        juce::MemoryBlock block(size);
        for (size_t i = 0; i < size; ++i)
            block[i] = (char) (uint8_t) (seed + i * 7 + (i >> 9));
        return block;
    }

    class AtomicFileWriterTest : public ::testing::Test
    {
    protected:
        // The order of these members matters: each one is initialised from the one before it.
        UniqueTemporaryFolder scratch { "sx-atomic-" };
        juce::File folder = scratch.getFolder();
        juce::File target = folder.getChildFile("target.bin");

        juce::MemoryBlock contents() const
        {
            juce::MemoryBlock block;
            target.loadFileAsData(block);
            return block;
        }

        int filesInFolder() const { return folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"); }
    };
}

TEST_F(AtomicFileWriterTest, ReplacesTheTargetKeepingItsPermissionsAndLeavesNothingElse)
{
    const auto old = patternBytes(1000, 1);
    ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));
    ::chmod(target.getFullPathName().toRawUTF8(), 0640);

    // Small writes through the buffer, a write larger than the buffer, and a
    // header written last after a seek.
    AtomicFileWriter writer(target, 4096);
    ASSERT_TRUE(writer.openedOk());
    auto& out = writer.getStream();
    const auto big = patternBytes(100000, 9);
    EXPECT_TRUE(out.writeInt(0));
    EXPECT_TRUE(out.write(big.getData(), big.getSize()));
    EXPECT_TRUE(out.writeInt(42));
    // Going back to the start makes the next int overwrite the 0 written first, while the 42 at
    // the end has to survive. The file keeps its length of 4 + 100000 + 4 bytes.
    EXPECT_TRUE(out.setPosition(0));
    EXPECT_TRUE(out.writeInt(7));
    EXPECT_EQ(filesInFolder(), 2) << "the temporary file sits beside the target";
    EXPECT_TRUE(contents() == old) << "nothing reaches the target before the commit";
    ASSERT_TRUE(writer.commit());

    juce::MemoryOutputStream expected;
    expected.writeInt(7);
    expected.write(big.getData(), big.getSize());
    expected.writeInt(42);
    EXPECT_TRUE(contents() == expected.getMemoryBlock());
    struct stat info {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &info), 0);
    // 0640 is neither a temporary file's private 0600 nor the 0644 a new file gets under the
    // common mask 022, so it can only come from the old target.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(AtomicFileWriterTest, AFullDiskFailsWithAReasonAndKeepsTheOldFileByteForByte)
{
    const auto old = patternBytes(3000, 3);
    struct Case
    {
        const char* what;
        size_t newSize;
        rlim_t limit;
    };
    // Cut inside the buffer's last flush, in a large direct write, and with
    // only the last byte missing.
    const Case cases[] = { { "buffered", 20000, 10000 }, { "direct", 300000, 70000 }, { "one byte short", 5000, 4999 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every round starts from the old content again, so one round's result cannot hide the
        // next one's.
        ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));
        const auto fresh = patternBytes(c.newSize, 5);
        juce::String reason;
        bool written = true;
        {
            // The limit covers the write alone; the checks and the next round's preparation run
            // without it.
            ScopedFileSizeLimit limit(c.limit);
            written = AtomicFileWriter::writeData(target, fresh.getData(), fresh.getSize(), &reason);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(reason.contains("target.bin")) << reason;
        EXPECT_TRUE(contents() == old);
        EXPECT_EQ(filesInFolder(), 1) << "no temporary file is left";
    }
}

TEST_F(AtomicFileWriterTest, RefusedContentAndAbandonedWritersLeaveTheOldFile)
{
    ASSERT_TRUE(target.replaceWithText("old"));
    // The int is written first and the callback then returns false, so the refusal comes when
    // there is already output to throw away.
    EXPECT_FALSE(AtomicFileWriter::write(target, [](juce::OutputStream& out) { return out.writeInt(1) && false; }));
    {
        // This writer goes out of scope without a commit, which must count as giving up.
        AtomicFileWriter abandoned(target);
        abandoned.getStream().writeInt(5);
    }
    {
        AtomicFileWriter failed(target);
        failed.getStream().writeInt(5);
        failed.fail("the encoder gave up");
        EXPECT_FALSE(failed.commit());
        EXPECT_EQ(failed.getFailureReason(), "the encoder gave up");
    }
    EXPECT_EQ(target.loadFileAsString(), "old");
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(AtomicFileWriterTest, FoldersAndMissingFoldersAreRefusedAndNeverRemoved)
{
    const auto subfolder = folder.getChildFile("sub");
    ASSERT_TRUE(subfolder.createDirectory());
    juce::String reason;
    EXPECT_FALSE(AtomicFileWriter::writeData(subfolder, "x", 1, &reason));
    EXPECT_TRUE(subfolder.isDirectory());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(AtomicFileWriter::writeData(folder.getChildFile("missing").getChildFile("file"), "x", 1, &reason));
    EXPECT_FALSE(AtomicFileWriter::writeData(juce::File(), "x", 1, &reason));

    // A new file gets the usual permissions, not the private ones of a temporary file.
    ASSERT_TRUE(AtomicFileWriter::writeData(target, "new", 3));
    struct stat info {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &info), 0);
    // The mask can only be read by setting it, so it is set and put back at once. With a mask of
    // 022 the new file must have 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}
