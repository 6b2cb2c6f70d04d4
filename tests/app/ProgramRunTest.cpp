// Runs of the real program under the test's X server: first and later
// starts, quitting, host starts. Each run gets a private HOME, config and
// runtime folder, so runs never see each other or a real settings folder,
// and an X server of its own, so nothing else takes its windows' focus or
// pointer.

#include "app/HostSettingsStream.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ProgramWindow.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace
{
    const juce::File program(SX_PROGRAM_PATH);

    // What the program prints once its frame has started up and takes input.
    const char* const startupReadyLine = "startup: ready";

    // One started process with its standard output and error in a file.
    struct ProgramRun
    {
        pid_t pid = -1;
        juce::File output;
        int status = -1;
        bool ended = false;

        // Waits up to timeoutMs; true once the process has ended.
        bool waitForEnd(int timeoutMs)
        {
            if (ended)
                return true;
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            for (;;)
            {
                int raw = 0;
                const pid_t result = ::waitpid(pid, &raw, WNOHANG);
                if (result == pid)
                {
                    ended = true;
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                    return true;
                }
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
                juce::Thread::sleep(20);
            }
        }

        bool isRunning() { return ! waitForEnd(0); }

        void kill()
        {
            if (! ended && pid > 0)
            {
                ::kill(pid, SIGKILL);
                waitForEnd(5000);
            }
        }

        juce::String text() const { return output.loadFileAsString(); }
    };

    class ProgramRunTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            server = std::make_unique<PrivateXServer>();
            ASSERT_TRUE(server->isRunning()) << server->getFailure();
            root = juce::File::createTempFile("program-run");
            ASSERT_TRUE(root.createDirectory());
            home = root.getChildFile("home");
            ASSERT_TRUE(home.createDirectory());
            runtime = makeRuntimeFolder("runtime");
        }

        void TearDown() override
        {
            for (auto& run : runs)
                run.kill();
            server.reset();
            root.deleteRecursively();
        }

        juce::File makeRuntimeFolder(const juce::String& name)
        {
            auto folder = root.getChildFile(name);
            folder.createDirectory();
            ::chmod(folder.getFullPathName().toRawUTF8(), 0700);
            return folder;
        }

        juce::File config() const { return home.getChildFile("cfg"); }
        juce::File productFolder() const { return config().getChildFile("Tessaryn Art"); }

        // Starts the command (program path first) in workingFolder with the
        // test's environment.
        ProgramRun& start(const std::vector<std::string>& command, const juce::File& runtimeFolder,
                   const juce::File& workingFolder = {})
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
            environment["TESSARYN_STARTUP_REPORT"] = "1";
            environment["HOME"] = home.getFullPathName().toStdString();
            environment["XDG_CONFIG_HOME"] = config().getFullPathName().toStdString();
            environment["XDG_RUNTIME_DIR"] = runtimeFolder.getFullPathName().toStdString();

            std::vector<std::string> pairs;
            for (const auto& [name, value] : environment)
                pairs.push_back(name + "=" + value);
            std::vector<char*> envp, argv;
            for (auto& pair : pairs)
                envp.push_back(pair.data());
            envp.push_back(nullptr);
            auto arguments = command;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);

            ProgramRun run;
            run.output = root.getNonexistentChildFile("output", ".txt");
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, run.output.getFullPathName().toRawUTF8(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
            const auto folder = (workingFolder == juce::File() ? root : workingFolder).getFullPathName().toStdString();
            // posix_spawn has no working-folder action in this C library: the
            // folder is changed around the call (tests run one at a time).
            const auto previous = juce::File::getCurrentWorkingDirectory();
            ::chdir(folder.c_str());
            const int result = posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
            previous.setAsCurrentWorkingDirectory();
            posix_spawn_file_actions_destroy(&actions);
            EXPECT_EQ(result, 0);
            runs.push_back(run);
            return runs.back();
        }

        ProgramRun& startProgram(const std::vector<std::string>& arguments, const juce::File& runtimeFolder,
                          const juce::File& workingFolder = {})
        {
            std::vector<std::string> command { program.getFullPathName().toStdString() };
            command.insert(command.end(), arguments.begin(), arguments.end());
            return start(command, runtimeFolder, workingFolder);
        }

        // Waits for the run's visible top-level window titled "Tessaryn Art".
        bool showsWindow(ProgramWindow& window, ProgramRun& run)
        {
            return window.waitForWindow(run.pid, [&run] { return run.isRunning(); }, true);
        }

        bool showsWindow(ProgramRun& run)
        {
            ProgramWindow window(server->getConnection());
            return showsWindow(window, run);
        }

        juce::String settingsValue(const juce::String& key)
        {
            const auto document = juce::XmlDocument::parse(productFolder().getChildFile("Tessaryn Art.plist"));
            if (document == nullptr)
                return {};
            auto* entry = document->getChildByAttribute("name", key);
            return entry != nullptr ? entry->getStringAttribute("val") : juce::String();
        }

        bool waitForSetting(const juce::String& key, const juce::String& value)
        {
            return testloop::runUntil([&] { return settingsValue(key) == value; }, 120000);
        }

        // A wide strip: its working copy (the longer side enlarged to the
        // preview box) keeps the program's renders quick.
        static void writeStripPhoto(const juce::File& photo)
        {
            juce::Image picture(juce::Image::RGB, 64, 4, true);
            juce::Graphics(picture).fillAll(juce::Colours::orange);
            juce::FileOutputStream out(photo);
            ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, out));
        }

        // A project of the "VER2" form: a photo and no layers.
        static void writePhotoOnlyProject(const juce::File& project)
        {
            SxPropertySet set;
            SxImageRgbaBytes raster(40, 3);
            raster.fill(0x204060ffu);
            raster.saveToPropertySet(set, "ORIG_IMAGE");
            set.setInt("doc_WidthDPI", 300);
            set.setInt("doc_HeightDPI", 300);
            juce::String reason;
            ASSERT_TRUE(HostSettingsStream::writeToFile(set, project, reason)) << reason.toStdString();
        }

        std::unique_ptr<PrivateXServer> server;
        juce::File root, home, runtime;
        std::deque<ProgramRun> runs; // references stay valid as runs are added
    };
}

TEST_F(ProgramRunTest, AFirstStartWritesItsSettingsAndPresetsAndQuitsWhenClosed)
{
    auto& first = startProgram({}, runtime);
    ProgramWindow window(server->getConnection());
    ASSERT_TRUE(showsWindow(window, first)) << first.text();
    const auto size = window.size();
    EXPECT_EQ(size.width, 1024);
    // The frame keeps its 601 rows; the window's menu bar (24 high) sits above it.
    EXPECT_EQ(size.height, 601 + 24);
    EXPECT_TRUE(first.text().contains("PID: " + juce::String(first.pid) + "; PPID: " + juce::String(::getpid())))
        << first.text();

    const auto raw = productFolder().getChildFile("origBeforeEdit.tmp");
    ASSERT_TRUE(raw.replaceWithText("raw"));
    ASSERT_TRUE(window.askToCloseUntilEnded([&first] { return ! first.isRunning(); })) << first.text();
    EXPECT_EQ(first.status, 0);
    EXPECT_FALSE(raw.exists());

    EXPECT_EQ(settingsValue("lastVersionNumber"), "65812");
    EXPECT_EQ(settingsValue("freshProject"), "1");
    EXPECT_FALSE(home.getChildFile("Tessaryn Art").exists());
    const auto presets = productFolder().getChildFile("EffectPresets/Tessaryn");
    if (presets.isDirectory())
    {
        EXPECT_EQ(presets.findChildFiles(juce::File::findFiles, false, "*.pre").size(), 27);
        EXPECT_EQ(presets.findChildFiles(juce::File::findFiles, false, "*.jpg").size(), 27);
    }
}

TEST_F(ProgramRunTest, ALaterStartHandsOverAndEndsByItself)
{
    auto& first = startProgram({}, runtime);
    ASSERT_TRUE(showsWindow(first)) << first.text();

    const auto photos = root.getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    ASSERT_TRUE(photos.getChildFile("cat.jpg").replaceWithText("not really a photo"));

    for (const std::string argument : { "cat.jpg", "missing.jpg", "" })
    {
        auto& later = startProgram({ argument }, runtime, photos);
        ASSERT_TRUE(later.waitForEnd(60000)) << argument;
        EXPECT_EQ(later.status, 0) << argument;
        EXPECT_FALSE(later.text().contains("PID:")) << argument; // it never started up itself
    }
    EXPECT_TRUE(first.isRunning());

    // A batch start runs on its own: it starts up (host detection prints its
    // ids), runs the batch and quits; this input is no photo, so it ends with
    // a failure status and writes nothing.
    auto& batch = startProgram({ "-r", photos.getChildFile("cat.jpg").getFullPathName().toStdString() + ","
                                           + photos.getChildFile("out.png").getFullPathName().toStdString() },
                               runtime);
    ASSERT_TRUE(batch.waitForEnd(60000));
    EXPECT_NE(batch.status, 0);
    EXPECT_FALSE(photos.getChildFile("out.png").exists());
    EXPECT_TRUE(batch.text().contains("PID: " + juce::String(batch.pid))) << batch.text();
    EXPECT_TRUE(first.isRunning());
}

TEST_F(ProgramRunTest, ALaterStartWithAProjectOpensItInTheRunningProgram)
{
    const auto folder = root.getChildFile("work");
    ASSERT_TRUE(folder.createDirectory());
    const auto photo = folder.getChildFile("p.jpg");
    ASSERT_NO_FATAL_FAILURE(writeStripPhoto(photo));
    const auto project = folder.getChildFile("x.kvh");
    ASSERT_NO_FATAL_FAILURE(writePhotoOnlyProject(project));

    // The window takes the photo's name, so the photo's path in the settings
    // tells that the program is up.
    auto& first = startProgram({ photo.getFullPathName().toStdString() }, runtime);
    ASSERT_TRUE(waitForSetting("ImagePath", photo.getFullPathName())) << first.text();

    auto& later = startProgram({ project.getFullPathName().toStdString() }, runtime);
    ASSERT_TRUE(later.waitForEnd(60000));
    EXPECT_EQ(later.status, 0);
    EXPECT_TRUE(waitForSetting("ImagePath", project.getFullPathName())) << first.text();
    EXPECT_TRUE(first.isRunning());
}

// The first start hands its file to the photo open, project or not, which
// refuses a project as no image; the same file from a later start opens as a
// project. A project read stores its path at once, so by the time the first
// start is ready its path would be in the settings.
TEST_F(ProgramRunTest, AFirstStartRefusesAProjectThatALaterStartOpens)
{
    const auto folder = root.getChildFile("work");
    ASSERT_TRUE(folder.createDirectory());
    const auto project = folder.getChildFile("trip.kvh");
    ASSERT_NO_FATAL_FAILURE(writePhotoOnlyProject(project));

    auto& first = startProgram({ project.getFullPathName().toStdString() }, runtime);
    ASSERT_TRUE(testloop::runUntil([&] { return first.text().contains(startupReadyLine); }, 120000)) << first.text();
    EXPECT_NE(settingsValue("ImagePath"), project.getFullPathName());

    auto& later = startProgram({ project.getFullPathName().toStdString() }, runtime);
    ASSERT_TRUE(later.waitForEnd(60000));
    EXPECT_EQ(later.status, 0);
    EXPECT_TRUE(waitForSetting("ImagePath", project.getFullPathName())) << first.text();
    EXPECT_TRUE(first.isRunning());
}

TEST_F(ProgramRunTest, AKilledFirstLeavesNoClaimAndRuntimeFoldersAreSeparate)
{
    auto& first = startProgram({}, runtime);
    ASSERT_TRUE(showsWindow(first)) << first.text();
    first.kill();
    EXPECT_TRUE(runtime.getChildFile("Tessaryn-Art.socket").exists());

    auto& next = startProgram({}, runtime);
    ASSERT_TRUE(showsWindow(next)) << next.text();

    auto& elsewhere = startProgram({}, makeRuntimeFolder("other-runtime"));
    ASSERT_TRUE(showsWindow(elsewhere)) << elsewhere.text();
    EXPECT_TRUE(next.isRunning());
}

TEST_F(ProgramRunTest, UnderALightroomParentClosingAsksToQuitOrApply)
{
    // A copied forking program, so that this path is the parent's own.
    const auto fakeHost = root.getChildFile("Adobe Lightroom/lr");
    ASSERT_TRUE(fakeHost.getParentDirectory().createDirectory());
    ASSERT_TRUE(juce::File("/usr/bin/timeout").copyFileTo(fakeHost));
    ::chmod(fakeHost.getFullPathName().toRawUTF8(), 0755);

    auto& host = start({ fakeHost.getFullPathName().toStdString(), "300", program.getFullPathName().toStdString() },
                       runtime);
    // The program is the host's child: find its window through the ids it
    // prints.
    ASSERT_TRUE(testloop::runUntil([&] { return host.text().contains("PPID"); }, 30000)) << host.text();
    const auto text = host.text();
    ASSERT_TRUE(text.contains("; PPID: " + juce::String(host.pid))) << text;
    const pid_t programPid = text.fromFirstOccurrenceOf("PID: ", false, false).getIntValue();
    // Killing the host leaves its child running (and holding the test's
    // output open), so a failed run ends the program itself as well.
    struct ChildGuard
    {
        pid_t pid;
        ~ChildGuard()
        {
            if (pid > 0)
                ::kill(pid, SIGKILL);
        }
    } guard { programPid };
    ProgramWindow window(server->getConnection());
    ASSERT_TRUE(window.waitForWindow(programPid, [&host] { return host.isRunning(); }, true));
    ASSERT_TRUE(testloop::runUntil([&] { return host.text().contains(startupReadyLine); }, 60000)) << host.text();
    // The alert is part of the frame's window: it is seen by the pixels
    // where it rests, once they have stopped moving and differ from what was
    // there before.
    const auto alertArea = window.quitAlertArea();
    const auto idle = window.waitForSteadyLook(alertArea);
    ASSERT_TRUE(ProgramWindow::isPainted(idle));

    const auto asking = window.askToCloseUntilQuitAlertShows(idle);
    ASSERT_NE(asking, idle) << "no quit alert came";
    EXPECT_TRUE(host.isRunning());

    const auto hostEnded = [&host] { return ! host.isRunning(); };
    ASSERT_TRUE(window.answerQuitAlert(ProgramWindow::QuitAlertButton::cancel, asking, hostEnded));
    const auto cancelled = window.waitForSteadyLook(alertArea, asking);
    ASSERT_NE(cancelled, asking) << "the quit alert stayed";
    EXPECT_TRUE(host.isRunning());

    const auto askingAgain = window.askToCloseUntilQuitAlertShows(cancelled);
    ASSERT_NE(askingAgain, cancelled) << "no quit alert came the second time";
    ASSERT_TRUE(window.answerQuitAlert(ProgramWindow::QuitAlertButton::quit, askingAgain, hostEnded));
    ASSERT_TRUE(host.waitForEnd(30000));
    EXPECT_EQ(host.status, 0);
    EXPECT_FALSE(home.getChildFile(".KorvData.dat").exists());
    EXPECT_FALSE(home.getChildFile(".KorvImg.dat").exists());
}

TEST_F(ProgramRunTest, APluginStartWithoutItsExchangeFileEndsWith174)
{
    auto& plugin = startProgram({ "photoshop " }, runtime);
    ASSERT_TRUE(plugin.waitForEnd(30000));
    EXPECT_EQ(plugin.status, 174);
}

namespace
{
    // Whether the process has a GL driver mapped (Mesa's drivers and the
    // compiler its software rasteriser links).
    bool mapsAGlDriver(pid_t pid)
    {
        const auto maps = juce::File("/proc/" + juce::String(pid) + "/maps").loadFileAsString();
        return maps.contains("_dri.so") || maps.contains("libLLVM") || maps.contains("libgallium");
    }

    class ScopedRenderRoad
    {
    public:
        explicit ScopedRenderRoad(const char* road) { ::setenv("TESSARYN_RENDER_ROAD", road, 1); }
        ~ScopedRenderRoad() { ::unsetenv("TESSARYN_RENDER_ROAD"); }
    };
}

// The GL renderer is read by a child process at start: a program on the CPU
// road shows its styled preview without ever loading the GL driver (which on
// a software rasteriser keeps some 55 MB resident); on the GPU road the
// driver is loaded when the first GL work needs it.
TEST_F(ProgramRunTest, TheCpuRoadShowsItsPreviewWithoutLoadingTheGlDriver)
{
    const auto photo = root.getChildFile("strip.jpg");
    ASSERT_NO_FATAL_FAILURE(writeStripPhoto(photo));
    for (const char* road : { "cpu", "gpu" })
    {
        SCOPED_TRACE(road);
        const ScopedRenderRoad chosen(road);
        const auto folder = makeRuntimeFolder(juce::String("road-") + road);
        auto& run = startProgram({ photo.getFullPathName().toStdString() }, folder);
        ASSERT_TRUE(testloop::runUntil([&run] { return run.text().contains("startup: preview shown") || ! run.isRunning(); },
                                       120000))
            << run.text();
        ASSERT_TRUE(run.isRunning()) << run.text();
        EXPECT_EQ(mapsAGlDriver(run.pid), std::string(road) == "gpu") << run.text();
        ::kill(run.pid, SIGKILL);
        EXPECT_TRUE(run.waitForEnd(60000));
    }
}
