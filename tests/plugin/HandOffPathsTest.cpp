/*
 * Checks where the hand-off file paths and the application path come from. The file paths follow
 * HOME and fall back on the password database, while the application path follows an override
 * variable and falls back on the build prefix. The tests change the environment through scoped
 * objects and then ask for the paths again, because an answer must not outlive the environment it
 * was made from. Where no home folder can be found, the record writer must refuse rather than
 * write at the root of the file system.
 */
#include "HandOffInputRecord.h"
#include "HandOffPaths.h"
#include "PluginDispatch.h"
#include "PluginTestSupport.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Looks the user up without regard to HOME. No entry, or an entry without a folder, gives an
    // empty string, which the caller takes as a reason to skip.
    std::string passwordHome()
    {
        const passwd* entry = getpwuid(getuid());
        return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
    }

    // A record as the whole-image request leaves it for a 2 × 1 grey image.
    struct TinyGreyRecord
    {
        uint8_t pixels[2] = { 10, 20 };
        FilterRecord record {};

        TinyGreyRecord()
        {
            record.imageMode = hostImageModeGrey;
            // The edges run top, left, bottom, right, so this is 1 row of 2 columns; at one byte
            // per grey pixel a row takes 2 bytes.
            record.inRect = { 0, 0, 1, 2 };
            record.inRowBytes = 2;
            // Points into this same object, so the object has to stay alive and in place while the
            // record is in use.
            record.inData = pixels;
        }
    };
}

TEST(HandOffPaths, AreTheFourNamesInHome)
{
    TemporaryHome home;
    const HandOffPaths paths = HandOffPaths::fromEnvironment();
    EXPECT_EQ(paths.image, home.file(".KorvImg.dat"));
    EXPECT_EQ(paths.flag, home.file(".KorvFlag.dat"));
    EXPECT_EQ(paths.data, home.file(".KorvData.dat"));
    EXPECT_EQ(paths.actionData, home.file(".KorvActionData.dat"));
}

TEST(HandOffPaths, WithoutHomeComeFromThePasswordDatabase)
{
    const std::string expected = passwordHome();
    if (expected.empty() || expected[0] != '/')
        GTEST_SKIP() << "this user has no home folder in the password database";
    // The cast gives the list a single element type; a bare nullptr beside string literals could
    // not be deduced. All three values, unset, empty and relative, must lead to the same fallback.
    for (const char* home : { static_cast<const char*>(nullptr), "", "relative/home" })
    {
        ScopedEnvironmentVariable variable("HOME", home);
        EXPECT_EQ(HandOffPaths::fromEnvironment().image, expected + "/.KorvImg.dat") << (home ? home : "unset");
    }
}

TEST(HandOffPaths, FollowHomeFromOneCallToTheNext)
{
    TinyGreyRecord tiny;
    TestHost host(&runPluginEntry, TestDocument::counting(2, 1, hostImageModeGrey, 1));
    {
        TemporaryHome first;
        host.call(pluginSelectorPrepare);
        EXPECT_EQ(currentPluginCall().paths.image, first.file(".KorvImg.dat"));
    }
    // The first home's scope has ended here, so a path kept from the first prepare call would fail
    // the next check.
    TemporaryHome second;
    host.call(pluginSelectorPrepare);
    EXPECT_EQ(currentPluginCall().paths.flag, second.file(".KorvFlag.dat"));

    // No action data is passed, so the folder must hold exactly the image and the flag file
    // afterwards.
    ASSERT_EQ(HandOffInputRecord::write(HandOffPaths::fromEnvironment(), tiny.record, std::nullopt),
              HandOffWriteStatus::written);
    EXPECT_EQ(second.entries(), (std::vector<std::string> { ".KorvFlag.dat", ".KorvImg.dat" }));
}

TEST(HandOffPaths, ApplicationFollowsTheOverrideElseTheBuildPrefix)
{
    {
        ScopedEnvironmentVariable variable("TESSARYN_PROGRAMS_FOLDER", "/tmp/programs here");
        EXPECT_EQ(HandOffPaths::fromEnvironment().application, "/tmp/programs here/Korvalin Software/Tessaryn Art");
    }
    const std::string fromPrefix = std::string(TESSARYN_INSTALL_PREFIX) + "/Korvalin Software/Tessaryn Art";
    // An override that is empty or not absolute counts as none.
    for (const char* ignored : { "", "relative/programs" })
    {
        ScopedEnvironmentVariable variable("TESSARYN_PROGRAMS_FOLDER", ignored);
        EXPECT_EQ(HandOffPaths::fromEnvironment().application, fromPrefix) << ignored;
    }
    ScopedEnvironmentVariable variable("TESSARYN_PROGRAMS_FOLDER", nullptr);
    EXPECT_EQ(HandOffPaths::fromEnvironment().application, fromPrefix);
}

TEST(HandOffPaths, WithNoHomeAtAllTheWriterRefusesAndWritesNothing)
{
    TinyGreyRecord tiny;
    // Joining an empty folder with a file name would give "/.KorvImg.dat", a path at the root, so
    // the paths must stay empty instead.
    const HandOffPaths noHome = HandOffPaths::forFolders("", "/opt");
    EXPECT_FALSE(noHome.hasProfileFolder());
    EXPECT_TRUE(noHome.image.empty() && noHome.flag.empty() && noHome.data.empty() && noHome.actionData.empty());
    EXPECT_EQ(HandOffInputRecord::write(noHome, tiny.record, std::string_view("<plist/>")),
              HandOffWriteStatus::refusedNoProfileFolder);
    EXPECT_FALSE(fileExists("/.KorvImg.dat"));
    EXPECT_FALSE(fileExists("/.KorvFlag.dat"));
    EXPECT_FALSE(fileExists("/.KorvActionData.dat"));
}

// A user the password database does not know, with HOME unset: the real case
// of no home folder. Needs the right to change the user id.
TEST(HandOffPaths, AnUnknownUserWithoutHomeGetsNoPaths)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to take an unknown user id";
    if (getpwuid(54321) != nullptr)
        GTEST_SKIP() << "user id 54321 is known here";
    // A process that gives up root cannot take it back, so a child does it and the test process
    // keeps its own user and HOME.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        unsetenv("HOME");
        TinyGreyRecord tiny;
        // The group goes first: once the user id has changed, the process no longer has the right
        // to change its group.
        const bool switched = setgid(54321) == 0 && setuid(54321) == 0;
        const HandOffPaths paths = HandOffPaths::fromEnvironment();
        const bool refused = HandOffInputRecord::write(paths, tiny.record, std::nullopt)
                          == HandOffWriteStatus::refusedNoProfileFolder;
        // The verdict travels as the exit status, since a failed expectation in the child would
        // not be counted in the parent. _exit also keeps the child from going on to run the
        // remaining tests.
        _exit(switched && ! paths.hasProfileFolder() && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fileExists("/.KorvImg.dat"));
}
