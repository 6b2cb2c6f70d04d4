/*
 * Turns a caller's pattern into a filter list, a starting filter and a default extension, then
 * runs the file chooser with them. The choice is made first and is passed on unchanged:
 * fileDialogWildcard reads the starting filter from it, and withDefaultExtension completes a saved
 * name from it. Where modal loops are not permitted, browsing returns an empty array.
 */
#include "core/SxFileDialogFilters.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const SxFileDialogFilter allPhotos { "All", "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF" };
const SxFileDialogFilter jpgPhotos { "JPG", "*.jpg;*.JPG;*.JPEG;*.jpeg" };
const SxFileDialogFilter pngPhotos { "PNG", "*.png;*.PNG" };
const SxFileDialogFilter tiffPhotos { "TIFF", "*.tiff;*.tif;*.TIFF" };

struct SingleEntry
{
    const char* marker;
    SxFileDialogFilter filter;
};

// Tried from top to bottom as case-sensitive substrings of the caller's pattern, and the first hit
// wins: "*.kvr;*.kvh" gives the kvh entry.
const SingleEntry singleEntries[] = {
    { "kvh", { "Project", "*.kvh" } },
    { "kvr", { "Project", "*.kvr" } },
    { "kvl", { "Color Palette", "*.kvl" } },
    { "kvtp", { "Project", "*.kvtp" } },
    { "binproj", { "Bin Project", "*.binproj" } },
    { "*.*", { "Anything", "*.*" } },
};

// One-based position in the save list JPG, PNG, TIFF. Expects a lower-case extension with its dot;
// anything unknown, or no extension, gives 2 (PNG).
int saveFilterForExtension(const juce::String& extension)
{
    if (extension == ".jpg" || extension == ".jpeg")
        return 1;
    if (extension == ".tiff" || extension == ".tif")
        return 3;
    return 2;
}

// The extension named by a pattern of exactly one token, else empty.
juce::String singlePatternExtension(const juce::String& pattern)
{
    juce::StringArray tokens;
    tokens.addTokens(pattern, ";,", "\"'");
    tokens.trim();
    tokens.removeEmptyStrings();
    // Several tokens, or one made only of stars and dots such as "*.*", name no extension. "*.png"
    // passes and yields "png".
    if (tokens.size() != 1 || tokens[0].removeCharacters("*.").isEmpty())
        return {};
    return tokens[0].fromFirstOccurrenceOf(".", false, false);
}
} // namespace

SxFileDialogFilterChoice chooseFileDialogFilters(bool isSaveDialog, const juce::String& filterPattern,
                                                 const juce::File& defaultFile)
{
    SxFileDialogFilterChoice choice;
    if (isSaveDialog)
        choice.filters = { jpgPhotos, pngPhotos, tiffPhotos };
    else
        choice.filters = { allPhotos, jpgPhotos, pngPhotos, tiffPhotos };

    bool singleList = false;
    for (const auto& entry : singleEntries)
    {
        if (filterPattern.contains(entry.marker))
        {
            choice.filters = { entry.filter };
            singleList = true;
            break;
        }
    }

    // A one-entry list keeps firstFilter at 1, since 2 or 3 would point past its end.
    if (isSaveDialog && ! singleList)
        choice.firstFilter = saveFilterForExtension(defaultFile.getFileExtension().toLowerCase());

    if (isSaveDialog)
    {
        const auto extension = singlePatternExtension(filterPattern);
        if (extension.isNotEmpty())
            choice.defaultExtension = extension;
    }
    return choice;
}

juce::String fileDialogWildcard(const SxFileDialogFilterChoice& choice)
{
    // Clamps the one-based number to the list before making it zero-based: with three filters, 3
    // gives index 2 and so would 7.
    const auto index = (size_t) juce::jlimit(1, (int) choice.filters.size(), choice.firstFilter) - 1;
    if (choice.filters.empty())
        return "*";

    juce::StringArray patterns;
    patterns.addTokens(choice.filters[index].patterns, ";", "");
    // Duplicates are dropped because the lists already hold both cases:
    // "*.jpg;*.JPG;*.JPEG;*.jpeg" becomes "*.jpg;*.JPG;*.jpeg;*.JPEG".
    juce::StringArray both;
    for (const auto& pattern : patterns)
    {
        both.addIfNotAlreadyThere(pattern.toLowerCase());
        both.addIfNotAlreadyThere(pattern.toUpperCase());
    }
    return both.joinIntoString(";");
}

juce::File withDefaultExtension(const juce::File& file, const SxFileDialogFilterChoice& choice)
{
    // File() stands for a cancelled dialog and must stay as it is. "photo" becomes "photo.png"
    // with the default extension, while "photo.v2" already counts as having one.
    if (file == juce::File() || file.getFileExtension().isNotEmpty() || choice.defaultExtension.isEmpty())
        return file;
    return file.withFileExtension(choice.defaultExtension);
}

juce::Array<juce::File> browseWithFixedFilters(bool isSaveDialog, const juce::String& title,
                                               const juce::File& defaultFileOrFolder, const juce::String& filterPattern,
                                               bool allowSeveral, bool warnAboutOverwriting)
{
    juce::Array<juce::File> results;
#if JUCE_MODAL_LOOPS_PERMITTED
    const auto choice = chooseFileDialogFilters(isSaveDialog, filterPattern, defaultFileOrFolder);
    // The last argument asks for JUCE's own dialog instead of the desktop's native one.
    juce::FileChooser chooser(title, defaultFileOrFolder, fileDialogWildcard(choice), false);

    if (isSaveDialog)
    {
        if (chooser.browseForFileToSave(warnAboutOverwriting))
            results.add(withDefaultExtension(chooser.getResult(), choice));
    }
    else if (allowSeveral ? chooser.browseForMultipleFilesToOpen() : chooser.browseForFileToOpen())
    {
        results = chooser.getResults();
    }
#else
    juce::ignoreUnused(isSaveDialog, title, defaultFileOrFolder, filterPattern, allowSeveral, warnAboutOverwriting);
#endif
    return results;
}
