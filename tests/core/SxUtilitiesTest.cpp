/*
 * Pins down the small free helpers: which argument min and max answer with, the cached processor
 * count, stopwatch lines, the log file, prefix stripping and rectangle scaling. Several of them
 * keep state between calls, and the logging ones also share the framework's current logger. Tests
 * that change such state put it back: CapturingLogger unhooks itself when it goes out of scope,
 * the log fixture closes the log before deleting its folder, and the processor override is set
 * back to 0.
 */
#include "core/SxUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace
{
    // Collects the lines written to the framework's logger while it is current.
    class CapturingLogger : public juce::Logger
    {
    public:
        CapturingLogger() { juce::Logger::setCurrentLogger(this); }
        // The framework keeps only a bare pointer to its logger and does not own it, so the
        // pointer must be cleared before this object goes. It is set to none, not to whatever
        // logger was current before.
        ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }

        juce::StringArray lines;

    private:
        void logMessage(const juce::String& message) override { lines.add(message); }
    };

    constexpr float quietNan = std::numeric_limits<float>::quiet_NaN();
}

TEST(SxUtilities, MinMaxAnswerTheSecondArgumentWhenTheComparisonFails)
{
    EXPECT_EQ(minInt(3, -7), -7);
    EXPECT_EQ(maxInt(3, -7), 3);
    EXPECT_DOUBLE_EQ(minDouble(1.5, 2.5), 1.5);
    EXPECT_DOUBLE_EQ(maxDouble(1.5, 2.5), 2.5);

    // The rule is a < b ? a : b for the minimum and a > b ? a : b for the maximum. Comparisons
    // with NaN are false, so (NaN, 5) gives 5 while (5, NaN) gives NaN; swapping the arguments
    // changes the answer.
    struct Case { float a, b; bool secondFromMin, secondFromMax; };
    const Case cases[] = {
        { 1.0f, 2.0f, false, true },
        { 2.0f, 1.0f, true, false },
        { 0.0f, -0.0f, true, true },   // equal values: the second, told apart by its sign
        { quietNan, 5.0f, true, true },
        { 5.0f, quietNan, true, true },
    };
    for (const auto& c : cases)
    {
        const float expectedMin = c.secondFromMin ? c.b : c.a;
        const float expectedMax = c.secondFromMax ? c.b : c.a;
        const float gotMin = minFloat(c.a, c.b), gotMax = maxFloat(c.a, c.b);
        // NaN never equals itself and 0 equals -0, so a plain equality check would fail on the
        // first and miss the second. Hence the separate checks of NaN and of the sign bit.
        EXPECT_EQ(std::isnan(gotMin), std::isnan(expectedMin)) << c.a << ", " << c.b;
        EXPECT_EQ(std::signbit(gotMin), std::signbit(expectedMin)) << c.a << ", " << c.b;
        if (! std::isnan(expectedMin))
        {
            EXPECT_EQ(gotMin, expectedMin);
        }
        EXPECT_EQ(std::isnan(gotMax), std::isnan(expectedMax)) << c.a << ", " << c.b;
        EXPECT_EQ(std::signbit(gotMax), std::signbit(expectedMax)) << c.a << ", " << c.b;
        if (! std::isnan(expectedMax))
        {
            EXPECT_EQ(gotMax, expectedMax);
        }
    }

    EXPECT_DOUBLE_EQ(minDouble(std::nan(""), 1.0), 1.0);
    EXPECT_DOUBLE_EQ(maxDouble(std::nan(""), 1.0), 1.0);
}

TEST(SxUtilities, AbsFloatClearsTheSignBit)
{
    EXPECT_EQ(absFloat(-3.25f), 3.25f);
    EXPECT_EQ(absFloat(3.25f), 3.25f);
    EXPECT_FALSE(std::signbit(absFloat(-0.0f)));
    EXPECT_EQ(absFloat(-std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());

    // A test such as x < 0 is false for NaN and for -0, and so would leave their sign in place;
    // only clearing the bit itself passes here.
    const float negativeNan = std::copysign(quietNan, -1.0f);
    EXPECT_TRUE(std::isnan(absFloat(negativeNan)));
    EXPECT_FALSE(std::signbit(absFloat(negativeNan)));
}

TEST(SxUtilities, CpuCountIsAskedOncePerProcess)
{
    const int first = getCachedCpuCount();
    const int second = getCachedCpuCount();
    EXPECT_EQ(first, juce::SystemStats::getNumCpus());
    EXPECT_EQ(second, first);
    EXPECT_GE(first, 1);
    // The counter covers the whole process, so it stays at 1 whichever tests have asked for the
    // count before.
    EXPECT_EQ(getCpuCountQueryCount(), 1);
}

TEST(SxUtilities, ATestOverrideOfTheCpuCountLastsUntilCleared)
{
    // Read before any override, so that there is a true value to return to and the one query has
    // already been made.
    const int real = getCachedCpuCount();
    for (int forced : { 1, 2, 4 })
    {
        setCachedCpuCountOverride(forced);
        EXPECT_EQ(getCachedCpuCount(), forced);
    }
    // Zero stands for no override.
    setCachedCpuCountOverride(0);
    EXPECT_EQ(getCachedCpuCount(), real);
    EXPECT_EQ(getCpuCountQueryCount(), 1) << "the override never asks the framework";
}

TEST(SxUtilities, InstalledRamIsTheMegabyteCountPlusOne)
{
    const int frameworkMb = juce::SystemStats::getMemorySizeInMegabytes();
    const int ours = getInstalledRamMb();
    // Checked as a range: if the framework says 16384, both 16384 and 16385 pass.
    EXPECT_GE(ours, frameworkMb);
    EXPECT_LE(ours, frameworkMb + 1);
    EXPECT_FALSE(buildAllowsAllOrientations());
}

TEST(SxUtilities, StopwatchLinesCarryLabelTotalAndSeconds)
{
    // Has to be current before the stopwatches log, because their lines are read back from it.
    CapturingLogger logger;
    startStopwatch1();
    startStopwatch2();
    logStopwatch1("");
    logStopwatch2("Render Complete");

    ASSERT_EQ(logger.lines.size(), 2);
    EXPECT_TRUE(logger.lines[0].startsWith("Total : ")) << logger.lines[0];
    // The label is joined on with no separator, so a caller who wants a space must put it in the
    // label.
    EXPECT_TRUE(logger.lines[1].startsWith("Render CompleteTotal : ")) << logger.lines[1];

    for (const auto& line : logger.lines)
    {
        const auto seconds = line.fromFirstOccurrenceOf("Total : ", false, false);
        // Nothing may follow the number, not even a unit. The e and the minus sign let very short
        // times through in exponent form, such as 1.2e-05.
        EXPECT_TRUE(seconds.containsOnly("0123456789.e-")) << line;
        EXPECT_GE(seconds.getDoubleValue(), 0.0);
        EXPECT_LT(seconds.getDoubleValue(), 60.0);
    }
}

class SxFileLogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Closed first, since an open file cannot be deleted on some platforms. This also runs
        // after tests that have already closed the log or never opened one.
        closeLogFile("teardown");
        folder.deleteRecursively();
    }

    // Only picks an unused name; nothing is created on disk. Tests that write files of their own
    // first have to create the folder.
    juce::File folder = juce::File::createTempFile("sxlog");
};

TEST_F(SxFileLogTest, LinesGoToTheFileOnlyWhileItIsOpen)
{
    const auto file = folder.getChildFile("timing.log");
    // The folder does not exist yet, so opening the log has to create it.
    ASSERT_TRUE(openLogFile(file));
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr) << "opening alone does not redirect the logger";

    logElapsed("decoded");
    startStopwatch1();
    // Stopwatch lines go to the framework's current logger, so by now the file's logger must have
    // been made current, although opening it did not do so.
    logStopwatch1("render ");
    // The closing text is itself written as a last line, which the check for "finished:" depends
    // on.
    closeLogFile("finished");
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);

    juce::Logger::writeToLog("after close");

    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.contains("decoded:")) << text;
    EXPECT_TRUE(text.contains("render Total : ")) << text;
    EXPECT_TRUE(text.contains("finished:")) << text;
    EXPECT_FALSE(text.contains("after close")) << text;
}

TEST_F(SxFileLogTest, ReopeningWhileCurrentLeavesNoDanglingLogger)
{
    const auto first = folder.getChildFile("first.log");
    const auto second = folder.getChildFile("second.log");
    ASSERT_TRUE(openLogFile(first));
    logElapsed("one");
    ASSERT_TRUE(openLogFile(second));

    // The first logger is gone; the framework must not still point at it.
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);
    juce::Logger::writeToLog("between");

    logElapsed("two");
    closeLogFile("end");
    EXPECT_FALSE(first.loadFileAsString().contains("between"));
    EXPECT_TRUE(second.loadFileAsString().contains("two:"));
}

TEST_F(SxFileLogTest, AnExistingFileIsTrimmedToItsLast128KiB)
{
    const auto file = folder.getChildFile("big.log");
    ASSERT_TRUE(folder.createDirectory());
    std::string old;
    for (int i = 0; i < 30000; ++i)
    {
        char line[16];
        std::snprintf(line, sizeof line, "line %05d\n", i);
        old += line;
    }
    ASSERT_TRUE(file.replaceWithText(juce::String::fromUTF8(old.data(), (int) old.size())));
    ASSERT_GT(file.getSize(), 0x20000);

    ASSERT_TRUE(openLogFile(file));
    closeLogFile("end");

    const auto text = file.loadFileAsString();
    // The 4096 bytes of slack leave room for what opening and closing the log add after the
    // trimmed text.
    EXPECT_LT(file.getSize(), 0x20000 + 4096);
    EXPECT_TRUE(text.contains("line 29999"));
    EXPECT_FALSE(text.contains("line 00000"));
}

TEST_F(SxFileLogTest, UnwritablePathsAreRefused)
{
    ASSERT_TRUE(folder.createDirectory());
    const auto plainFile = folder.getChildFile("plain");
    ASSERT_TRUE(plainFile.replaceWithText("x"));

    EXPECT_FALSE(openLogFile(folder));                              // a folder
    EXPECT_FALSE(openLogFile(plainFile.getChildFile("inside.log")));  // parent is a file
    EXPECT_FALSE(openLogFile(juce::File()));

    logElapsed("nothing open");   // no log: nothing happens
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);
}

TEST(SxUtilities, StripClassPrefixRemovesEveryOccurrenceInAnyCase)
{
    struct Case { const char* in; const char* out; };
    // The space belongs to what is removed: "Classic" keeps its first letters, while "class " goes
    // even inside the angle brackets.
    const Case cases[] = {
        { "class TessarynEffect", "TessarynEffect" },
        { "CLASS TessarynEffect", "TessarynEffect" },
        { "class Holder<class Layer>", "Holder<Layer>" },
        { "TessarynEffect", "TessarynEffect" },
        { "Classic", "Classic" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripClassPrefix(c.in), juce::String(c.out)) << c.in;
}

TEST(SxUtilities, ScaleRectDownToBounds)
{
    struct Case { SxRect in; SxRect expected; const char* what; };
    const SxRect bounds(0, 0, 1499, 1499);
    // Corners are inclusive, so the bounds measure 1500 by 1500. The first case is 3000 by 2000:
    // its height becomes 1500 and its width 1500 * 1.5 = 2250, giving a right edge of 2249. Only
    // the shorter side is fitted, so the result may still be wider or taller than the bounds.
    const Case cases[] = {
        { { 0, 0, 2999, 1999 }, { 0, 0, 2249, 1499 }, "wide takes the bounds' height" },
        { { 0, 0, 2999, 999 }, { 0, 0, 2999, 999 }, "would grow the height: unchanged" },
        { { 0, 0, 1999, 2999 }, { 0, 0, 1499, 2249 }, "tall takes the bounds' width" },
        { { 0, 0, 999, 2999 }, { 0, 0, 999, 2999 }, "would grow the width: unchanged" },
        { { 0, 0, 1999, 1999 }, { 0, 0, 1499, 1499 }, "square" },
        { { 10, 20, 3009, 2019 }, { 10, 20, 2259, 1519 }, "keeps left and top" },
        { { 0, 0, 799, 599 }, { 0, 0, 799, 599 }, "already inside" },
        { { 5, 5, 4, 100 }, { 5, 5, 4, 100 }, "zero width: no aspect" },
    };
    for (const auto& c : cases)
    {
        SxRect r = c.in;
        SxRect& answer = scaleRectDownToBounds(r, bounds);
        // The rectangle is changed in place and the same object is returned, so calls can be
        // chained.
        EXPECT_EQ(&answer, &r) << c.what;
        EXPECT_TRUE(r == c.expected) << c.what << ": " << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom;
    }

    SxRect big(0, 0, 2999, 1999);
    // With inclusive corners, a right edge of -1 from a left edge of 0 means a width of zero.
    scaleRectDownToBounds(big, SxRect(0, 0, -1, -1));
    EXPECT_TRUE(big == SxRect(0, 0, 2999, 1999)) << "empty bounds leave the rectangle alone";
}
