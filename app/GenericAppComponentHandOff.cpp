/*
 * Trades an image with a host program through files: it reads the host's record, makes it the open
 * photo, lets the user edit or replays a recorded effect, and writes the full-size result back.
 * The header read learns only the host word and action length; the later full read brings the
 * pixels, mask and profile. A hostActionLength other than 0 means a replay. The fields, profile
 * and mask kept from loading are needed again to convert the result, and the completion file is
 * written last.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "GenericApplication.h"
#include "HostImageConversion.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/HostProcess.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/panels/PresetManager.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

// --- Host hand-off: exchange files in, result out ---

namespace
{
    // A signal handler may call only async-signal-safe functions. _exit is one, and it ends the
    // process without running destructors or exit handlers.
    extern "C" void endOnHostCancel(int) { ::_exit(HandOffExit::cancelled); }

    // The plug-in's Cancel sends SIGTERM; the process ends with no result.
    void installHostCancelHandler()
    {
        struct sigaction action {};
        action.sa_handler = endOnHostCancel;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
    }

    // Opening "r+b" is also the test that the file is there.
    bool exchangeFileOpens(const juce::String& path)
    {
        // This mode never creates the file and also needs write permission, so a read-only file
        // counts as not there.
        FILE* file = std::fopen(path.toRawUTF8(), "r+b");
        if (file == nullptr)
            return false;
        std::fclose(file);
        return true;
    }

    bool writeCompletionSignal(const juce::String& path)
    {
        FILE* file = std::fopen(path.toRawUTF8(), "w+b");
        if (file == nullptr)
            return false;
        // Buffered data may fail to reach the disk only at the flush or the close, so all three
        // results count. Both calls stand left of the && so that the file is closed even after a
        // failed write.
        bool wrote = writeHandOffInt(file, handOffCompletionValue);
        wrote = std::fflush(file) == 0 && wrote;
        wrote = std::fclose(file) == 0 && wrote;
        return wrote;
    }

    juce::String runningApplicationName(const juce::String& fallback)
    {
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            return application->getApplicationName();
        return fallback;
    }
}

void GenericAppComponent::endProcessForHost(int exitCode) { HostProcess::endProcessNow(exitCode); }

// The cancel handler is installed before any file is touched, so a cancel during loading already
// ends with the cancelled code. A missing flag file or an unreadable header ends the process with
// noResult.
void GenericAppComponent::readHandOffHeader()
{
    if (! isExchangeHost())
        return;
    installHostCancelHandler();
    if (! exchangeFileOpens(exchangeFlagPath) || ! loadHostImage(exchangeImagePath, true))
        endProcessForHost(HandOffExit::noResult);
}

void GenericAppComponent::readHandOffImage()
{
    if (! isHost(HostKind::anyHost))
        return;
    if (isExchangeHost() && ! loadHostImage(exchangeImagePath, false))
    {
        endProcessForHost(HandOffExit::noResult);
        return;
    }
    // Fitting the photo to the window matters only when the user is going to edit; a replay skips
    // it.
    if (hostActionLength == 0)
        if (auto* document = getDocument())
            document->fitInWindow(false);
}

// With headerOnly, just hostWord and hostActionLength change. The full read builds the mask and
// image in local variables and replaces the members only after every check has passed, so a failed
// load leaves the open photo as it was.
bool GenericAppComponent::loadHostImage(const juce::String& path, bool headerOnly)
{
    if (! isHost(HostKind::anyHost))
        return false;
    FILE* file = std::fopen(path.toRawUTF8(), "r+b");
    if (file == nullptr)
        return false;

    HandOffReader reader(file);
    HandOffInputRecord record;
    if (headerOnly)
    {
        const bool read = record.readHeader(reader);
        std::fclose(file);
        if (read)
        {
            hostWord = record.hostWord;
            hostActionLength = record.actionLength;
        }
        return read;
    }

    const bool read = record.read(reader);
    std::fclose(file);
    if (! read)
        return false;

    SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(record.fields.width(),
                                                                                record.fields.height()));
    if (! mask->isValid())
        return false;
    mask->clear();
    SxOwned<SxImageRgbaBytes> image(
        HostImageConversion::readHostRows(record.fields, record.imageRows.data(), *mask));
    if (image == nullptr)
        return false;
    record.imageRows = {};
    if (record.fields.hasMask == 1 && ! record.maskRows.empty())
        HostImageConversion::placeHostSelection(record.fields, record.maskRows, *mask);

    // A running render has to finish before the images it may be using are replaced below.
    finishRunningRender();
    hostWord = record.hostWord;
    hostActionLength = record.actionLength;
    hostFields = record.fields;
    hostProfile = std::move(record.profile);
    // Both were derived from the previous photo, so they are dropped along with it.
    photoWorkflow.hostMaskAtWorkingSize.reset();
    photoWorkflow.workingImage.reset();
    photoWorkflow.hostMask = std::move(mask);
    photoWorkflow.sourceImage = std::move(image);
    // Needs hostProfile and sourceImage already in place. From here on the source is in sRGB,
    // which convertResultForHost relies on.
    hostProfileToSrgb(photoWorkflow.sourceImage.get());

    // The plug-in's record is consumed: a quit without Apply leaves no image.
    juce::File(path).deleteFile();
    applyHostImage();
    return true;
}

void GenericAppComponent::hostProfileToSrgb(SxImageRgbaBytes* image)
{
    if (isHost(HostKind::anyHost) && image != nullptr)
        HostImageConversion::convertWithProfile(*image, hostProfile, true);
}

void GenericAppComponent::srgbToHostProfile(SxImageRgbaBytes* image)
{
    if (isHost(HostKind::anyHost) && image != nullptr)
        HostImageConversion::convertWithProfile(*image, hostProfile, false);
}

// The masked composite comes first, so that the source's alpha then acts on the combined picture.
void GenericAppComponent::blendResultWithHostMask(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                                  const SxImageAlphaByte& mask)
{
    if (! isHost(HostKind::anyHost))
        return;
    result.compositeOverMasked(source, mask);
    result.multiplyAlphaBy(source);
}

void GenericAppComponent::applyHostImage()
{
    // Set before the reset because the steps that follow behave differently in a replay:
    // switchEffect, for one, leaves the panel unbuilt.
    replaying = hostActionLength != 0;
    resetForNewImage(true);
    afterImageShown();
    if (replaying && ! replayHostAction())
        editInsteadOfReplaying();
}

void GenericAppComponent::editInsteadOfReplaying()
{
    // Settings that name no effect of ours: the user edits instead. While the
    // replay was expected the effect's panel stayed unbuilt and the preview
    // render was dropped: both come now, as for an edit from the start.
    replaying = false;
    // Both the flag and the length must be cleared, since switchEffect leaves the panel alone
    // while either is set.
    hostActionLength = 0;
    if (auto* layer = getActiveLayer())
    {
        rebuildEffectPanelFor(layer);
        if (auto* strip = getPresetManager())
            strip->selectEffectByName(layer->getEffectName());
    }
    requestRender();
}

// Looks for the recorded effect in the group named by hostWord, or in the first group if no group
// has that name. The effect name must match exactly, including case. True means that the save has
// been queued, not that it is done; false sends applyHostImage to editInsteadOfReplaying.
bool GenericAppComponent::replayHostAction()
{
    selectGroupByName(hostWord, 0, true);
    const auto settings = loadPropertySetFile(juce::File(exchangeActionPath));
    const auto effectName = settings.getValue("EffectName", {});
    if (effectName.isEmpty() || ! juce::isPositiveAndBelow(currentGroup, effectGroups.size()))
        return false;
    const auto& effects = effectGroups[currentGroup]->effects;
    for (int index = 0; index < effects.size(); ++index)
        if (effects[index] != nullptr && effects[index]->getEffectName() == effectName)
        {
            switchEffect(index, false);
            // The recorded settings go in after the switch, because only then is the effect in the
            // stack, and before the queued save runs.
            if (auto* effect = layerStack != nullptr ? layerStack->firstEffectLayer() : nullptr)
                effect->loadSettings(settings, false);
            // The result must not wait for the window.
            juce::MessageManager::callAsync([safe = juce::Component::SafePointer<GenericAppComponent>(this)] {
                if (safe != nullptr)
                    safe->saveImage();
            });
            return true;
        }
    return false;
}

// Changes result in place, so the caller passes a copy. The sizes must match exactly: a result of
// 3999 by 3000 for a source of 4000 by 3000 is refused.
bool GenericAppComponent::convertResultForHost(SxImageRgbaBytes& result)
{
    // Cleared first so that a failure cannot leave rows from an earlier result behind.
    hostResultRows = {};
    if (! isHost(HostKind::anyHost) || photoWorkflow.sourceImage == nullptr || result.width != photoWorkflow.sourceImage->width
        || result.height != photoWorkflow.sourceImage->height)
        return false;
    if (photoWorkflow.hostMask != nullptr)
    {
        // The mask already has the source's size; a copy keeps the host's
        // for the fifth plane.
        SxOwned<SxImageAlphaByte> maskCopy(photoWorkflow.hostMask->clone());
        if (maskCopy == nullptr)
            return false;
        blendResultWithHostMask(result, *photoWorkflow.sourceImage, *maskCopy);
    }
    // The profile conversion follows the blend because the source was converted to sRGB on
    // loading; both images must be in the same colours when they are mixed.
    srgbToHostProfile(&result);
    static const SxImageAlphaByte noMask;
    return HostImageConversion::writeHostRows(hostFields, result, photoWorkflow.hostMask != nullptr ? *photoWorkflow.hostMask : noMask,
                                              hostResultRows);
}

bool GenericAppComponent::writeHandOffResult(const SxImageRgbaBytes& result, juce::String& failure)
{
    SxOwned<SxImageRgbaBytes> copy(result.clone());
    if (copy == nullptr || ! convertResultForHost(*copy))
    {
        failure = "The result does not fit the host's image.";
        return false;
    }
    copy.reset();

    // EffectName is stored with the settings because it is the key replayHostAction looks up to
    // find the effect again.
    SxPropertySet settings;
    if (auto* effect = layerStack != nullptr ? layerStack->firstEffectLayer() : nullptr)
    {
        effect->saveSettings(settings, false);
        settings.setString("EffectName", effect->getEffectName());
    }

    HandOffResultRecord record;
    record.applicationName = runningApplicationName(getProductName());
    record.settingsText = handOffSettingsText(settings);
    record.rows = std::move(hostResultRows);
    hostResultRows = {};

    if (exchangeFileOpens(exchangeImagePath))
        juce::File(exchangeDataPath).deleteFile();
    juce::File(exchangeDataPath).deleteFile();
    // No completion file exists while the image is being written, so an old signal cannot be taken
    // for the new result.
    if (! record.writeTo(juce::File(exchangeImagePath)))
    {
        failure = "The result could not be written for the host.";
        return false;
    }
    if (! writeCompletionSignal(exchangeDataPath))
    {
        // A signal that was only partly written is removed, so the host does not find one for a
        // hand-off reported as failed.
        juce::File(exchangeDataPath).deleteFile();
        failure = "The host could not be told that the result is ready.";
        return false;
    }
    return true;
}

// A replay has nobody at the window to read a message, so the reason goes to stderr, the exit code
// reports the failure and the application quits. In an edit the user sees the message and the
// application stays open to try again.
void GenericAppComponent::handOffFailed(const juce::String& failure)
{
    photoWorkflow.lastSaveFailure = failure;
    if (replaying)
    {
        std::fprintf(stderr, "%s\n", failure.toRawUTF8());
        std::fflush(stderr);
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->setApplicationReturnValue(HandOffExit::handBackFailed);
        quitRequested = true;
        quitRunningApplication();
        return;
    }
    showImageFileProblem("Apply Failed", failure);
}

// Renders at full size, writes the record and quits with return value 0. If either step fails,
// handOffFailed takes over and lastSaveWrote is not set here.
void GenericAppComponent::handOffResultToHost()
{
    stopPresetThumbnailThread();
    SxOwned<SxImageRgbaBytes> result(renderFullResolution());
    if (result == nullptr)
    {
        handOffFailed("The image could not be rendered at full size.");
        return;
    }
    juce::String failure;
    if (! writeHandOffResult(*result, failure))
    {
        handOffFailed(failure);
        return;
    }
    photoWorkflow.lastSaveWrote = true;
    quitRequested = true;
    // The return value is set before the quit is requested, so that the process ends with it.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->setApplicationReturnValue(0);
    quitRunningApplication();
}
