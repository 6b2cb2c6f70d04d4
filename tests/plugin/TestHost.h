#pragma once

// A filter host of our own: loads the filter library with
// dlopen, holds a document and drives the library through its selectors as
// such a host would. Serves the tests as a library and plugin_test_host as a
// command-line program.

#include "HostInterface.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PluginLibrary
{
public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isLoaded() const { return main != nullptr && dialogProc != nullptr; }
    const std::string& error() const { return loadError; }

    PluginMainProc main = nullptr;
    PluginDialogProc dialogProc = nullptr;

private:
    void* handle = nullptr;
    std::string loadError;
};

struct TestSelection
{
    HostRect16 filterRect {};
    int32_t maskRowBytes = 0;
    std::vector<uint8_t> mask; // rows of maskRowBytes bytes covering filterRect
};

struct TestDocument
{
    int16_t width = 0;
    int16_t height = 0;
    int16_t imageMode = hostImageModeRgb;
    int16_t planes = 3;
    int32_t rowPadding = 0; // extra bytes the host adds to each row it hands out
    std::vector<uint8_t> pixels; // tight rows: width × planes × sample size bytes
    std::optional<TestSelection> selection;
    std::vector<uint8_t> profile;

    // A document whose samples count up from 1.
    static TestDocument counting(int16_t width, int16_t height, int16_t imageMode, int16_t planes);

    int32_t sampleSize() const;
    int64_t tightRowBytes() const;
};

struct HandleCounters
{
    int newCalls = 0;
    int disposeCalls = 0;
    int lockCalls = 0;
    int unlockCalls = 0;
    int sizeCalls = 0;
    int liveHandles = 0;
    bool failAllocation = false;
};

struct CallbackCounts
{
    int abort = 0;
    int progress = 0;
    int advanceState = 0;
    int displayPixels = 0;

    int total() const { return abort + progress + advanceState + displayPixels; }
};

// Which of the record's four callbacks the host offers.
struct OfferedCallbacks
{
    bool abort = true;
    bool progress = true;
    bool advanceState = true;
    bool displayPixels = true;
};

// How the host offers its descriptor suites; a complete host by default.
struct DescriptorSuiteOptions
{
    bool offered = true;
    int16_t parametersVersion = 0;
    int16_t readVersion = 0;
    int16_t writeVersion = 0;
    int16_t readCount = readDescriptorProcsFullCount;
    int16_t writeCount = writeDescriptorProcsFullCount;
    int missingReadFurther = -1;  // index of a further read procedure left out
    int missingWriteFurther = -1;
    bool missingGetText = false;
    bool missingPutText = false;
};

// One in-memory descriptor: its keys and text values in order.
using DescriptorEntries = std::vector<std::pair<DescriptorKey, std::string>>;

// How the host answers image requests.
struct ImageRequestPolicy
{
    std::optional<int16_t> refuseAbovePlanes; // refuse a request for more planes
    bool refuseEveryRequest = false;
    HostResult refusalCode = -1;
};

class TestHost
{
public:
    TestHost(PluginMainProc entry, TestDocument document);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // One call with a filter record; the result is preset as a host does.
    int16_t call(int16_t selector, int16_t presetResult = 77);
    int16_t callAbout(int16_t presetResult = 77);

    // A filter run: 1, 2, 3, then 4 while the rectangles are not empty, then 5.
    std::vector<std::pair<int16_t, int16_t>> runFilter();

    // Fills the record for a new run from the document (rectangles empty).
    void prepareRecord();

    FilterRecord& record() { return filterRecord; }
    intptr_t& dataSlot() { return slot; }
    HandleCounters& handles() { return handleCounters; }
    const CallbackCounts& callbackCounts() const { return callbacks; }
    OfferedCallbacks offered;
    TestDocument& document() { return doc; }

    // The memory of a handle this host gave out.
    void* handleMemory(intptr_t handle) const;

    // Descriptor suites, playInfo and recordInfo, kept across runs.
    DescriptorSuiteOptions descriptorOptions;
    DescriptorParameters& descriptorParameters() { return descriptorParams; }
    // Replaces the host's descriptor with a new one holding these entries.
    void setDescriptor(const DescriptorEntries& entries);
    // The entries of the descriptor the parameters now hold; none without one.
    std::optional<DescriptorEntries> currentDescriptor() const;
    int descriptorDisposals() const { return disposedDescriptors; }
    int liveDescriptors() const { return int(descriptors.size()); }

    ImageRequestPolicy requests;
    HostWindowId hostWindow = 0;

    // The record as each advanceState call saw it.
    const std::vector<FilterRecord>& advanceStateLog() const { return advanceLog; }

    static constexpr HostResult requestRefused = -1;
    static constexpr int continueLimit = 1000;

private:
    static TestHost* active;
    static HostHandle newHandle(int32_t size);
    static void disposeHandle(HostHandle handle);
    static void* lockHandle(HostHandle handle, uint8_t moveHigh);
    static void unlockHandle(HostHandle handle);
    static int32_t handleSize(HostHandle handle);
    static uint8_t abortProc();
    static void progressProc(int32_t done, int32_t total);
    static HostResult advanceStateProc();
    static HostResult displayPixelsProc(const void*, const HostRect16*, int32_t, int32_t, void*);

    HostResult advanceState();
    bool refusesRequest() const;
    void fillDescriptorSuites();

    static DescriptorReader openReader(HostHandle descriptor, const DescriptorKey* keys);
    static HostResult closeReader(DescriptorReader reader);
    static uint8_t nextKey(DescriptorReader reader, DescriptorKey* key, DescriptorValueType* type, int32_t* flags);
    static HostResult getText(DescriptorReader reader, HostHandle* text);
    static DescriptorWriter openWriter();
    static HostResult closeWriter(DescriptorWriter writer, HostHandle* descriptor);
    static HostResult putText(DescriptorWriter writer, DescriptorKey key, HostHandle text);
    static void furtherProc();
    HostHandle newDescriptor(const DescriptorEntries& entries);
    void commitOutput();
    bool handOutInput();
    void handOutOutput();
    void handOutMask();
    bool rectangleFits(const HostRect16& rect, int16_t loPlane, int16_t hiPlane) const;
    void copyOut(const HostRect16& rect, int16_t loPlane, int16_t hiPlane, std::vector<uint8_t>& buffer,
                 int32_t rowBytes) const;

    PluginMainProc pluginMain;
    TestDocument doc;
    FilterRecord filterRecord {};
    HostHandleProcs handleProcs {};
    intptr_t slot = 0;
    HandleCounters handleCounters;
    CallbackCounts callbacks;

    std::vector<uint8_t> inBuffer, outBuffer, maskBuffer;
    std::vector<FilterRecord> advanceLog;
    DescriptorParameters descriptorParams {};
    ReadDescriptorProcs readProcs {};
    WriteDescriptorProcs writeProcs {};
    std::map<HostHandle, DescriptorEntries> descriptors;
    int disposedDescriptors = 0;
    std::optional<HostRect16> pendingOutRect;
    int16_t pendingOutLo = 0, pendingOutHi = 0;
};

bool isEmptyRect(const HostRect16& rect);
