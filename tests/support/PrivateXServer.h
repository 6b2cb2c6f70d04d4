#pragma once

#include <sys/types.h>

#include <string>

// An X server of the test's own: Xvfb on a display number the server picks
// (so tests started at the same moment never collide), with no TCP listener.
// Programs a test starts on it get that server's keyboard focus, pointer and
// windows to themselves, so synthetic input cannot go to another test's
// window. The server stops with the object.
//
// The object keeps one connection open for the server's whole life: Xvfb
// resets itself when its last client goes, which would drop the atoms made
// here and let the next program see a different server.
class PrivateXServer
{
public:
    static constexpr int startTimeoutMs = 30000;

    PrivateXServer();
    ~PrivateXServer();

    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // True once the server took this object's connection.
    bool isRunning() const noexcept { return connection != nullptr; }

    // What DISPLAY holds for a program on this server (":N"); empty when the
    // server did not start.
    const std::string& displayName() const noexcept { return name; }

    // The connection the object keeps; nullptr when the server did not start.
    struct _XDisplay* getConnection() const noexcept { return connection; }

    // Why the server did not start, for the test's failure message.
    const std::string& getFailure() const noexcept { return failure; }

    // True when an X server takes connections on displayName (":0", ...).
    static bool answers(const std::string& displayName);

private:
    bool launch();
    bool readDisplayNumber(int descriptor);
    void stop();

    pid_t pid = -1;
    std::string name;
    std::string failure;
    struct _XDisplay* connection = nullptr;
};
