/*
 * Examines the built plug-in library from outside, as a host or the system loader meets it. Small
 * helpers run nm and readelf, split their output into lines and pick out symbol or library names
 * for the tests to compare. Other tests load the library in this process, or hand it to the
 * separate test host program and search what that prints.
 */
#include "FakeApplicationInstall.h"
#include "PluginTestSupport.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace
{
    const std::string libraryPath = TESSARYN_PLUGIN_LIBRARY;

    std::vector<std::string> linesOf(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            if (! line.empty())
                lines.push_back(line);
        return lines;
    }

    // "name" of each defined dynamic symbol, from `nm -D --defined-only`.
    std::set<std::string> definedDynamicSymbols()
    {
        // The name is what follows the last space: "0000000000001139 T PluginMain" gives
        // "PluginMain". The library's path contains a space itself, which is why it is quoted for
        // the shell.
        std::set<std::string> names;
        for (const std::string& line : linesOf(commandOutput("nm -D --defined-only " + shellQuoted(libraryPath))))
            names.insert(line.substr(line.find_last_of(' ') + 1));
        return names;
    }

    // The NEEDED entries of the dynamic section, from `readelf -d`.
    std::vector<std::string> neededLibraries()
    {
        std::vector<std::string> needed;
        for (const std::string& line : linesOf(commandOutput("readelf -d " + shellQuoted(libraryPath))))
        {
            // A matching line looks like "0x0000000000000001 (NEEDED) Shared library:
            // [libc.so.6]", of which the part between the brackets, "libc.so.6", is kept. Other
            // entries can have brackets too, so the tag is required as well.
            const auto open = line.find("(NEEDED)");
            const auto start = line.find('[');
            const auto end = line.find(']');
            if (open != std::string::npos && start != std::string::npos && end > start)
                needed.push_back(line.substr(start + 1, end - start - 1));
        }
        return needed;
    }

    bool isSystemRuntime(const std::string& library)
    {
        static const char* const runtimes[] = { "libc.so", "libm.so", "libstdc++.so", "libgcc_s.so",
                                                "libpthread.so", "libdl.so", "libasan.so", "libubsan.so",
                                                "ld-linux", "libX11.so" }; // the X client, for the dialog
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: "libc.so" accepts "libc.so.6" whatever its version, but not "libcurl.so.4".
        return std::any_of(std::begin(runtimes), std::end(runtimes),
                           [&](const char* runtime) { return library.rfind(runtime, 0) == 0; });
    }
}

TEST(PluginLibrary, LoadsWithDlopenAndFindsBothEntriesByTheirPlainNames)
{
    EXPECT_NE(libraryPath.find("/Tessaryn Plugin.8bf"), std::string::npos);
    PluginLibrary library(libraryPath);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    EXPECT_NE(library.main, nullptr);
    EXPECT_NE(library.dialogProc, nullptr);
    EXPECT_EQ(library.dialogProc(0, 0, 0, 0), 0);
}

TEST(PluginLibrary, ExportsOnlyItsTwoEntriesAndNeedsOnlyTheSystemRuntime)
{
    // The whole sets are compared, so one extra exported symbol fails the test just as a missing
    // entry does.
    EXPECT_EQ(definedDynamicSymbols(), (std::set<std::string> { "PluginMain", "PluginProc" }));

    const auto needed = neededLibraries();
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(needed.empty());
    for (const std::string& library : needed)
        EXPECT_TRUE(isSystemRuntime(library)) << library;

    // With lazy binding a library can load although a function it needs is nowhere defined, so
    // loading alone does not show this. Mangled C++ names still contain the namespace as plain
    // text, which makes the search work.
    const std::string undefined = commandOutput("nm -D --undefined-only " + shellQuoted(libraryPath));
    EXPECT_EQ(undefined.find("juce"), std::string::npos);
}

TEST(PluginLibrary, CarriesItsResourcesInNamedSections)
{
    const std::string sections = commandOutput("readelf -S -W " + shellQuoted(libraryPath));
    for (const char* name : { ".rsrc_PIPL_16000", ".rsrc_AETE_16000", ".rsrc_VERSION" })
        EXPECT_NE(sections.find(name), std::string::npos) << name;
}

TEST(PluginLibrary, TestHostRunsAsACommandLineProgram)
{
    TemporaryHome home;
    FakeApplicationInstall programs;
    ASSERT_TRUE(programs.install());
    const FakeMode mode("result");
    // The exit status is not looked at; the printed lines carry the result, and the full output is
    // shown when one of them is absent.
    const std::string output =
        commandOutput(shellQuoted(TESSARYN_PLUGIN_TEST_HOST) + " " + shellQuoted(libraryPath) + " 8 4 3 3");
    EXPECT_NE(output.find("about -> 77"), std::string::npos) << output;
    for (const char* line :
         { "selector 1 -> 0", "selector 2 -> 0", "selector 3 -> 0", "selector 4 -> 0", "selector 5 -> 0" })
        EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_NE(output.find("handles: new "), std::string::npos) << output;
}
