// Preset containers ("VER3", "VER2" or property-set XML): the settings from
// memory and from a file, applied to the product effect as a loaded preset
// is, and the "VER3" thumbnail.
#include "fuzz/FuzzTarget.h"

#include "app/PresetContainerFile.h"
#include "layers/effect/TessarynEffect.h"

SX_FUZZ_TARGET(preset_container)
{
    SxFuzz::initialiseOnce();
    {
        SxPropertySet set;
        readContainerSettings(data, size, set);
        TessarynEffect effect;
        effect.loadSettings(set, false);
    }
    const auto file = SxFuzz::writeScratchFile("input.kvp", data, size);
    SxPropertySet set;
    juce::String text;
    readContainerSettings(file, set, text);
    readContainerThumbnail(file);
    return 0;
}
