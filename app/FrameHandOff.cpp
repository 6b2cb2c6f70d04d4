/*
 * Takes a photo from a host program through exchange files and hands the rendered result back the
 * same way. detectHost settles the host kind and buildHandOffPaths points the paths at the home
 * folder; loadHostImage then reads the header alone first and the whole record later. The full
 * read leaves the host fields, profile, source image and mask behind, and the way out needs them
 * to bring the result into the host's layout. A recorded action length other than 0 turns the load
 * into a replay, which applies stored settings and saves without asking anyone. Without a host,
 * the loading and converting steps do nothing.
 */
#include "FrameHandOff.h"

#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "GenericApplication.h"
#include "HostImageConversion.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/HostProcess.h"
#include "platform/KnownFolders.h"
#include "ui/kit/SxAlertComponent.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
    // A signal handler may only call async-signal-safe functions. _exit is one and exit is not; it
    // ends the process without destructors, exit handlers or a flush of the stdio buffers.
    extern "C" void endOnHostCancel(int) { ::_exit(HandOffExit::cancelled); }

    // The plug-in's Cancel sends SIGTERM; the process ends with no result.
    void installHostCancelHandler()
    {
        // The empty braces zero the whole struct, so sa_flags holds no stray options.
        struct sigaction action {};
        action.sa_handler = endOnHostCancel;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
    }

    // Opening "r+b" is also the test that the file is there.
    bool exchangeFileOpens(const juce::String& path)
    {
        // This mode also asks for write access and neither creates nor truncates, so a file that
        // is there but read-only fails the test too.
        FILE* file = std::fopen(path.toRawUTF8(), "r+b");
        if (file == nullptr)
            return false;
        std::fclose(file);
        return true;
    }

    // True only when the write, the flush and the close all succeed, because buffered data can
    // still fail to reach the file as late as fclose.
    bool writeCompletionSignal(const juce::String& path)
    {
        FILE* file = std::fopen(path.toRawUTF8(), "w+b");
        if (file == nullptr)
            return false;
        bool wrote = writeHandOffInt(file, handOffCompletionValue);
        // The call stands before "&& wrote" so that it runs even after a failed step. The other
        // way round, a failed write would skip fclose and leave the file open.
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

FrameHandOff::FrameHandOff(GenericAppComponent& owner)
    : frame(owner), calls { DeferredCall { [this] { frame.readHandOffImage(); } } }
{
}

FrameHandOff::~FrameHandOff() = default;

// --- Host detection ---

juce::String FrameHandOff::hostNameOfHostText(const juce::String& hostText)
{
    // lastIndexOfChar gives -1 for a missing separator, so with neither kind present the substring
    // starts at 0 and keeps the whole text.
    const int separator = juce::jmax(hostText.lastIndexOfChar('/'), hostText.lastIndexOfChar('\\'));
    auto name = hostText.substring(separator + 1);
    // Only the last extension goes, and folders are cut off before: "/Apps.d/Photo.exe" gives
    // "Photo", "a.b.exe" gives "a.b".
    const int dot = name.lastIndexOfChar('.');
    if (dot >= 0)
        name = name.substring(0, dot);
    return name;
}

// The first match wins, so the order counts: a path with "Adobe Photoshop Lightroom" in it holds
// both words and must give 4, which it would not if "photoshop" were tested first.
int FrameHandOff::hostKindForHostText(const juce::String& hostText)
{
    if (hostText.isEmpty())
        return 0;
    if (hostText.containsIgnoreCase("lightroom"))
        return 4;
    if (hostText.containsIgnoreCase("photoshop"))
        return 2;
    if (hostText.containsIgnoreCase("paintShop"))
        return 9;
    // An exact, case-sensitive match on the last component alone: ".../MacOS/Photo" gives 10,
    // while "Photos" falls through to the next test.
    if (hostNameOfHostText(hostText) == "Photo")
        return 10;
    if (hostText.containsIgnoreCase("Affinity"))
        return 10;
    return 0;
}

int FrameHandOff::detectHostKind(const juce::StringArray& rawArguments, const juce::String& parentPath)
{
    // With the marker, the first argument alone names the host and parentPath is ignored. A
    // StringArray gives an empty string for an index out of range, which ends as 0.
    if (HostProcess::hasPluginLaunchMarker(rawArguments))
        return hostKindForHostText(rawArguments[0]);
    // An unreadable parent gives no host: the arguments are never taken for
    // the host's name.
    return hostKindForHostText(parentPath);
}

void FrameHandOff::detectHost()
{
    const auto rawArguments = juce::JUCEApplicationBase::getCommandLineParameterArray();
    juce::String parentPath;
    // The parent is looked up only without the marker, as detectHostKind would not use its path
    // otherwise.
    if (! HostProcess::hasPluginLaunchMarker(rawArguments))
    {
        HostProcess::printProcessIds();
        parentPath = HostProcess::parentProcessPath();
    }
    hostKind = hostKindFromNumber(detectHostKind(rawArguments, parentPath));
}

// --- Host hand-off: exchange files in, result out ---

void FrameHandOff::buildHandOffPaths()
{
    // Without a host the paths keep their start values and start-up is spared the half-second wait
    // below, which blocks the calling thread.
    if (! isHost(HostKind::anyHost))
        return;

    // Gives the plug-in time to finish writing its files. They lie in the
    // user's home folder.
    juce::Thread::sleep(500);
    const auto home = KnownFolders::userHome();
    exchangeImagePath = home.getChildFile(".KorvImg.dat").getFullPathName();
    exchangeFlagPath = home.getChildFile(".KorvFlag.dat").getFullPathName();
    exchangeDataPath = home.getChildFile(".KorvData.dat").getFullPathName();
    exchangeActionPath = home.getChildFile(".KorvActionData.dat").getFullPathName();
}

void FrameHandOff::startAfterInitialise()
{
    if (! isHost(HostKind::anyHost))
        return;

    if (isExchangeHost())
    {
        if (! loadHostImage(exchangeImagePath, true))
            frame.endProcessForHost(HandOffExit::noResult);
        // Needs the host word that the header read has just stored; a word that names no group
        // opens group 0.
        frame.selectGroupByName(hostWord, 0, true);
    }
    // Started for every host kind. For one that is no exchange host, readHandOffImage skips the
    // load and only fits the document into the window.
    calls.readHostImage.start(325);
}

void FrameHandOff::readHandOffHeader()
{
    if (! isExchangeHost())
        return;
    // Installed before the files are touched, so that a cancel during the read already ends with
    // the cancelled exit code.
    installHostCancelHandler();
    if (! exchangeFileOpens(exchangeFlagPath) || ! loadHostImage(exchangeImagePath, true))
        frame.endProcessForHost(HandOffExit::noResult);
}

void FrameHandOff::readHandOffImage()
{
    if (! isHost(HostKind::anyHost))
        return;
    if (isExchangeHost() && ! loadHostImage(exchangeImagePath, false))
    {
        frame.endProcessForHost(HandOffExit::noResult);
        // A frame may override the process end and come back from it, so the method must stop here
        // itself.
        return;
    }
    if (hostActionLength == 0)
        if (auto* document = frame.getCanvas().getDocument())
            document->fitInWindow(false);
}

// Everything that can fail works on locals first, and the members and the workflow are changed
// only after the last test. A header read stores just the host word and the action length.
bool FrameHandOff::loadHostImage(const juce::String& path, bool headerOnly)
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
        // Closed before the outcome is looked at, so no return below leaves the file open.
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

    SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(record.fields.width(), record.fields.height()));
    if (! mask->isValid())
        return false;
    // Cleared before readHostRows gets it, so the mask never starts from leftover memory.
    mask->clear();
    SxOwned<SxImageRgbaBytes> image(
        HostImageConversion::readHostRows(record.fields, record.imageRows.data(), *mask));
    if (image == nullptr)
        return false;
    record.imageRows = {};
    // Without a selection in the record the mask stays as the row conversion left it.
    if (record.fields.hasMask == 1 && ! record.maskRows.empty())
        HostImageConversion::placeHostSelection(record.fields, record.maskRows, *mask);

    // No step below this point returns false. The running render is finished before the images are
    // swapped.
    frame.photoWorkflow.finishRunningRender();
    hostWord = record.hostWord;
    hostActionLength = record.actionLength;
    hostFields = record.fields;
    hostProfile = std::move(record.profile);
    auto& workflow = frame.photoWorkflow;
    // The working-size images belong to the old source image, so they go before the new one moves
    // in.
    workflow.hostMaskAtWorkingSize.reset();
    workflow.workingImage.reset();
    workflow.hostMask = std::move(mask);
    workflow.sourceImage = std::move(image);
    // Uses hostProfile, so it must follow the move of the record's profile above.
    frame.hostProfileToSrgb(workflow.sourceImage.get());

    // The plug-in's record is consumed: a quit without Apply leaves no image.
    juce::File(path).deleteFile();
    frame.applyHostImage();
    return true;
}

// The last argument of convertWithProfile picks the direction: true goes from the host's profile
// to sRGB, false goes back in srgbToHostProfile.
void FrameHandOff::hostProfileToSrgb(SxImageRgbaBytes* image)
{
    if (isHost(HostKind::anyHost) && image != nullptr)
        HostImageConversion::convertWithProfile(*image, hostProfile, true);
}

void FrameHandOff::srgbToHostProfile(SxImageRgbaBytes* image)
{
    if (isHost(HostKind::anyHost) && image != nullptr)
        HostImageConversion::convertWithProfile(*image, hostProfile, false);
}

void FrameHandOff::blendResultWithHostMask(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                           const SxImageAlphaByte& mask)
{
    if (! isHost(HostKind::anyHost))
        return;
    result.compositeOverMasked(source, mask);
    result.multiplyAlphaBy(source);
}

void FrameHandOff::applyHostImage()
{
    // Set before the reset, because the flag is what keeps preview renders from starting while the
    // new image is set up.
    replaying = hostActionLength != 0;
    frame.resetForNewImage(true);
    frame.afterImageShown();
    if (replaying)
        replayHostAction();
}

SxPropertySet FrameHandOff::readReplaySettings()
{
    const juce::File file(exchangeActionPath);
    // This parse is only a test and its result is dropped; the frame's loader reads the file
    // again.
    if (file.existsAsFile() && juce::XmlDocument::parse(file) != nullptr)
        return frame.loadPropertySetFile(file);

    // A host replaying an action waits for the result and has no one to ask:
    // the effect runs with its start values.
    const char* const problem = file.existsAsFile() ? "are not XML" : "are missing";
    std::fprintf(stderr, "The recorded settings in %s %s: the effect is applied with its start values.\n",
                 file.getFullPathName().toRawUTF8(), problem);
    std::fflush(stderr);
    return {};
}

int FrameHandOff::replayEffectIndex(const juce::String& effectName) const
{
    const auto& effectGroups = frame.getEffectGroups();
    // There may be no group at all, so 0 does not promise that an effect stands at that index.
    // Names are compared exactly: among "A", "B", "C", "B" gives 1 and "X" gives 0.
    if (! juce::isPositiveAndBelow(effectGroups.currentGroup, effectGroups.groups.size()))
        return 0;
    const auto& effects = effectGroups.groups[effectGroups.currentGroup]->effects;
    for (int index = 0; index < effects.size(); ++index)
        if (effects[index] != nullptr && effects[index]->getEffectName() == effectName)
            return index;
    return 0;
}

void FrameHandOff::replayHostAction()
{
    // The host waits behind its dialog for the result whatever the settings
    // name: settings of no effect of ours go to the first effect, which takes
    // the keys it knows and starts the others from their start values.
    frame.selectGroupByName(hostWord, 0, true);
    const auto settings = readReplaySettings();
    // The group had to be chosen first, since the name is looked up in the current group only. The
    // switch in turn precedes loadSettings, which goes to the effect then on the stack.
    frame.switchEffect(replayEffectIndex(settings.getValue("EffectName", {})), false);
    if (auto* effect = frame.layerStack != nullptr ? frame.layerStack->firstEffectLayer() : nullptr)
        effect->loadSettings(settings, false);
    // The result must not wait for the window.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<GenericAppComponent>(&frame)] {
        // This runs from a later message, when the frame may be gone; the SafePointer is null then
        // and nothing is saved.
        if (safe != nullptr)
            safe->saveImage();
    });
}

bool FrameHandOff::convertResultForHost(SxImageRgbaBytes& result)
{
    // Emptied first, so that a failed conversion leaves no rows of an earlier result behind.
    hostResultRows = {};
    const auto& workflow = frame.photoWorkflow;
    if (! isHost(HostKind::anyHost) || workflow.sourceImage == nullptr || result.width != workflow.sourceImage->width
        || result.height != workflow.sourceImage->height)
        return false;
    if (workflow.hostMask != nullptr)
    {
        // The mask already has the source's size; a copy keeps the host's
        // for the fifth plane.
        SxOwned<SxImageAlphaByte> maskCopy(workflow.hostMask->clone());
        if (maskCopy == nullptr)
            return false;
        blendResultWithHostMask(result, *workflow.sourceImage, *maskCopy);
    }
    // Comes after the blend because the source was converted to sRGB on loading; blending later
    // would mix pixels of two colour spaces.
    frame.srgbToHostProfile(&result);
    // The row writer takes the mask by reference, so this empty one is passed when the host gave
    // none.
    static const SxImageAlphaByte noMask;
    return HostImageConversion::writeHostRows(hostFields, result,
                                              workflow.hostMask != nullptr ? *workflow.hostMask : noMask,
                                              hostResultRows);
}

bool FrameHandOff::writeHandOffResult(const SxImageRgbaBytes& result, juce::String& failure)
{
    // The blend and the profile conversion change pixels in place, so they work on a copy of the
    // caller's image.
    SxOwned<SxImageRgbaBytes> copy(result.clone());
    if (copy == nullptr || ! convertResultForHost(*copy))
    {
        failure = "The result does not fit the host's image.";
        return false;
    }
    // The converted rows are in hostResultRows by now, so the full-size copy can go before the
    // record is built.
    copy.reset();

    SxPropertySet settings;
    if (auto* effect = frame.layerStack != nullptr ? frame.layerStack->firstEffectLayer() : nullptr)
    {
        effect->saveSettings(settings, false);
        // The key that replayHostAction looks up to find the effect again.
        settings.setString("EffectName", effect->getEffectName());
    }

    HandOffResultRecord record;
    record.applicationName = runningApplicationName(frame.getProfile().productName);
    record.settingsText = handOffSettingsText(settings);
    record.rows = std::move(hostResultRows);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    hostResultRows = {};

    if (exchangeFileOpens(exchangeImagePath))
        juce::File(exchangeDataPath).deleteFile();
    // The signal file has to be gone while the image file is written, or a leftover one could
    // announce a result that is not complete.
    juce::File(exchangeDataPath).deleteFile();
    if (! record.writeTo(juce::File(exchangeImagePath)))
    {
        failure = "The result could not be written for the host.";
        return false;
    }
    // Written last, after the whole record is in place.
    if (! writeCompletionSignal(exchangeDataPath))
    {
        // A partly written signal must not stay behind and pass for a finished hand-off.
        juce::File(exchangeDataPath).deleteFile();
        failure = "The host could not be told that the result is ready.";
        return false;
    }
    return true;
}

void FrameHandOff::handOffFailed(const juce::String& failure)
{
    frame.photoWorkflow.lastSaveFailure = failure;
    // A replay has nobody to answer an alert, so the reason goes to stderr and the exit code.
    // Otherwise the program keeps running and shows the problem.
    if (replaying)
    {
        std::fprintf(stderr, "%s\n", failure.toRawUTF8());
        std::fflush(stderr);
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->setApplicationReturnValue(HandOffExit::handBackFailed);
        frame.quitRequested = true;
        quitRunningApplication();
        return;
    }
    frame.showImageFileProblem("Apply Failed", failure);
}

void FrameHandOff::handOffResultToHost()
{
    frame.presets.stopPresetThumbnailThread();
    SxOwned<SxImageRgbaBytes> result(frame.renderFullResolution());
    if (result == nullptr)
    {
        handOffFailed(frame.photoWorkflow.describeFullSizeRenderFailure());
        return;
    }
    juce::String failure;
    if (! writeHandOffResult(*result, failure))
    {
        handOffFailed(failure);
        return;
    }
    frame.photoWorkflow.lastSaveWrote = true;
    frame.quitRequested = true;
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->setApplicationReturnValue(0);
    quitRunningApplication();
}

void FrameHandOff::endProcessForHost(int exitCode) { HostProcess::endProcessNow(exitCode); }

// --- Quit while a host waits ---

bool FrameHandOff::askQuitOrApply()
{
    // One question at a time. An alert that was answered stays slid out of
    // view; unless its Quit is still on its way, a new request replaces it.
    for (auto* child : frame.getChildren())
        if (auto* shown = dynamic_cast<SxPluginAlertComponent*>(child))
        {
            if (shown->getName() != "pluginQuitAlert")
                continue;
            // An alert still open, or one whose Quit is pending, stays: deleting it would lose the
            // answer on its way.
            if (shown->isCurrentlyModal(false) || shown->getCalls().tellQuit.isPending())
                return false;
            // Deleting a child changes the list this loop walks, so the break must follow at once.
            delete shown;
            break;
        }
    // The pointer is not kept; the next request finds the alert by its name among the frame's
    // children.
    new SxPluginAlertComponent("pluginQuitAlert", "Quit or Apply?",
                               "Plugin is active, would you like to Quit or Apply?", &frame);
    return false;
}
