// The hand-off with the real program, each run on an X server of its own: a
// replayed action hands the result back by itself, whatever effect its
// settings name, or fails to and says so; a hand-off without an action opens
// for editing, where Ctrl+S or the quit alert's Apply hands the result back,
// Quit ends with nothing handed back and Cancel goes on editing; the plug-in's Cancel (SIGTERM) ends a
// hand-off with 175; a start without the plug-in's flag file ends with 174
// before any window shows; and a hand-off and an ordinary start beside each
// other never hand their arguments to one another.

#include <gtest/gtest.h>

#include "HandOffFixture.h"

#include "core/SxPropertySet.h"
#include "layers/effect/TessarynEffect.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TopLevelMapWatch.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace
{
    int32_t intAt(const juce::MemoryBlock& block, size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, static_cast<const char*>(block.getData()) + offset, 4);
        return value;
    }

    // The host image of the hand-offs: a wide strip, whose working copy (its
    // longer side enlarged to the preview box) keeps the program's renders
    // quick. Its rows are padded.
    constexpr int hostWidth = 200;
    constexpr int hostHeight = 8;
    constexpr int hostRowBytes = 608;
    constexpr int hostPixelBytes = hostWidth * 3;
    constexpr size_t hostRowsSize = (size_t) hostRowBytes * hostHeight;

    constexpr int hostModeGrey = 1;
    constexpr int hostModeGrey16 = 10;
    // A start, the full-size render on the software renderer and the
    // hand-back, on a loaded machine.
    constexpr int replayEndsWithinMs = 120000;

    // What the frame logs once a render has finished.
    const char* const renderCompleteLine = "Render Complete Total : ";

    // Every run has an X server of its own: the keys and clicks a test sends
    // reach its program only, whatever else runs beside it.
    class HandOffRunTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            server = std::make_unique<PrivateXServer>();
            ASSERT_TRUE(server->isRunning()) << server->getFailure();
            root = juce::File::createTempFile("handoff-run");
            ASSERT_TRUE(root.createDirectory());
            home = root.getChildFile("home");
            ASSERT_TRUE(home.createDirectory());
            runtime = root.getChildFile("runtime");
            ASSERT_TRUE(runtime.createDirectory());
            ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
        }

        void TearDown() override
        {
            endPrograms();
            server.reset();
            root.deleteRecursively();
        }

        void endPrograms()
        {
            endStandalone();
            if (pid > 0 && ! ended)
            {
                ::kill(pid, SIGKILL);
                waitForEnd(5000);
            }
        }

        // A case of a table starts from an empty HOME and no program.
        void startAfresh()
        {
            endPrograms();
            home.deleteRecursively();
            ASSERT_TRUE(home.createDirectory());
            pid = -1;
            ended = false;
            status = -1;
        }

        // The test's own environment with the run's X server, HOME, settings
        // and runtime folders.
        std::vector<std::string> programEnvironment() const
        {
            std::map<std::string, std::string> environment;
            for (char** entry = environ; *entry != nullptr; ++entry)
            {
                const std::string text(*entry);
                const auto equals = text.find('=');
                if (equals != std::string::npos)
                    environment[text.substr(0, equals)] = text.substr(equals + 1);
            }
            environment["DISPLAY"] = server->displayName();
            environment["HOME"] = home.getFullPathName().toStdString();
            environment["XDG_CONFIG_HOME"] = home.getChildFile("cfg").getFullPathName().toStdString();
            environment["XDG_RUNTIME_DIR"] = runtime.getFullPathName().toStdString();
            std::vector<std::string> pairs;
            for (const auto& [name, value] : environment)
                pairs.push_back(name + "=" + value);
            return pairs;
        }

        // Starts the program with the arguments, its stderr into the file.
        static bool spawnProgram(std::vector<std::string> arguments, std::vector<std::string> environment,
                                 const juce::File& errors, pid_t& started)
        {
            std::vector<char*> envp, argv;
            for (auto& pair : environment)
                envp.push_back(pair.data());
            envp.push_back(nullptr);
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 2, errors.getFullPathName().toRawUTF8(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int spawned = posix_spawn(&started, argv[0], &actions, nullptr, argv.data(), envp.data());
            posix_spawn_file_actions_destroy(&actions);
            return spawned == 0;
        }

        // Below an infinite file size limit, the program runs with that limit
        // and SIGXFSZ ignored, so that a write beyond it fails as on a full disk.
        void startHandOff(rlim_t fileSizeLimit = RLIM_INFINITY)
        {
            // An ignored signal stays ignored across exec.
            struct sigaction ignore {}, previous {};
            ignore.sa_handler = SIG_IGN;
            const bool limited = fileSizeLimit != RLIM_INFINITY;
            if (limited)
                ::sigaction(SIGXFSZ, &ignore, &previous);
            const bool spawned = spawnProgram({ SX_PROGRAM_PATH, "photoshop " }, programEnvironment(), errorOutput(), pid);
            if (limited)
                ::sigaction(SIGXFSZ, &previous, nullptr);
            ASSERT_TRUE(spawned);
            if (limited)
            {
                // The program sleeps before it reads anything: the limit is in
                // place long before it writes.
                const rlimit limit { fileSizeLimit, fileSizeLimit };
                ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);
            }
        }

        // An ordinary start (no arguments) beside the hand-off, with the same
        // runtime folder, so that it would find a running instance's channel.
        void startStandalone(const std::vector<std::string>& arguments = {})
        {
            std::vector<std::string> command { SX_PROGRAM_PATH };
            command.insert(command.end(), arguments.begin(), arguments.end());
            ASSERT_TRUE(spawnProgram(command, programEnvironment(), root.getChildFile("standalone.txt"),
                                     standalonePid));
        }

        // True while the ordinary start runs; false once it has ended.
        bool standaloneRuns()
        {
            int raw = 0;
            if (standalonePid > 0 && ::waitpid(standalonePid, &raw, WNOHANG) == standalonePid)
                standalonePid = -1;
            return standalonePid > 0;
        }

        void endStandalone()
        {
            if (standalonePid <= 0)
                return;
            ::kill(standalonePid, SIGKILL);
            int raw = 0;
            ::waitpid(standalonePid, &raw, 0);
            standalonePid = -1;
        }

        juce::File errorOutput() const { return root.getChildFile("stderr.txt"); }

        juce::StringArray errorLines() const
        {
            juce::StringArray lines;
            lines.addLines(errorOutput().loadFileAsString());
            lines.removeEmptyStrings();
            return lines;
        }

        // Waits until the condition holds; false when the program ends or the
        // wait runs out first.
        template <typename Condition>
        bool waitForEndOr(Condition condition, int timeoutMs)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (! condition())
            {
                if (waitForEnd(0) || juce::Time::getMillisecondCounter() > deadline)
                    return false;
                juce::Thread::sleep(20);
            }
            return true;
        }

        bool waitForEnd(int timeoutMs)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (! ended)
            {
                int raw = 0;
                if (::waitpid(pid, &raw, WNOHANG) == pid)
                {
                    ended = true;
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                    break;
                }
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
                juce::Thread::sleep(20);
            }
            return true;
        }

        juce::MemoryBlock contentOf(const juce::String& name) const
        {
            juce::MemoryBlock block;
            home.getChildFile(name).loadFileAsData(block);
            return block;
        }

        // A new effect's settings are drawn at random; with startValues, the
        // effect's start values.
        static juce::String effectSettingsText(bool startValues = false)
        {
            TessarynEffect effect;
            if (startValues)
                effect.setStartValues();
            SxPropertySet settings;
            effect.saveSettings(settings, false);
            settings.setString("EffectName", effect.getEffectName());
            return settings.toPlistXml()->toString();
        }

        // The RGB host image with a whole-image selection of the given byte.
        static HandOffFixture replayFixture(uint8_t selection)
        {
            auto fixture = HandOffFixture::image(hostWidth, hostHeight, 3, 3, hostRowBytes, { 90, 140, 200 }, 0xEE);
            for (size_t i = 0; i < fixture.rows.size(); ++i)
                if (i % hostRowBytes < hostPixelBytes)
                    fixture.rows[i] = (uint8_t) ((i * 7 + i / hostRowBytes * 13) & 0xff);
            fixture.setMask(0, 0, hostWidth, hostHeight, hostWidth, selection);
            fixture.actionText = "recorded";
            return fixture;
        }

        void writeExchangeFiles(const HandOffFixture& fixture, const juce::String& actionText)
        {
            ASSERT_TRUE(fixture.writeTo(home.getChildFile(".KorvImg.dat")));
            ASSERT_TRUE(home.getChildFile(".KorvFlag.dat").replaceWithData("\x20\0\0\0", 4));
            ASSERT_TRUE(home.getChildFile(".KorvActionData.dat").replaceWithText(actionText, false, false, "\r\n"));
        }

        // A grey host image, 8-bit or 16-bit (the host's range 0..32768), of
        // varied samples and padded rows, replayed with the action "dummy".
        static HandOffFixture greyFixture(int mode)
        {
            const int sampleBytes = mode == hostModeGrey16 ? 2 : 1;
            const int rowBytes = hostWidth * sampleBytes + 8;
            auto fixture = HandOffFixture::image(hostWidth, hostHeight, mode, 1, rowBytes, { 0 }, 0xEE);
            for (int y = 0; y < hostHeight; ++y)
                for (int x = 0; x < hostWidth; ++x)
                {
                    const int grey = (x * 7 + y * 13 + (x / 25) * 60) & 0xff;
                    auto* at = fixture.rows.data() + (size_t) y * rowBytes + (size_t) x * sampleBytes;
                    if (sampleBytes == 1)
                        at[0] = (uint8_t) grey;
                    else
                    {
                        at[0] = (uint8_t) ((grey * 128) & 0xff);
                        at[1] = (uint8_t) ((grey * 128) >> 8);
                    }
                }
            fixture.actionText = "dummy";
            return fixture;
        }

        // The rows block of the handed-back record, after the program's name
        // and the settings text; empty when the record is not laid out so.
        juce::MemoryBlock handedBackRows(size_t expectedSize) const
        {
            const auto result = contentOf(".KorvImg.dat");
            size_t at = 0;
            for (int field = 0; field < 2; ++field)
            {
                if (at + 4 > result.getSize())
                    return {};
                const int32_t count = intAt(result, at);
                if (count <= 0 || at + 4 + (size_t) count > result.getSize())
                    return {};
                at += 4 + (size_t) count;
            }
            if (at + 4 > result.getSize() || intAt(result, at) != (int32_t) expectedSize
                || at + 4 + expectedSize != result.getSize())
                return {};
            return juce::MemoryBlock(static_cast<const char*>(result.getData()) + at + 4, expectedSize);
        }

        // Waits until the hand-off maps a top-level window; false when it ends
        // or the wait runs out first.
        bool waitForWindow(ProgramWindow& window) { return window.waitForWindow(pid, [this] { return ! waitForEnd(0); }); }

        // Waits until the ordinary start maps a window of its own; false when
        // it ends (it handed itself over) or the wait runs out first.
        bool waitForStandaloneWindow()
        {
            ProgramWindow window(server->getConnection());
            return window.waitForWindow(standalonePid, [this] { return standaloneRuns(); });
        }

        // Waits until the hand-off is in edit mode and takes input: its window
        // shows, the host image was taken (and its file deleted), and the
        // first render has completed (the frame takes no commands while it
        // runs). False when the program ends first.
        bool waitForEditing(ProgramWindow& window)
        {
            return waitForWindow(window)
                   && waitForEndOr([&] { return ! home.getChildFile(".KorvImg.dat").exists(); }, 60000)
                   && waitForEndOr([&] { return errorOutput().loadFileAsString().contains(renderCompleteLine); },
                                   120000);
        }

        // The fixture for edit mode: the replay's image and no action file.
        HandOffFixture writeEditModeFiles()
        {
            auto fixture = replayFixture(0);
            fixture.actionText = {};
            writeExchangeFiles(fixture, {});
            EXPECT_TRUE(home.getChildFile(".KorvActionData.dat").deleteFile());
            return fixture;
        }

        // The hand-back of a fully protected image: the record and the rows
        // as they went, pad bytes now 0, and the completion signal.
        void expectUnchangedResult(const HandOffFixture& fixture)
        {
            EXPECT_EQ(contentOf(".KorvData.dat"), juce::MemoryBlock("\x20\0\0\0", 4));
            const auto result = contentOf(".KorvImg.dat");
            ASSERT_GT(result.getSize(), (size_t) hostRowsSize + 4);
            EXPECT_EQ(intAt(result, 0), 13);
            EXPECT_EQ(intAt(result, result.getSize() - hostRowsSize - 4), (int32_t) hostRowsSize);
            const auto* rows = static_cast<const uint8_t*>(result.getData()) + result.getSize() - hostRowsSize;
            for (size_t i = 0; i < hostRowsSize; ++i)
                ASSERT_EQ(rows[i], i % hostRowBytes < hostPixelBytes ? fixture.rows[i] : 0) << i;
        }

        std::unique_ptr<PrivateXServer> server;
        juce::File root, home, runtime;
        pid_t pid = -1;
        pid_t standalonePid = -1;
        bool ended = false;
        int status = -1;
    };

}

TEST_F(HandOffRunTest, AReplayedActionHandsTheResultBackByItself)
{
    const auto fixture = replayFixture(0);
    const auto settingsText = effectSettingsText();
    writeExchangeFiles(fixture, settingsText);
    const auto flagBefore = contentOf(".KorvFlag.dat");
    const auto actionBefore = contentOf(".KorvActionData.dat");

    startHandOff();
    ASSERT_TRUE(waitForEnd(120000));
    EXPECT_EQ(status, 0);

    const auto result = contentOf(".KorvImg.dat");
    ASSERT_GE(result.getSize(), (size_t) 17 + 4);
    EXPECT_EQ(intAt(result, 0), 13);
    EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(result.getData()) + 4, 12), "Tessaryn Art");
    EXPECT_EQ(static_cast<const char*>(result.getData())[16], '\0');
    const int32_t settingsCount = intAt(result, 17);
    ASSERT_GT(settingsCount, 0);
    ASSERT_LE((size_t) settingsCount + 21 + 4, result.getSize());
    const auto text = juce::String::fromUTF8(static_cast<const char*>(result.getData()) + 21, settingsCount - 1);
    EXPECT_EQ(static_cast<const char*>(result.getData())[21 + settingsCount - 1], '\0');
    EXPECT_EQ((int) text.getNumBytesAsUTF8(), settingsCount - 1);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(text.contains("<plist>"));
    EXPECT_TRUE(text.contains("<key>EffectName</key>"));
    EXPECT_TRUE(text.contains("<string>Tessaryn</string>"));

    const size_t rowsAt = 21 + (size_t) settingsCount;
    EXPECT_EQ(intAt(result, rowsAt), (int32_t) hostRowsSize);
    ASSERT_EQ(result.getSize(), rowsAt + 4 + hostRowsSize);
    const auto* rows = static_cast<const uint8_t*>(result.getData()) + rowsAt + 4;
    for (size_t i = 0; i < hostRowsSize; ++i)
        ASSERT_EQ(rows[i], i % hostRowBytes < hostPixelBytes ? fixture.rows[i] : 0) << i;

    EXPECT_EQ(contentOf(".KorvData.dat"), juce::MemoryBlock("\x20\0\0\0", 4));
    EXPECT_EQ(contentOf(".KorvFlag.dat"), flagBefore);
    EXPECT_EQ(contentOf(".KorvActionData.dat"), actionBefore);
}

TEST_F(HandOffRunTest, WithTheWholeImageSelectedTheEffectRunsAtFullSize)
{
    const auto fixture = replayFixture(255);
    writeExchangeFiles(fixture, effectSettingsText());
    startHandOff();
    ASSERT_TRUE(waitForEnd(120000));
    EXPECT_EQ(status, 0);

    const auto result = contentOf(".KorvImg.dat");
    ASSERT_GT(result.getSize(), (size_t) hostRowsSize);
    const auto* rows = static_cast<const uint8_t*>(result.getData()) + result.getSize() - hostRowsSize;
    size_t differing = 0;
    for (size_t i = 0; i < hostRowsSize; ++i)
        if (i % hostRowBytes < hostPixelBytes && rows[i] != fixture.rows[i])
            ++differing;
    EXPECT_GT(differing, (size_t) hostPixelBytes * hostHeight / 10);
    EXPECT_EQ(contentOf(".KorvData.dat"), juce::MemoryBlock("\x20\0\0\0", 4));
}

TEST_F(HandOffRunTest, AReplayWhoseResultCannotBeHandedBackSaysSoOnceAndEndsWith1)
{
    struct Case
    {
        const char* what;
        rlim_t fileSizeLimit;
        bool folderAtTheSignal;
        const char* failure;
    };
    // The result record is over hostRowsSize bytes; a folder with something
    // in it cannot be replaced by the completion signal.
    const Case cases[] = {
        { "a file size limit below the result's size", 4000, false, "The result could not be written for the host." },
        { "a folder where the completion signal goes", RLIM_INFINITY, true,
          "The host could not be told that the result is ready." },
    };
    const auto settingsText = effectSettingsText();
    for (const auto& c : cases)
    {
        startAfresh();
        writeExchangeFiles(replayFixture(255), settingsText);
        const auto signalFolder = home.getChildFile(".KorvData.dat");
        if (c.folderAtTheSignal)
        {
            ASSERT_TRUE(signalFolder.getChildFile("kept").create());
        }

        startHandOff(c.fileSizeLimit);
        ASSERT_TRUE(waitForEnd(120000)) << c.what;
        EXPECT_EQ(status, 1) << c.what;
        // The program logs its render times and, under the limit, its preset
        // files there as well: the hand-back's failure is the last line, once.
        const auto lines = errorLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), juce::String(c.failure)), 1)
            << c.what << ":\n" << lines.joinIntoString("\n");
        EXPECT_EQ(lines[lines.size() - 1], c.failure) << c.what;
        EXPECT_FALSE(signalFolder.existsAsFile()) << c.what;
    }
}

// A host replaying a recorded action waits for its result: settings that
// name no effect of ours, or none, or that cannot be read at all, still give
// one, from the first effect with the keys it knows and start values for the
// rest: the result of the effect's own start values, saved under its name.
TEST_F(HandOffRunTest, AReplayHandsTheResultBackWhateverItsSettingsName)
{
    const juce::String noEffectNamed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist><dict/></plist>";
    const juce::String notXml = "settings, but not as XML";
    const auto namedSettings = effectSettingsText(true);
    struct Case
    {
        const char* what;
        int mode;
        std::optional<juce::String> actionText;
        bool saysStartValues;
    };
    const Case cases[] = {
        { "8-bit grey, settings that name our effect", hostModeGrey, namedSettings, false },
        { "8-bit grey, settings that name no effect", hostModeGrey, noEffectNamed, false },
        { "8-bit grey, an effect name of no effect",
          hostModeGrey, namedSettings.replace("<string>Tessaryn</string>", "<string>Nonesuch</string>"), false },
        { "8-bit grey, settings that are not XML", hostModeGrey, notXml, true },
        { "8-bit grey, no settings file", hostModeGrey, std::nullopt, true },
        { "16-bit grey, settings that name our effect", hostModeGrey16, namedSettings, false },
        { "16-bit grey, settings that name no effect", hostModeGrey16, noEffectNamed, false },
    };
    std::map<int, juce::MemoryBlock> namedResultRows;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        startAfresh();
        const auto fixture = greyFixture(c.mode);
        writeExchangeFiles(fixture, c.actionText.value_or(""));
        if (! c.actionText)
        {
            ASSERT_TRUE(home.getChildFile(".KorvActionData.dat").deleteFile());
        }

        startHandOff();
        ASSERT_TRUE(waitForEnd(replayEndsWithinMs)) << "the program wrote:\n" << errorOutput().loadFileAsString();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(home.getChildFile(".KorvActionData.dat").exists(), c.actionText.has_value());
        EXPECT_EQ(contentOf(".KorvData.dat"), juce::MemoryBlock("\x20\0\0\0", 4));
        const auto rows = handedBackRows(fixture.rows.size());
        ASSERT_EQ(rows.getSize(), fixture.rows.size());
        EXPECT_NE(rows, juce::MemoryBlock(fixture.rows.data(), fixture.rows.size())) << "the effect did not run";
        if (namedResultRows.count(c.mode) == 0)
            namedResultRows[c.mode] = rows;
        else
            EXPECT_EQ(rows, namedResultRows[c.mode]) << "not the first effect at its start values";

        const bool saidSo = errorOutput().loadFileAsString().contains(
            ": the effect is applied with its start values.");
        EXPECT_EQ(saidSo, c.saysStartValues);
    }
}

// The keys go through the XTEST extension of the program's own X server,
// once the window has the server's focus: the program's start may have given
// that focus to the window itself rather than to the frame, and the keys
// still reach the frame's save.
TEST_F(HandOffRunTest, InEditModeCtrlSHandsTheResultBackAndQuits)
{
    const auto fixture = writeEditModeFiles();
    startHandOff();
    ProgramWindow window(server->getConnection());
    ASSERT_TRUE(waitForEditing(window)) << "status " << status;
    // The render's activity overlay fades out after the render; the keys go
    // once the window has stopped changing. A second Ctrl+S during the
    // full-size render would ask for a second hand-back: the keys go once.
    ASSERT_TRUE(ProgramWindow::isPainted(window.waitForSteadyLook(window.size())));
    ASSERT_TRUE(window.takeKeyboardFocus());
    ASSERT_TRUE(window.pressKeys({ XK_Control_L, XK_s }));
    ASSERT_TRUE(waitForEnd(120000));
    EXPECT_EQ(status, 0);
    // The whole image was protected: the rows come back as they went.
    expectUnchangedResult(fixture);
}

// The alert is part of the frame's window: it is seen by the pixels where it
// rests, once they have stopped moving and differ from what was there before.
TEST_F(HandOffRunTest, InEditModeTheQuitAlertAppliesQuitsOrCancels)
{
    using Button = ProgramWindow::QuitAlertButton;
    struct Case
    {
        const char* what;
        Button button;
    };
    for (const auto& c : { Case { "Apply", Button::apply }, Case { "Quit", Button::quit },
                           Case { "Cancel", Button::cancel } })
    {
        SCOPED_TRACE(c.what);
        startAfresh();
        const auto fixture = writeEditModeFiles();
        startHandOff();
        ProgramWindow window(server->getConnection());
        ASSERT_TRUE(waitForEditing(window)) << "status " << status;
        const auto alertArea = window.quitAlertArea();
        const auto before = window.waitForSteadyLook(alertArea);
        ASSERT_TRUE(ProgramWindow::isPainted(before));

        const auto asking = window.askToCloseUntilQuitAlertShows(before);
        ASSERT_NE(asking, before) << "no quit alert came";
        ASSERT_FALSE(waitForEnd(0)) << "status " << status;
        ASSERT_TRUE(window.answerQuitAlert(c.button, asking, [this] { return waitForEnd(0); }));

        if (c.button == Button::cancel)
        {
            ASSERT_NE(window.waitForSteadyLook(alertArea, asking), asking) << "the quit alert stayed";
            EXPECT_FALSE(waitForEnd(0)) << "status " << status;
            // Still editing: a second close asks again.
            EXPECT_NE(window.askToCloseUntilQuitAlertShows(before), before) << "no quit alert came the second time";
            ::kill(pid, SIGTERM);
            ASSERT_TRUE(waitForEnd(60000));
            EXPECT_EQ(status, 175);
            EXPECT_FALSE(home.getChildFile(".KorvData.dat").exists());
            continue;
        }
        ASSERT_TRUE(waitForEnd(120000));
        EXPECT_EQ(status, 0);
        if (c.button == Button::apply)
        {
            expectUnchangedResult(fixture);
        }
        else
        {
            EXPECT_FALSE(home.getChildFile(".KorvData.dat").exists());
            EXPECT_FALSE(home.getChildFile(".KorvImg.dat").exists());
        }
    }
}

TEST_F(HandOffRunTest, WithoutTheFlagFileTheProgramEndsWith174AndLeavesTheRecord)
{
    const auto fixture = replayFixture(0);
    ASSERT_TRUE(fixture.writeTo(home.getChildFile(".KorvImg.dat")));
    const auto before = contentOf(".KorvImg.dat");
    startHandOff();
    ASSERT_TRUE(waitForEnd(60000));
    EXPECT_EQ(status, 174);
    EXPECT_EQ(contentOf(".KorvImg.dat"), before);
    EXPECT_FALSE(home.getChildFile(".KorvData.dat").exists());
}

// A host that starts the program without its exchange files sees no window:
// the program ends with 174 before it maps one. The root window's listener
// is the test's own connection; a hand-off that goes on shows that it hears
// the program's window.
TEST_F(HandOffRunTest, AStartWhoseExchangeFilesAreMissingEndsWith174BeforeMappingAnyWindow)
{
    struct Case
    {
        const char* what;
        bool withImageRecord;
    };
    for (const auto& c : { Case { "no exchange files", false }, Case { "the image record alone", true } })
    {
        SCOPED_TRACE(c.what);
        startAfresh();
        if (c.withImageRecord)
        {
            ASSERT_TRUE(replayFixture(0).writeTo(home.getChildFile(".KorvImg.dat")));
        }
        TopLevelMapWatch watch(server->displayName());
        ASSERT_TRUE(watch.isWatching());
        startHandOff();
        ASSERT_TRUE(waitForEnd(60000));
        EXPECT_EQ(status, 174);
        EXPECT_EQ(watch.mapsSoFar(), 0);
    }

    startAfresh();
    writeEditModeFiles();
    TopLevelMapWatch watch(server->displayName());
    ASSERT_TRUE(watch.isWatching());
    startHandOff();
    EXPECT_TRUE(waitForEndOr([&] { return watch.mapsSoFar() > 0; }, 60000)) << "status " << status;
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitForEnd(60000));
    EXPECT_EQ(status, 175);
}

// A hand-off serves no instance channel: an ordinary start beside it, with a
// photo or without, finds no running program to hand its arguments to and
// opens its own window, and the hand-off goes on waiting for its user.
TEST_F(HandOffRunTest, AnOrdinaryStartBesideAHandOffRunsOnItsOwn)
{
    const auto photo = root.getChildFile("photo.jpg");
    {
        juce::Image picture(juce::Image::RGB, 64, 48, true);
        juce::Graphics(picture).fillAll(juce::Colours::orange);
        juce::FileOutputStream out(photo);
        ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, out));
    }
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        { "no arguments", {} },
        { "a photo", { photo.getFullPathName().toStdString() } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        startAfresh();
        // The killed ordinary start of a case before leaves its socket behind.
        runtime = root.getNonexistentChildFile("runtime", "");
        ASSERT_TRUE(runtime.createDirectory());
        ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
        writeEditModeFiles();
        startHandOff();
        ProgramWindow window(server->getConnection());
        ASSERT_TRUE(waitForWindow(window)) << "status " << status;
        ASSERT_TRUE(waitForEndOr([&] { return ! home.getChildFile(".KorvImg.dat").exists(); }, 60000));
        EXPECT_FALSE(runtime.getChildFile("Tessaryn-Art.socket").exists()) << "the hand-off made an instance channel";

        startStandalone(c.arguments);
        EXPECT_TRUE(waitForStandaloneWindow()) << "the ordinary start handed itself over and ended";
        EXPECT_TRUE(standaloneRuns());
        EXPECT_FALSE(waitForEnd(0)) << "status " << status;
        ::kill(pid, SIGTERM);
        ASSERT_TRUE(waitForEnd(60000));
        EXPECT_EQ(status, 175);
        EXPECT_FALSE(home.getChildFile(".KorvData.dat").exists());
    }
}

// A start from the host beside a running program is not handed over to it: it
// replays and hands the result back by itself.
TEST_F(HandOffRunTest, AHandOffBesideARunningProgramReplaysByItself)
{
    startStandalone();
    ASSERT_TRUE(waitForStandaloneWindow());

    writeExchangeFiles(replayFixture(255), effectSettingsText());
    startHandOff();
    ASSERT_TRUE(waitForEnd(120000));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(contentOf(".KorvData.dat"), juce::MemoryBlock("\x20\0\0\0", 4));
    EXPECT_TRUE(standaloneRuns());
}

