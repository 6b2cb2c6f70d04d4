/*
 * Pins down the results of free functions for file dialog filters, system naming and HTTP headers.
 * The dialog tests build a choice from a save flag, a pattern and a default file, then pass that
 * same choice on to the helpers that make the wildcard and complete a file name. The tests share
 * no state, so their order does not matter.
 */
#include "core/SxFileDialogFilters.h"
#include "core/SxPublisherRequest.h"
#include "core/SxSystemInfo.h"

#include <gtest/gtest.h>

namespace
{
// Flattens the choice to its labels, so one comparison covers both the entries and their order.
juce::StringArray descriptions(const SxFileDialogFilterChoice& choice)
{
    juce::StringArray names;
    for (const auto& filter : choice.filters)
        names.add(filter.description);
    return names;
}
} // namespace

TEST(FileDialogFiltersTest, OpeningGivesThePhotoListsStartingOnAll)
{
    // The default file is a TIFF, yet on opening it has no say in the starting filter.
    const auto choice = chooseFileDialogFilters(false, "*.jpg;*.png", juce::File("/tmp/photo.TIF"));
    EXPECT_EQ(descriptions(choice), juce::StringArray({ "All", "JPG", "PNG", "TIFF" }));
    // The first entry joins the JPG, PNG and TIFF patterns in list order: 4 + 2 + 3 = 9 patterns.
    EXPECT_EQ(choice.filters[0].patterns, "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF");
    EXPECT_EQ(choice.filters[1].patterns, "*.jpg;*.JPG;*.JPEG;*.jpeg");
    EXPECT_EQ(choice.filters[2].patterns, "*.png;*.PNG");
    EXPECT_EQ(choice.filters[3].patterns, "*.tiff;*.tif;*.TIFF");
    // The index counts from 1, so 1 means filters[0].
    EXPECT_EQ(choice.firstFilter, 1);
    EXPECT_EQ(choice.defaultExtension, "png");
}

TEST(FileDialogFiltersTest, SavingStartsOnTheDefaultFilesType)
{
    struct Case { const char* file; int first; };
    // Without "All" in the list, 1 is JPG, 2 is PNG and 3 is TIFF. A missing or unlisted extension
    // falls back to 2.
    for (const auto& c : { Case { "/tmp/photo.TIF", 3 }, Case { "/tmp/photo.tiff", 3 }, Case { "/tmp/photo.jpeg", 1 },
                           Case { "/tmp/photo.JPG", 1 }, Case { "/tmp/photo.png", 2 }, Case { "/tmp/photo", 2 },
                           Case { "/tmp/photo.bmp", 2 } })
    {
        const auto choice = chooseFileDialogFilters(true, "*.jpg;*.png", juce::File(c.file));
        EXPECT_EQ(descriptions(choice), juce::StringArray({ "JPG", "PNG", "TIFF" })) << c.file;
        EXPECT_EQ(choice.firstFilter, c.first) << c.file;
        EXPECT_EQ(choice.defaultExtension, "png") << c.file;
    }
}

TEST(FileDialogFiltersTest, PatternsOfTheProgramsOwnTypesGiveOneEntry)
{
    struct Case { bool save; const char* pattern; const char* description; const char* patterns; const char* extension; };
    // The last two rows keep "png" as extension: one for a pattern without a type, the other
    // because it opens rather than saves.
    const Case cases[] = {
        { true, "*.kvh", "Project", "*.kvh", "kvh" },
        { true, "*.kvr", "Project", "*.kvr", "kvr" },
        { true, "*.kvl", "Color Palette", "*.kvl", "kvl" },
        { true, "*.kvtp", "Project", "*.kvtp", "kvtp" },
        { true, "*.binproj", "Bin Project", "*.binproj", "binproj" },
        { true, "*.*", "Anything", "*.*", "png" },
        { false, "*.kvh", "Project", "*.kvh", "png" },
    };
    for (const auto& c : cases)
    {
        const auto choice = chooseFileDialogFilters(c.save, c.pattern, juce::File("/tmp/photo.tif"));
        // Must stop the test here, since filters[0] is read next.
        ASSERT_EQ(choice.filters.size(), 1u) << c.pattern;
        EXPECT_EQ(choice.filters[0].description, c.description) << c.pattern;
        EXPECT_EQ(choice.filters[0].patterns, c.patterns) << c.pattern;
        EXPECT_EQ(choice.firstFilter, 1) << c.pattern;
        EXPECT_EQ(choice.defaultExtension, c.extension) << c.pattern;
    }
}

TEST(FileDialogFiltersTest, WildcardMatchesEitherCaseAndSavedNamesGetTheExtension)
{
    const auto open = chooseFileDialogFilters(false, "*.jpg", {});
    const juce::WildcardFileFilter filter(fileDialogWildcard(open), "*", "photos");
    // SCAN.TIF and b.Png equal none of the listed patterns letter for letter, so they pass only if
    // case is ignored.
    for (const char* name : { "SCAN.TIF", "a.jpg", "b.Png", "c.TIFF" })
        EXPECT_TRUE(filter.isFileSuitable(juce::File("/tmp").getChildFile(name))) << name;
    EXPECT_FALSE(filter.isFileSuitable(juce::File("/tmp/b.txt")));

    const auto save = chooseFileDialogFilters(true, "*.kvh", {});
    EXPECT_EQ(withDefaultExtension(juce::File("/tmp/project"), save).getFileName(), "project.kvh");
    EXPECT_EQ(withDefaultExtension(juce::File("/tmp/project.kvh"), save).getFileName(), "project.kvh");
}

TEST(SystemInfoTest, OperatingSystemNameIsTheRealOne)
{
    // The answer depends on the machine, so only emptiness and a set of fixed names can be ruled
    // out.
    const auto name = getSxOperatingSystemName();
    EXPECT_TRUE(name.isNotEmpty());
    for (const char* windows : { "Windows 8.1 / 10", "Windows 8", "Windows 7", "Windows Vista", "Windows XP", "Windows 2000", "Unknown OS" })
        EXPECT_NE(name, windows);

    // The PRETTY_NAME line must win over NAME, and its quotes are removed.
    EXPECT_EQ(prettyNameFromOsRelease("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(prettyNameFromOsRelease("PRETTY_NAME=Plain"), "Plain");
    EXPECT_EQ(prettyNameFromOsRelease("NAME=x"), "");

    EXPECT_TRUE(getSxCoreBanner().startsWith("KORV_CORE"));
    EXPECT_TRUE(getSxCoreBanner().endsWith("v3.0.0"));
}

TEST(PublisherRequestTest, PostGetsOnlyAWellFormedKeepAliveLine)
{
    EXPECT_EQ(addPublisherRequestHeaders({}, false), "");
    EXPECT_EQ(addPublisherRequestHeaders("X-A: 1", false), "X-A: 1");
    // The given header has no line ending, so one is inserted before the added line; otherwise the
    // two would merge.
    const auto post = addPublisherRequestHeaders("content-type: text/plain", true);
    EXPECT_EQ(post, "content-type: text/plain\r\nConnection: keep-alive\r\n");
    EXPECT_FALSE(post.contains("Connection :"));
    EXPECT_FALSE(post.containsIgnoreCase("Host:"));
}
