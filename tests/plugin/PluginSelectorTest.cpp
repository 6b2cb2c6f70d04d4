/*
 * Sends selectors to the loaded plugin library through a fake host and checks the result word, the
 * handle counters, the callback counts and the HOME folder afterwards. The host's data slot links
 * the calls: the plugin keeps its state block's handle there, and the tests read that block
 * through globals(). The cases cover reuse of the block across calls and runs, and the result when
 * no block can be allocated.
 */
#include "FakeApplicationInstall.h"
#include "PluginGlobals.h"
#include "PluginTestSupport.h"
#include "TestHost.h"

#include <gtest/gtest.h>

namespace
{
    // Not 0, so a call that leaves the result alone can be told from one that writes success.
    constexpr int16_t presetResult = 77;

    class PluginSelectorTest : public ::testing::Test
    {
    protected:
        // Declaration order matters: HOME is set before the library loads, and the host is built
        // from library.main, so library has to come first.
        TemporaryHome home;
        FakeApplicationInstall programs; // an empty programs folder: no application to start
        PluginLibrary library { TESSARYN_PLUGIN_LIBRARY };
        TestHost host { library.main, TestDocument::counting(5, 2, hostImageModeRgb, 3) };

        PluginGlobals* globals() { return static_cast<PluginGlobals*>(host.handleMemory(host.dataSlot())); }
    };
}

TEST_F(PluginSelectorTest, AboutLeavesTheResultAndTouchesNothing)
{
    ASSERT_TRUE(library.isLoaded()) << library.error();
    EXPECT_EQ(host.callAbout(presetResult), presetResult);
    const HandleCounters& handles = host.handles();
    // The counters only go up, so a sum of 0 means each is 0.
    EXPECT_EQ(handles.newCalls + handles.lockCalls + handles.unlockCalls + handles.disposeCalls + handles.sizeCalls, 0);
    EXPECT_EQ(host.dataSlot(), 0);
    EXPECT_EQ(host.callbackCounts().total(), 0);
    EXPECT_TRUE(home.entries().empty());
}

TEST_F(PluginSelectorTest, SetUpOnlySelectorsKeepTheResultAndAllocateOneStateBlock)
{
    ASSERT_TRUE(library.isLoaded()) << library.error();
    for (const int16_t selector : { int16_t(1), int16_t(2), int16_t(6), int16_t(-1) })
    {
        EXPECT_EQ(host.call(selector, presetResult), presetResult) << selector;
        EXPECT_EQ(host.callbackCounts().total(), 0) << selector;
        EXPECT_TRUE(home.entries().empty()) << selector;
    }
    // One allocation over four calls: the later ones found the block through the slot.
    EXPECT_EQ(host.handles().newCalls, 1);
    EXPECT_EQ(host.handles().liveHandles, 1);
    EXPECT_EQ(host.handles().lockCalls, host.handles().unlockCalls);
    ASSERT_NE(globals(), nullptr);
    EXPECT_EQ(globals()->filterRecord, &host.record());
    EXPECT_EQ(globals()->actionText, nullptr);
    EXPECT_EQ(globals()->actionTextLength, 0);
}

TEST_F(PluginSelectorTest, LaterCallsAndASecondRunFindTheSameStateBlockWithItsContents)
{
    ASSERT_TRUE(library.isLoaded()) << library.error();
    host.call(pluginSelectorParameters, presetResult);
    const intptr_t firstSlot = host.dataSlot();
    ASSERT_NE(firstSlot, 0);
    // Marks the block by hand. The host zeroes new handles, so a replaced block would lose these
    // values.
    globals()->actionTextLength = 5;
    globals()->resultRead = 1;

    EXPECT_EQ(host.call(pluginSelectorPrepare, presetResult), presetResult);
    EXPECT_EQ(globals()->actionTextLength, 5);
    EXPECT_EQ(globals()->resultRead, 1);

    // Two runs that find no application: start clears both fields again.
    host.descriptorOptions.offered = false;
    host.runFilter();
    host.runFilter();
    EXPECT_EQ(host.handles().newCalls, 1);
    EXPECT_EQ(host.handles().disposeCalls, 0);
    EXPECT_EQ(host.handles().lockCalls, host.handles().unlockCalls);
    EXPECT_EQ(host.dataSlot(), firstSlot);
    EXPECT_EQ(globals()->actionTextLength, 0);
    EXPECT_EQ(globals()->resultRead, 0);
}

TEST_F(PluginSelectorTest, AFailingAllocationGivesOutOfMemoryAndNothingElse)
{
    ASSERT_TRUE(library.isLoaded()) << library.error();
    host.handles().failAllocation = true;
    for (const int16_t selector : { int16_t(1), int16_t(3), int16_t(4), int16_t(5) })
    {
        EXPECT_EQ(host.call(selector, presetResult), pluginResultOutOfMemory) << selector;
    }
    EXPECT_EQ(host.dataSlot(), 0);
    // A failed allocation must not be followed by a lock of the null handle.
    EXPECT_EQ(host.handles().lockCalls, 0);
    EXPECT_EQ(host.handles().liveHandles, 0);
    EXPECT_EQ(host.callbackCounts().total(), 0);
    EXPECT_TRUE(home.entries().empty());
}

TEST_F(PluginSelectorTest, ARecordWithoutHandleProceduresGivesOutOfMemory)
{
    ASSERT_TRUE(library.isLoaded()) << library.error();
    // call() does not refill the record, so the null stays in place for the next line.
    host.record().handleProcs = nullptr;
    EXPECT_EQ(host.call(pluginSelectorPrepare, presetResult), pluginResultOutOfMemory);
    EXPECT_EQ(host.dataSlot(), 0);

    int16_t result = presetResult;
    intptr_t slot = 0;
    // Calls the entry directly because host.call passes the host's own record, and this case needs
    // a null one.
    library.main(pluginSelectorPrepare, nullptr, &slot, &result);
    EXPECT_EQ(result, pluginResultOutOfMemory);
}
