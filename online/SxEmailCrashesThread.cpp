/*
 * Sends one crash dump in a single POST on its own thread. run builds the request, publishes its
 * stack-based stream through the request pointer, connects, drains a bounded part of the answer
 * and sets delivered. The destructor may cancel from another thread, so requestLock guards the
 * pointer, and run clears it before the stream is destroyed.
 */
#include "online/SxEmailCrashesThread.h"

#include "core/SxPublisherRequest.h"
#include "core/SxSystemInfo.h"
#include "core/SxUtilities.h"

namespace
{
    const char* const uploadPath = "/style/js/emailcrashvtwo.php";
    constexpr int answerChunkBytes = 4096;
}

SxEmailCrashesThread::SxEmailCrashesThread(const juce::File& dumpFile, const juce::String& product,
                                           const SxPublisherServer& publisher)
    : juce::Thread("crash report upload"), dump(dumpFile), productName(product), server(publisher)
{
}

SxEmailCrashesThread::~SxEmailCrashesThread()
{
    // The flag is set before cancelling: run either sees it under the lock and leaves, or has
    // already published the stream, which cancelRequest then stops. Without that order the wait
    // below could last for the whole upload.
    signalThreadShouldExit();
    cancelRequest();
    stopThread(-1);
}

juce::String SxEmailCrashesThread::makeSystemText()
{
    const juce::StringArray lines {
        "App Architecture : x64",
        "CPU Vendor : " + juce::SystemStats::getCpuVendor(),
        "CPU Speed : " + juce::String(juce::SystemStats::getCpuSpeedInMegahertz()) + " mhz",
        "CPU Num of Cores/Threads : " + juce::String(juce::SystemStats::getNumCpus()),
        "Memory Size : " + juce::String(getInstalledRamMb()) + " mbs",
        "OS Name : " + getSxOperatingSystemName(),
        juce::String("OS Architecture : ") + (juce::SystemStats::isOperatingSystem64Bit() ? "x64" : "x32"),
        "OS Type : " + juce::String((int) juce::SystemStats::getOperatingSystemType()),
    };
    return lines.joinIntoString("\r\n");
}

juce::URL SxEmailCrashesThread::makeUploadRequest() const
{
    const auto address = server.addressFor(uploadPath);
    if (address.isEmpty() || dump.isSymbolicLink() || ! dump.existsAsFile() || dump.getSize() > maxDumpBytes)
        return {};
    juce::MemoryBlock bytes;
    // Checks the bytes actually read, as the dump may have grown after the first size test.
    if (! dump.loadFileAsData(bytes) || (int64_t) bytes.getSize() > maxDumpBytes)
        return {};
    return address.withParameter("message", productName)
        .withParameter("filename", dump.getFileName())
        .withParameter("sysinfo", makeSystemText())
        .withDataToUpload("crashdump", dump.getFileName(), bytes, "text/plain");
}

void SxEmailCrashesThread::cancelRequest()
{
    // Held during cancel so that run cannot destroy the stream meanwhile.
    const juce::ScopedLock hold(requestLock);
    if (request != nullptr)
        request->cancel();
}

void SxEmailCrashesThread::run()
{
    const auto url = makeUploadRequest();
    if (url.isEmpty() || threadShouldExit())
        return;

    // The second argument makes this a POST.
    juce::WebInputStream stream(url, true);
    stream.withExtraHeaders(addPublisherRequestHeaders({}, true))
        .withConnectionTimeout(server.connectTimeoutMs)
        .withNumRedirectsToFollow(0);
    {
        const juce::ScopedLock hold(requestLock);
        if (threadShouldExit())
            return;
        request = &stream;
    }

    const auto startMs = juce::Time::getMillisecondCounter();
    bool ok = stream.connect(nullptr);
    const auto status = stream.getStatusCode();
    // Redirects are not followed, so an answer such as 302 counts as a failure.
    ok = ok && status >= 200 && status <= 299;
    if (ok)
    {
        // The answer says nothing we use; it is read within the bounds.
        char chunk[answerChunkBytes];
        size_t total = 0;
        // The limit is tested before a read, so total can reach 65536 + 4096 = 69632 bytes. The
        // time runs from before connect, and the unsigned subtraction stays right when the counter
        // wraps: from 4294967290 to 10 gives 16 ms.
        while (! threadShouldExit() && ! stream.isExhausted() && total <= maxAnswerBytes
               && juce::Time::getMillisecondCounter() - startMs < (juce::uint32) server.transferTimeoutMs)
        {
            const auto got = stream.read(chunk, (int) sizeof(chunk));
            if (got < 0 || stream.isError())
                break;
            total += (size_t) got;
        }
    }
    {
        const juce::ScopedLock hold(requestLock);
        request = nullptr;
    }
    // A cancelled upload does not count as delivered, even after a 2xx status.
    delivered = ok && ! threadShouldExit();
}
