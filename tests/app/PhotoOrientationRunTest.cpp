// "-r" on photos of every orientation value: the real program writes the
// picture upright, as the window's save does (PhotoOrientationTest.cpp).

#include "PhotoOrientationCases.h"

#include <sys/stat.h>

using namespace orientationtest;

TEST_F(PhotoOrientationTest, TheBatchWritesThePictureUpright)
{
    // The real program, with a runtime folder of its own beside the home.
    AppTestEnvironment environment;
    auto runtime = home.getHome().getChildFile("runtime");
    ASSERT_TRUE(runtime.createDirectory());
    ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
    environment.set("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());

    for (const char* ending : photoEndings)
        for (const auto& c : orientationCases)
        {
            const auto target = photos.getChildFile(juce::String("batch-") + ending + juce::String(c.orientation) + ".jpg");
            juce::ChildProcess process;
            ASSERT_TRUE(process.start(juce::StringArray { SX_PROGRAM_PATH, "-r",
                                                          photo(c.orientation, ending).getFullPathName() + ","
                                                              + target.getFullPathName() }));
            // The bound only ends a run that never finishes.
            const bool ended = process.waitForProcessToFinish(240000);
            if (! ended)
                process.kill();
            const auto output = process.readAllProcessOutput();
            ASSERT_TRUE(ended);
            ASSERT_EQ(process.getExitCode(), 0u) << output;
            expectWrittenUpright(target, c, juce::String("-r of ") + ending);
        }
}
