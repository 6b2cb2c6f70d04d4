// Start-up of the real program under an X server (a private Xvfb when there
// is no DISPLAY): the time from exec to the end of post-initialise for a
// first start (empty config, built-in presets written) and for a later one,
// and the hand-over from a second start's exec to the running program
// opening its file, and a start with a 12 MP JPEG on the command line: the
// time to the first window and to the photo's first preview on the canvas.
// The program reports its marks on standard output (TESSARYN_STARTUP_REPORT=1).

#include "tests/app/PhotoTestSupport.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace startupBench
{

namespace
{
    using Clock = std::chrono::steady_clock;

    double secondsSince(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    const std::string programPath = SX_PROGRAM_PATH;

    std::vector<std::string> currentEnvironment(const std::map<std::string, std::string>& overrides)
    {
        std::map<std::string, std::string> values;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            const auto equals = text.find('=');
            if (equals != std::string::npos)
                values[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : overrides)
            values[name] = value;
        std::vector<std::string> pairs;
        for (const auto& [name, value] : values)
            pairs.push_back(name + "=" + value);
        return pairs;
    }

    // A started process whose standard output is read through a pipe.
    class Process
    {
    public:
        Process(std::vector<std::string> command, const std::map<std::string, std::string>& environment,
                const std::string& workingFolder = {})
        {
            int fds[2] = { -1, -1 };
            if (::pipe2(fds, O_CLOEXEC) != 0)
                return;
            readEnd = fds[0];

            auto pairs = currentEnvironment(environment);
            std::vector<char*> envp, argv;
            for (auto& pair : pairs)
                envp.push_back(pair.data());
            envp.push_back(nullptr);
            for (auto& argument : command)
                argv.push_back(argument.data());
            argv.push_back(nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            const auto previous = juce::File::getCurrentWorkingDirectory();
            if (! workingFolder.empty())
                ::chdir(workingFolder.c_str());
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
                pid = -1;
            previous.setAsCurrentWorkingDirectory();
            posix_spawn_file_actions_destroy(&actions);
            ::close(fds[1]);
        }

        ~Process()
        {
            stop(SIGKILL);
            if (readEnd >= 0)
                ::close(readEnd);
        }

        bool isStarted() const noexcept { return pid > 0; }

        // Reads output until a line containing text arrives; false on time-out
        // or when the output ends first.
        bool waitForLine(const std::string& text, int timeoutMs = 30000)
        {
            const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            for (;;)
            {
                const auto newline = buffer.find('\n');
                if (newline != std::string::npos)
                {
                    const auto line = buffer.substr(0, newline);
                    buffer.erase(0, newline + 1);
                    if (line.find(text) != std::string::npos)
                        return true;
                    continue;
                }
                if (! readMore(deadline))
                    return false;
            }
        }

        // Reads output until a line containing each text has arrived, and
        // answers the seconds since start at which each came (in any order);
        // empty on time-out or when the output ends first.
        std::vector<double> waitForLines(const std::vector<std::string>& texts, Clock::time_point start,
                                         int timeoutMs)
        {
            std::vector<double> seconds(texts.size(), -1.0);
            const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            size_t left = texts.size();
            while (left > 0)
            {
                const auto newline = buffer.find('\n');
                if (newline == std::string::npos)
                {
                    if (! readMore(deadline))
                        return {};
                    continue;
                }
                const auto line = buffer.substr(0, newline);
                buffer.erase(0, newline + 1);
                for (size_t i = 0; i < texts.size(); ++i)
                    if (seconds[i] < 0.0 && line.find(texts[i]) != std::string::npos)
                    {
                        seconds[i] = secondsSince(start);
                        --left;
                    }
            }
            return seconds;
        }

        // Ends the process with the signal (SIGINT quits the program cleanly)
        // and collects it.
        void stop(int signal)
        {
            if (pid <= 0)
                return;
            ::kill(pid, signal);
            for (int i = 0; i < 500; ++i)
            {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid)
                {
                    pid = -1;
                    return;
                }
                ::usleep(10000);
            }
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }

        // Waits for the process to end by itself.
        bool waitForExit(int timeoutMs)
        {
            for (int waited = 0; pid > 0 && waited < timeoutMs; waited += 5)
            {
                if (::waitpid(pid, nullptr, WNOHANG) == pid)
                    pid = -1;
                else
                    ::usleep(5000);
            }
            return pid <= 0;
        }

    private:
        // Appends what the process wrote next; false at the deadline or when
        // the output ends.
        bool readMore(Clock::time_point deadline)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd entry { readEnd, POLLIN, 0 };
            if (::poll(&entry, 1, (int) left.count()) <= 0)
                return false;
            char chunk[4096];
            const auto got = ::read(readEnd, chunk, sizeof(chunk));
            if (got <= 0)
                return false;
            buffer.append(chunk, (size_t) got);
            return true;
        }

        pid_t pid = -1;
        int readEnd = -1;
        std::string buffer;
    };

    // A private X server for the whole run when there is no DISPLAY.
    class XServer
    {
    public:
        XServer()
        {
            const char* display = std::getenv("DISPLAY");
            if (display != nullptr && *display != '\0')
                return;
            for (int number = 77; number < 120 && server == nullptr; ++number)
            {
                if (juce::File("/tmp/.X11-unix/X" + juce::String(number)).exists())
                    continue;
                const auto name = ":" + std::to_string(number);
                server = std::make_unique<Process>(
                    std::vector<std::string> { "/usr/bin/Xvfb", name, "-noreset", "-screen", "0", "1920x1080x24" },
                    std::map<std::string, std::string> {});
                for (int i = 0; i < 100 && ! juce::File("/tmp/.X11-unix/X" + juce::String(number)).exists(); ++i)
                    ::usleep(50000);
                ::setenv("DISPLAY", name.c_str(), 1);
            }
        }

    private:
        std::unique_ptr<Process> server;
    };

    XServer& xServer()
    {
        static XServer server;
        return server;
    }

    // A private HOME with its config and runtime folders.
    struct PrivateHome
    {
        PrivateHome() : folder(juce::File::createTempFile("startup-bench"))
        {
            folder.getChildFile("runtime").createDirectory();
            ::chmod(folder.getChildFile("runtime").getFullPathName().toRawUTF8(), 0700);
        }
        ~PrivateHome() { folder.deleteRecursively(); }

        std::map<std::string, std::string> environment() const
        {
            return { { "HOME", folder.getFullPathName().toStdString() },
                     { "XDG_CONFIG_HOME", folder.getChildFile("cfg").getFullPathName().toStdString() },
                     { "XDG_RUNTIME_DIR", folder.getChildFile("runtime").getFullPathName().toStdString() },
                     { "TESSARYN_STARTUP_REPORT", "1" } };
        }

        juce::File folder;
    };

    // Starts the program in the home, waits until it is ready (the time until
    // then is the iteration's when timed) and stops it; false, with the
    // benchmark skipped, when it never got ready.
    bool startOnce(benchmark::State& state, PrivateHome& home, bool timed)
    {
        const auto start = Clock::now();
        Process program({ programPath }, home.environment());
        if (! program.waitForLine("startup: ready"))
        {
            state.SkipWithError("the program did not finish starting");
            return false;
        }
        if (timed)
            state.SetIterationTime(secondsSince(start));
        program.stop(SIGINT);
        return true;
    }

    void firstStart(benchmark::State& state)
    {
        xServer();
        for (auto _ : state)
        {
            PrivateHome home;
            if (! startOnce(state, home, true))
                return;
        }
    }

    void laterStart(benchmark::State& state)
    {
        xServer();
        PrivateHome home;
        if (! startOnce(state, home, false))
            return;
        for (auto _ : state)
            if (! startOnce(state, home, true))
                return;
    }

    void handOver(benchmark::State& state)
    {
        xServer();
        PrivateHome home;
        const auto photo = home.folder.getChildFile("photo.jpg");
        photo.replaceWithText("stands for a photo");
        Process first({ programPath }, home.environment());
        if (! first.waitForLine("startup: ready"))
        {
            state.SkipWithError("the program did not finish starting");
            return;
        }
        for (auto _ : state)
        {
            const auto start = Clock::now();
            Process second({ programPath, photo.getFullPathName().toStdString() }, home.environment());
            if (! first.waitForLine("startup: opening a later start's image", 10000))
            {
                state.SkipWithError("the running program did not take the file");
                return;
            }
            state.SetIterationTime(secondsSince(start));
            second.waitForExit(5000);
        }
        first.stop(SIGINT);
    }

    // Later starts with a 12 MP photo on the command line, timed to its first
    // preview on the canvas; the first window's time is a counter beside it.
    void startWithPhoto(benchmark::State& state)
    {
        xServer();
        PrivateHome home;
        const auto photo = home.folder.getChildFile("photo.jpg");
        phototest::JpegOptions options;
        options.orientation = 1;
        options.quality = 90;
        if (! phototest::writeJpeg(photo, 4000, 3000, options))
        {
            state.SkipWithError("the photo could not be written");
            return;
        }
        if (! startOnce(state, home, false))
            return;
        double windowSeconds = 0.0;
        for (auto _ : state)
        {
            const auto start = Clock::now();
            Process program({ programPath, photo.getFullPathName().toStdString() }, home.environment());
            const auto marks = program.waitForLines({ "startup: ready", "startup: preview shown" }, start, 120000);
            if (marks.empty())
            {
                state.SkipWithError("the program did not show the photo's preview");
                return;
            }
            state.SetIterationTime(marks[1]);
            windowSeconds += marks[0];
            std::printf("  12 MP photo on the command line: first window %.3f s, preview shown %.3f s\n", marks[0],
                        marks[1]);
            std::fflush(stdout);
            program.stop(SIGINT);
        }
        state.counters["window_s"] = benchmark::Counter(windowSeconds, benchmark::Counter::kAvgIterations);
    }
}

BENCHMARK(firstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(laterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(handOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(startWithPhoto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace startupBench
