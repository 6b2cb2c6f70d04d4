#include "PrivateXServer.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    constexpr int stopTimeoutMs = 10000;

    // The program's windows are 1024 x 625; the screen leaves room around them.
    const char* const screenGeometry = "1280x1024x24";

    int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? (int) left.count() : 0;
    }
}

PrivateXServer::PrivateXServer()
{
    if (! launch())
        return;
    connection = XOpenDisplay(name.c_str());
    if (connection == nullptr)
    {
        failure = "no connection to the private X server " + name;
        stop();
        return;
    }
    // A window manager would have made these. The framework looks up only
    // atoms that exist when a program starts, so without them the program
    // could not tell a close request from any other message.
    XInternAtom(connection, "WM_PROTOCOLS", False);
    XInternAtom(connection, "WM_DELETE_WINDOW", False);
    XSync(connection, False);
}

PrivateXServer::~PrivateXServer()
{
    if (connection != nullptr)
        XCloseDisplay(connection);
    connection = nullptr;
    stop();
}

bool PrivateXServer::answers(const std::string& displayName)
{
    if (auto* display = XOpenDisplay(displayName.c_str()))
    {
        XCloseDisplay(display);
        return true;
    }
    return false;
}

bool PrivateXServer::launch()
{
    // The server writes its display number, once it takes connections, into
    // the pipe's write end, which it inherits; the test keeps only the read end.
    int ends[2] = { -1, -1 };
    if (::pipe(ends) != 0)
    {
        failure = "no pipe for the X server's display number";
        return false;
    }
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);

    std::string descriptor = std::to_string(ends[1]);
    std::vector<std::string> arguments { "Xvfb", "-displayfd", descriptor, "-screen", "0", screenGeometry,
                                         "-nolisten", "tcp" };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The server goes with the test process even when that is killed (a
    // test's time running out), so no server outlives its test.
    const pid_t parent = ::getpid();
    pid = ::fork();
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(0);
        const int nothing = ::open("/dev/null", O_RDWR);
        for (int standard = 0; standard < 3; ++standard)
            ::dup2(nothing, standard);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    if (pid < 0)
    {
        pid = -1;
        ::close(ends[0]);
        failure = "Xvfb could not be started";
        return false;
    }
    const bool started = readDisplayNumber(ends[0]);
    ::close(ends[0]);
    if (! started)
        stop();
    return started;
}

bool PrivateXServer::readDisplayNumber(int descriptor)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
    std::string number;
    for (;;)
    {
        pollfd readable { descriptor, POLLIN, 0 };
        const int ready = ::poll(&readable, 1, millisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            failure = "Xvfb gave no display number in time";
            return false;
        }
        char c = 0;
        const auto got = ::read(descriptor, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            failure = "Xvfb ended before it took connections";
            return false;
        }
        if (c == '\n')
            break;
        if (c < '0' || c > '9')
        {
            failure = "Xvfb wrote no display number";
            return false;
        }
        number += c;
    }
    if (number.empty())
    {
        failure = "Xvfb wrote an empty display number";
        return false;
    }
    name = ":" + number;
    return true;
}

void PrivateXServer::stop()
{
    if (pid <= 0)
        return;
    // SIGTERM lets the server remove its lock file and socket.
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopTimeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0)
    {
        if (millisecondsLeft(deadline) == 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}
