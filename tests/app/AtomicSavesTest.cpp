/*
 * Checks that saving over an existing file replaces it completely or leaves it untouched. The
 * first test runs each writer in this process under a file-size limit that makes it fail, then
 * again without the limit. The second starts a separate helper program that saves, kills it after
 * varying delays and reads back what stands under the target's name. Both judge by comparing whole
 * files byte for byte, in a temporary folder of their own where a stray file can be counted.
 */
#include "app/PhotoFileWriter.h"
#include "app/PresetContainerFile.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // The load's result is ignored: a missing file gives an empty block, which matches neither the
    // old nor the new bytes and so fails the comparison.
    juce::MemoryBlock bytesOf(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    }

    struct ReleaseImage
    {
        void operator()(SxImageRgbaBytes* image) const { image->release(); }
    };

    // Multiplying and xoring the coordinates gives noise that compresses badly, so the encoded
    // picture stays above the size limit. The top byte is forced to 255: pixel (1, 0) becomes
    // 0xff3779b1 and (0, 1) becomes 0xff009e37.
    std::unique_ptr<SxImageRgbaBytes, ReleaseImage> makePicture(int width, int height)
    {
        std::unique_ptr<SxImageRgbaBytes, ReleaseImage> image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(0xff000000u | (uint32_t) ((x * 2654435761u) ^ (y * 40503u)), x, y);
        return image;
    }

    // The values alone hold 300 x 260 = 78000 characters, because the property file is saved
    // without a picture and must still exceed the 20000-byte limit.
    SxPropertySet largeSettings()
    {
        SxPropertySet set;
        for (int i = 0; i < 300; ++i)
            set.setString("EffectDictionary" + juce::String(i), juce::String::repeatedString("stored layer ", 20));
        return set;
    }

    class AtomicSavesTest : public ::testing::Test
    {
    protected:
        UniqueTemporaryFolder scratch { "sx-saves-" };
        // Must stay declared after scratch, since members are initialised in declaration order.
        juce::File folder = scratch.getFolder();

        int filesInFolder() const { return folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"); }

        // The old file, then a save under a file-size limit that it must fail.
        void expectFullDiskKeepsOldFile(const juce::String& name, const std::function<bool(const juce::File&)>& save)
        {
            SCOPED_TRACE(name.toStdString());
            const auto target = folder.getChildFile(name);
            juce::MemoryOutputStream old;
            for (int i = 0; i < 200; ++i)
                old << "the old file, line " << i << "\n";
            ASSERT_TRUE(target.replaceWithData(old.getData(), old.getDataSize()));

            bool saved = true;
            {
                // The inner braces lift the limit before the checks and before the second save,
                // which needs the room.
                ScopedFileSizeLimit limit(20000);
                saved = save(target);
            }
            EXPECT_FALSE(saved);
            EXPECT_TRUE(bytesOf(target) == old.getMemoryBlock());
            EXPECT_EQ(filesInFolder(), 1) << "no temporary file is left";

            // With room again the same save goes through.
            EXPECT_TRUE(save(target));
            EXPECT_FALSE(bytesOf(target) == old.getMemoryBlock());
            EXPECT_EQ(filesInFolder(), 1);
            // The next call on the same folder again expects exactly one file in it.
            target.deleteFile();
        }
    };
}

TEST_F(AtomicSavesTest, AFullDiskFailsEverySaveAndKeepsTheOldFile)
{
    const auto picture = makePicture(600, 400);
    const auto settings = largeSettings();

    expectFullDiskKeepsOldFile("photo.jpg", [&](const juce::File& target)
    {
        juce::String reason;
        const bool ok = writePhotoFile(*picture, target, {}, 72.0f, 72.0f, reason);
        // A reason must be given exactly when the save fails.
        EXPECT_EQ(ok, reason.isEmpty()) << reason;
        return ok;
    });
    expectFullDiskKeepsOldFile("Soft Light.pre", [&](const juce::File& target)
    {
        return writeContainerFile(target, settings, picture.get());
    });
    expectFullDiskKeepsOldFile("Garden.kvr", [&](const juce::File& target)
    {
        return writeContainerFile(target, settings, picture.get());
    });
    expectFullDiskKeepsOldFile("stack.prop", [&](const juce::File& target)
    {
        return settings.saveBinaryFile(target, false);
    });
}

// A save killed at any moment leaves the whole old file or the whole new one.
TEST_F(AtomicSavesTest, ASaveKilledPartWayLeavesTheOldOrTheNewFileWhole)
{
    for (const juce::String kind : { "project", "jpeg" })
    {
        SCOPED_TRACE(kind.toStdString());
        const auto target = folder.getChildFile(kind == "jpeg" ? "photo.jpg" : "Garden.kvr");

        const auto runHelper = [&](juce::ChildProcess& child)
        {
            return child.start(juce::StringArray { SX_SAVE_HELPER, kind, target.getFullPathName() });
        };

        // The new bytes, from one run left to finish.
        {
            juce::ChildProcess child;
            ASSERT_TRUE(runHelper(child));
            child.readAllProcessOutput();
            ASSERT_EQ(child.getExitCode(), 0u);
        }
        const auto fresh = bytesOf(target);
        // The old file below is 96890 bytes, so it can never equal the new one, and a match tells
        // which of the two survived.
        ASSERT_GT(fresh.getSize(), 1000000u);

        juce::MemoryOutputStream oldStream;
        for (int i = 0; i < 5000; ++i)
            oldStream << "old project line " << i << "\n";
        const auto old = oldStream.getMemoryBlock();

        int keptOld = 0, gotNew = 0;
        for (const int delayMs : { 0, 5, 20, 50, 100, 200, 400, 800 })
        {
            SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms after it was ready");
            // Put back each round, as the previous helper may already have replaced it.
            ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));
            juce::ChildProcess child;
            ASSERT_TRUE(runHelper(child));
            char ready[6] = {};
            // Blocks until the helper has written six bytes, so its start-up time is not part of
            // the delay. Only the count is checked.
            ASSERT_EQ(child.readProcessOutput(ready, 6), 6);
            // The delay is what the test varies: where in the write the kill lands.
            juce::Thread::sleep(delayMs);
            child.kill();
            // Without this wait the helper might still change the folder while the file is read.
            child.waitForProcessToFinish(10000);

            const auto after = bytesOf(target);
            // Recognising the new file relies on the helper writing identical bytes on every run.
            const bool isOld = after == old, isNew = after == fresh;
            EXPECT_TRUE(isOld || isNew) << "a file of " << after.getSize() << " bytes";
            keptOld += isOld ? 1 : 0;
            gotNew += isNew ? 1 : 0;
            // A killed writer may leave its temporary file; it never has the target's name.
            for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
                if (file != target)
                    file.deleteFile();
        }
        EXPECT_GT(keptOld, 0) << "at least the first kills land before the rename";
        RecordProperty(("kept old, " + kind).toStdString(), keptOld);
        // Only recorded, not required: on a slow machine even the longest delay may end before the
        // new file is in place.
        RecordProperty(("got new, " + kind).toStdString(), gotNew);
        target.deleteFile();
    }
}
