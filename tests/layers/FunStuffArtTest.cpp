/*
 * Checks the embedded art against a fixed list of names and pixel sizes. Each entry is loaded
 * twice, by the general image loader and by the art's own one, and the two results must match.
 * Failed lookups must clear their outputs, and a successful one must point at the embedded bytes
 * themselves.
 */
#include "core/SxEmbeddedResources.h"
#include "layers/FunStuffArt.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct FunStuffArtSize
{
    const char* name;
    int width, height;
};

// The table's pixel sizes, in table order.
const FunStuffArtSize funStuffArtTableSizes[] = {
    { "align_center", 48, 42 },         { "align_left", 48, 42 },         { "align_right", 48, 42 },
    { "butn-text-color", 46, 52 },      { "butn-textured-down", 118, 60 }, { "butn-textured", 118, 60 },
    { "butn-top-down", 118, 54 },       { "butn-top", 118, 54 },          { "butn_calender", 58, 50 },
    { "butn_clear-text", 70, 48 },      { "butn_keyboard", 66, 54 },      { "FunStuff-close-over", 69, 71 },
    { "FunStuff-close", 69, 71 },       { "funStuffrotate", 377, 430 },   { "text-bar", 640, 88 },
    { "text-editor_bkgnd", 640, 960 },  { "text-editor_panel", 640, 176 }, { "tool_text", 38, 34 },
    { "tool_text_wrap", 38, 34 },
};

// These rasters are given back through release(), where a default unique_ptr would call delete.
template <typename Raster>
struct ReleasedArt
{
    void operator()(Raster* raster) const { if (raster != nullptr) raster->release(); }
};
template <typename Raster>
using ArtPtr = std::unique_ptr<Raster, ReleasedArt<Raster>>;
}

TEST(FunStuffArt, LoadsAtTheTablesPixelSizesInTableOrder)
{
    // This has to stop the test on failure: the loop below indexes the local array up to
    // FunStuffArt::count and would run past its end if the table were longer.
    ASSERT_EQ((int) std::size(funStuffArtTableSizes), FunStuffArt::count);
    for (int i = 0; i < FunStuffArt::count; ++i)
    {
        const auto& art = funStuffArtTableSizes[i];
        SCOPED_TRACE(art.name);
        EXPECT_EQ(FunStuffArt::getName(i), art.name);

        ArtPtr<SxImageRgbaBytes> byName(loadImageByName(art.name));
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->width, art.width);
        EXPECT_EQ(byName->height, art.height);

        ArtPtr<SxImageRgbaBytes> own(loadFunStuffArtImage(art.name));
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->isEqualTo(*byName));
    }

    ArtPtr<SxImageAlphaByte> mask(loadAlphaImageByName("butn_calender"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 58);
    EXPECT_EQ(mask->height, 50);
    ArtPtr<SxImageAlphaByte> ownMask(loadFunStuffArtMask("butn_calender"));
    ASSERT_NE(ownMask, nullptr);
    EXPECT_EQ(ownMask->height, 50);
}

TEST(FunStuffArt, LookupsMatchExactNamesOnly)
{
    int marker = 0;
    // The names differ from real entries by spelling, letter case, emptiness and one trailing
    // space.
    for (const auto* name : { "nope", "Text-Bar", "", "text-bar " })
    {
        SCOPED_TRACE(name);
        // Both outputs start with values a failed lookup must not leave behind, so null and 0
        // afterwards prove they were reset.
        const void* data = &marker;
        int numBytes = 7;
        EXPECT_FALSE(lookupFunStuffArt(name, data, numBytes));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(numBytes, 0);
        EXPECT_EQ(loadFunStuffArtImage(name), nullptr);
        EXPECT_EQ(loadFunStuffArtMask(name), nullptr);
    }

    const void* data = nullptr;
    int numBytes = 0;
    ASSERT_TRUE(lookupFunStuffArt("text-bar", data, numBytes));
    const void* embedded = nullptr;
    int embeddedBytes = 0;
    ASSERT_TRUE(getEmbeddedResource("text-bar", embedded, embeddedBytes));
    EXPECT_EQ(data, embedded);
    EXPECT_EQ(numBytes, embeddedBytes);
    // One past the end and a negative index both answer an empty name.
    EXPECT_EQ(FunStuffArt::getName(FunStuffArt::count), juce::String());
    EXPECT_EQ(FunStuffArt::getName(-1), juce::String());
}
