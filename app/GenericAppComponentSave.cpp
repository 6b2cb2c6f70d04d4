/*
 * Saves the edited photo by one of several routes chosen in saveImage: a hand-off to an exchange
 * host, a write back over the opened file for certain other hosts, or a write to a batch or
 * user-chosen path. Both file routes render at full size first, flatten JPEG targets onto white
 * because that format has no transparency, and write through writeImageForTarget. The outcome is
 * left in lastSaveWrote and lastSaveFailure, and ready goes false at the start and true again on
 * every way out.
 */
#include "GenericAppComponent.h"
#include "GenericApplication.h"
#include "HostSettingsStream.h"
#include "PhotoFileWriter.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxFileDialogFilters.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxAlertComponent.h"

#include <cstdio>

// --- Saving images ---

namespace
{
    constexpr uint32_t opaqueWhite = 0xffffffffu;

    // Expects the leading dot, as JUCE's getFileExtension returns it. Case does not matter, so
    // ".JPG" passes, while an empty extension does not.
    bool isKnownSaveExtension(const juce::String& extension)
    {
        const auto lower = extension.toLowerCase();
        return lower == ".tiff" || lower == ".tif" || lower == ".jpg" || lower == ".jpeg" || lower == ".png";
    }
}

// If "/out/a.jpg" exists, "/out/a (1).jpg" is tried next, then "/out/a (2).jpg". The limit on n
// keeps the loop from running without end.
juce::File GenericAppComponent::nextFreeBatchTarget(const juce::File& output)
{
    const auto extension = output.getFileExtension();
    // Only the trailing extension goes: folders named like "a.png" stay.
    const auto path = output.getFullPathName();
    // For "/out/a.png/b.png" this leaves "/out/a.png/b", with the folder name whole.
    const auto base = path.dropLastCharacters(extension.length());

    auto target = output;
    for (int n = 1; target.exists() && n < 1000000; ++n)
        target = juce::File(base + " (" + juce::String(n) + ")" + extension);
    return target;
}

// Blocks until the dialog closes, and has JUCE ask before an existing file is chosen. Cancelling
// returns an empty File, which saveImage takes as "do not save".
juce::File GenericAppComponent::chooseImageFileToSave(const juce::File& suggested)
{
    juce::FileChooser chooser("Save Image Location", suggested, "*.jpg;*.jpeg;*.png;*.tif", true);
    if (! chooser.browseForFileToSave(true))
        return {};
    return chooser.getResult();
}

void GenericAppComponent::showImageFileProblem(const juce::String& title, const juce::String& message)
{
    // The batch prints its own single line; no alert may wait for a click.
    if (batchRequested)
        return;
    // One alert at a time: a further problem reported while the first is still open is not shown.
    if (findChildWithID("imageFileAlert") != nullptr)
        return;
    auto* alert = new SxAlertComponent("imageFileAlert", title, message, nullptr);
    alert->setComponentID("imageFileAlert");
}

bool GenericAppComponent::writeImageForTarget(const SxImageRgbaBytes& image, const juce::File& target,
                                              juce::String& failureReason)
{
    return writePhotoFile(image, target, imageProperties, resolutionX, resolutionY, failureReason);
}

void GenericAppComponent::saveImage()
{
    // Cleared first so that an earlier save cannot be mistaken for this one. After a cancelled
    // dialog both stay clear: nothing written, yet no failure.
    lastSaveWrote = false;
    lastSaveFailure = {};
    ready = false;
    beforeSave();

    if (isHost(HostKind::anyHost))
    {
        if (isExchangeHost())
        {
            handOffResultToHost();
            ready = true;
            return;
        }
        // The program quits only after a successful write back; on failure it stays open with the
        // edits. Any other host goes on to the ordinary save below.
        if (isHost(HostKind::aperture) || isHost(HostKind::lightroom) || isHost(HostKind::photos))
        {
            if (runSaveBackToOpenedFile())
            {
                quitRequested = true;
                quitRunningApplication();
            }
            ready = true;
            return;
        }
    }

    fullSizeResult.reset(renderFullResolution());
    if (fullSizeResult == nullptr)
    {
        lastSaveFailure = "The image could not be rendered at full size.";
        showImageFileProblem("Save Failed", lastSaveFailure);
        ready = true;
        return;
    }

    const juce::File openedFile(imagePath);
    juce::File target;
    if (batchRequested)
    {
        // A batch path without an extension takes that of the opened photo: "/out/pic" with
        // "a.png" open becomes "/out/pic.png".
        juce::File output(batchOutputPath);
        if (output.getFileExtension().isEmpty())
            output = output.getParentDirectory().getChildFile(output.getFileName() + openedFile.getFileExtension());
        target = nextFreeBatchTarget(output);
    }
    else
    {
        const auto storedPath = mainSettings != nullptr ? mainSettings->getValue("ImagePath") : juce::String();
        // JUCE's File expects an absolute path, so anything else in the settings counts as no
        // stored path.
        const juce::File stored = juce::File::isAbsolutePath(storedPath) ? juce::File(storedPath) : juce::File();
        // The stored path gives folder and name, the opened photo the extension: "/p/old.png" with
        // "a.tif" open suggests "/p/old.tif". With "a.bmp" open the next step turns the suggestion
        // into "/p/old.png".
        auto suggested = imagePath.isNotEmpty() && stored != juce::File()
                             ? stored.withFileExtension(openedFile.getFileExtension())
                             : stored;
        if (! isKnownSaveExtension(suggested.getFileExtension()) && stored != juce::File())
            suggested = stored.withFileExtension(".png");
        target = chooseImageFileToSave(suggested);
    }

    if (target != juce::File())
    {
        if (target.getFileExtension().isEmpty())
        {
            const auto storedPath = mainSettings != nullptr ? mainSettings->getValue("ImagePath") : imagePath;
            target = target.getParentDirectory().getChildFile(target.getFileName()
                                                              + juce::File(storedPath).getFileExtension());
        }

        // Must come after the extension is settled, since the file kind is read from the name. It
        // changes the result in place, which is fine as the result is dropped after this save.
        if (photoFileKindForName(target) == SxPhotoFileKind::jpeg)
            fullSizeResult->flattenOntoColour(opaqueWhite);

        juce::String reason;
        if (writeImageForTarget(*fullSizeResult, target, reason))
        {
            lastSaveWrote = true;
            if (! useImageLocation && mainSettings != nullptr)
                mainSettings->setValue("ImagePath", target.getFullPathName());
        }
        else
        {
            lastSaveFailure = reason;
            showImageFileProblem("Save Failed", reason);
        }
    }

    // The full-size result lives only as long as one save.
    fullSizeResult.reset();
    ready = true;
}

// Writes over the opened file without asking. True means that everything was written, including
// the settings file where one is needed.
bool GenericAppComponent::runSaveBackToOpenedFile()
{
    fullSizeResult.reset(renderFullResolution());
    if (fullSizeResult == nullptr)
    {
        lastSaveFailure = "The image could not be rendered at full size.";
        showImageFileProblem("Save Failed", lastSaveFailure);
        return false;
    }

    const juce::File opened(imagePath);
    if (photoFileKindForName(opened) == SxPhotoFileKind::jpeg)
        fullSizeResult->flattenOntoColour(opaqueWhite);

    juce::String reason;
    const bool wrote = writeImageForTarget(*fullSizeResult, opened, reason);
    fullSizeResult.reset();
    if (! wrote)
    {
        lastSaveFailure = reason;
        showImageFileProblem("Save Failed", reason + " The photo was left as it was.");
        return false;
    }
    lastSaveWrote = true;

    // The photo is already on disk here. If the settings then fail, the result is false although
    // lastSaveWrote stays true, so saveImage does not quit.
    if (isHost(HostKind::photos) && hostSettingsPath.isNotEmpty())
    {
        SxPropertySet settings;
        if (layerStack != nullptr)
        {
            if (usesLayersPanel())
                layerStack->saveToPropertySet(settings, false);
            else if (auto* effect = layerStack->firstEffectLayer())
                effect->saveSettings(settings, false);
        }
        if (! HostSettingsStream::writeToFile(settings, juce::File(hostSettingsPath), reason))
        {
            lastSaveFailure = reason;
            showImageFileProblem("Save Failed", reason);
            return false;
        }
    }
    return true;
}
