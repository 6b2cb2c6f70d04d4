/*
 * Serves canned HTTP answers over POSIX sockets, with one thread accepting and another for each
 * connection. start() binds the listener and launches acceptLoop(), which hands each accepted
 * socket to serve(); that reads the request, logs it, looks up the answer and sends it. The
 * routes, request log, worker threads and open sockets are shared under one mutex, so a test can
 * change routes or read the log while connections run. stop() sets an atomic flag, wakes the
 * acceptor through a pipe and shuts the open sockets down, so blocked calls return before the
 * threads are joined.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace
{
    constexpr size_t maxHeadBytes = 64 * 1024;
    constexpr size_t maxBodyBytes = 16 * 1024 * 1024;

    std::string lowerCase(std::string text)
    {
        // The parameter is unsigned char because tolower is undefined for negative values other
        // than EOF, which a plain char above 127 can become.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char) std::tolower(c); });
        return text;
    }

    // Cuts blanks at both ends: " 42 " has its first kept character at 1 and its last at 2, giving
    // "42". Text made only of blanks gives an empty string.
    std::string trimmed(const std::string& text)
    {
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos)
            return {};
        const auto last = text.find_last_not_of(" \t\r");
        return text.substr(first, last - first + 1);
    }

    const char* reasonFor(int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 204: return "No Content";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            case 503: return "Service Unavailable";
            default: return "Status";
        }
    }

    // send() may take only part of the data, so the loop advances until nothing is left.
    // MSG_NOSIGNAL turns a client that has gone into a false result instead of a SIGPIPE that
    // would end the test process.
    bool sendAll(int connection, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto sent = ::send(connection, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= (size_t) sent;
        }
        return true;
    }
}

std::vector<std::string> LoopbackHttpServer::Request::headerValues(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& [key, value] : headers)
        if (lowerCase(key) == lowerCase(name))
            values.push_back(value);
    return values;
}

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

bool LoopbackHttpServer::start()
{
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() below writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 64) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(wakePipe, O_CLOEXEC) != 0)
    {
        ::close(listener);
        listener = -1;
        return false;
    }
    port = ntohs(address.sin_port);
    acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void LoopbackHttpServer::stop()
{
    // A listener of -1 means not running, so the destructor does nothing after an explicit stop()
    // or a failed start().
    if (listener < 0)
        return;
    // The flag is set before the pipe is written, so the acceptor sees it on waking. Once the
    // acceptor is joined, no new worker or connection can be added below.
    stopping = true;
    [[maybe_unused]] auto written = ::write(wakePipe[1], "x", 1);
    if (acceptor.joinable())
        acceptor.join();

    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> hold(mutex);
        for (auto connection : openConnections)
            ::shutdown(connection, SHUT_RDWR);
        // The threads are moved out under the lock and joined after it is released, because
        // serve() needs the same mutex to finish; joining while holding it would deadlock.
        running.swap(workers);
    }
    for (auto& worker : running)
        worker.join();

    ::close(listener);
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    listener = -1;
    wakePipe[0] = wakePipe[1] = -1;
}

juce::String LoopbackHttpServer::getBaseAddress() const
{
    return "http://127.0.0.1:" + juce::String(port);
}

void LoopbackHttpServer::route(const std::string& path, Answer answer)
{
    std::lock_guard<std::mutex> hold(mutex);
    // Replaces an earlier answer for the path. A connection that already fetched its answer keeps
    // its own copy.
    routes[path] = std::move(answer);
}

void LoopbackHttpServer::route(const std::string& path, const juce::MemoryBlock& body, const std::string& contentType)
{
    Answer answer;
    answer.body.assign(static_cast<const char*>(body.getData()), body.getSize());
    answer.contentType = contentType;
    route(path, std::move(answer));
}

void LoopbackHttpServer::removeRoute(const std::string& path)
{
    std::lock_guard<std::mutex> hold(mutex);
    routes.erase(path);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    std::lock_guard<std::mutex> hold(mutex);
    return requests;
}

std::vector<std::string> LoopbackHttpServer::getRequestedPaths() const
{
    std::vector<std::string> paths;
    // getRequests() takes the lock and returns a copy, so this method must not hold the
    // non-recursive mutex itself.
    for (const auto& request : getRequests())
        paths.push_back(request.path);
    return paths;
}

void LoopbackHttpServer::clearRequests()
{
    std::lock_guard<std::mutex> hold(mutex);
    requests.clear();
}

size_t LoopbackHttpServer::getRequestCount() const
{
    std::lock_guard<std::mutex> hold(mutex);
    return requests.size();
}

void LoopbackHttpServer::acceptLoop()
{
    while (! stopping)
    {
        // The wait has no timeout; the pipe's read end is what lets stop() interrupt it when no
        // client connects.
        pollfd waits[2] { { listener, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        if (::poll(waits, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (stopping || (waits[1].revents & POLLIN) != 0)
            return;
        if ((waits[0].revents & POLLIN) == 0)
            continue;
        const auto connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Socket and thread are registered under one lock hold, and the new worker needs that lock
        // before it can remove its socket from the list.
        std::lock_guard<std::mutex> hold(mutex);
        openConnections.push_back(connection);
        workers.emplace_back([this, connection] { serve(connection); });
    }
}

LoopbackHttpServer::Answer LoopbackHttpServer::answerFor(const std::string& path) const
{
    std::lock_guard<std::mutex> hold(mutex);
    if (const auto found = routes.find(path); found != routes.end())
        return found->second;
    Answer missing;
    missing.status = 404;
    missing.body = "not found";
    missing.contentType = "text/plain";
    return missing;
}

void LoopbackHttpServer::serve(int connection)
{
    Request request;
    if (readRequest(connection, request))
    {
        {
            // Logged before any answer is sent, so a client that has its response can count on the
            // request being in the log.
            std::lock_guard<std::mutex> hold(mutex);
            requests.push_back(request);
        }
        const auto answer = answerFor(request.path);
        if (answer.stall)
        {
            // Wait for stop(), which shuts the socket down, or for the client to go.
            char ignored[256];
            while (! stopping && ::recv(connection, ignored, sizeof(ignored), 0) > 0) {}
        }
        else
        {
            sendAnswer(connection, answer);
        }
    }
    // Removal and close share one lock hold, so stop() cannot shut down a descriptor number that
    // was closed here and reused.
    std::lock_guard<std::mutex> hold(mutex);
    openConnections.erase(std::remove(openConnections.begin(), openConnections.end(), connection), openConnections.end());
    ::close(connection);
}

bool LoopbackHttpServer::readRequest(int connection, Request& request)
{
    std::string received;
    size_t headEnd = std::string::npos;
    char buffer[4096];
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos)
    {
        // The limit is checked before each read, so the text can pass 64 KiB by at most one
        // 4096-byte buffer.
        if (received.size() > maxHeadBytes)
            return false;
        const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        received.append(buffer, (size_t) got);
    }
    // The head keeps its closing blank line, so every line before headEnd is sure to find a
    // "\r\n".
    request.head = received.substr(0, headEnd + 4);

    size_t lineStart = 0;
    bool first = true;
    while (lineStart < headEnd)
    {
        auto lineEnd = request.head.find("\r\n", lineStart);
        const auto line = request.head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first)
        {
            first = false;
            // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, giving the target "/a?x=1" and
            // the path "/a". Without a '?', find() returns npos and the path is the whole target.
            const auto space = line.find(' ');
            const auto secondSpace = line.find(' ', space + 1);
            if (space == std::string::npos || secondSpace == std::string::npos)
                return false;
            request.method = line.substr(0, space);
            request.target = line.substr(space + 1, secondSpace - space - 1);
            request.path = request.target.substr(0, request.target.find('?'));
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The name is kept as sent, so a blank before the colon shows.
        request.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    }

    size_t bodyLength = 0;
    // The last Content-Length counts, capped at maxBodyBytes; with no such header the length stays
    // 0 and no more is read.
    for (const auto& value : request.headerValues("Content-Length"))
        bodyLength = std::min((size_t) std::strtoull(value.c_str(), nullptr, 10), maxBodyBytes);
    // The reads above may have gone past the head, so the body starts with what already arrived.
    // If the client closes early, the shorter body is still accepted.
    request.body = received.substr(headEnd + 4);
    while (request.body.size() < bodyLength)
    {
        const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        request.body.append(buffer, (size_t) got);
    }
    return true;
}

void LoopbackHttpServer::sendAnswer(int connection, const Answer& answer)
{
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonFor(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    // The announced length covers both parts: 10 body bytes and 100 generated ones give 110.
    // Without it, the client learns the end of the body from the connection closing.
    if (answer.announceLength)
        head += "Content-Length: " + std::to_string(answer.body.size() + answer.generatedBytes) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (! sendAll(connection, head.data(), head.size()) || ! sendAll(connection, answer.body.data(), answer.body.size()))
        return;

    const std::string filler(64 * 1024, 'x');
    // Large bodies go out in filler-sized pieces, so 150000 bytes are sent as 65536, 65536 and
    // 18928. Checking the flag for each piece keeps stop() from waiting for the rest.
    for (size_t left = answer.generatedBytes; left > 0 && ! stopping;)
    {
        const auto now = std::min(left, filler.size());
        if (! sendAll(connection, filler.data(), now))
            return;
        left -= now;
    }
    ::shutdown(connection, SHUT_WR);
}
