#pragma once

#include "core/SxPublisherServer.h"

#include <juce_core/juce_core.h>

#include <atomic>

// Uploads one crash dump to the publisher's web server: a multipart POST of
// "/style/js/emailcrashvtwo.php" with "message" (the product name),
// "filename", "sysinfo" (makeSystemText) and "crashdump" (the file's bytes as
// text/plain), in that order. The answer is read and dropped; a failure is
// not reported. A dump larger than maxDumpBytes is not sent, and links are
// never followed.
class SxEmailCrashesThread : public juce::Thread
{
public:
    SxEmailCrashesThread(const juce::File& dump, const juce::String& productName, const SxPublisherServer& server);
    // Cancels a running upload and waits for the thread's end.
    ~SxEmailCrashesThread() override;

    static constexpr int64_t maxDumpBytes = 64LL * 1024 * 1024;
    static constexpr size_t maxAnswerBytes = 64 * 1024;

    void run() override;

    // The request as it is sent; an empty URL while the online services are
    // off or the dump cannot be read within the bound.
    juce::URL makeUploadRequest() const;

    // Eight lines, each but the last ending in CR LF: architecture, CPU
    // vendor, speed, logical processors, memory, OS name, OS architecture
    // and OS type number.
    static juce::String makeSystemText();

    const juce::File& getDump() const noexcept { return dump; }
    // True once run has ended with an answer of 2xx.
    bool wasDelivered() const noexcept { return delivered.load(); }

private:
    void cancelRequest();

    const juce::File dump;
    const juce::String productName;
    const SxPublisherServer server;
    juce::CriticalSection requestLock;
    juce::WebInputStream* request = nullptr;
    std::atomic<bool> delivered { false };
};
