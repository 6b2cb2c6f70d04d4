/*
 * Checks how a launch by the plug-in is told from the argument list, and that the process ids and
 * the parent's path agree with the system.
 */
#include "platform/HostProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(HostProcess, OnlyOneArgumentWithTheTrailingBlankIsThePluginMarker)
{
    EXPECT_TRUE(HostProcess::hasPluginLaunchMarker({ "photoshop " }));
    EXPECT_FALSE(HostProcess::hasPluginLaunchMarker({ "photoshop" }));
    EXPECT_FALSE(HostProcess::hasPluginLaunchMarker({ "photoshop ", "x" }));
    // Quotes that arrive as characters belong to the argument, so it no longer matches.
    EXPECT_FALSE(HostProcess::hasPluginLaunchMarker({ "\"photoshop \"" }));
    EXPECT_FALSE(HostProcess::hasPluginLaunchMarker({}));
}

TEST(HostProcess, TheParentsProgramIsReadFromProc)
{
    EXPECT_EQ(HostProcess::parentProcessId(), (int) ::getppid());
    EXPECT_EQ(HostProcess::processId(), (int) ::getpid());
    const auto path = HostProcess::parentProcessPath();
    // An empty path is accepted too, as the parent's program may not be readable.
    EXPECT_TRUE(path.isEmpty() || juce::File(path).existsAsFile()) << path;
}
