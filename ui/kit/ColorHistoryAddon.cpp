/*
 * Keeps a list of recent colours in step with a settings file and converts it to and from
 * palettes. Colours are held as packed integers and stored one channel per key, with 0 standing
 * for an empty slot. Changes to the list are saved at once, while loading only reads. Adding,
 * removing, clearing and reading a palette also notify the listener; loadColours and setColours do
 * not, so their callers have to refresh any view themselves.
 */
#include "ui/kit/ColorHistoryAddon.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPropertySet.h"
#include "core/SxSettingsFile.h"
#include "ui/kit/SxPackedColour.h"

#include <limits>
#include <memory>

namespace
{
    const char* const settingsName = "Color History";

    std::unique_ptr<SxSettingsFile> openSettings()
    {
        const auto file = ColorHistoryAddon::getSettingsFile();
        // Without an application folder there is no file: loading then yields empty slots and
        // saving returns false.
        if (file == juce::File())
            return nullptr;
        juce::PropertiesFile::Options options;
        options.applicationName = settingsName;
        options.filenameSuffix = "plist";
        options.folderName = file.getParentDirectory().getFileName();
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return std::make_unique<SxSettingsFile>(file, options);
    }

    // Gives keys such as "red0", which differ from the "ColorRed0" form used in palettes.
    juce::String settingsKey(const char* channel, int index) { return juce::String(channel) + juce::String(index); }
}

const char* const SxPaletteKeys::totalColors = "totalColors";
juce::String SxPaletteKeys::red(int index) { return "ColorRed" + juce::String(index); }
juce::String SxPaletteKeys::green(int index) { return "ColorGreen" + juce::String(index); }
juce::String SxPaletteKeys::blue(int index) { return "ColorBlue" + juce::String(index); }
juce::String SxPaletteKeys::alpha(int index) { return "ColorAlpha" + juce::String(index); }

namespace
{
    // The leading decimal integer of untrusted text, held within
    // -limit..limit however many digits follow; 0 without digits.
    juce::int64 saturatingInteger(const juce::String& text, juce::int64 limit)
    {
        const auto trimmed = text.trimStart();
        auto p = trimmed.getCharPointer();
        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');
        juce::int64 value = 0;
        // Capping after each digit keeps the product far from overflow. With a limit of 256,
        // "9990" runs 9, 99, 256, 256.
        while (p.isDigit())
            value = juce::jmin(limit, value * 10 + (juce::int64) (p.getAndAdvance() - '0'));
        return negative ? -value : value;
    }
}

juce::uint8 SxPaletteKeys::channelFromText(const juce::String& text)
{
    // The limit of 256 lies just above the channel range, so "300" becomes 256 and then 255, while
    // "-5" and text without digits give 0.
    return (juce::uint8) juce::jlimit((juce::int64) 0, (juce::int64) 255, saturatingInteger(text, 256));
}

// A total up to the capacity is believed even if entries are missing. A larger one counts only as
// far as red keys follow on without a gap, so a huge total with three entries beyond the capacity
// gives capacity + 3 and cannot force a huge list.
int SxPaletteKeys::entryCount(const juce::StringPairArray& pairs, int defaultCount)
{
    const auto countText = pairs.getValue(totalColors, {});
    if (countText.isEmpty())
        return defaultCount;
    const auto count = saturatingInteger(countText, std::numeric_limits<int>::max());
    if (count <= 0)
        return 0;
    if (count <= ColorHistoryAddon::capacity)
        return (int) count;
    int present = ColorHistoryAddon::capacity;
    while (present < count && pairs.containsKey(red(present)))
        ++present;
    return present;
}

uint32_t SxPaletteKeys::readEntry(const juce::StringPairArray& pairs, int index, juce::uint8 defaultChannel)
{
    const auto channel = [&](const juce::String& key)
    {
        // The default stands in only for a missing key; a key whose text has no digits reads as 0.
        return pairs.containsKey(key) ? channelFromText(pairs[key]) : defaultChannel;
    };
    return sxPackColour(channel(alpha(index)), channel(red(index)), channel(green(index)), channel(blue(index)));
}

juce::File ColorHistoryAddon::getSettingsFile()
{
    const auto folder = getApplicationFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile(juce::String(settingsName) + ".plist");
}

void ColorHistoryAddon::clearChangedCallback(ColorHistoryChangedCallback* listener) noexcept
{
    // The comparison keeps a listener that leaves late from detaching the one that has since
    // replaced it.
    if (changedCallback == listener)
        changedCallback = nullptr;
}

// The list ends up with exactly capacity entries, since a missing file or key gives zeros.
void ColorHistoryAddon::loadColours()
{
    colours.clearQuick();
    const auto settings = openSettings();
    for (int i = 0; i < capacity; ++i)
    {
        if (settings == nullptr)
        {
            colours.add(0);
            continue;
        }
        const auto channel = [&](const char* name)
        {
            return SxPaletteKeys::channelFromText(settings->getValue(settingsKey(name, i), "0"));
        };
        colours.add(sxPackColour(channel("alpha"), channel("red"), channel("green"), channel("blue")));
    }
}

bool ColorHistoryAddon::saveColours() const
{
    const auto settings = openSettings();
    if (settings == nullptr)
        return false;
    // The file holds this list alone: slots up to the capacity that the list
    // does not fill are written empty, so no older colour comes back at the
    // next start.
    settings->clear();
    // A list longer than the capacity, as a palette can produce, is written in full, though
    // loadColours reads back only the first capacity entries.
    const int slots = juce::jmax(colours.size(), capacity);
    for (int i = 0; i < slots; ++i)
    {
        const auto colour = sxUnpackColour(i < colours.size() ? colours.getUnchecked(i) : 0u);
        settings->setValue(settingsKey("red", i), (int) colour.getRed());
        settings->setValue(settingsKey("green", i), (int) colour.getGreen());
        settings->setValue(settingsKey("blue", i), (int) colour.getBlue());
        settings->setValue(settingsKey("alpha", i), (int) colour.getAlpha());
    }
    return settings->save();
}

void ColorHistoryAddon::setColours(const SxColourList& newColours)
{
    // Passing the object's own list skips the copy but still saves.
    if (&newColours != &colours)
        colours = newColours;
    saveColours();
}

void ColorHistoryAddon::addColour(uint32_t colour)
{
    // A colour already in the list keeps its place; it is not moved to the front and nothing is
    // saved.
    if (containsColour(colour))
        return;
    // The newest colour goes first and the surplus falls off the end, so trailing empty slots are
    // used up before an older colour is lost.
    colours.insert(0, colour);
    while (colours.size() > capacity)
        colours.removeLast();
    saveColours();
    tellListener(true);
}

void ColorHistoryAddon::removeColour(uint32_t colour)
{
    if (! containsColour(colour))
        return;
    const auto removed = colours.removeAllInstancesOf(colour);
    // Empty slots added at the end keep the length unchanged: removing B from A, B, C leaves A, C,
    // 0.
    for (int i = 0; i < removed; ++i)
        colours.add(0);
    saveColours();
    tellListener(true);
}

void ColorHistoryAddon::clearColours()
{
    colours.clearQuick();
    colours.insertMultiple(0, 0u, capacity);
    // The listener is told before the save here, so the file receives the list as it stands after
    // the callback.
    tellListener(true);
    saveColours();
}

void ColorHistoryAddon::readPalette(const SxPropertySet& palette)
{
    // The cast is there only to reach the accessor; the pairs are read and not changed.
    const auto& pairs = const_cast<SxPropertySet&>(palette).getAllProperties();
    colours.clearQuick();
    // A palette without a total is read as capacity entries, with absent channels as 0. One with a
    // total may leave the list shorter or longer than the capacity.
    const auto count = SxPaletteKeys::entryCount(pairs, capacity);
    for (int i = 0; i < count; ++i)
        colours.add(SxPaletteKeys::readEntry(pairs, i, 0));
    tellListener(false);
    saveColours();
}

void ColorHistoryAddon::writePalette(SxPropertySet& palette) const
{
    // Entries the palette already holds beyond this total are not removed, but readers stop at the
    // total and ignore them.
    palette.setInt(SxPaletteKeys::totalColors, colours.size());
    for (int i = 0; i < colours.size(); ++i)
    {
        const auto colour = sxUnpackColour(colours.getUnchecked(i));
        palette.setInt(SxPaletteKeys::red(i), colour.getRed());
        palette.setInt(SxPaletteKeys::green(i), colour.getGreen());
        palette.setInt(SxPaletteKeys::blue(i), colour.getBlue());
        palette.setInt(SxPaletteKeys::alpha(i), colour.getAlpha());
    }
}

// The flag is true for adding, removing and clearing, and false when a palette was read, so a
// listener can tell an edit from a load.
void ColorHistoryAddon::tellListener(bool userChange)
{
    if (changedCallback != nullptr)
        changedCallback->colourHistoryChanged(colours, userChange);
}
