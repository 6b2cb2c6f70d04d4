/*
 * Checks the test host by itself, calling the record's callbacks and handle procedures directly
 * instead of sending selectors. The first test sets rectangles and planes, calls advanceState,
 * writes into the returned buffer and calls again to commit it. The second limits the offered
 * callbacks, rebuilds the record and makes an allocation fail.
 */
#include "PluginDispatch.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

// The host's own image requests, as the filter phases will make them.
TEST(TestHost, AdvanceStateHandsOutTheRequestedAreaAndCommitsTheOutputOnTheNextCall)
{
    TestDocument document = TestDocument::counting(3, 2, hostImageModeRgb, 4);
    document.rowPadding = 1;
    TestHost host(&runPluginEntry, document);
    FilterRecord& record = host.record();
    record.inRect = record.outRect = { 0, 1, 2, 3 };
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = 2;
    ASSERT_EQ(record.advanceState(), 0);

    ASSERT_NE(record.inData, nullptr);
    EXPECT_EQ(record.inRowBytes, 2 * 3 + 1);
    const auto* in = static_cast<const uint8_t*>(record.inData);
    // Pixel (1, 0) of a four-plane document starts at byte 4; its first three planes.
    EXPECT_EQ(in[0], 5);
    EXPECT_EQ(in[2], 7);
    // Sample 8 is the skipped fourth plane, so 9 follows 7. The second row starts at sample 13, so
    // its pixel 1 holds 17, at byte 7 after the padding.
    EXPECT_EQ(in[3], 9);
    EXPECT_EQ(in[7], 17);

    ASSERT_NE(record.outData, nullptr);
    std::memset(record.outData, 0x42, size_t(record.outRowBytes) * 2);
    record.inRect = record.outRect = {};
    ASSERT_EQ(record.advanceState(), 0);
    const auto& pixels = host.document().pixels;
    EXPECT_EQ(pixels[4], 0x42);
    EXPECT_EQ(pixels[7], 8) << "the fourth plane was not asked for";
    EXPECT_EQ(pixels[0], 1) << "column 0 lies outside the output rectangle";
    EXPECT_EQ(host.callbackCounts().advanceState, 2);

    // Bottom 3 exceeds the height of 2.
    record.inRect = { 0, 0, 3, 3 };
    EXPECT_EQ(record.advanceState(), TestHost::requestRefused);
}

TEST(TestHost, AbsentCallbacksAndAFailingAllocationAreOffered)
{
    TestHost host(&runPluginEntry, TestDocument::counting(2, 2, hostImageModeGrey, 1));
    // Set before prepareRecord, which fills the record's callback pointers.
    host.offered = { true, false, true, false };
    host.prepareRecord();
    EXPECT_NE(host.record().abortProc, nullptr);
    EXPECT_EQ(host.record().progressProc, nullptr);
    EXPECT_EQ(host.record().displayPixels, nullptr);

    host.handles().failAllocation = true;
    EXPECT_EQ(host.record().handleProcs->newProc(8), nullptr);
    EXPECT_EQ(host.handles().newCalls, 1);
}
