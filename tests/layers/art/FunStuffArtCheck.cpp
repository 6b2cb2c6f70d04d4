// The sticker art as the program finds it at start-up: main asks the named
// image store before any framework object exists, so the entries must come
// from the art unit's static initialisers. This program names nothing of the
// unit, so the unit is there only because the layers library's link keeps it.
#include "core/NamedImageStore.h"
#include "core/SxEmbeddedResources.h"
#include "ui/kit/SxInterfaceArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct StoreEntryAtStart
{
    bool found = false;
    const void* data = nullptr;
    int numBytes = 0;
};

struct StoreAtStart
{
    int numEntries = 0;
    int artDecodes = 0;
    std::vector<StoreEntryAtStart> entries; // in the unit's table order
};

// The unit's names in table order.
const char* const funStuffArtNames[] = {
    "align_center",       "align_left",     "align_right",    "butn-text-color",   "butn-textured-down",
    "butn-textured",      "butn-top-down",  "butn-top",       "butn_calender",     "butn_clear-text",
    "butn_keyboard",      "FunStuff-close-over", "FunStuff-close", "funStuffrotate", "text-bar",
    "text-editor_bkgnd",  "text-editor_panel", "tool_text",   "tool_text_wrap",
};

constexpr int funStuffArtCount = (int) std::size(funStuffArtNames);

StoreAtStart storeAtStart;

void recordStoreAtStart()
{
    auto& store = getNamedImageStore();
    storeAtStart.numEntries = store.getNumEntries();
    storeAtStart.artDecodes = sxInterfaceArtDecodeCount();
    for (int i = 0; i < funStuffArtCount; ++i)
    {
        StoreEntryAtStart entry;
        entry.found = store.findEntry(funStuffArtNames[i], entry.data, entry.numBytes);
        storeAtStart.entries.push_back(entry);
    }
}
}

TEST(FunStuffArt, IsInTheStoreBeforeTheFrameworkStartsWithoutDecoding)
{
    EXPECT_EQ(storeAtStart.numEntries, funStuffArtCount);
    EXPECT_EQ(storeAtStart.artDecodes, 0);
    ASSERT_EQ((int) storeAtStart.entries.size(), funStuffArtCount);
    EXPECT_EQ(funStuffArtCount, 19);

    for (int i = 0; i < funStuffArtCount; ++i)
    {
        SCOPED_TRACE(funStuffArtNames[i]);

        // The store holds the embedded bytes themselves: pointers, no copies.
        const void* embedded = nullptr;
        int embeddedBytes = 0;
        ASSERT_TRUE(getEmbeddedResource(funStuffArtNames[i], embedded, embeddedBytes));
        const auto& entry = storeAtStart.entries[(size_t) i];
        EXPECT_TRUE(entry.found);
        EXPECT_EQ(entry.data, embedded);
        EXPECT_EQ(entry.numBytes, embeddedBytes);
        EXPECT_GT(entry.numBytes, 0);
    }
}

int main(int argc, char** argv)
{
    recordStoreAtStart();

    juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
