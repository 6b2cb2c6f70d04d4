#include "platform/DesktopOpener.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace
{
    // An "xdg-open" alone on PATH, running the given shell body.
    class StandInOpener
    {
    public:
        explicit StandInOpener(const juce::String& body)
        {
            const auto script = folder.getFolder().getChildFile("xdg-open");
            script.replaceWithText("#!/bin/sh\n" + body + "\n", false, false, "\n");
            script.setExecutePermission(true);
            environment.set("PATH", folder.getFolder().getFullPathName().toStdString());
        }

    private:
        UniqueTemporaryFolder folder { "sx-opener-" };
        ScopedEnvironment environment;
    };

    // Opens the target and waits for the opener's end; nothing when open
    // refused or no end was told.
    std::optional<bool> openAndWaitForEnd(const juce::String& target)
    {
        auto ended = std::make_shared<std::promise<bool>>();
        auto told = ended->get_future();
        if (! DesktopOpener::open(target, [ended](bool failed) { ended->set_value(failed); }))
            return std::nullopt;
        if (told.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return std::nullopt;
        return told.get();
    }
}

TEST(DesktopOpener, TheOpenersEndTellsWhetherItFailed)
{
    struct Case
    {
        const char* body;
        bool failed;
    };
    // 3 and 4 are what the desktop's opener answers when it found no
    // program for the target or that program failed.
    const Case cases[] = {
        { "exit 0", false },
        { "exit 3", true },
        { "exit 4", true },
        { "kill -9 $$", true },
    };
    for (const auto& c : cases)
    {
        StandInOpener opener(c.body);
        const auto failed = openAndWaitForEnd("https://example.org/page");
        ASSERT_TRUE(failed.has_value()) << c.body;
        EXPECT_EQ(*failed, c.failed) << c.body;
    }
}

TEST(DesktopOpener, WithoutAnOpenerOnThePathNothingStartsAndNoEndIsTold)
{
    ScopedEnvironment environment;
    environment.set("PATH", "");
    EXPECT_EQ(DesktopOpener::findOpener(), juce::File());

    bool told = false;
    EXPECT_FALSE(DesktopOpener::open("https://example.org/page", [&told](bool) { told = true; }));
    EXPECT_FALSE(told);
}

// A PATH whose bytes are not UTF-8 counts as unset: the default folders are
// searched, not the ones it names.
TEST(DesktopOpener, APathThatIsNotUtf8CountsAsUnset)
{
    UniqueTemporaryFolder folder { "sx-opener-" };
    const auto script = folder.getFolder().getChildFile("xdg-open");
    ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nexit 0\n", false, false, "\n"));
    ASSERT_TRUE(script.setExecutePermission(true));

    ScopedEnvironment environment;
    environment.unset("PATH");
    const auto byDefault = DesktopOpener::findOpener();
    environment.set("PATH", folder.getFolder().getFullPathName().toStdString() + ":/opt/caf\xe9/bin");
    EXPECT_EQ(DesktopOpener::findOpener(), byDefault);
    EXPECT_NE(DesktopOpener::findOpener(), script);
}
