/*
 * Saves a list of colours as a named palette file with a JPEG swatch beside it, and reads such
 * files back. A typed name goes through paletteFileFor, which yields either a file directly inside
 * the palettes folder or an empty File that makes write give up. write fills two temporary files
 * before it replaces either target, so an error while producing the data leaves an earlier palette
 * of that name as it was.
 */
#include "ui/kit/SxColorPaletteFile.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPropertySet.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxPackedColour.h"

#include <cmath>

namespace
{
    const char* const paletteExtension = ".kvl";
    const char* const swatchExtension = ".jpg";

    bool isAcceptableName(const juce::String& name)
    {
        if (name.trim().isEmpty() || name.startsWithChar('.') || name.contains(".."))
            return false;
        if (name.containsAnyOf("/\\"))
            return false;
        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p < 0x20 || *p == 0x7f)
                return false;
        return true;
    }

    struct GridShape
    {
        int rows = 0, columns = 0;
    };

    // Finds a near-square grid: 7 gives 2 rows of 3, and as 6 cells are too few a third row is
    // added. One extra row is enough, because the remainder is below rows and rows never exceeds
    // columns.
    GridShape gridFor(int count)
    {
        if (count <= 0)
            return {};
        GridShape shape;
        shape.rows = (int) std::floor(std::sqrt((double) count));
        shape.columns = count / shape.rows;
        if (shape.rows * shape.columns < count)
            ++shape.rows;
        return shape;
    }

    bool writeSwatch(const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream appends to an existing file, so this expects a new one, as write
        // supplies.
        juce::FileOutputStream output(file);
        if (! output.openedOk())
            return false;
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(SxColorPaletteFile::swatchQuality);
        if (! jpeg.writeImageToStream(image, output))
            return false;
        // Flushing first lets a failed write of buffered data show in the status.
        output.flush();
        return output.getStatus().wasOk();
    }

    bool writePalette(const SxColourList& colours, const juce::File& file)
    {
        ColorHistoryAddon history;
        history.setColoursQuietly(colours);
        SxPropertySet palette;
        history.writePalette(palette);
        const auto xml = palette.toPlistXml("ColorPalette");
        juce::XmlElement::TextFormat format;
        format.lineWrapLength = 60;
        return xml->writeTo(file, format);
    }
}

juce::File SxColorPaletteFile::getPalettesFolder()
{
    const auto folder = getApplicationFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile("ColorPalettes");
}

juce::File SxColorPaletteFile::paletteFileFor(const juce::String& typedName)
{
    if (! isAcceptableName(typedName))
        return {};
    const auto folder = getPalettesFolder();
    if (folder == juce::File())
        return {};
    // A typed extension is replaced, so "warm.v2" becomes warm.kvl.
    const auto file = folder.getChildFile(typedName).withFileExtension(paletteExtension);
    // getChildFile takes some names as absolute paths, such as one starting with a tilde on macOS
    // or Linux; comparing the parent folder rejects them.
    if (file.getParentDirectory() != folder || file.getFileNameWithoutExtension().trim().isEmpty())
        return {};
    return file;
}

juce::File SxColorPaletteFile::swatchFileFor(const juce::File& paletteFile)
{
    return paletteFile.withFileExtension(swatchExtension);
}

juce::Image SxColorPaletteFile::drawSwatch(const SxColourList& colours)
{
    juce::Image image(juce::Image::RGB, swatchSize, swatchSize, false, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    const auto shape = gridFor(colours.size());
    // An empty list has a grid of 0 x 0, which must not reach the divisions below; its swatch
    // stays black.
    if (shape.columns == 0)
        return image;
    // Whole-pixel cells can leave a black strip at the right or bottom: a side of 100 px with 3
    // columns would give 33 px cells and 1 px over.
    const int cellWidth = swatchSize / shape.columns;
    const int cellHeight = swatchSize / shape.rows;
    for (int i = 0; i < colours.size(); ++i)
    {
        // The framework's pixel of a colour is premultiplied by its alpha.
        const auto shown = sxUnpackColour(colours.getUnchecked(i)).getPixelARGB();
        // Half-transparent white therefore shows as a mid grey, as if laid over the black
        // background.
        g.setColour(juce::Colour(shown.getRed(), shown.getGreen(), shown.getBlue()));
        g.fillRect((i % shape.columns) * cellWidth, (i / shape.columns) * cellHeight, cellWidth, cellHeight);
    }
    return image;
}

bool SxColorPaletteFile::write(const juce::String& typedName, const SxColourList& colours)
{
    const auto paletteFile = paletteFileFor(typedName);
    if (paletteFile == juce::File())
        return false;
    const auto folder = paletteFile.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;
    if (paletteFile.isDirectory())
        return false;
    const auto swatchFile = swatchFileFor(paletteFile);
    if (swatchFile.isDirectory())
        return false;

    // Temporary files are made beside their targets, so the folder has to exist by now. One that
    // is not moved into place is deleted at the end of the scope.
    juce::TemporaryFile newPalette(paletteFile, juce::TemporaryFile::useHiddenFile);
    juce::TemporaryFile newSwatch(swatchFile, juce::TemporaryFile::useHiddenFile);
    if (! writePalette(colours, newPalette.getFile()) || ! writeSwatch(drawSwatch(colours), newSwatch.getFile()))
        return false;
    // The swatch goes first, and a failure there leaves the palette file untouched.
    return newSwatch.overwriteTargetFileWithTemporary() && newPalette.overwriteTargetFileWithTemporary();
}

// An absent file, text that does not parse and a palette without entries all give an empty list,
// so the caller cannot tell them apart.
SxColourList SxColorPaletteFile::read(const juce::File& paletteFile)
{
    SxColourList colours;
    if (! paletteFile.existsAsFile())
        return colours;
    const auto xml = SxPropertySet::parseXmlText(paletteFile.loadFileAsString());
    if (xml == nullptr)
        return colours;
    SxPropertySet palette;
    palette.fromPlistXml(*xml);
    const auto& pairs = palette.getAllProperties();
    const auto count = SxPaletteKeys::entryCount(pairs, ColorHistoryAddon::capacity);
    for (int i = 0; i < count; ++i)
        colours.add(SxPaletteKeys::readEntry(pairs, i, 255));
    return colours;
}
