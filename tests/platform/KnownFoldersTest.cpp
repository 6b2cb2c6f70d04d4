/*
 * Checks how the home, settings, pictures, documents and programs folders are worked out from
 * environment variables, the xdg-user-dir tool and the password database. The fixture points HOME
 * at a fresh folder and clears the other variables, so the settings of whoever runs the tests play
 * no part. Tests then change single variables through a nested ScopedEnvironment, whose end brings
 * the fixture's values back. A value that cannot be used must lead to the next source and never to
 * a half-valid path. The programs folder set in code is shared by the whole process, so tests that
 * set it also clear it.
 */
#include "platform/KnownFolders.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <pwd.h>
#include <unistd.h>

namespace
{
    class KnownFoldersTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile only picks an unused name, so the folder itself still has to be made.
            ASSERT_TRUE(home.createDirectory());
            environment.set("HOME", home.getFullPathName().toStdString());
            environment.unset("XDG_CONFIG_HOME");
            environment.unset("TESSARYN_PROGRAMS_FOLDER");
        }

        // Takes along whatever a test put below the home folder, such as its configuration or an
        // empty bin folder.
        void TearDown() override { home.deleteRecursively(); }

        juce::File home = juce::File::createTempFile("home");
        ScopedEnvironment environment;
    };

    // Tells whether the tests that need the real tool can run. Relative and empty PATH entries are
    // passed over, because juce::File expects an absolute path.
    bool userDirToolInstalled()
    {
        for (const auto& folder : juce::StringArray::fromTokens(juce::String(std::getenv("PATH")), ":", ""))
            if (juce::File::isAbsolutePath(folder) && juce::File(folder).getChildFile("xdg-user-dir").existsAsFile())
                return true;
        return false;
    }
}

TEST_F(KnownFoldersTest, HomeAndApplicationDataFollowTheEnvironment)
{
    EXPECT_EQ(KnownFolders::userHome(), home);

    // A null configHome stands for an unset variable, which is a different case from an empty one
    // though both give the same folder.
    struct Case { const char* configHome; juce::File expected; const char* what; };
    const Case cases[] = {
        { nullptr, home.getChildFile(".config"), "unset: $HOME/.config" },
        { "", home.getChildFile(".config"), "empty: $HOME/.config" },
        { "relative/config", home.getChildFile(".config"), "relative: ignored" },
        { "/srv/config-home", juce::File("/srv/config-home"), "absolute: used as it is" },
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that each case is undone before the next one starts.
        ScopedEnvironment local;
        if (c.configHome == nullptr)
            local.unset("XDG_CONFIG_HOME");
        else
            local.set("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(KnownFolders::applicationData(), c.expected) << c.what;
    }
}

TEST_F(KnownFoldersTest, PicturesFallBackToTheHomePicturesFolder)
{
    // No user-dirs file: the tool, when present, answers the home folder itself.
    EXPECT_EQ(KnownFolders::pictures(), home.getChildFile("Pictures"));
    EXPECT_EQ(KnownFolders::documents(), home.getChildFile("Documents"));

    // Without the tool on the path at all.
    const auto emptyBin = home.getChildFile("empty-bin");
    ASSERT_TRUE(emptyBin.createDirectory());
    ScopedEnvironment noTool;
    // PATH now names one empty folder, so the tool cannot be found and the fixed folder names
    // below the home folder must be used.
    noTool.set("PATH", emptyBin.getFullPathName().toStdString());
    EXPECT_EQ(KnownFolders::pictures(), home.getChildFile("Pictures"));
    EXPECT_EQ(KnownFolders::documents(), home.getChildFile("Documents"));
}

TEST_F(KnownFoldersTest, PicturesComeFromTheUserDirsConfiguration)
{
    if (! userDirToolInstalled())
        GTEST_SKIP() << "xdg-user-dir is not installed";

    const auto config = home.getChildFile("cfg");
    ASSERT_TRUE(config.createDirectory());
    ScopedEnvironment local;
    // The tool looks for user-dirs.dirs in this folder. It expands $HOME in the entries itself,
    // which gives the fixture's home.
    local.set("XDG_CONFIG_HOME", config.getFullPathName().toStdString());

    struct Case { const char* line; juce::File expected; const char* what; };
    // An entry that names the home folder itself counts as no entry, and the tool also answers the
    // home folder when there is none. Both therefore end at Pictures: "$HOME/" gives not the home
    // folder but the Pictures folder in it.
    const Case cases[] = {
        { "XDG_PICTURES_DIR=\"$HOME/Bilder mit Leerzeichen\"", home.getChildFile("Bilder mit Leerzeichen"), "configured" },
        { "XDG_PICTURES_DIR=\"$HOME/\"", home.getChildFile("Pictures"), "the home folder itself" },
        { "XDG_DESKTOP_DIR=\"$HOME/Desk\"", home.getChildFile("Pictures"), "no pictures entry" },
    };
    for (const auto& c : cases)
    {
        // The same file is rewritten in each round, so an answer remembered from an earlier call
        // would fail here.
        ASSERT_TRUE(config.getChildFile("user-dirs.dirs").replaceWithText(juce::String(c.line) + "\n"));
        EXPECT_EQ(KnownFolders::pictures(), c.expected) << c.what;
    }
}

TEST_F(KnownFoldersTest, DocumentsComeFromTheUserDirsConfiguration)
{
    if (! userDirToolInstalled())
        GTEST_SKIP() << "xdg-user-dir is not installed";

    const auto config = home.getChildFile("cfg");
    ASSERT_TRUE(config.createDirectory());
    ScopedEnvironment local;
    local.set("XDG_CONFIG_HOME", config.getFullPathName().toStdString());

    struct Case { const char* line; juce::File expected; const char* what; };
    // The same three outcomes as for pictures; the last case also shows that a pictures entry has
    // no effect on the documents folder.
    const Case cases[] = {
        { "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"", home.getChildFile("Mes documents"), "configured" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/\"", home.getChildFile("Documents"), "the home folder itself" },
        { "XDG_PICTURES_DIR=\"$HOME/Pics\"", home.getChildFile("Documents"), "no documents entry" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(config.getChildFile("user-dirs.dirs").replaceWithText(juce::String(c.line) + "\n"));
        EXPECT_EQ(KnownFolders::documents(), c.expected) << c.what;
    }
}

TEST_F(KnownFoldersTest, ProgramFilesDefaultsToTheFolderAboveTheProgramsOwn)
{
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // The first step up gives the program's own folder, the second the one above it:
    // /opt/suite/app/program leads to /opt/suite.
    EXPECT_EQ(KnownFolders::programFiles(), program.getParentDirectory().getParentDirectory());

    KnownFolders::setProgramsFolder(home.getChildFile("programs"));
    EXPECT_EQ(KnownFolders::programFiles(), home.getChildFile("programs"));

    // An empty file clears the setting. It would otherwise outlast this test, since the fixture
    // does not reset it, and change the answers in later ones.
    KnownFolders::setProgramsFolder({});
    EXPECT_EQ(KnownFolders::programFiles(), program.getParentDirectory().getParentDirectory());
}

TEST_F(KnownFoldersTest, ProgramFilesFollowsTheVariableThePlugInReads)
{
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // Relative and empty values of the variable must lead back to this folder.
    const auto byDefault = program.getParentDirectory().getParentDirectory();

    struct Case { const char* value; juce::File expected; const char* what; };
    const Case cases[] = {
        { "/srv/programs with blanks", juce::File("/srv/programs with blanks"), "absolute: used as it is" },
        { "relative/programs", byDefault, "relative: ignored" },
        { "", byDefault, "empty: ignored" },
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment local;
        local.set("TESSARYN_PROGRAMS_FOLDER", c.value);
        EXPECT_EQ(KnownFolders::programFiles(), c.expected) << c.what;
    }

    // A folder set in code still comes first.
    ScopedEnvironment local;
    local.set("TESSARYN_PROGRAMS_FOLDER", "/srv/programs");
    KnownFolders::setProgramsFolder(home.getChildFile("programs"));
    EXPECT_EQ(KnownFolders::programFiles(), home.getChildFile("programs"));
    KnownFolders::setProgramsFolder({});
    // With the folder set in code cleared, the variable counts again, ahead of the default.
    EXPECT_EQ(KnownFolders::programFiles(), juce::File("/srv/programs"));
}

// A value whose bytes are not UTF-8 (a folder named in another encoding, a
// lead byte cut off at the end) counts as unset: the framework's string code
// would read past the end of it.
TEST_F(KnownFoldersTest, ValuesThatAreNotUtf8CountAsUnset)
{
    const passwd* entry = ::getpwuid(::getuid());
    // The user running the tests needs an entry in the password database, as its home folder is
    // the expected answer below.
    ASSERT_NE(entry, nullptr);
    const juce::File databaseHome(juce::String::fromUTF8(entry->pw_dir));
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto defaultPrograms = program.getParentDirectory().getParentDirectory();

    struct Case { const char* variable; const char* value; const char* what; };
    // In UTF-8 0xe9 and 0xf0 announce further bytes, but these values end right after them. 0xe0
    // is followed by a plain "-" instead of a continuation byte.
    const Case cases[] = {
        { "HOME", "/home/caf\xe9", "a Latin-1 home" },
        { "HOME", "/home/someone\xf0", "a home ending in a lead byte" },
        { "XDG_CONFIG_HOME", "/srv/config\xc3", "a settings folder ending in a lead byte" },
        { "TESSARYN_PROGRAMS_FOLDER", "/srv/programmes-\xe0-moi", "a Latin-1 programs folder" },
        { "HOME", "/home/\xc0\x80someone", "an overlong NUL, which the framework's own check lets through" },
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment local;
        local.set(c.variable, c.value);
        // This local hides the fixture's home folder, hence this->home below. Each round checks
        // all three folders: a bad HOME moves the home and the settings folder to the database's
        // home, while the other two variables must leave both where the fixture put them.
        const bool home = std::strcmp(c.variable, "HOME") == 0;
        EXPECT_EQ(KnownFolders::userHome(), home ? databaseHome : this->home) << c.what;
        EXPECT_EQ(KnownFolders::applicationData(), (home ? databaseHome : this->home).getChildFile(".config")) << c.what;
        EXPECT_EQ(KnownFolders::programFiles(), defaultPrograms) << c.what;
    }
}

TEST_F(KnownFoldersTest, AHomeThatIsNotAnAbsolutePathGivesThePasswordDatabasesHome)
{
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // A relative path and an empty value are both refused, although HOME is set in each case.
    for (const char* value : { "relative/home", "" })
    {
        ScopedEnvironment local;
        local.set("HOME", value);
        EXPECT_EQ(KnownFolders::userHome(), juce::File(juce::String::fromUTF8(entry->pw_dir))) << value;
    }
}

// Nothing expands "~" in a value, and the framework reads $HOME again for a
// path starting with it (without end when $HOME starts with "~" itself).
TEST_F(KnownFoldersTest, ValuesStartingWithATildeAreNotPaths)
{
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const juce::File databaseHome(juce::String::fromUTF8(entry->pw_dir));
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto defaultPrograms = program.getParentDirectory().getParentDirectory();
    {
        // The inner block ends before the programs folder is checked, so that check runs with the
        // fixture's usable HOME again.
        ScopedEnvironment local;
        local.set("HOME", "~");
        EXPECT_EQ(KnownFolders::userHome(), databaseHome);
    }
    ScopedEnvironment local;
    local.set("TESSARYN_PROGRAMS_FOLDER", "~/programs");
    EXPECT_EQ(KnownFolders::programFiles(), defaultPrograms);
}

// The program settles $HOME before the framework starts: the framework reads
// it unchecked for its home folder and for every path starting with "~", and
// recurses without end when it is such a path itself ("~", or "/../~", which
// it reads as "~").
TEST_F(KnownFoldersTest, AnUnusableHomeIsReplacedBeforeTheFrameworkReadsIt)
{
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const juce::File databaseHome(juce::String::fromUTF8(entry->pw_dir));
    const auto kept = home.getFullPathName().toStdString();
    // For a home of /tmp/home1 this is /tmp/x/../home1. Its ".." never climbs above the root, so
    // the value is kept, unlike "/../tmp".
    const auto climbing = home.getParentDirectory().getFullPathName().toStdString() + "/x/../" + home.getFileName().toStdString();

    // A case without a value must have replaced set, because the expectations below read the value
    // whenever it is not.
    struct Case { std::optional<std::string> value; bool replaced; };
    // In "/a/../../~" the first ".." returns to the root and the second would leave it, so it is
    // refused just like "/../~".
    const Case cases[] = {
        { "~", true },
        { "~/somewhere", true },
        { "/../~", true },
        { "/a/../../~", true },
        { "/../tmp", true },
        { "relative/home", true },
        { "", true },
        { "/home/caf\xe9", true },
        { std::nullopt, true },
        { kept, false },
        { climbing, false },
    };
    for (const auto& c : cases)
    {
        const auto shown = c.value.value_or("(unset)");
        ScopedEnvironment local;
        if (c.value)
            local.set("HOME", *c.value);
        else
            local.unset("HOME");
        // Has to run before anything below asks the framework for a path: with HOME still at "~",
        // juce::File("~/x") would not come back.
        KnownFolders::settleHomeVariable();

        const char* settled = std::getenv("HOME");
        // HOME must exist afterwards even in the case that unset it.
        ASSERT_NE(settled, nullptr) << shown;
        const auto expected = c.replaced ? databaseHome : juce::File(juce::String::fromUTF8(c.value->c_str()));
        // Compares the text of the variable, so a usable value must stay exactly as it was, with
        // its ".." still in it.
        EXPECT_EQ(juce::String::fromUTF8(settled), c.replaced ? databaseHome.getFullPathName() : juce::String(*c.value))
            << shown;
        // The framework's view and the program's own must agree on one home folder, whether it was
        // kept or replaced.
        EXPECT_EQ(juce::File::getSpecialLocation(juce::File::userHomeDirectory), expected) << shown;
        EXPECT_EQ(juce::File("~/x"), expected.getChildFile("x")) << shown;
        EXPECT_EQ(KnownFolders::userHome(), expected) << shown;
        EXPECT_EQ(KnownFolders::applicationData(), expected.getChildFile(".config")) << shown;
    }
}
