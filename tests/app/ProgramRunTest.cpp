// Runs of the real program under the test's X server: first and later
// starts, quitting, host starts. Each run gets a private HOME, config and
// runtime folder, so runs never see each other or a real settings folder.

#include "app/HostSettingsStream.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

extern char** environ;

#ifdef SX_PROGRAM_PATH

namespace
{
    const juce::File program(SX_PROGRAM_PATH);

    // One started process with its standard output in a file.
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
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            root = juce::File::createTempFile("program-run");
            ASSERT_TRUE(root.createDirectory());
            home = root.getChildFile("home");
            ASSERT_TRUE(home.createDirectory());
            runtime = makeRuntimeFolder("runtime");
            display = XOpenDisplay(nullptr);
            ASSERT_NE(display, nullptr);
            // A window manager would have made these: the framework only
            // looks up atoms that exist when it starts, so without them it
            // could not tell a close request.
            XInternAtom(display, "WM_PROTOCOLS", False);
            XInternAtom(display, "WM_DELETE_WINDOW", False);
            XSync(display, False);
        }

        void TearDown() override
        {
            for (auto& run : runs)
                run.kill();
            if (display != nullptr)
                XCloseDisplay(display);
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

        // The visible top-level window of the process titled "Tessaryn Art".
        Window findWindow(pid_t pid, int timeoutMs = 30000)
        {
            const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (juce::Time::getMillisecondCounter() < deadline)
            {
                Window rootWindow = 0, parent = 0;
                Window* children = nullptr;
                unsigned int count = 0;
                XSync(display, False);
                if (XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parent, &children, &count) != 0)
                {
                    for (unsigned int i = 0; i < count; ++i)
                        if (windowPid(children[i], pidAtom) == pid && windowTitle(children[i]) == "Tessaryn Art")
                        {
                            const Window found = children[i];
                            XFree(children);
                            return found;
                        }
                    if (children != nullptr)
                        XFree(children);
                }
                juce::Thread::sleep(50);
            }
            return 0;
        }

        long windowPid(Window window, Atom pidAtom)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            long pid = -1;
            if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) == Success && data != nullptr)
            {
                if (items == 1 && format == 32)
                    pid = *reinterpret_cast<long*>(data);
                XFree(data);
            }
            return pid;
        }

        juce::String windowTitle(Window window)
        {
            // The framework writes WM_NAME as UTF8_STRING, which XFetchName
            // does not read.
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            juce::String title;
            if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &items,
                                   &after, &data) == Success && data != nullptr)
            {
                if (format == 8)
                    title = juce::String::fromUTF8(reinterpret_cast<const char*>(data), (int) items);
                XFree(data);
            }
            return title;
        }

        // What a window manager sends when the user closes the window.
        void askToClose(Window window)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) XInternAtom(display, "WM_DELETE_WINDOW", False);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
        }

        juce::Rectangle<int> windowGeometry(Window window)
        {
            XWindowAttributes attributes {};
            XGetWindowAttributes(display, window, &attributes);
            return { attributes.x, attributes.y, attributes.width, attributes.height };
        }

        // The window's own pixels. The composite extension keeps them in an
        // off-screen pixmap, so other tests' windows on this X server never
        // show through; empty once the window has gone.
        std::vector<unsigned long> windowLook(Window window)
        {
            XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
            const auto size = windowGeometry(window);
            std::vector<unsigned long> pixels;
            const Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
            XSync(display, False);
            if (XImage* image = XGetImage(display, pixmap, 0, 0, (unsigned) size.getWidth(),
                                          (unsigned) size.getHeight(), AllPlanes, ZPixmap))
            {
                for (int y = 0; y < image->height; y += 2)
                    for (int x = 0; x < image->width; x += 2)
                        pixels.push_back(XGetPixel(image, x, y));
                XDestroyImage(image);
            }
            XFreePixmap(display, pixmap);
            XSync(display, False);
            return pixels;
        }

        // A window the frame has drawn shows more than one colour.
        static bool isPainted(const std::vector<unsigned long>& look)
        {
            return ! look.empty() && std::any_of(look.begin(), look.end(), [&](auto p) { return p != look.front(); });
        }

        // Waits until the window shows the same painted pixels over
        // steadyLooks looks 100 ms apart, and (when given) something other than unlike: an alert that
        // has come, or gone, and stopped moving. The last look seen.
        std::vector<unsigned long> waitForSteadyLook(Window window, const std::vector<unsigned long>& unlike = {},
                                                     int steadyLooks = 4, int timeoutMs = 30000)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            auto previous = windowLook(window);
            int sameLooks = 1;
            while (juce::Time::getMillisecondCounter() < deadline)
            {
                juce::Thread::sleep(100);
                auto current = windowLook(window);
                sameLooks = current == previous ? sameLooks + 1 : 1;
                if (isPainted(current) && sameLooks >= steadyLooks && (unlike.empty() || current != unlike))
                    return current;
                previous = std::move(current);
            }
            return previous;
        }

        // Clicks the middle of one of the quit alert's 97 x 31 buttons (0 Apply,
        // 1 Quit, 2 Cancel). The 600-px alert rests centred at y -25 in the
        // frame, which fills the window under its 24-px menu bar; the buttons'
        // row is 135 below the alert's top, their left edges 473, 366 and 194.
        // False when the click could not be sent (the window is gone).
        bool clickQuitAlertButton(Window window, int index)
        {
            const auto size = windowGeometry(window);
            const int buttonLefts[] = { 473, 366, 194 };
            const int x = (size.getWidth() - 600) / 2 + buttonLefts[index] + 97 / 2;
            const int y = 24 - 25 + 135 + 31 / 2;
            // Other test processes move the one pointer of this X server:
            // hold their pointer lock, and raise the window over theirs.
            const char* displayVariable = std::getenv("DISPLAY");
            const auto lockPath = "/tmp/sx-test-pointer"
                                  + juce::File::createLegalFileName(displayVariable != nullptr ? displayVariable : "")
                                  + ".lock";
            const juce::String id((juce::int64) window);
            const auto command = "flock '" + lockPath + "' xdotool windowraise " + id + " mousemove --window " + id
                                 + " " + juce::String(x) + " " + juce::String(y) + " sleep 0.2 click 1";
            return std::system(command.toRawUTF8()) == 0;
        }

        juce::String settingsValue(const juce::String& key)
        {
            const auto document = juce::XmlDocument::parse(productFolder().getChildFile("Tessaryn Art.plist"));
            if (document == nullptr)
                return {};
            auto* entry = document->getChildByAttribute("name", key);
            return entry != nullptr ? entry->getStringAttribute("val") : juce::String();
        }

        juce::File root, home, runtime;
        Display* display = nullptr;
        std::deque<ProgramRun> runs; // references stay valid as runs are added
    };
}

TEST_F(ProgramRunTest, AFirstStartWritesItsSettingsAndPresetsAndQuitsWhenClosed)
{
    auto& first = startProgram({}, runtime);
    const Window window = findWindow(first.pid);
    ASSERT_NE(window, 0u) << first.text();
    const auto size = windowGeometry(window);
    EXPECT_EQ(size.getWidth(), 1024);
    // The frame keeps its 601 rows; the window's menu bar (24 high) sits above it.
    EXPECT_EQ(size.getHeight(), 601 + 24);
    EXPECT_TRUE(first.text().contains("PID: " + juce::String(first.pid) + "; PPID: " + juce::String(::getpid())))
        << first.text();

    const auto raw = productFolder().getChildFile("origBeforeEdit.tmp");
    ASSERT_TRUE(raw.replaceWithText("raw"));
    askToClose(window);
    ASSERT_TRUE(first.waitForEnd(15000));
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
    ASSERT_NE(findWindow(first.pid), 0u) << first.text();

    const auto photos = root.getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    ASSERT_TRUE(photos.getChildFile("cat.jpg").replaceWithText("not really a photo"));

    for (const std::string argument : { "cat.jpg", "missing.jpg", "" })
    {
        auto& later = startProgram({ argument }, runtime, photos);
        ASSERT_TRUE(later.waitForEnd(10000)) << argument;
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
    ASSERT_TRUE(batch.waitForEnd(30000));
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
    {
        juce::Image picture(juce::Image::RGB, 64, 48, true);
        juce::Graphics(picture).fillAll(juce::Colours::orange);
        juce::FileOutputStream out(photo);
        ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, out));
    }
    // A project of the "VER2" form: a photo and no layers.
    const auto project = folder.getChildFile("x.kvh");
    {
        SxPropertySet set;
        SxImageRgbaBytes raster(40, 30);
        raster.fill(0x204060ffu);
        raster.saveToPropertySet(set, "ORIG_IMAGE");
        set.setInt("doc_WidthDPI", 300);
        set.setInt("doc_HeightDPI", 300);
        juce::String reason;
        ASSERT_TRUE(HostSettingsStream::writeToFile(set, project, reason)) << reason.toStdString();
    }

    // The window takes the photo's name, so the photo's path in the settings
    // tells that the program is up.
    auto& first = startProgram({ photo.getFullPathName().toStdString() }, runtime);
    const auto waitForSetting = [this](const juce::String& key, const juce::String& value) {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (settingsValue(key) != value && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep(100);
        return settingsValue(key) == value;
    };
    ASSERT_TRUE(waitForSetting("ImagePath", photo.getFullPathName())) << first.text();

    auto& later = startProgram({ project.getFullPathName().toStdString() }, runtime);
    ASSERT_TRUE(later.waitForEnd(10000));
    EXPECT_EQ(later.status, 0);
    EXPECT_TRUE(waitForSetting("ImagePath", project.getFullPathName())) << first.text();
    EXPECT_TRUE(first.isRunning());
}

TEST_F(ProgramRunTest, AKilledFirstLeavesNoClaimAndRuntimeFoldersAreSeparate)
{
    auto& first = startProgram({}, runtime);
    ASSERT_NE(findWindow(first.pid), 0u) << first.text();
    first.kill();
    EXPECT_TRUE(runtime.getChildFile("Tessaryn-Art.socket").exists());

    auto& next = startProgram({}, runtime);
    ASSERT_NE(findWindow(next.pid), 0u) << next.text();

    auto& elsewhere = startProgram({}, makeRuntimeFolder("other-runtime"));
    ASSERT_NE(findWindow(elsewhere.pid), 0u) << elsewhere.text();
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
    juce::String text;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (! (text = host.text()).contains("PPID") && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(50);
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
    const Window window = findWindow(programPid);
    ASSERT_NE(window, 0u);
    // Start-up has settled once nothing moves for two seconds.
    const auto idle = waitForSteadyLook(window, {}, 20);
    ASSERT_TRUE(isPainted(idle));

    askToClose(window);
    const auto asking = waitForSteadyLook(window, idle);
    ASSERT_NE(asking, idle) << "no quit alert came";
    EXPECT_TRUE(host.isRunning());

    ASSERT_TRUE(clickQuitAlertButton(window, 2)); // Cancel
    const auto cancelled = waitForSteadyLook(window, asking);
    ASSERT_NE(cancelled, asking) << "the quit alert stayed";
    EXPECT_TRUE(host.isRunning());

    // A click can reach the alert before its buttons take clicks: while the
    // alert still shows, Quit is clicked again.
    askToClose(window);
    auto shown = waitForSteadyLook(window, cancelled);
    ASSERT_NE(shown, cancelled) << "no quit alert came the second time";
    for (int click = 0; click < 5 && ! host.waitForEnd(0); ++click)
    {
        ASSERT_TRUE(clickQuitAlertButton(window, 1)); // Quit
        if (host.waitForEnd(5000))
            break;
        shown = waitForSteadyLook(window);
        ASSERT_NE(shown, cancelled) << "the alert went without ending the program";
    }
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

#endif
