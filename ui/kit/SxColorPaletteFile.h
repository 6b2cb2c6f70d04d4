#pragma once

#include "ui/kit/ColorHistoryChangedCallback.h"

#include <juce_graphics/juce_graphics.h>

// A named colour palette on disk: "<name>.kvl" (a property set's plist XML:
// "totalColors", then "ColorRed0", "ColorGreen0", "ColorBlue0", "ColorAlpha0",
// ... per colour) and beside it "<name>.jpg", a 200 x 200 swatch grid, both
// in the "ColorPalettes" folder of the program's folder.
namespace SxColorPaletteFile
{
    constexpr int swatchSize = 200;
    constexpr float swatchQuality = 0.8f;

    // The palettes folder; File() without a program folder. Not created here.
    juce::File getPalettesFolder();

    // The palette file for a typed name: the name's extension, if any,
    // replaced by ".kvl", in the palettes folder. File() for a name that is
    // empty or blank, holds "/", "\", "..", NUL or a control character, or
    // starts with ".".
    juce::File paletteFileFor(const juce::String& typedName);
    // The swatch beside a palette file: ".kvl" replaced by ".jpg".
    juce::File swatchFileFor(const juce::File& paletteFile);

    // The swatch grid: black ground, rows n = floor(sqrt(count)) (plus one
    // when the grid is short), columns floor(count / n), each colour
    // premultiplied by its alpha. No colours: all black.
    juce::Image drawSwatch(const SxColourList& colours);

    // Writes both files for the typed name, creating the folders. Both are
    // written beside the targets first and replace the old pair only when
    // both are complete, so a failure keeps the old pair. False on any
    // failure (refused name, the folder path taken by a file, a write error).
    bool write(const juce::String& typedName, const SxColourList& colours);

    // The colours of a palette file: its "totalColors" (27 when missing; a
    // negative count none; above 27 up to the first colour without its red
    // key), each missing channel 255, channels clamped to 0..255. A file that
    // does not parse gives no colours.
    SxColourList read(const juce::File& paletteFile);
}
