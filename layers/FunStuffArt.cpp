/*
 * Resolves a fixed list of image names to embedded bytes during static initialisation, then offers
 * them to the named image store and to lookups by name. One table, indexed like the name list,
 * holds the pointers; it is filled once and only read afterwards. The two loaders go through
 * lookupFunStuffArt and decode anew on each call, so callers share no decoded image.
 */
#include "layers/FunStuffArt.h"

#include "core/NamedImageStore.h"
#include "core/SxEmbeddedResources.h"
#include "core/SxImageFileLoader.h"

namespace
{
    struct FunStuffArtEntry
    {
        const void* data;
        int numBytes;
    };

    // The order is tied to FunStuffArt::Position: calendarButton is 8, and entry 8, counted from
    // 0, is butn_calender. Moving a name without its enum value makes that position pick another
    // image.
    constexpr const char* funStuffArtNames[FunStuffArt::count] = {
        "align_center",        "align_left",          "align_right",        "butn-text-color",
        "butn-textured-down",  "butn-textured",       "butn-top-down",      "butn-top",
        "butn_calender",       "butn_clear-text",     "butn_keyboard",      "FunStuff-close-over",
        "FunStuff-close",      "funStuffrotate",      "text-bar",           "text-editor_bkgnd",
        "text-editor_panel",   "tool_text",           "tool_text_wrap",
    };

    // Zero before the first initialiser below fills it; the embedded table it
    // reads is constant data, ready before any initialiser runs.
    FunStuffArtEntry funStuffArtTable[FunStuffArt::count];

    bool copyFunStuffArtPointers()
    {
        for (int i = 0; i < FunStuffArt::count; ++i)
        {
            const void* data = nullptr;
            int numBytes = 0;
            // A name without a resource leaves its entry null and 0, which the loaders answer with
            // null.
            if (getEmbeddedResource(funStuffArtNames[i], data, numBytes))
                funStuffArtTable[i] = { data, numBytes };
        }
        return true;
    }

    // In this order: the pointers first, then the store's entries.
    const bool funStuffArtPointersCopied = copyFunStuffArtPointers();
    // The comma gives the void call a value to initialise the constant with.
    const bool funStuffArtRegistered = (registerFunStuffArt(), true);

    int findFunStuffArt(const juce::String& name)
    {
        // The comparison is case-sensitive, so Align_Left does not find align_left.
        for (int i = 0; i < FunStuffArt::count; ++i)
            if (name == funStuffArtNames[i])
                return i;
        return -1;
    }
}

// Named by the layers library's link options, so that every program linking
// the library keeps this unit and its initialisers.
extern "C" const int sxFunStuffArtLinkAnchor = funStuffArtPointersCopied && funStuffArtRegistered;

juce::String FunStuffArt::getName(int position)
{
    return juce::isPositiveAndBelow(position, count) ? juce::String(funStuffArtNames[position]) : juce::String();
}

void registerFunStuffArt()
{
    auto& store = getNamedImageStore();
    for (int i = 0; i < FunStuffArt::count; ++i)
        store.addEntry(funStuffArtNames[i], funStuffArtTable[i].data, funStuffArtTable[i].numBytes);
}

bool lookupFunStuffArt(const juce::String& name, const void*& data, int& numBytes)
{
    const int index = findFunStuffArt(name);
    data = index >= 0 ? funStuffArtTable[index].data : nullptr;
    numBytes = index >= 0 ? funStuffArtTable[index].numBytes : 0;
    return index >= 0;
}

SxImageRgbaBytes* loadFunStuffArtImage(const juce::String& name)
{
    const void* data = nullptr;
    int numBytes = 0;
    // A name can be found and still have no bytes, so the lookup's answer alone is not enough.
    if (! lookupFunStuffArt(name, data, numBytes) || data == nullptr || numBytes <= 0)
        return nullptr;
    return loadImageFromMemory(data, (size_t) numBytes);
}

SxImageAlphaByte* loadFunStuffArtMask(const juce::String& name)
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! lookupFunStuffArt(name, data, numBytes) || data == nullptr || numBytes <= 0)
        return nullptr;
    return loadAlphaImageFromMemory(data, (size_t) numBytes);
}
