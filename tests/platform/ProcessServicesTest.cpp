/*
 * Starts real child processes and checks that they can be looked up, ended and waited for through
 * their ids. The fixture gives each test a temporary folder and remembers the ids of the helpers
 * it started, so TearDown can end those still running. A helper reports back through a record
 * file, which waitForRecord polls for and splits into fields. The last test forks a child itself,
 * because it needs a program path that is not valid UTF-8.
 */
#include "platform/ProcessServices.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    const juce::File helper(SX_PROCESS_HELPER);

    // The helper's record: the parent's program, then its arguments.
    std::vector<std::string> waitForRecord(const juce::File& record, int timeoutMs = 10000)
    {
        // A timeout of 0 makes the deadline the current moment, so an existing record is read at
        // once and a missing one gives an empty list.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // Existence is enough to wait for: the helper renames its finished file to this name, so
        // no partial record can be read.
        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep(10);

        std::ifstream in(record.getFullPathName().toStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> fields;
        std::string field;
        for (char c : bytes)
        {
            // A field is stored when its NUL arrives, not when text does, so empty arguments
            // survive: the bytes "a", NUL, NUL give "a" and "". Text after the last NUL would be
            // dropped.
            if (c == '\0')
            {
                fields.push_back(field);
                field.clear();
            }
            else
                field += c;
        }
        return fields;
    }

    class ProcessServicesTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }

        // Runs after failed assertions too, so a helper told to wait 60 seconds does not outlive
        // its test. The running check leaves out those that a test has already ended.
        void TearDown() override
        {
            for (int id : started)
                if (ProcessServices::isProcessRunning(id))
                    ProcessServices::endProcess(id);
            folder.deleteRecursively();
        }

        // Puts the record path and the waiting time in front, as the helper expects them, and
        // remembers the id for TearDown. A failed start returns its id unchanged and is not
        // remembered.
        int startHelper(const juce::File& record, int seconds, const juce::StringArray& arguments)
        {
            juce::StringArray all { record.getFullPathName(), juce::String(seconds) };
            all.addArray(arguments);
            const int id = ProcessServices::startProcess(helper, all);
            if (id > 0)
                started.add(id);
            return id;
        }

        juce::File folder = juce::File::createTempFile("processes");
        juce::Array<int> started;
    };

    // Linux hands out ids below pid_max, so one above it belongs to no process; with 32768 the
    // result is 32769. If the file cannot be read, getIntValue gives 0 and the fallback is 1 <<
    // 30, beyond the kernel's highest limit.
    int anUnusedProcessId()
    {
        const auto pidMax = juce::File("/proc/sys/kernel/pid_max").loadFileAsString().trim().getIntValue();
        return pidMax > 0 ? pidMax + 1 : 1 << 30;
    }
}

TEST_F(ProcessServicesTest, AStartedChildGetsEveryArgumentWholeAndCanBeFoundAndEnded)
{
    ASSERT_TRUE(helper.existsAsFile()) << helper.getFullPathName();

    // Each entry would be split, dropped or changed if the arguments went through a shell or were
    // joined into one line: blanks, quotes, an empty string, operators, a backslash and a two-byte
    // UTF-8 letter.
    const juce::StringArray arguments {
        "plain",
        "with blanks  inside",
        "double \"quoted\" words",
        "'single quoted'",
        "",
        "semi;colon && $HOME `cmd` | pipe > file",
        "back\\slash",
        "Bilder \xc3\xbc",
    };
    const auto record = folder.getChildFile("record");
    const int id = startHelper(record, 60, arguments);
    ASSERT_GT(id, 0);

    const auto fields = waitForRecord(record);
    // The parent's path takes field 0, so the 8 arguments make 9 fields and argument i is found at
    // i + 1. The count must hold before the loop indexes the fields.
    ASSERT_EQ(fields.size(), (size_t) arguments.size() + 1);
    for (int i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(fields[(size_t) i + 1], arguments[i].toStdString()) << "argument " << i;

    // The helper looked up its parent: that is this test program.
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(juce::File(juce::String::fromUTF8(fields[0].c_str())), self);

    EXPECT_TRUE(ProcessServices::isProcessRunning(id));
    EXPECT_EQ(ProcessServices::getProcessExecutable(id), helper);
    EXPECT_TRUE(ProcessServices::findProcessesByExecutable(helper).contains(id));

    EXPECT_TRUE(ProcessServices::endProcess(id));
    // Ending is only a request here; the wait comes before the checks below so that they do not
    // race with the child's exit.
    EXPECT_TRUE(ProcessServices::waitForProcessToEnd(id, 10000));
    EXPECT_FALSE(ProcessServices::isProcessRunning(id));
    EXPECT_FALSE(ProcessServices::findProcessesByExecutable(helper).contains(id));
}

TEST_F(ProcessServicesTest, AChildThatEndsByItselfIsSeenToEnd)
{
    const auto record = folder.getChildFile("short");
    // With 0 seconds the helper's waiting loop runs no rounds, so it exits right after renaming
    // its record.
    const int id = startHelper(record, 0, {});
    ASSERT_GT(id, 0);
    EXPECT_TRUE(ProcessServices::waitForProcessToEnd(id, 10000));
    EXPECT_FALSE(ProcessServices::isProcessRunning(id));
    // The process has ended, so the record must already be there and needs no waiting. Without
    // arguments it holds only the parent's path.
    EXPECT_EQ(waitForRecord(record, 0).size(), 1u);
}

TEST_F(ProcessServicesTest, OnlyExecutableProgramFilesAreStarted)
{
    const auto plainFile = folder.getChildFile("not-a-program.sh");
    // The text is a valid shell script, but the file is created without execute permission, so the
    // permission alone decides.
    ASSERT_TRUE(plainFile.replaceWithText("#!/bin/sh\nexit 0\n"));

    // An empty path, a missing file, a folder and a file that is not executable: each must give -1
    // instead of an id.
    const juce::File refused[] = { juce::File(), folder.getChildFile("missing"), folder, plainFile };
    for (const auto& program : refused)
        EXPECT_EQ(ProcessServices::startProcess(program, { "x" }), -1) << program.getFullPathName();
}

TEST_F(ProcessServicesTest, ProcessesThatDoNotExistOrAreThisOneAreLeftAlone)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(ProcessServices::getProcessExecutable((int) ::getpid()), self);
    EXPECT_TRUE(ProcessServices::getParentProcessExecutable().existsAsFile());
    EXPECT_TRUE(ProcessServices::findProcessesByExecutable(self).contains((int) ::getpid()));

    const int unused = anUnusedProcessId();
    EXPECT_EQ(ProcessServices::getProcessExecutable(unused), juce::File());
    EXPECT_FALSE(ProcessServices::isProcessRunning(unused));
    EXPECT_FALSE(ProcessServices::endProcess(unused));
    // A process that does not exist counts as ended, so even a timeout of 0 succeeds.
    EXPECT_TRUE(ProcessServices::waitForProcessToEnd(unused, 0));

    // This process's own id is refused (were it not, the test would end here).
    EXPECT_FALSE(ProcessServices::endProcess((int) ::getpid()));

    EXPECT_TRUE(ProcessServices::findProcessesByExecutable(folder.getChildFile("missing")).isEmpty());
    // An unreadable process also yields an empty File, as seen above, so an empty search must not
    // be matched against those.
    EXPECT_TRUE(ProcessServices::findProcessesByExecutable({}).isEmpty());
}

// A program or a link target whose path is not UTF-8 (a folder named in
// another encoding) gives no path, never one the string code reads past.
TEST_F(ProcessServicesTest, PathsThatAreNotUtf8AreNotTaken)
{
    // The byte E9 opens a three-byte sequence in UTF-8, but a slash or the end of the name follows
    // it, which makes the path invalid. In Latin-1 it is a plain accented e.
    const std::string latin1Folder = folder.getFullPathName().toStdString() + "/caf\xe9";
    ASSERT_EQ(::mkdir(latin1Folder.c_str(), 0700), 0);
    const std::string program = latin1Folder + "/sleeper";
    // A copy of a real program is used so that the kernel itself reports the odd path in the
    // child's exe link.
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::execl(program.c_str(), "sleeper", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The child runs the copy once its exe link names it.
    const std::string exeLink = "/proc/" + std::to_string(child) + "/exe";
    std::error_code error;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // Between fork and exec the link still names this test program, so asking too early would give
    // a valid path. The overload with an error code returns an empty path on failure instead of
    // throwing, and the loop goes on until the deadline.
    while (std::filesystem::read_symlink(exeLink, error) != program && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(5);
    const auto executable = ProcessServices::getProcessExecutable(child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(std::filesystem::read_symlink(exeLink, error), std::filesystem::path()) << "the child was collected";
    // The answer was taken while the child was alive, so the empty File comes from its path and
    // not from its death.
    EXPECT_EQ(executable, juce::File());

    const std::string photo = latin1Folder + "/photo.jpg";
    std::ofstream(photo) << "x";
    const auto link = folder.getChildFile("link.jpg");
    ASSERT_EQ(::symlink(photo.c_str(), link.getFullPathName().toRawUTF8()), 0);
    // The link resolves to a target whose name cannot be represented, so the link's own path is
    // the expected result.
    EXPECT_EQ(ProcessServices::canonicalPath(link), link.getFullPathName());
}
