#pragma once

#include "app/HandOffRecords.h"
#include "core/DeferredCall.h"
#include "ui/panels/HostKind.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class GenericAppComponent;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxPropertySet;

// The program the application works for and the hand-off with it: the host
// kind found at start-up, the exchange files the photo comes in and the
// result goes back through, the replay of a recorded host action, and the
// quit question while a host waits for the result.
//
// The frame's hooks of the hand-off forward here; the bodies call the frame's
// hooks in turn, so a frame that overrides one (the process end, the image
// apply) is heard on every road. Its deferred call stops when it goes.
class FrameHandOff
{
public:
    explicit FrameHandOff(GenericAppComponent& frame);
    ~FrameHandOff();

    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;

    // --- Host kinds ---
    // The stored host-kind number for the text naming the host: the parent
    // program's path, or the plug-in's launch marker. 0 when nothing matches.
    static int hostKindForHostText(const juce::String& hostText);
    // The text's last path component (after "/" or "\") without extension.
    static juce::String hostNameOfHostText(const juce::String& hostText);
    // Host detection from the raw arguments and the parent program's path
    // (empty when it cannot be read, which gives no host).
    static int detectHostKind(const juce::StringArray& rawArguments, const juce::String& parentPath);
    // The host kind of this process, from its arguments and its parent.
    void detectHost();
    bool isHost(HostKind kind) const noexcept { return hostKindMatches(hostKind, kind); }
    bool isExchangeHost() const noexcept { return isExchangeHostKind(hostKind); }

    // --- The photo in ---
    void buildHandOffPaths();
    void readHandOffHeader();
    // Post-initialise with a host: the header again, the host word's effect
    // group, and the image read 325 ms later.
    void startAfterInitialise();
    void readHandOffImage();
    // Reads the exchange image file: with headerOnly the host word and the
    // action length, otherwise the whole record, which becomes the source
    // image and the host mask (the file is deleted). False for a record that
    // cannot be used; nothing of the document changes then.
    bool loadHostImage(const juce::String& path, bool headerOnly);
    void hostProfileToSrgb(SxImageRgbaBytes* image);
    void srgbToHostProfile(SxImageRgbaBytes* image);
    void applyHostImage();

    // --- The result out ---
    // The hand-back's blend: the source shows where the mask protects it,
    // and the result's alpha is scaled by the source's.
    void blendResultWithHostMask(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                 const SxImageAlphaByte& mask);
    // The full-size result in the host's mode and layout, into the result
    // rows; false when its size is not the host's image rectangle.
    bool convertResultForHost(SxImageRgbaBytes& result);
    // The result converted and written into the exchange files with the
    // completion signal; false, with failure telling why, when any step fails.
    bool writeHandOffResult(const SxImageRgbaBytes& result, juce::String& failure);
    // Renders at full size, hands the result back and quits; a failure is
    // shown (or, replaying, printed and the process ends with 1).
    void handOffResultToHost();
    // The immediate end of a hand-off that cannot go on (174: no result).
    static void endProcessForHost(int exitCode);

    // --- Quit ---
    // The host side of the quit request: the "Quit or Apply?" alert, one at
    // a time. Always false: the program keeps running until it is answered.
    bool askQuitOrApply();

    // --- The hand-off state ---
    HostKind hostKind = HostKind::none;
    // The host's word: names the effect group the hand-off opens.
    juce::String hostWord;
    // The length of a recorded host action being replayed; while not 0,
    // switching effects leaves the panel alone.
    int hostActionLength = 0;
    // While set no preview render starts (a replay, the "-r" batch).
    bool replaying = false;
    HostFilterFields hostFields;
    std::vector<uint8_t> hostProfile;
    std::vector<uint8_t> hostResultRows;
    juce::String exchangeImagePath { ".\\.KorvImg.dat" };
    juce::String exchangeFlagPath { ".\\.KorvFlag.dat" };
    juce::String exchangeDataPath { ".\\.KorvData.dat" };
    juce::String exchangeActionPath { ".\\.KorvActionData.dat" };

    struct Calls
    {
        DeferredCall readHostImage;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    // Applies the recorded settings and hands the result back at once.
    void replayHostAction();
    // The settings of ".KorvActionData.dat"; none (start values) when the
    // file is missing or not XML, which is said on stderr.
    SxPropertySet readReplaySettings();
    // The current group's effect of that name, else the first.
    int replayEffectIndex(const juce::String& effectName) const;
    void handOffFailed(const juce::String& failure);

    GenericAppComponent& frame;
    // Last, so that it stops before anything its handler uses goes.
    Calls calls;
};
