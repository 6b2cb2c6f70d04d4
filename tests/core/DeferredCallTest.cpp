#include "core/DeferredCall.h"
#include "tests/support/MessageLoopWait.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DeferredCallTest, RunsOnceStoppedFirstAndMayStartItselfAgain)
{
    int runs = 0;
    bool pendingInsideHandler = true;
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
