/*
 * Checks two habits of the GPU image operations: shader programs are compiled once per distinct
 * text and then reused, and a run that fails returns false without spoiling images the caller
 * keeps. The first test watches a compile counter across effect runs. The second breaks tiled runs
 * at chosen tiles and compares the rasters with copies taken beforehand. The last starts this same
 * binary again as a child process whose environment hides EGL, and takes the child's exit code as
 * the result.
 */
#include "EffectSequence.h"
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/GLProgram.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/TileRunner.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

TEST(GpuOpsRecompile, RepeatedEffectSettingsCompileNothing)
{
    // Stays in scope for the whole test, ahead of the GPU work that follows.
    GpuTestSession session;
    const auto photo = makePhotoLikeImage(480, 360, 6, 8);
    EffectSequenceControls first, longer;
    longer.strokeLength = 0.9f;
    EffectSequenceTimes times;

    ASSERT_TRUE(runEffectSequence(*photo, first, nullptr, times));
    // Read after a first run, so the programs that run needed are already counted and the
    // comparison is relative, whatever ran earlier in the process.
    int before = GLProgram::getCompiledProgramCount();
    ASSERT_TRUE(runEffectSequence(*photo, first, nullptr, times));
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), before) << "the same settings again";

    ASSERT_TRUE(runEffectSequence(*photo, longer, nullptr, times));
    EXPECT_GT(GLProgram::getCompiledProgramCount(), before) << "another length writes other shader texts";
    // The longer stroke raised the count, so a new baseline is needed. The return to the first
    // settings must then add nothing, which shows that the earlier programs outlived the change.
    before = GLProgram::getCompiledProgramCount();
    ASSERT_TRUE(runEffectSequence(*photo, first, nullptr, times));
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), before) << "back to the first settings";
}

namespace
{
    // Fails when the run reaches the given tile.
    class FailingInputs : public SxTileInputs
    {
    public:
        // With failAt 4, calls 1 to 3 return true and call 4 returns false. A later call would
        // raise seen beyond 4, so seen also tells whether the run stopped at the failure.
        explicit FailingInputs(int failAt) : failAt(failAt) {}
        bool prepareTile(const SxTileStep&) override { return ++seen < failAt; }
        int seen = 0;

    private:
        const int failAt;
    };

    // Whether a and b hold the same bytes inside rect (inclusive).
    bool sameBytesIn(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxRect& rect)
    {
        // The rectangle is inclusive, hence the + 1: columns 0 to 299 give 300 pixels, 1200 bytes
        // a row. Both images must contain the rectangle, as nothing here checks it.
        const size_t rowBytes = (size_t) (rect.right - rect.left + 1.0f) * 4;
        for (int y = (int) rect.top; y <= (int) rect.bottom; ++y)
            if (std::memcmp(a.getRow(y) + (size_t) rect.left * 4, b.getRow(y) + (size_t) rect.left * 4, rowBytes) != 0)
                return false;
        return true;
    }
}

TEST(GpuOpsFailures, TileRunsThatFailLeaveTheirImages)
{
    GpuTestSession session;
    const auto source = makeDistinctBytesImage(1100, 800);

    // A program that does not link: the chain cannot draw any tile.
    NodePtr<GPUImageFilter> broken(new GPUImageFilter());
    EXPECT_FALSE(broken->initWithFragmentText("void main() { gl_FragColor = undefinedThing; }"));
    auto image = copyOf(*source);
    EXPECT_FALSE(runTiledChain(*image, *image, broken.get(), broken.get(), 2000, 10, nullptr));
    EXPECT_TRUE(sameBytes(*image, *source));

    // A failure after some tiles were pasted, in place and into another raster.
    auto passthrough = makePassthroughFilter();
    auto inPlace = copyOf(*source);
    // At 300 pixels a tile, 1100 x 800 makes 4 columns of 3 rows, drawn column by column. The
    // failure at tile 4 comes when the whole first column is done.
    FailingInputs failLate(4);
    EXPECT_FALSE(runTiledChain(*inPlace, *inPlace, passthrough.get(), passthrough.get(), 300, 8, &failLate));
    EXPECT_EQ(failLate.seen, 4);
    EXPECT_TRUE(sameBytes(*inPlace, *source));

    // Noise instead of a copy of the source, so a tile that was wrongly written would show.
    auto destination = makeNoiseImage(1100, 800, 3);
    const auto destinationBefore = copyOf(*destination);
    FailingInputs failLater(5);
    EXPECT_FALSE(runTiledChain(*destination, *source, passthrough.get(), passthrough.get(), 300, 8, &failLater));
    EXPECT_TRUE(sameBytes(*destination, *destinationBefore));

    // Told that a failed destination is dropped, the run writes the tiles
    // straight in: the first column (tiles drawn before the failure) is
    // there, the columns not reached are as they were.
    auto dropped = copyOf(*destinationBefore);
    FailingInputs failStraight(5);
    EXPECT_FALSE(runTiledChain(*dropped, *source, passthrough.get(), passthrough.get(), 300, 8, &failStraight,
                               SxTiledDestination::droppedOnFailure));
    const SxRect drawn(0.0f, 0.0f, 299.0f, 799.0f);
    // Four tiles precede the failure: the first column and the top tile of the second. Columns 300
    // to 599 are therefore partly drawn and left out of both checks.
    const SxRect untouched(600.0f, 0.0f, 1099.0f, 799.0f);
    EXPECT_TRUE(sameBytesIn(*dropped, *source, drawn));
    EXPECT_TRUE(sameBytesIn(*dropped, *destinationBefore, untouched));

    auto straight = copyOf(*destinationBefore);
    EXPECT_TRUE(runTiledChain(*straight, *source, passthrough.get(), passthrough.get(), 300, 8, nullptr,
                              SxTiledDestination::droppedOnFailure));
    EXPECT_TRUE(sameBytes(*straight, *source));

    // Sizes that differ are refused.
    auto other = makeNoiseImage(1000, 800, 3);
    EXPECT_FALSE(runTiledChain(*other, *source, passthrough.get(), passthrough.get(), 300, 8, nullptr));
}

TEST(GpuOpsWithoutEgl, OperationsFailInAProcessWithoutAnEglVendor)
{
    if (gpuTestMode().isNotEmpty())
        GTEST_SKIP() << "started from the normal test process only";

    // Old entries of both variables are left out before the new ones go in, because with
    // duplicates it is not defined which one a lookup finds.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (juce::String(*e).startsWith("SX_GPU_TEST_MODE=") == false
            && juce::String(*e).startsWith("__EGL_VENDOR_LIBRARY_FILENAMES=") == false)
            environment.emplace_back(*e);
    environment.emplace_back("SX_GPU_TEST_MODE=noegl");
    environment.emplace_back("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/no-such-egl-vendor.json");
    // Taken only once the vector of strings is complete, since growing it could move the strings
    // and leave these pointers dangling.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The link is resolved here because in the child /proc/self would mean the child.
    const std::string self = juce::File("/proc/self/exe").getLinkedTarget().getFullPathName().toStdString();
    std::string filter = "--gtest_filter=GpuNoEglOperations.*";
    std::string brief = "--gtest_brief=1";
    char* argv[] = { const_cast<char*>(self.c_str()), filter.data(), brief.data(), nullptr };

    pid_t child = 0;
    // posix_spawn returns the error number itself, so 0 means the child was started.
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this has to hold before WEXITSTATUS is
    // read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks without EGL failed (run with --gtest_filter=GpuNoEglOperations.* and "
                                         "SX_GPU_TEST_MODE=noegl to see them)";
}
