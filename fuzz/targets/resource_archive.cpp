// The resource archive: its index (offset, length, then the byte stream of
// groups whose values are plist text) and the items it points at.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"

SX_FUZZ_TARGET(resource_archive)
{
    SxFuzz::initialiseOnce();
    const auto file = SxFuzz::writeScratchFile("archive.bin", data, size);
    loadResourceArchiveIndexFrom(file);

    for (const juce::String group : { "Images", "Presets" })
    {
        getResourceArchiveGroupCount(group);
        getArchiveOptionValue(group, "key");
        const auto names = listResourceArchiveGroup(group, true);
        for (int i = 0; names != nullptr && i < names->size() && i < 16; ++i)
        {
            const auto& item = (*names)[i];
            char* bytes = nullptr;
            int length = 0;
            readResourceArchiveItem(group, item, bytes, length);
            delete[] bytes;
            if (auto* image = loadResourceArchiveRgbaImage(group, item))
                image->release();
            if (auto* mask = loadResourceArchiveAlphaImage(group, item))
                mask->release();
        }
    }
    getArchiveOptionValue("Images_optionData", "key");
    loadResourceArchiveIndexFrom({});
    return 0;
}
