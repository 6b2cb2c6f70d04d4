/*
 * Lists the programs in one folder that an image can be sent to, and sends it by writing a PNG and
 * starting the chosen program with its path. sendToApp leads the send: it takes the name, pixels
 * and resolution from the owner, lets a SaveFileActivityWindow run until there is a file or a
 * failure reason, then starts the program. The constructor starts a search thread, so the program
 * list and its icons are guarded by listLock. The two arrays run in parallel, and an item id is
 * firstItemId plus the index into them.
 */
#include "online/SxProShareSendToAppController.h"

#include "core/SxImageBridges.h"
#include "core/SxImageFileFormat.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPngImageFormat.h"
#include "core/SxSmartPtr.h"
#include "online/FindKorvalinAppsThread.h"
#include "online/SaveFileActivityWindow.h"
#include "platform/AtomicFileWriter.h"
#include "platform/KnownFolders.h"
#include "platform/ProcessServices.h"
#include "ui/kit/SxFrame.h"

#include <cstdio>

namespace
{
    constexpr juce::int64 maxIconFileBytes = 1024 * 1024;
    constexpr int maxIconSide = 512;

    // A program the search offers: not a link, and one the send can start.
    bool isProgramFile(const juce::File& file)
    {
        return ! file.isSymbolicLink() && ProcessServices::isExecutableFile(file);
    }

    // The icon file is named after the whole program name: "Tool.exe" uses "Tool.exe.png" beside
    // it. Each failure gives a null image, so the program is still listed, without an icon.
    juce::Image loadIcon(const juce::File& program)
    {
        const auto file = program.getSiblingFile(program.getFileName() + ".png");
        // The file size is tested before the file is read; the side length is known only after
        // decoding and is tested below.
        if (! file.existsAsFile() || file.isSymbolicLink() || file.getSize() > maxIconFileBytes)
            return {};
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData(bytes))
            return {};
        SxOwned<SxImageRgbaBytes> raster(loadImageFromMemory(bytes.getData(), bytes.getSize()));
        if (raster == nullptr || raster->width > maxIconSide || raster->height > maxIconSide)
            return {};
        return toJuceImage(*raster);
    }
}

SxProShareSendToAppController::SxProShareSendToAppController(SxSendToAppOwner* frame)
    : SxComponent("SxProShareSendToAppController"), owner(frame)
{
    searchThread = std::make_unique<FindKorvalinAppsThread>(*this);
    searchThread->startThread();
}

SxProShareSendToAppController::~SxProShareSendToAppController()
{
    owner = nullptr;
    // Done while the list and its lock still exist, because the thread was given a reference to
    // this object.
    searchThread.reset();
}

bool SxProShareSendToAppController::isSearching() const
{
    return searchThread != nullptr && searchThread->isThreadRunning();
}

juce::Array<juce::File> SxProShareSendToAppController::getFoundPrograms() const
{
    const juce::ScopedLock hold(listLock);
    // Returns a copy, so the caller can walk it without holding the lock.
    return foundPrograms;
}

void SxProShareSendToAppController::setFoundPrograms(const juce::Array<juce::File>& programs)
{
    const juce::ScopedLock hold(listLock);
    foundPrograms = programs;
    icons.clear();
    // One null icon per program keeps both arrays the same length, which the lookup by index
    // relies on.
    for (int i = 0; i < programs.size(); ++i)
        icons.add({});
}

// Does nothing when a list is already there. The folder is read and the icons are loaded without
// the lock, so readers of the list wait only for the final assignment.
void SxProShareSendToAppController::findApps()
{
    if (! getFoundPrograms().isEmpty())
        return;
    const auto folder = KnownFolders::programFiles().getChildFile(programsFolderName);
    if (! folder.isDirectory())
        return;

    // Canonical paths are compared so that the running program is left out even when its path is
    // spelled differently.
    const auto running = ProcessServices::canonicalPath(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
    juce::Array<juce::File> programs;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles,
                                                           juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        if (isProgramFile(file) && ProcessServices::canonicalPath(file) != running)
            programs.add(file);
    }
    // Sorting makes the item ids independent of the directory's order. The icons are loaded
    // afterwards, so they follow the same order.
    programs.sort();

    juce::Array<juce::Image> programIcons;
    for (const auto& program : programs)
        programIcons.add(loadIcon(program));

    const juce::ScopedLock hold(listLock);
    // Tested again under the lock, since setFoundPrograms may have filled the list during the
    // search; that list is kept.
    if (! foundPrograms.isEmpty())
        return;
    foundPrograms = programs;
    icons = programIcons;
}

juce::Image SxProShareSendToAppController::getAppIcon(const juce::File& program)
{
    const juce::ScopedLock hold(listLock);
    const auto index = foundPrograms.indexOf(program);
    // An unknown program has index -1 and gets a null image.
    return juce::isPositiveAndBelow(index, icons.size()) ? icons[index] : juce::Image();
}

// For "Scene" it tries Scene.png, then Scene(1).png and so on up to Scene(99999).png. When all are
// taken it returns an empty File, which the caller must test for.
juce::File SxProShareSendToAppController::nextFreeFile(const juce::File& folder, const juce::String& imageName)
{
    auto file = folder.getChildFile(imageName + ".png");
    for (int n = 1; file.exists() && n < 100000; ++n)
        file = folder.getChildFile(imageName + "(" + juce::String(n) + ").png");
    return file.exists() ? juce::File() : file;
}

juce::File SxProShareSendToAppController::saveImageForSending(const juce::String& imageName, const SxImageRgbaBytes& image,
                                                              juce::Point<float> dotsPerInch, juce::String& failureReason)
{
    const auto folder = KnownFolders::pictures().getChildFile(picturesFolderName);
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        failureReason = "The folder \"" + folder.getFullPathName() + "\" could not be made.";
        return {};
    }
    const auto target = nextFreeFile(folder, imageName);
    if (target == juce::File())
    {
        failureReason = "\"" + folder.getFullPathName() + "\" has no free name left for \"" + imageName + ".png\".";
        return {};
    }

    auto frameworkImage = toJuceImage(image);
    if (frameworkImage.isNull())
    {
        failureReason = "There is not enough memory to write \"" + target.getFileName() + "\".";
        return {};
    }
    // The PNG writer is handed only the image and a stream, so the resolution travels as
    // properties of the image.
    if (auto* properties = frameworkImage.getProperties())
    {
        properties->set(SxImageProperty::resolutionX, dotsPerInch.x);
        properties->set(SxImageProperty::resolutionY, dotsPerInch.y);
    }
    const bool written = AtomicFileWriter::write(
        target,
        [&frameworkImage](juce::OutputStream& output) {
            SxPngImageFormat png;
            return png.writeImageToStream(frameworkImage, output);
        },
        &failureReason);
    return written ? target : juce::File();
}

bool SxProShareSendToAppController::launchAppWithFile(const juce::File& file, const juce::File& program,
                                                      juce::String& failureReason)
{
    // A result of zero or less counts as a failed start. The written image is kept in that case,
    // and the message tells the user where it is.
    const bool started = ProcessServices::startProcess(program, { file.getFullPathName() }) > 0;
    std::fputs(started ? "Yohoo!\n" : "The process could not be started...\n", stdout);
    std::fflush(stdout);
    if (! started)
        failureReason = "\"" + program.getFileName() + "\" could not be started. The image is in \""
                        + file.getFullPathName() + "\".";
    return started;
}

bool SxProShareSendToAppController::sendToApp(int itemId)
{
    // Cleared first, so a send that is refused early does not show the file or failure of the one
    // before.
    lastWrittenFile = juce::File();
    lastFailure = {};
    // One copy of the list serves both the range check and the launch, so a change during the save
    // cannot make the index point to another program.
    const auto programs = getFoundPrograms();
    const int index = itemId - firstItemId;
    if (owner == nullptr || ! juce::isPositiveAndBelow(index, programs.size()))
        return false;
    lastSentIndex = index;

    const auto imageName = owner->getImageNameForSending();
    if (imageName.isEmpty())
        return false;
    SxOwned<SxImageRgbaBytes> result(owner->renderImageForSending());
    if (result == nullptr)
    {
        // Only the owner knows why the rendering gave nothing, so the text comes from there.
        lastFailure = owner->describeRenderFailureForSending();
        return false;
    }
    const auto dotsPerInch = owner->getResolutionForSending();

    owner->showSendingIndicator();
    auto* frame = getRegisteredFrame();
    if (frame != nullptr)
        frame->enterPanelModalState(this, true);
    // Declared outside the block because the window ends with it; the pixels it was given are
    // released only after that.
    juce::File written;
    juce::String writeFailure;
    {
        SaveFileActivityWindow window(*this, imageName, *result, dotsPerInch);
        window.runWithOverlay(juce::Thread::Priority::normal);
        written = window.getWrittenFile();
        writeFailure = window.getFailureReason();
    }
    // The full-size result lives only as long as one send.
    result.reset();
    // The owner and the registered frame are checked again here, as they may have changed while
    // the window ran.
    if (owner != nullptr)
        owner->hideSendingIndicator();
    if (frame != nullptr && getRegisteredFrame() == frame)
        frame->exitPanelModalState(this);

    lastWrittenFile = written;
    if (written == juce::File())
    {
        lastFailure = writeFailure.isNotEmpty() ? writeFailure : "The image could not be written.";
        return false;
    }
    // A failed start still leaves lastWrittenFile set, since the image itself was saved.
    return launchAppWithFile(written, programs[index], lastFailure);
}
