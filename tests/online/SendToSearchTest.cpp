/*
 * Runs the search for the publisher's programs on a scratch folder and checks which files it
 * offers, in what order, with which icons, and that nothing is sent without an owner. The fixture
 * redirects the programs folder before a test body starts, so the controller must be created after
 * that. A test lays out its files first and then calls search(), which waits for the search to end
 * before the results are read.
 */
#include "online/SxProShareSendToAppController.h"

#include "platform/KnownFolders.h"
#include "tests/online/NewsTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    class SendToSearch : public ::testing::Test
    {
    protected:
        void SetUp() override { KnownFolders::setProgramsFolder(scratch.getFolder()); }
        // The redirection is not part of the fixture object, so it is cleared here to keep the
        // scratch path from reaching later tests.
        void TearDown() override { KnownFolders::setProgramsFolder({}); }

        juce::File publisherFolder() const { return scratch.getFolder().getChildFile("Korvalin Software"); }

        // The mode is set with chmod after writing, because the permissions of a new file depend
        // on the process's umask and chmod's do not. A failed assertion leaves only this helper;
        // the calling test goes on.
        static void writeFile(const juce::File& file, const juce::String& text, mode_t mode)
        {
            ASSERT_TRUE(file.replaceWithText(text));
            ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), mode), 0);
        }

        std::unique_ptr<SxProShareSendToAppController> search()
        {
            auto controller = std::make_unique<SxProShareSendToAppController>(nullptr);
            // The search starts with the controller and finishes while the message loop runs. An
            // expectation is used because a fatal assertion cannot return from a function that has
            // a result, so after a failed wait the controller is still handed back.
            EXPECT_TRUE(testloop::runUntil([&controller] { return ! controller->isSearching(); }));
            return controller;
        }

        UniqueTemporaryFolder scratch { "sx-sendto-" };
    };
}

TEST_F(SendToSearch, FindsOnlyExecutableRegularFilesDirectlyInThePublishersFolder)
{
    ASSERT_TRUE(publisherFolder().createDirectory());
    // The only entry that should be found. The others each miss one condition: two files have no
    // execute bit, Bin is a folder, and Bin/inner is executable but one level too deep.
    writeFile(publisherFolder().getChildFile("Other App"), "#!/bin/sh\n", 0755);
    writeFile(publisherFolder().getChildFile("a.cfg"), "x", 0644);
    writeFile(publisherFolder().getChildFile("tool.exe.config"), "x", 0644);
    ASSERT_TRUE(publisherFolder().getChildFile("Bin").createDirectory());
    writeFile(publisherFolder().getChildFile("Bin/inner"), "#!/bin/sh\n", 0755);
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // A link to the running test program, under a plausible program name, must not be offered
    // either.
    ASSERT_TRUE(self.createSymbolicLink(publisherFolder().getChildFile("Tessaryn Art"), true));
    const auto icon = newstest::pngOf(16, 16);
    ASSERT_TRUE(publisherFolder().getChildFile("Other App.png").replaceWithData(icon.getData(), icon.getSize()));

    auto controller = search();
    const auto found = controller->getFoundPrograms();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0], publisherFolder().getChildFile("Other App"));
    // The icon comes from the picture beside the program, named after it with ".png" added. a.cfg
    // has no such picture and gives a null image.
    EXPECT_EQ(controller->getAppIcon(found[0]).getBounds(), juce::Rectangle<int>(16, 16));
    EXPECT_TRUE(controller->getAppIcon(publisherFolder().getChildFile("a.cfg")).isNull());
}

TEST_F(SendToSearch, ProgramsAreSortedByNameAndAnIconThatDoesNotDecodeIsNull)
{
    ASSERT_TRUE(publisherFolder().createDirectory());
    for (auto name : { "Zeta", "alpha", "Mid" })
        writeFile(publisherFolder().getChildFile(name), "#!/bin/sh\n", 0700);
    ASSERT_TRUE(publisherFolder().getChildFile("Mid.png").replaceWithText("not a picture"));

    auto controller = search();
    juce::StringArray names;
    for (const auto& program : controller->getFoundPrograms())
        names.add(program.getFileName());
    // Sorting is by character code, so capitals come before small letters and "alpha" ends up
    // last. Mid stays in the list although its icon cannot be decoded.
    EXPECT_EQ(names, juce::StringArray({ "Mid", "Zeta", "alpha" }));
    EXPECT_TRUE(controller->getAppIcon(publisherFolder().getChildFile("Mid")).isNull());
}

TEST_F(SendToSearch, AMissingOrEmptyFolderFindsNothing)
{
    // The publisher's folder does not exist yet at this point; the next search finds it present
    // but empty.
    EXPECT_TRUE(search()->getFoundPrograms().isEmpty());
    ASSERT_TRUE(publisherFolder().createDirectory());
    EXPECT_TRUE(search()->getFoundPrograms().isEmpty());
    // A plain file in the folder's place.
    ASSERT_TRUE(publisherFolder().deleteRecursively());
    ASSERT_TRUE(publisherFolder().replaceWithText("x"));
    EXPECT_TRUE(search()->getFoundPrograms().isEmpty());
}

TEST_F(SendToSearch, WithoutAnOwnerNoIdSendsAnything)
{
    ASSERT_TRUE(publisherFolder().createDirectory());
    writeFile(publisherFolder().getChildFile("Other App"), "#!/bin/sh\n", 0755);
    auto controller = search();
    // One program is found, so the refusals below are not caused by an empty list. The controller
    // was created with a null owner in search().
    ASSERT_EQ(controller->getFoundPrograms().size(), 1);
    for (int id : { 99, 100, 101, -1 })
        EXPECT_FALSE(controller->sendToApp(id)) << id;
}

// The search offers what the send can start: the same "may execute" rule,
// whoever runs the test (for the superuser any execute bit counts).
TEST_F(SendToSearch, OffersAFileExactlyWhenThisProcessMayExecuteIt)
{
    ASSERT_TRUE(publisherFolder().createDirectory());
    // 0610 and 0601 are the telling modes. For an ordinary user who owns the file only the owner's
    // bits count, so neither may be executed, while the superuser may run both.
    const mode_t modes[] = { 0755, 0700, 0610, 0601, 0644, 0600 };
    juce::StringArray expected;
    for (const mode_t mode : modes)
    {
        const auto file = publisherFolder().getChildFile(juce::String::formatted("mode %o", (unsigned) mode));
        writeFile(file, "#!/bin/sh\n", mode);
        // The expectation is asked of the system at run time instead of being fixed per mode, so
        // the test holds for either kind of user.
        if (::access(file.getFullPathName().toRawUTF8(), X_OK) == 0)
            expected.add(file.getFileName());
    }
    // Without this check two empty lists would compare equal, for example where the temporary
    // folder is mounted without execute rights.
    ASSERT_FALSE(expected.isEmpty());

    juce::StringArray found;
    for (const auto& program : search()->getFoundPrograms())
        found.add(program.getFileName());
    // The files were listed in the order of the modes. A case-sensitive sort puts them in the
    // order in which the search returns its programs.
    expected.sort(false);
    EXPECT_EQ(found.joinIntoString(", "), expected.joinIntoString(", "));
}
