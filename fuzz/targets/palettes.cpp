// A colour palette as the palette chooser reads it from the palettes folder:
// the palette file's colours, and the same bytes as its swatch picture.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageFormatRegistry.h"
#include "ui/kit/SxColorPaletteFile.h"

SX_FUZZ_TARGET(palettes)
{
    SxFuzz::initialiseOnce();
    const auto palette = SxFuzz::writeScratchFile("fuzzed.kvl", data, size);
    SxColorPaletteFile::read(palette);
    const auto swatch = SxFuzz::writeScratchFile("fuzzed.jpg", data, size);
    SxImageFormatRegistry::getInstance().loadFrom(swatch);
    return 0;
}
