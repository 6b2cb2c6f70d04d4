#pragma once

#include "ui/kit/ColorHistoryChangedCallback.h"

#include <juce_core/juce_core.h>

class SxPropertySet;

// The recently used colours, newest first, at most `capacity` after an add.
// Kept in the settings file "Color History.plist" of the program's folder
// (keys "red%d", "green%d", "blue%d", "alpha%d"), saved after every change,
// and written into and read from property sets as a palette ("totalColors",
// then "ColorRed0", "ColorGreen0", ... per entry). An entry of alpha 0 is an
// empty slot. Message thread only.
class ColorHistoryAddon
{
public:
    static constexpr int capacity = 27;

    ColorHistoryAddon() = default;

    // Not owned; one listener at a time, null clears it.
    void setChangedCallback(ColorHistoryChangedCallback* listener) noexcept { changedCallback = listener; }
    ColorHistoryChangedCallback* getChangedCallback() const noexcept { return changedCallback; }
    // Clears the listener only when it is the given one.
    void clearChangedCallback(ColorHistoryChangedCallback* listener) noexcept;

    // Always `capacity` entries afterwards, empty slots where the file has none.
    void loadColours();
    // Writes every colour of the list and empty slots up to the capacity,
    // nothing else; false when the settings file could not be written.
    bool saveColours() const;

    bool containsColour(uint32_t colour) const { return colours.contains(colour); }
    const SxColourList& getColours() const noexcept { return colours; }

    // Replaces the list and saves; tells nobody.
    void setColours(const SxColourList& newColours);
    // Replaces the list without saving, for writing a palette of it.
    void setColoursQuietly(const SxColourList& newColours) { colours = newColours; }
    // An equal colour already listed is left where it is; otherwise the
    // colour goes first and the oldest beyond the capacity drop off.
    void addColour(uint32_t colour);
    // Removes every equal entry, appending one empty slot for each.
    void removeColour(uint32_t colour);
    // `capacity` empty slots.
    void clearColours();

    // The palette of a project. A missing count reads `capacity` entries; a
    // negative one none; one above the capacity stops at the first entry
    // without its red key. Channels are clamped to 0..255, text that is not a
    // number reads 0, a missing channel 0.
    void readPalette(const SxPropertySet& palette);
    void writePalette(SxPropertySet& palette) const;

    // The settings file, in the program's folder; File() without one.
    static juce::File getSettingsFile();

private:
    void tellListener(bool userChange);

    ColorHistoryChangedCallback* changedCallback = nullptr;
    SxColourList colours;
};

// Palette keys shared by the history and the palette files.
namespace SxPaletteKeys
{
    extern const char* const totalColors;
    juce::String red(int index);
    juce::String green(int index);
    juce::String blue(int index);
    juce::String alpha(int index);

    // A channel's stored text as 0..255: a leading integer clamped, text
    // without one 0.
    juce::uint8 channelFromText(const juce::String& text);
    // The number of entries a palette set describes: its count (defaultCount
    // when missing), none when negative, and above the capacity only as far
    // as red keys are present.
    int entryCount(const juce::StringPairArray& pairs, int defaultCount);
    // Entry `index` of a palette set, each missing channel read as defaultChannel.
    uint32_t readEntry(const juce::StringPairArray& pairs, int index, juce::uint8 defaultChannel);
}
