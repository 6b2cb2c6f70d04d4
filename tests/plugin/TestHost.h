#pragma once

// A filter host of our own: loads the filter library with
// dlopen, holds a document and drives the library through its selectors as
// such a host would. Serves the tests as a library and plugin_test_host as a
// command-line program.

#include "HostInterface.h"

#include <cstdint>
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
    std::optional<HostRect16> pendingOutRect;
    int16_t pendingOutLo = 0, pendingOutHi = 0;
};

bool isEmptyRect(const HostRect16& rect);
