/*
 * Runs real fetches against a small HTTP server on the loopback address that is started afresh for
 * each test. A test first registers answers under a path, then fetches that path and checks the
 * outcome, the body and, where it matters, the requests the server has seen. Together they fix
 * which answers yield a body, which addresses are refused before anything is sent, and how a fetch
 * ends when the server is silent or the caller cancels.
 */
#include "core/SxPublisherFetch.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    class PublisherFetch : public ::testing::Test
    {
    protected:
        // A fatal failure here keeps the test body from running without a server.
        void SetUp() override { ASSERT_TRUE(server.start()); }

        juce::String at(const std::string& path) const { return server.getBaseAddress() + juce::String(path); }

        LoopbackHttpServer server;
        // The first value is the cap on the body in bytes; the /exact answer below meets it
        // precisely.
        SxFetchLimits limits { 1024, 2000, 20000 };
    };

    // A generated size replaces a literal body for large answers, and announce decides whether the
    // length is stated in advance.
    LoopbackHttpServer::Answer answer(int status, std::string body, size_t generated = 0, bool announce = true)
    {
        LoopbackHttpServer::Answer a;
        a.status = status;
        a.body = std::move(body);
        a.generatedBytes = generated;
        a.announceLength = announce;
        return a;
    }
}

TEST_F(PublisherFetch, AnswersTheBodyOnlyForA2xxWithinTheCap)
{
    server.route("/ok", answer(200, "hello"));
    server.route("/empty", answer(204, ""));
    server.route("/gone", answer(404, "missing"));
    server.route("/busy", answer(503, "later"));
    server.route("/moved", answer(302, ""));
    server.route("/exact", answer(200, "", 1024));
    server.route("/announcedHuge", answer(200, "", 10 * 1024 * 1024));
    server.route("/unannouncedHuge", answer(200, "", 10 * 1024 * 1024, false));

    // A body of exactly 1024 bytes still fits. The 10 MiB answers are refused with and without an
    // announced length; in the second case the excess can only be noticed while reading. Every
    // outcome other than ok comes with an empty body, so the text of an error page never reaches
    // the caller.
    const struct
    {
        const char* path;
        SxFetchOutcome outcome;
        size_t bytes;
    } cases[] = {
        { "/ok", SxFetchOutcome::ok, 5 },
        { "/empty", SxFetchOutcome::ok, 0 },
        { "/exact", SxFetchOutcome::ok, 1024 },
        { "/gone", SxFetchOutcome::badStatus, 0 },
        { "/busy", SxFetchOutcome::badStatus, 0 },
        { "/moved", SxFetchOutcome::badStatus, 0 },
        { "/announcedHuge", SxFetchOutcome::tooLarge, 0 },
        { "/unannouncedHuge", SxFetchOutcome::tooLarge, 0 },
    };
    for (const auto& c : cases)
    {
        SxPublisherFetch fetch;
        const auto result = fetch.get(at(c.path), limits);
        EXPECT_EQ(result.outcome, c.outcome) << c.path;
        EXPECT_EQ(result.body.getSize(), c.bytes) << c.path;
    }
    SxPublisherFetch fetch;
    EXPECT_EQ(fetch.get(at("/ok"), limits).body.toString(), "hello");
}

TEST_F(PublisherFetch, SendsOneWellFormedHostLineAndNothingAdded)
{
    server.route("/item.xml", answer(200, "x"));
    SxPublisherFetch fetch;
    ASSERT_TRUE(fetch.get(at("/item.xml"), limits).succeeded());
    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/item.xml");
    // Comparing the whole list demands exactly one Host line, with the port included.
    EXPECT_EQ(requests[0].headerValues("Host"), std::vector<std::string> { "127.0.0.1:" + std::to_string(server.getPort()) });
    for (const auto& [name, value] : requests[0].headers)
    {
        EXPECT_FALSE(name.empty() || name.back() == ' ') << name;
        EXPECT_NE(name, "Connection");
    }
}

TEST_F(PublisherFetch, RefusesEveryAddressButHttpAndHttpsWithoutSendingAnything)
{
    // The file really exists and has content, so a fetch that did open it would show up as a
    // non-empty body.
    const auto secret = juce::File::createTempFile(".txt");
    ASSERT_TRUE(secret.replaceWithText("secret"));
    for (const auto& address : { "file://" + secret.getFullPathName(), juce::String("ftp://127.0.0.1:") + juce::String(server.getPort()) + "/x",
                                 juce::String("javascript:x"), juce::String(), juce::String("http://"),
                                 juce::String("/relative/path") })
    {
        SxPublisherFetch fetch;
        const auto result = fetch.get(address, limits);
        EXPECT_EQ(result.outcome, SxFetchOutcome::refusedAddress) << address;
        EXPECT_EQ(result.body.getSize(), 0u);
    }
    EXPECT_EQ(server.getRequestCount(), 0u);
    secret.deleteFile();
}

TEST_F(PublisherFetch, NoServerOnThePortIsNoConnection)
{
    // Taken while the server is running, so the address names a port that was in use and is closed
    // a moment later.
    const auto address = at("/x");
    server.stop();
    SxPublisherFetch fetch;
    EXPECT_EQ(fetch.get(address, limits).outcome, SxFetchOutcome::noConnection);
}

TEST_F(PublisherFetch, AStalledServerIsEndedByTheTimeOutOrByCancel)
{
    LoopbackHttpServer::Answer stalled;
    stalled.stall = true;
    server.route("/stall", stalled);

    SxPublisherFetch timedFetch;
    const auto timed = timedFetch.get(at("/stall"), { 1024, 1000, 20000 });
    // Only the lack of success is required here; the exact outcome of a time-out is left open.
    EXPECT_FALSE(timed.succeeded());

    SxPublisherFetch fetch;
    SxFetchResult cancelled;
    // With limits of 60000 the time-outs are far away, so it is the cancel that has to end this
    // fetch. The result is written by the worker and read only after join.
    std::thread worker([&] { cancelled = fetch.get(at("/stall"), { 1024, 60000, 60000 }); });
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    // The timed fetch made the first request, so a count of 2 means the worker's request has
    // arrived and the cancel meets a fetch in progress. The deadline keeps the loop from waiting
    // forever.
    while (server.getRequestCount() < 2 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fetch.cancel();
    worker.join();
    EXPECT_EQ(cancelled.outcome, SxFetchOutcome::cancelled);
    // A cancel stays in force: a later get on the same object ends at once, and the unchanged
    // count shows that it sent nothing.
    EXPECT_EQ(fetch.get(at("/stall"), limits).outcome, SxFetchOutcome::cancelled);
    EXPECT_EQ(server.getRequestCount(), 2u);
}
