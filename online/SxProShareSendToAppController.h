#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FindKorvalinAppsThread;
class SxImageRgbaBytes;

// What sending an image asks of the frame.
class SxSendToAppOwner
{
public:
    // The opened image's file name without extension; empty without a photo.
    virtual juce::String getImageNameForSending() = 0;
    // The image at full size, the caller's to release; null when it fails.
    virtual SxImageRgbaBytes* renderImageForSending() = 0;
    // Why the last renderImageForSending gave null, in the user's words.
    virtual juce::String describeRenderFailureForSending() = 0;
    // The opened photo's resolution in dots per inch, written with the image.
    virtual juce::Point<float> getResolutionForSending() = 0;
    virtual void showSendingIndicator() = 0;
    virtual void hideSendingIndicator() = 0;

protected:
    ~SxSendToAppOwner() = default;
};

// Finds the publisher's other installed programs (regular files with an
// execute bit directly in "Korvalin Software" under the programs folder,
// sorted by name, the running program left out) and sends the current image
// to one of them: rendered at full size, written as
// "<Pictures>/Korvalin/<image name>.png" (or "<name>(n).png" when taken) with
// the photo's resolution, complete before the program is started with that
// path as its one argument, no shell involved. A send that fails says why
// (getLastFailure). Never shown; it is the modal component while a file is
// written.
class SxProShareSendToAppController : public SxComponent
{
public:
    static constexpr int firstItemId = 100;
    static constexpr const char* programsFolderName = "Korvalin Software";
    static constexpr const char* picturesFolderName = "Korvalin";

    // Starts the search.
    explicit SxProShareSendToAppController(SxSendToAppOwner* owner);
    ~SxProShareSendToAppController() override;

    // The search (search thread); nothing when programs were found already.
    virtual void findApps();
    // The icon of a found program ("<program>.png" beside it when it
    // decodes); a null image for any other file.
    virtual juce::Image getAppIcon(const juce::File& program);
    // Sends to the program numbered id - 100; ids outside the list, no owner
    // or no photo do nothing. Answers whether a program was started; when a
    // render, write or start failed, getLastFailure says which and why.
    virtual bool sendToApp(int itemId);
    virtual juce::String getPlatformNote() const { return {}; }

    // Worker thread: writes the PNG with the resolution (dots per inch) in
    // its pHYs chunk; File() when it fails (no partial file), with the reason.
    juce::File saveImageForSending(const juce::String& imageName, const SxImageRgbaBytes& image,
                                   juce::Point<float> dotsPerInch, juce::String& failureReason);
    // Starts the program with the file; prints whether it started and, when
    // it did not, sets the reason.
    bool launchAppWithFile(const juce::File& file, const juce::File& program, juce::String& failureReason);

    // Complete lists only: empty while the search runs.
    juce::Array<juce::File> getFoundPrograms() const;
    void setFoundPrograms(const juce::Array<juce::File>& programs);
    bool isSearching() const;
    // The index of the program last chosen by a valid id; -1 before.
    int getLastSentIndex() const noexcept { return lastSentIndex; }
    // The PNG file the last send wrote; File() when it wrote nothing.
    juce::File getLastWrittenFile() const { return lastWrittenFile; }
    // Why the last send started no program, in the user's words; empty after
    // a send that started one or that did nothing.
    juce::String getLastFailure() const { return lastFailure; }

    static juce::File nextFreeFile(const juce::File& folder, const juce::String& imageName);

private:
    SxSendToAppOwner* owner;
    mutable juce::CriticalSection listLock;
    juce::Array<juce::File> foundPrograms;
    juce::Array<juce::Image> icons;
    std::unique_ptr<FindKorvalinAppsThread> searchThread;
    int lastSentIndex = -1;
    juce::File lastWrittenFile;
    juce::String lastFailure;
};
