#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 and a free port for tests of the
// online services. It answers from a route table (path without query →
// answer), 404 for any other path, and logs every request it reads. Each
// connection is served on its own thread and closed after one answer. An
// answer can stall (no byte until the server stops) or send a large body made
// on the fly. stop() (and the destructor) wakes and joins everything.
class LoopbackHttpServer
{
public:
    struct Answer
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        // Sent after the body's bytes when above 0: that many bytes of 'x',
        // announced in Content-Length unless announceLength is false.
        size_t generatedBytes = 0;
        bool announceLength = true;
        // Reads the request, then sends nothing until stop().
        bool stall = false;
    };

    struct Request
    {
        std::string method;
        std::string target; // as sent: path and query
        std::string path;   // without the query
        std::string head;   // every byte up to and including the blank line
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // Lines whose name matches (ignoring case).
        std::vector<std::string> headerValues(const std::string& name) const;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when no socket could be bound.
    bool start();
    void stop();

    int getPort() const { return port; }
    // "http://127.0.0.1:<port>"
    juce::String getBaseAddress() const;

    void route(const std::string& path, Answer answer);
    void route(const std::string& path, const juce::MemoryBlock& body, const std::string& contentType);
    void removeRoute(const std::string& path);

    std::vector<Request> getRequests() const;
    std::vector<std::string> getRequestedPaths() const;
    void clearRequests();
    // Requests read so far (a stalled one counts once it is read).
    size_t getRequestCount() const;

private:
    void acceptLoop();
    void serve(int connection);
    bool readRequest(int connection, Request& request);
    void sendAnswer(int connection, const Answer& answer);
    Answer answerFor(const std::string& path) const;

    int listener = -1;
    int port = 0;
    int wakePipe[2] { -1, -1 };
    std::atomic<bool> stopping { false };
    std::thread acceptor;

    mutable std::mutex mutex;
    std::map<std::string, Answer> routes;
    std::vector<Request> requests;
    std::vector<std::thread> workers;
    std::vector<int> openConnections;
};
