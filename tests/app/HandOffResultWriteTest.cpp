// Handing the result back inside a frame: a write that runs out of room or a
// render that fails leaves no completion signal and the program running, and
// a later attempt with room succeeds. Also the host-kind test.

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "HandOffFixture.h"

#include "core/SxImageRgbaBytes.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
    // Stands in for the program's frame in these tests. It opens up the hand-off's protected
    // steps, and instead of ending the process it keeps the exit code, so a test can go on and
    // check both the files left in HOME and whether an end was asked for.
    class ResultFrame : public GenericAppComponent
    {
    public:
        ResultFrame()
        {
            handOff.hostKind = HostKind::plugIn;
            profile.productName = "Tessaryn Art";
        }
        void applyHostImage() override {}
        void endProcessForHost(int exitCode) override { endedWith = exitCode; }
        using GenericAppComponent::buildHandOffPaths;
        bool writeHandOffResult(const SxImageRgbaBytes& result, juce::String& failure)
        {
            return handOff.writeHandOffResult(result, failure);
        }
        void setKind(int kind) { handOff.hostKind = hostKindFromNumber(kind); }
        juce::String failure() const { return photoWorkflow.lastSaveFailure; }

        int endedWith = 0;
    };

    // Lowers the file-size limit for one scope; an overlong write then fails
    // with EFBIG instead of ending the process.
    struct LoweredFileSizeLimit
    {
        explicit LoweredFileSizeLimit(rlim_t bytes)
        {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            // Ignored before the limit drops, because the signal's default action would end the
            // whole test process at the first overlong write.
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit lowered = saved;
            // Only the soft limit is lowered. The hard limit stays as saved, so the destructor may
            // raise the soft one again without privileges.
            lowered.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        }
        ~LoweredFileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        }
        rlimit saved {};
        void (*previousHandler)(int) = nullptr;
    };

    class HandOffResultWriteTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // This only picks an unused name; the folder itself is made on the next line.
            folder = juce::File::createTempFile("handoff-result");
            ASSERT_TRUE(folder.createDirectory());
            environment.set("HOME", folder.getFullPathName().toStdString());
            // The frame is a member, constructed before HOME is changed, so the paths are built
            // here, once HOME names the test's folder.
            frame.buildHandOffPaths();
        }
        void TearDown() override { folder.deleteRecursively(); }

        juce::File exchange(const char* name) const { return folder.getChildFile(name); }

        AppTestEnvironment environment;
        juce::File folder;
        ResultFrame frame;
    };
}

TEST_F(HandOffResultWriteTest, AResultThatDoesNotFitOnDiskLeavesNoCompletionSignalAndALaterOneSucceeds)
{
    // A row holds 64 * 3 = 192 sample bytes and 8 pad bytes, so the 48 rows take 200 * 48 = 9600
    // bytes.
    const auto fixture = HandOffFixture::image(64, 48, 3, 3, 200, { 10, 20, 30 }, 0xEE);
    ASSERT_TRUE(fixture.writeTo(exchange(".KorvImg.dat")));
    ASSERT_TRUE(frame.getHandOff().loadHostImage(exchange(".KorvImg.dat").getFullPathName(), false));
    const SxImageRgbaBytes result(*frame.getSourceImage());

    juce::String failure;
    {
        // 4000 bytes is less than the 9600 of the rows alone. The inner scope restores the limit
        // before the second attempt.
        LoweredFileSizeLimit limit(4000);
        EXPECT_FALSE(frame.writeHandOffResult(result, failure));
    }
    EXPECT_TRUE(failure.isNotEmpty());
    EXPECT_FALSE(exchange(".KorvData.dat").exists());

    failure = {};
    ASSERT_TRUE(frame.writeHandOffResult(result, failure)) << failure;
    juce::MemoryBlock signal;
    ASSERT_TRUE(exchange(".KorvData.dat").loadFileAsData(signal));
    // The length is given because the signal contains zero bytes, at which a C string would stop.
    EXPECT_EQ(signal, juce::MemoryBlock("\x20\0\0\0", 4));
    EXPECT_GT(exchange(".KorvImg.dat").getSize(), (juce::int64) 9600);
}

TEST_F(HandOffResultWriteTest, AFailedRenderInEditModeLeavesNoSignalAndKeepsTheProgramGoing)
{
    // No layer stack: the full-size render has nothing to give.
    frame.saveImage();
    EXPECT_FALSE(exchange(".KorvData.dat").exists());
    // The test never wrote this file, so finding it would mean that the failed save had.
    EXPECT_FALSE(exchange(".KorvImg.dat").exists());
    EXPECT_TRUE(frame.failure().isNotEmpty());
    EXPECT_EQ(frame.endedWith, 0);
}

TEST_F(HandOffResultWriteTest, HostKindOneMeansAnyHostSevenTheOtherPairAndTheRestCompare)
{
    for (int kind = 0; kind <= 12; ++kind)
    {
        frame.setKind(kind);
        // Kinds 0, 1, 5, 6, 7 and 12 are no host here. Kind 5, for example, answers to touch and
        // to 5 itself, but not to anyHost.
        const bool anyHost = kind == 2 || kind == 3 || kind == 4 || (kind >= 8 && kind <= 11);
        EXPECT_EQ(frame.isHost(HostKind::anyHost), anyHost) << kind;
        EXPECT_EQ(frame.isRunningForHost(), anyHost) << kind;
        EXPECT_EQ(frame.isHost(HostKind::touch), kind == 5 || kind == 6) << kind;
        for (int asked : { 0, 2, 3, 4, 5, 6, 8, 9, 10, 11 })
            EXPECT_EQ(frame.isHost(hostKindFromNumber(asked)), kind == asked) << kind << " " << asked;
    }
}
