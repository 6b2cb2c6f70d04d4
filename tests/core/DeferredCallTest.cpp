/*
 * Checks a delayed call against a running message loop: one-off and repeating starts, stopping,
 * running at once, and deletion while pending or from inside the handler. Tests that expect
 * something to happen wait for its sign with runUntil. Those that expect nothing more to happen
 * run the loop past the delays in use with runPastDelaysOf and only then count the runs.
 */
#include "core/DeferredCall.h"
#include "tests/support/MessageLoopWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Runs the message loop until a call started now with a delay longer than
// every delay the test used has run: timers fire in the order they fall due,
// so anything due before it has had its turn.
bool runPastDelaysOf(int longestDelayMs)
{
    bool markerRan = false;
    DeferredCall marker { [&markerRan] { markerRan = true; } };
    // For a longest delay of 20 the marker falls due after 70 ms, well behind the calls started
    // before it.
    marker.start(longestDelayMs + 50);
    return testloop::runUntil([&markerRan] { return markerRan; });
}

// An owner whose call deletes it, as the self-deleting panels do.
struct SelfDeletingCallOwner
{
    explicit SelfDeletingCallOwner(bool& goneFlag) : gone(goneFlag) {}
    ~SelfDeletingCallOwner() { gone = true; }

    bool& gone;
    // The handler destroys the very call that is running it, so nothing of the owner may be
    // touched afterwards. The flag is a reference to the test's own variable and outlives the
    // owner.
    DeferredCall deleteOwner { [this] { delete this; } };
};
} // namespace

TEST(DeferredCallTest, RunsOnceStoppedFirstAndMayStartItselfAgain)
{
    int runs = 0;
    bool pendingInsideHandler = true;
    // Declared before it is filled, because the handler has to reach the call it belongs to.
    std::unique_ptr<DeferredCall> call;
    call = std::make_unique<DeferredCall>([&] {
        pendingInsideHandler = call->isPending();
        if (++runs == 1)
            call->start(5);
    });
    call->start(5);
    ASSERT_TRUE(testloop::runUntil([&] { return runs == 2 && ! call->isPending(); }));
    EXPECT_FALSE(pendingInsideHandler);

    // runNow stops the pending call: it does not run a second time.
    call->start(5);
    call->runNow();
    EXPECT_FALSE(call->isPending());
    EXPECT_EQ(runs, 3);
}

TEST(DeferredCallTest, AOneOffCallRunsOnceAfterItsLastStartUnlessStopped)
{
    struct Case
    {
        const char* name;
        std::function<void(DeferredCall&)> act;
        int expectedRuns;
    };
    const Case cases[] = {
        { "started once", [](DeferredCall& call) { call.start(5); }, 1 },
        { "started again while pending",
          [](DeferredCall& call) {
              // The second start replaces the first instead of adding to it, so one run is
              // expected, not two.
              call.start(5);
              call.start(20);
          },
          1 },
        { "stopped while pending",
          [](DeferredCall& call) {
              call.start(5);
              call.stop();
          },
          0 },
    };
    for (const auto& c : cases)
    {
        int runs = 0;
        DeferredCall call { [&runs] { ++runs; } };
        c.act(call);
        ASSERT_TRUE(runPastDelaysOf(20)) << c.name;
        EXPECT_EQ(runs, c.expectedRuns) << c.name;
        EXPECT_FALSE(call.isPending()) << c.name;
    }
}

TEST(DeferredCallTest, StartKeepsItsDelayUntilTheCallRuns)
{
    DeferredCall call { [] {} };
    EXPECT_FALSE(call.isPending());
    call.start(350);
    EXPECT_TRUE(call.isPending());
    EXPECT_EQ(call.getDelayMs(), 350);
    call.runNow();
    EXPECT_FALSE(call.isPending());
}

TEST(DeferredCallTest, ARepeatingCallRunsEveryIntervalUntilItsHandlerStopsIt)
{
    int runs = 0;
    std::unique_ptr<DeferredCall> call;
    call = std::make_unique<DeferredCall>([&] {
        if (++runs == 3)
            call->stop();
    });
    call->startRepeating(5);
    ASSERT_TRUE(testloop::runUntil([&] { return ! call->isPending(); }));
    // Runs the loop for another 55 ms, room for several more intervals, so a fourth run would show
    // in the count.
    ASSERT_TRUE(runPastDelaysOf(5));
    EXPECT_EQ(runs, 3);
}

TEST(DeferredCallTest, RunNowKeepsARepeatingCallsTurnsAndEndsAOneOffCall)
{
    int runs = 0;
    DeferredCall call { [&runs] { ++runs; } };
    call.startRepeating(1000);
    call.runNow();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(call.isPending());
    EXPECT_EQ(call.getDelayMs(), 1000);

    // A plain start turns the repeating call into a one-off, so this time runNow leaves nothing
    // pending.
    call.start(1000);
    call.runNow();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(call.isPending());
}

TEST(DeferredCallTest, ACallDeletedWhilePendingNeverRuns)
{
    int runs = 0;
    auto call = std::make_unique<DeferredCall>([&runs] { ++runs; });
    call->start(5);
    call.reset();
    ASSERT_TRUE(runPastDelaysOf(5));
    EXPECT_EQ(runs, 0);
}

TEST(DeferredCallTest, AHandlerMayDeleteTheCallsOwner)
{
    bool gone = false;
    // Not deleted here: the owner frees itself when its call runs.
    auto* owner = new SelfDeletingCallOwner(gone);
    owner->deleteOwner.start(5);
    EXPECT_TRUE(testloop::runUntil([&gone] { return gone; }));
}
