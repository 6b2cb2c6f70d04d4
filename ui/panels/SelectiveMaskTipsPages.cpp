/*
 * Finds embedded tips pictures by name and hands them out as raw bytes, decoded rasters or cached
 * rasters. A table filled once during static initialisation points into the embedded art, and
 * every lookup goes through getTipsPageResource(). The loaders decode afresh on each call, while
 * the cached getters decode on the first request and then return the same raster.
 */
#include "ui/panels/SelectiveMaskTipsPages.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxImageCaches.h"
#include "core/SxImageFileLoader.h"

namespace
{
    struct TipsPageEntry
    {
        const char* name;
        const void* data;
        int numBytes;
    };

    // The table's own order; the pages are shown 01, 02, 03.
    TipsPageEntry tipsPageTable[SelectiveMaskTipsPages::count] = {
        { "SelectiveMask_WizardPage_01", nullptr, 0 },
        { "SelectiveMask_WizardPage_03", nullptr, 0 },
        { "SelectiveMask_WizardPage_02", nullptr, 0 },
    };

    // Fills the table from the embedded art, which is constant data ready
    // before any initialiser runs.
    bool copyTipsPagePointers()
    {
        for (auto& entry : tipsPageTable)
            getEmbeddedResource(entry.name, entry.data, entry.numBytes);
        return true;
    }

    // Defined below the table so that it is initialised after it. It exists for its side effect;
    // the value itself carries no information.
    const bool tipsPagePointersCopied = copyTipsPagePointers();

    const TipsPageEntry* findTipsPage(const juce::String& name)
    {
        for (const auto& entry : tipsPageTable)
            if (name == entry.name)
                return &entry;
        return nullptr;
    }

    // Stricter than getTipsPageResource(): a known name whose entry holds no bytes also counts as
    // not found, so the decoders never get null or a zero length.
    bool findTipsPageBytes(const juce::String& name, const void*& data, int& numBytes)
    {
        return getTipsPageResource(name, data, numBytes) && data != nullptr && numBytes > 0;
    }

    SxColorImageCache& tipsPageImageCache()
    {
        static SxColorImageCache cache;
        return cache;
    }

    SxGrayImageCache& tipsPageMaskCache()
    {
        static SxGrayImageCache cache;
        return cache;
    }

    // A failed load is not stored, so a null result is tried again on the next request. A loaded
    // raster passes to the cache and the caller only borrows it.
    template <typename Cache, typename Load>
    auto* getCached(Cache& cache, const juce::String& name, Load load)
    {
        if (auto* image = cache.findImage(name))
            return image;
        auto* image = load(name);
        if (image != nullptr)
            cache.addImage(name, image);
        return image;
    }
}

juce::String SelectiveMaskTipsPages::getShownPageName(int position)
{
    if (! juce::isPositiveAndBelow(position, count))
        return {};
    // Position 0 gives "1", padded to "01"; position 2 gives "03", which is the second table
    // entry, so never use a position as a table index.
    return "SelectiveMask_WizardPage_" + juce::String(position + 1).paddedLeft('0', 2);
}

bool getTipsPageResource(const juce::String& name, const void*& data, int& numBytes)
{
    juce::ignoreUnused(tipsPagePointersCopied);
    const auto* entry = findTipsPage(name);
    data = entry != nullptr ? entry->data : nullptr;
    numBytes = entry != nullptr ? entry->numBytes : 0;
    return entry != nullptr;
}

juce::String tipsPageNameForFile(const juce::String& fileName)
{
    const int lastDot = fileName.lastIndexOfChar('.');
    // Blanks and dots are replaced before the filter below, which would otherwise drop them: "my
    // page.v2.jpg" is cut to "my page.v2" and becomes "my_page_v2". A name without a dot is used
    // whole.
    const auto base = (lastDot >= 0 ? fileName.substring(0, lastDot) : fileName).replaceCharacters(" .", "__");
    return base.retainCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789");
}

std::optional<juce::MemoryBlock> getTipsPageResourceForFile(const juce::String& fileName)
{
    const void* data = nullptr;
    int numBytes = 0;
    if (! findTipsPageBytes(tipsPageNameForFile(fileName), data, numBytes))
        return std::nullopt;
    return juce::MemoryBlock(data, (size_t) numBytes);
}

SxImageRgbaBytes* loadTipsPageImage(const juce::String& name)
{
    const void* data = nullptr;
    int numBytes = 0;
    return findTipsPageBytes(name, data, numBytes) ? loadImageFromMemory(data, (size_t) numBytes) : nullptr;
}

SxImageAlphaByte* loadTipsPageMask(const juce::String& name)
{
    const void* data = nullptr;
    int numBytes = 0;
    return findTipsPageBytes(name, data, numBytes) ? loadAlphaImageFromMemory(data, (size_t) numBytes) : nullptr;
}

SxImageRgbaBytes* getCachedTipsPageImage(const juce::String& name)
{
    return getCached(tipsPageImageCache(), name, loadTipsPageImage);
}

// Colour and mask rasters have separate caches, so one page name can be held in both forms.
SxImageAlphaByte* getCachedTipsPageMask(const juce::String& name)
{
    return getCached(tipsPageMaskCache(), name, loadTipsPageMask);
}
