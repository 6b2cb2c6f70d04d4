#include "AppTestSupport.h"
#include "PhotoTestSupport.h"

#include "app/PhotoFileReader.h"
#include "platform/SingleInstanceChannel.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace phototest;

#ifdef SX_PROGRAM_PATH
namespace
{
    // Runs of the real program's "-r" batch under the test's X server, with
    // a private home and runtime folder.
    class BatchRenderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            root = juce::File::createTempFile("batch-run");
            ASSERT_TRUE(root.createDirectory());
            auto runtime = root.getChildFile("runtime");
            ASSERT_TRUE(runtime.createDirectory());
            ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
            environment.set("HOME", root.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", root.getChildFile("cfg").getFullPathName().toStdString());
            environment.set("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());
        }

        void TearDown() override { root.deleteRecursively(); }

        // The exit status; output holds what the program printed. A run
        // that does not end by itself is a failure and is ended here, so a
        // batch that waits forever cannot stop the suite.
        int runBatch(const juce::String& input, const juce::String& output)
        {
            juce::ChildProcess process;
            EXPECT_TRUE(process.start(juce::StringArray { SX_PROGRAM_PATH, "-r", input + "," + output }));
            const bool ended = process.waitForProcessToFinish(120000);
            if (! ended)
                process.kill();
            lastOutput = process.readAllProcessOutput();
            EXPECT_TRUE(ended) << "the batch run did not end by itself: " << input << "," << output;
            return ended ? (int) process.getExitCode() : -1;
        }

        juce::StringArray failureLines() const
        {
            juce::StringArray lines;
            for (const auto& line : juce::StringArray::fromLines(lastOutput))
                if (line.contains("batch render failed"))
                    lines.add(line);
            return lines;
        }

        AppTestEnvironment environment;
        juce::File root;
        juce::String lastOutput;
    };
}

TEST_F(BatchRenderTest, WritesTheStyledPhotoAtFullSizeUnderTheNextFreeName)
{
    auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 320, 240));
    auto output = root.getChildFile("out.png");

    for (const auto& expected : { output, root.getChildFile("out (1).png"), root.getChildFile("out (2).png") })
    {
        EXPECT_EQ(runBatch(input.getFullPathName(), output.getFullPathName()), 0) << lastOutput;
        ASSERT_TRUE(expected.existsAsFile()) << expected.getFullPathName() << "\n" << lastOutput;
    }

    SxOpenedPhoto source, result;
    ASSERT_TRUE(readPhotoFile(input, source));
    ASSERT_TRUE(readPhotoFile(output, result));
    EXPECT_EQ(result.image->width, 320);
    EXPECT_EQ(result.image->height, 240);
    EXPECT_FALSE(result.image->isEqualTo(*source.image)) << "the effect ran";
}

TEST_F(BatchRenderTest, PngAndTiffInputsExtensionlessOutputsAndDottedFolders)
{
    auto png = root.getChildFile("in.png");
    auto tiff = root.getChildFile("in.tif");
    ASSERT_TRUE(writePngWithAlpha(png, 200, 150));
    ASSERT_TRUE(writeTiff(tiff, 200, 150));

    EXPECT_EQ(runBatch(png.getFullPathName(), root.getChildFile("from-png.png").getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(root.getChildFile("from-png.png").existsAsFile());
    EXPECT_EQ(runBatch(tiff.getFullPathName(), root.getChildFile("from-tiff.tif").getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(root.getChildFile("from-tiff.tif").existsAsFile());

    // No extension: the input's.
    EXPECT_EQ(runBatch(tiff.getFullPathName(), root.getChildFile("bare").getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(root.getChildFile("bare.tif").existsAsFile());

    // A folder named like the extension stays as it is.
    auto folder = root.getChildFile("a.png");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("out.png").create());
    EXPECT_EQ(runBatch(png.getFullPathName(), folder.getChildFile("out.png").getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(folder.getChildFile("out (1).png").existsAsFile());
}

TEST_F(BatchRenderTest, ABatchRunsOnItsOwnWhileAnotherStartHoldsTheProgram)
{
    // This process takes the program's place, as a running window would.
    SingleInstanceChannel running("Tessaryn Art");
    std::atomic<int> handedOver { 0 };
    running.setHandler([&handedOver](const juce::StringArray&) { ++handedOver; });
    ASSERT_EQ(running.becomeFirstOrForward({}), SingleInstanceChannel::Role::first);

    auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 160, 120));
    auto output = root.getChildFile("alone.png");
    EXPECT_EQ(runBatch(input.getFullPathName(), output.getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(output.existsAsFile());
    EXPECT_EQ(handedOver.load(), 0);
}

TEST_F(BatchRenderTest, FailuresWriteNothingPrintOneLineAndExitNonZero)
{
    auto good = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(good, 160, 120));
    auto folderInput = root.getChildFile("photos");
    ASSERT_TRUE(folderInput.createDirectory());
    auto noise = root.getChildFile("noise.jpg");
    ASSERT_TRUE(noise.replaceWithText("no photo in here"));
    auto outputs = root.getChildFile("outputs");
    ASSERT_TRUE(outputs.createDirectory());

    struct Case { juce::File input; juce::File output; };
    for (const auto& c : { Case { folderInput, outputs.getChildFile("a.png") },
                           Case { noise, outputs.getChildFile("b.png") },
                           Case { good, outputs.getChildFile("c.gif") },
                           Case { good, root.getChildFile("missing-folder").getChildFile("d.png") } })
    {
        EXPECT_NE(runBatch(c.input.getFullPathName(), c.output.getFullPathName()), 0) << c.output.getFullPathName();
        EXPECT_EQ(failureLines().size(), 1) << lastOutput;
        EXPECT_FALSE(c.output.exists());
    }
    EXPECT_EQ(outputs.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}
#endif
