#include "ImageTestFixtures.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "core/SxOperationError.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    const juce::String timesSign(juce::CharPointer_UTF8("\xc3\x97"));

    struct OperationErrorTest : ::testing::Test
    {
        void SetUp() override { sxTakeOperationError(); }
        void TearDown() override { sxTakeOperationError(); }
    };
}

// The first reason leads, later ones follow it, a repeat is not written
// again, and a take hands the text over once.
TEST_F(OperationErrorTest, ReasonsGatherInOrderUntilTaken)
{
    EXPECT_TRUE(sxTakeOperationError().isEmpty());

    sxSetOperationError("the first step failed");
    sxSetOperationError("  ");
    sxSetOperationError("the step after it gave up");
    sxSetOperationError("the step after it gave up");
    EXPECT_EQ(sxTakeOperationError(), "the first step failed; the step after it gave up");
    EXPECT_TRUE(sxTakeOperationError().isEmpty());

    // A loop that fails on every tile leaves a bounded text.
    for (int tile = 0; tile < 1000; ++tile)
        sxSetOperationError("tile " + juce::String(tile) + " failed");
    const auto many = sxTakeOperationError();
    EXPECT_TRUE(many.startsWith("tile 0 failed; tile 1 failed"));
    EXPECT_LT(many.length(), 200);
}

// Each thread has its own text: a failure on a worker is not seen by the
// message thread, and the other way round.
TEST_F(OperationErrorTest, EachThreadKeepsItsOwnReasons)
{
    sxSetOperationError("on the test's thread");
    juce::String seenOnWorker, takenOnWorker;
    std::thread worker([&] {
        seenOnWorker = sxTakeOperationError();
        sxSetOperationError("on the worker");
        takenOnWorker = sxTakeOperationError();
    });
    worker.join();
    EXPECT_TRUE(seenOnWorker.isEmpty());
    EXPECT_EQ(takenOnWorker, "on the worker");
    EXPECT_EQ(sxTakeOperationError(), "on the test's thread");
}

// A refusal states its reason and answers false, so that an operation can
// return it.
TEST_F(OperationErrorTest, ARefusalStatesItsReasonAndAnswersFalse)
{
    EXPECT_FALSE(sxRefuse("blur refused: radius nan"));
    EXPECT_FALSE(sxRefuse("the step after it gave up"));
    EXPECT_EQ(sxTakeOperationError(), "blur refused: radius nan; the step after it gave up");
}

// A raster that cannot be had says why, with its size, for each kind of
// raster; asking for no pixels is no failure.
TEST_F(OperationErrorTest, ARefusedRasterStatesItsSize)
{
    ScopedPixelLimit limit(100 * 100);
    const juce::String expected = "a 200 " + timesSign + " 300 image is larger than the program can hold";

    EXPECT_FALSE(SxImageRgbaBytes(200, 300).isValid());
    EXPECT_EQ(sxTakeOperationError(), expected);
    EXPECT_FALSE(SxImageAlphaByte(200, 300).isValid());
    EXPECT_EQ(sxTakeOperationError(), expected);
    EXPECT_FALSE(SxImageRgbaFloat(200, 300).isValid());
    EXPECT_EQ(sxTakeOperationError(), expected);

    EXPECT_FALSE(SxImageRgbaBytes(0, 0).isValid());
    EXPECT_TRUE(SxImageRgbaBytes(100, 100).isValid());
    EXPECT_TRUE(sxTakeOperationError().isEmpty());

    EXPECT_EQ(describeImageMemoryFailure(6000, 4000),
              "there was not enough memory for a 6000 " + timesSign + " 4000 image");
}
