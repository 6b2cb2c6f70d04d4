// DISPLAY while the window system looks for its display, and after.
#include "platform/MissingDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <X11/Xlib.h>

namespace
{
    // Telling unset from empty needs the optional: a null result becomes nullopt, while "" stays a
    // string of length 0. The text is copied because a later setenv or unsetenv may invalidate the
    // pointer getenv returned.
    std::optional<std::string> displayVariable()
    {
        const char* value = std::getenv("DISPLAY");
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }

    // Puts DISPLAY back as the test found it.
    class MissingDisplayTest : public ::testing::Test
    {
    protected:
        void SetUp() override { saved = displayVariable(); }
        void TearDown() override
        {
            if (saved)
                ::setenv("DISPLAY", saved->c_str(), 1);
            else
                ::unsetenv("DISPLAY");
        }
        std::optional<std::string> saved;
    };
}

TEST_F(MissingDisplayTest, AnUnsetOrEmptyDisplayIsUnreachableWhileTheWindowSystemLooksThenUnsetAgain)
{
    // The cast gives both list entries the type const char*, which a bare nullptr would prevent.
    for (const char* startValue : { static_cast<const char*>(nullptr), "" })
    {
        if (startValue == nullptr)
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", startValue, 1);

        MissingDisplay::keepWindowSystemOff();
        // This stops the test on a mismatch, since the next line would otherwise try whatever
        // display the variable still names.
        ASSERT_EQ(displayVariable(), std::string(MissingDisplay::unreachableName));
        EXPECT_EQ(XOpenDisplay(nullptr), nullptr) << "no X server takes the name";

        MissingDisplay::giveBackEnvironment();
        // Even the round that began with "" ends unset, so the empty value is not put back.
        EXPECT_EQ(displayVariable(), std::nullopt);
    }
}

TEST_F(MissingDisplayTest, AGivenDisplayIsLeftAsItIs)
{
    ::setenv("DISPLAY", ":42", 1);
    // With a non-empty value both calls must change nothing, so the same text is expected after
    // each.
    MissingDisplay::keepWindowSystemOff();
    EXPECT_EQ(displayVariable(), std::string(":42"));
    MissingDisplay::giveBackEnvironment();
    EXPECT_EQ(displayVariable(), std::string(":42"));
}
