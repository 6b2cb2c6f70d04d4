/*
 * Plays the image host for the plugin: it owns the document, fills the filter record, calls the
 * entry point and serves the handle, pixel and descriptor callbacks. A run goes from prepareRecord
 * through the selectors, and in between the plugin calls advanceState to have its last output
 * stored and new buffers handed out. The callbacks are static and take no host argument, so they
 * reach the object through the shared pointer active, which must be set before the plugin is
 * called. Counters and a log of requests record what the plugin did, for the tests to compare.
 */
#include "TestHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace
{
    // A handle is the address of this block, and the bytes are a separate allocation, so the two
    // are freed together in disposeHandle.
    struct HandleBlock
    {
        int32_t size;
        void* bytes;
    };

    HandleBlock* blockOf(HostHandle handle) { return reinterpret_cast<HandleBlock*>(handle); }

    // Works on its own copy of the entries. next is the index nextKey will give out, so the entry
    // the plugin is looking at is next - 1.
    struct Reader
    {
        HostHandle descriptor;
        DescriptorEntries entries;
        size_t next = 0;
    };

    // Collects entries until closeWriter turns them into a descriptor.
    struct Writer
    {
        DescriptorEntries entries;
    };

    bool sameRect(const HostRect16& a, const HostRect16& b)
    {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    }
}

// A zero or negative height or width counts as empty, so a zeroed rectangle asks for nothing.
bool isEmptyRect(const HostRect16& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

PluginLibrary::PluginLibrary(const std::string& path)
{
    // RTLD_NOW reports unresolved functions here and not in the middle of a test. RTLD_LOCAL keeps
    // the library's symbols out of the lookup for libraries loaded later.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        loadError = dlerror();
        return;
    }
    main = reinterpret_cast<PluginMainProc>(dlsym(handle, "PluginMain"));
    dialogProc = reinterpret_cast<PluginDialogProc>(dlsym(handle, "PluginProc"));
    if (! isLoaded())
        loadError = "entry points missing";
}

PluginLibrary::~PluginLibrary()
{
    if (handle != nullptr)
        dlclose(handle);
}

TestDocument TestDocument::counting(int16_t width, int16_t height, int16_t imageMode, int16_t planes)
{
    TestDocument document;
    document.width = width;
    document.height = height;
    document.imageMode = imageMode;
    document.planes = planes;
    document.pixels.resize(size_t(document.tightRowBytes() * height));
    // Bytes count up from 1 and wrap, so index 254 holds 255 and index 255 holds 0. In a 5 by 2
    // document with 3 one-byte planes, the 30 bytes run from 1 to 30.
    for (size_t i = 0; i < document.pixels.size(); ++i)
        document.pixels[i] = uint8_t(i + 1);
    return document;
}

int32_t TestDocument::sampleSize() const
{
    return imageMode == hostImageModeGrey16 || imageMode == hostImageModeRgb16 ? 2 : 1;
}

// Widened before multiplying, as the product of the 16-bit sizes and the sample size can exceed 32
// bits. A row of 8 pixels with 3 one-byte planes takes 24 bytes.
int64_t TestDocument::tightRowBytes() const { return int64_t(width) * planes * sampleSize(); }

TestHost* TestHost::active = nullptr;

TestHost::TestHost(PluginMainProc entry, TestDocument document) : pluginMain(entry), doc(std::move(document))
{
    handleProcs = { 1, 5, &newHandle, &disposeHandle, &lockHandle, &unlockHandle, &handleSize };
    active = this;
    prepareRecord();
}

TestHost::~TestHost()
{
    // disposeHandle works on the active host, which may be another one by now.
    active = this;
    // disposeHandle erases the entry from the map, so the loop takes the first one anew each time
    // instead of iterating.
    while (! descriptors.empty())
        disposeHandle(descriptors.begin()->first);
    // A state block still in the slot at the end is released here, by the host.
    if (slot != 0)
        disposeHandle(reinterpret_cast<HostHandle>(slot));
    if (active == this)
        active = nullptr;
}

// Builds a fresh record from the document and the offered options, dropping what the plugin wrote
// into the old one. The data slot is not part of the record, so the state block lasts from run to
// run. Changes to the document's selection or to the options reach the plugin only after this
// call.
void TestHost::prepareRecord()
{
    FilterRecord& r = filterRecord;
    r = FilterRecord {};
    r.abortProc = offered.abort ? &abortProc : nullptr;
    r.progressProc = offered.progress ? &progressProc : nullptr;
    r.advanceState = offered.advanceState ? &advanceStateProc : nullptr;
    r.displayPixels = offered.displayPixels ? &displayPixelsProc : nullptr;
    r.imageSize = { doc.height, doc.width };
    r.planes = doc.planes;
    // Without a selection the filter rectangle is the whole document, given as top, left, bottom,
    // right.
    r.filterRect = doc.selection ? doc.selection->filterRect : HostRect16 { 0, 0, doc.height, doc.width };
    r.haveMask = doc.selection ? 1 : 0;
    r.imageMode = doc.imageMode;
    r.iCCprofileData = doc.profile.empty() ? nullptr : doc.profile.data();
    r.iCCprofileSize = int32_t(doc.profile.size());
    r.handleProcs = &handleProcs;
    r.platformData = hostWindow;
    fillDescriptorSuites();
    r.descriptorParameters = descriptorOptions.offered ? &descriptorParams : nullptr;
    advanceLog.clear();
    inBuffer.clear();
    outBuffer.clear();
    // Output handed out in an earlier run but never stored is dropped, so it cannot land in the
    // document now.
    pendingOutRect.reset();
}

int16_t TestHost::call(int16_t selector, int16_t presetResult)
{
    // Set again on each call, so that the callbacks find the right host when several exist.
    active = this;
    int16_t result = presetResult;
    pluginMain(selector, &filterRecord, &slot, &result);
    return result;
}

int16_t TestHost::callAbout(int16_t presetResult)
{
    active = this;
    // This selector gets an AboutRecord in place of the filter record, with the same slot and
    // result pointers.
    AboutRecord about { 0 };
    int16_t result = presetResult;
    pluginMain(pluginSelectorAbout, &about, &slot, &result);
    return result;
}

// Runs one filter from parameters to finish and returns each selector with its result, in call
// order.
std::vector<std::pair<int16_t, int16_t>> TestHost::runFilter()
{
    prepareRecord();
    std::vector<std::pair<int16_t, int16_t>> calls;
    auto run = [&](int16_t selector) {
        const int16_t result = call(selector, 0);
        calls.emplace_back(selector, result);
        return result;
    };
    // The first non-zero result ends the run without a finish call, and the failing call is the
    // last in the list.
    if (run(pluginSelectorParameters) != 0 || run(pluginSelectorPrepare) != 0 || run(pluginSelectorStart) != 0)
        return calls;
    // The limit ends the loop for a plugin that never empties its rectangles.
    for (int i = 0; i < continueLimit; ++i)
    {
        // Three empty rectangles mean the plugin asks for nothing more. This is checked before
        // each continue, so start alone can end the run.
        if (isEmptyRect(filterRecord.inRect) && isEmptyRect(filterRecord.outRect) && isEmptyRect(filterRecord.maskRect))
            break;
        if (run(pluginSelectorContinue) != 0)
            break;
    }
    // Stores the last buffer, which no further advanceState call would pick up. A failed continue
    // also comes here and still gets its finish call.
    commitOutput();
    run(pluginSelectorFinish);
    return calls;
}

// Looks into a handle without touching the counters, so a test can read the state block and still
// compare lock and unlock counts.
void* TestHost::handleMemory(intptr_t handle) const
{
    return handle == 0 ? nullptr : blockOf(reinterpret_cast<HostHandle>(handle))->bytes;
}

HostHandle TestHost::newHandle(int32_t size)
{
    // Counted before the failure check, so refused attempts show up too.
    ++active->handleCounters.newCalls;
    if (active->handleCounters.failAllocation || size < 0)
        return nullptr;
    auto* block = static_cast<HandleBlock*>(std::malloc(sizeof(HandleBlock)));
    // Zeroed, and at least one byte long, so a handle of size 0 still has memory to point to.
    void* bytes = std::calloc(1, size_t(std::max(size, 1)));
    if (block == nullptr || bytes == nullptr)
    {
        std::free(block);
        std::free(bytes);
        return nullptr;
    }
    *block = { size, bytes };
    ++active->handleCounters.liveHandles;
    return reinterpret_cast<HostHandle>(block);
}

void TestHost::disposeHandle(HostHandle handle)
{
    // A null handle is counted but otherwise ignored.
    ++active->handleCounters.disposeCalls;
    if (handle == nullptr)
        return;
    // Descriptors are ordinary handles that are also listed in this map, so a successful erase
    // tells that one was released.
    if (active->descriptors.erase(handle) != 0)
        ++active->disposedDescriptors;
    std::free(blockOf(handle)->bytes);
    std::free(blockOf(handle));
    --active->handleCounters.liveHandles;
}

void* TestHost::lockHandle(HostHandle handle, uint8_t)
{
    // Only counts: the memory never moves, and no nesting depth is kept.
    ++active->handleCounters.lockCalls;
    return handle == nullptr ? nullptr : blockOf(handle)->bytes;
}

void TestHost::unlockHandle(HostHandle) { ++active->handleCounters.unlockCalls; }

int32_t TestHost::handleSize(HostHandle handle)
{
    ++active->handleCounters.sizeCalls;
    return handle == nullptr ? 0 : blockOf(handle)->size;
}

uint8_t TestHost::abortProc()
{
    ++active->callbacks.abort;
    return 0;
}

void TestHost::progressProc(int32_t, int32_t) { ++active->callbacks.progress; }

HostResult TestHost::displayPixelsProc(const void*, const HostRect16*, int32_t, int32_t, void*)
{
    ++active->callbacks.displayPixels;
    return 0;
}

HostResult TestHost::advanceStateProc()
{
    ++active->callbacks.advanceState;
    return active->advanceState();
}

// Takes the output handed out on the previous call, then hands out what the
// rectangles ask for now.
bool TestHost::refusesRequest() const
{
    const FilterRecord& r = filterRecord;
    // A call that asks for no input cannot be refused, even with refuseEveryRequest set.
    if (isEmptyRect(r.inRect))
        return false;
    // Both plane bounds are inclusive: 0 to 2 asks for 3 planes and is refused when the limit is
    // 2.
    return requests.refuseEveryRequest
        || (requests.refuseAbovePlanes && r.inHiPlane - r.inLoPlane + 1 > *requests.refuseAbovePlanes);
}

HostResult TestHost::advanceState()
{
    // Logs the request as the plugin made it, before the buffers for this call are filled in.
    advanceLog.push_back(filterRecord);
    // Has to come before the new buffers: handOutOutput overwrites outBuffer, and input read now
    // should already contain the stored output. It also comes before the refusal check, so a
    // refused request does not lose earlier output.
    commitOutput();
    if (refusesRequest())
        return requests.refusalCode;
    // Input that does not fit the document fails the whole call, while output that does not fit
    // just leaves outData null.
    if (! handOutInput())
        return requestRefused;
    handOutOutput();
    handOutMask();
    return 0;
}

// Bottom and right are exclusive and the plane bounds inclusive: with width 8 and 3 planes, right
// may be 8 and hiPlane at most 2.
bool TestHost::rectangleFits(const HostRect16& rect, int16_t loPlane, int16_t hiPlane) const
{
    return rect.top >= 0 && rect.left >= 0 && rect.bottom <= doc.height && rect.right <= doc.width
        && loPlane >= 0 && loPlane <= hiPlane && hiPlane < doc.planes;
}

void TestHost::copyOut(const HostRect16& rect, int16_t loPlane, int16_t hiPlane, std::vector<uint8_t>& buffer,
                       int32_t rowBytes) const
{
    const int sample = doc.sampleSize();
    const int pixelBytes = (hiPlane - loPlane + 1) * sample;
    // Row padding keeps this fill value, so padding read by mistake as pixels stands out from a
    // zeroed buffer.
    buffer.assign(size_t(rowBytes) * size_t(rect.bottom - rect.top), 0xEE);
    // Planes are interleaved. With width 5 and 3 one-byte planes, pixel x 2, y 1, plane 1 is at 1
    // * 15 + 2 * 3 + 1 = 22.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            std::memcpy(&buffer[size_t(y - rect.top) * rowBytes + size_t(x - rect.left) * pixelBytes],
                        &doc.pixels[size_t(y * doc.tightRowBytes() + (x * doc.planes + loPlane) * sample)],
                        size_t(pixelBytes));
}

bool TestHost::handOutInput()
{
    FilterRecord& r = filterRecord;
    // Cleared first, so an empty or failed request does not leave the previous pointer in the
    // record.
    r.inData = nullptr;
    if (isEmptyRect(r.inRect))
        return true;
    if (! rectangleFits(r.inRect, r.inLoPlane, r.inHiPlane))
        return false;
    r.inRowBytes = (r.inRect.right - r.inRect.left) * (r.inHiPlane - r.inLoPlane + 1) * doc.sampleSize() + doc.rowPadding;
    copyOut(r.inRect, r.inLoPlane, r.inHiPlane, inBuffer, r.inRowBytes);
    r.inData = inBuffer.data();
    return true;
}

void TestHost::handOutOutput()
{
    FilterRecord& r = filterRecord;
    r.outData = nullptr;
    if (isEmptyRect(r.outRect) || ! rectangleFits(r.outRect, r.outLoPlane, r.outHiPlane))
        return;
    r.outRowBytes = (r.outRect.right - r.outRect.left) * (r.outHiPlane - r.outLoPlane + 1) * doc.sampleSize() + doc.rowPadding;
    // The buffer starts with the document's current pixels, so whatever the plugin does not write
    // is stored back unchanged.
    copyOut(r.outRect, r.outLoPlane, r.outHiPlane, outBuffer, r.outRowBytes);
    r.outData = outBuffer.data();
    // Remembered separately, because the plugin sets a new rectangle and planes in the record
    // before the next call stores this buffer.
    pendingOutRect = r.outRect;
    pendingOutLo = r.outLoPlane;
    pendingOutHi = r.outHiPlane;
}

void TestHost::handOutMask()
{
    FilterRecord& r = filterRecord;
    r.maskData = nullptr;
    // The mask is handed out only for exactly the selection's filter rectangle; for a part of it
    // maskData stays null.
    if (r.haveMask == 0 || ! doc.selection || isEmptyRect(r.maskRect)
        || ! sameRect(r.maskRect, doc.selection->filterRect))
        return;
    // A copy, so writes by the plugin do not reach the document's selection.
    maskBuffer = doc.selection->mask;
    r.maskRowBytes = doc.selection->maskRowBytes;
    r.maskData = maskBuffer.data();
}

void TestHost::commitOutput()
{
    if (! pendingOutRect)
        return;
    const HostRect16 rect = *pendingOutRect;
    const int sample = doc.sampleSize();
    const int pixelBytes = (pendingOutHi - pendingOutLo + 1) * sample;
    // Must match the row length computed in handOutOutput, padding included, or the rows would be
    // read shifted.
    const int32_t rowBytes = (rect.right - rect.left) * pixelBytes + doc.rowPadding;
    // Copies back only the planes that were handed out; the document's other planes keep their
    // values.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            std::memcpy(&doc.pixels[size_t(y * doc.tightRowBytes() + (x * doc.planes + pendingOutLo) * sample)],
                        &outBuffer[size_t(y - rect.top) * rowBytes + size_t(x - rect.left) * pixelBytes],
                        size_t(pixelBytes));
    // Makes a second call without new output do nothing, as when runFilter calls this after the
    // last advance.
    pendingOutRect.reset();
}

void TestHost::fillDescriptorSuites()
{
    const DescriptorSuiteOptions& o = descriptorOptions;
    readProcs = ReadDescriptorProcs {};
    readProcs.readDescriptorProcsVersion = o.readVersion;
    // Changes only the reported number; the table behind it stays filled, so a test can check that
    // the plugin looks at the count.
    readProcs.numReadDescriptorProcs = o.readCount;
    readProcs.openReadDescriptorProc = &openReader;
    readProcs.closeReadDescriptorProc = &closeReader;
    readProcs.getKeyProc = &nextKey;
    readProcs.getTextProc = o.missingGetText ? nullptr : &getText;
    // One chosen entry can be null while the rest are set, which lets a test leave a gap that the
    // count does not show.
    for (int i = 0; i < readDescriptorFurtherProcCount; ++i)
        readProcs.furtherProcs[i] = i == o.missingReadFurther ? nullptr : &furtherProc;

    writeProcs = WriteDescriptorProcs {};
    writeProcs.writeDescriptorProcsVersion = o.writeVersion;
    writeProcs.numWriteDescriptorProcs = o.writeCount;
    writeProcs.openWriteDescriptorProc = &openWriter;
    writeProcs.closeWriteDescriptorProc = &closeWriter;
    writeProcs.putTextProc = o.missingPutText ? nullptr : &putText;
    for (int i = 0; i < writeDescriptorFurtherProcCount; ++i)
        writeProcs.furtherProcs[i] = i == o.missingWriteFurther ? nullptr : &furtherProc;

    // The descriptor, playInfo and recordInfo are left alone, so values a test set before
    // prepareRecord are kept.
    descriptorParams.descriptorParametersVersion = o.parametersVersion;
    descriptorParams.readDescriptorProcs = &readProcs;
    descriptorParams.writeDescriptorProcs = &writeProcs;
}

// The one-byte handle serves as a key; the entries themselves live in the map. If the allocation
// fails, nothing is listed and null is returned.
HostHandle TestHost::newDescriptor(const DescriptorEntries& entries)
{
    const HostHandle handle = newHandle(1);
    if (handle != nullptr)
        descriptors[handle] = entries;
    return handle;
}

void TestHost::setDescriptor(const DescriptorEntries& entries)
{
    active = this;
    // Replacing a descriptor disposes of the old one, which also raises the disposal count that
    // tests compare.
    if (descriptorParams.descriptor != nullptr)
        disposeHandle(descriptorParams.descriptor);
    descriptorParams.descriptor = newDescriptor(entries);
}

std::optional<DescriptorEntries> TestHost::currentDescriptor() const
{
    const auto found = descriptors.find(descriptorParams.descriptor);
    // A descriptor that has been disposed of is no longer in the map and reads as none.
    if (descriptorParams.descriptor == nullptr || found == descriptors.end())
        return std::nullopt;
    return found->second;
}

// Does nothing; it gives the table entries a non-null address.
void TestHost::furtherProc() {}

DescriptorReader TestHost::openReader(HostHandle descriptor, const DescriptorKey*)
{
    const auto found = active->descriptors.find(descriptor);
    if (descriptor == nullptr || found == active->descriptors.end())
        return nullptr;
    return reinterpret_cast<DescriptorReader>(new Reader { descriptor, found->second, 0 });
}

HostResult TestHost::closeReader(DescriptorReader reader)
{
    auto* open = reinterpret_cast<Reader*>(reader);
    // Closing the reader also releases the descriptor it was opened on, so the plugin must not
    // dispose of it again.
    disposeHandle(open->descriptor);
    delete open;
    return 0;
}

uint8_t TestHost::nextKey(DescriptorReader reader, DescriptorKey* key, DescriptorValueType* type, int32_t* flags)
{
    auto* open = reinterpret_cast<Reader*>(reader);
    // At the end the outputs are left unwritten, so the caller may use them only after a result of
    // 1.
    if (open->next >= open->entries.size())
        return 0;
    *key = open->entries[open->next].first;
    *type = descriptorValueText;
    *flags = 0;
    ++open->next;
    return 1;
}

HostResult TestHost::getText(DescriptorReader reader, HostHandle* text)
{
    auto* open = reinterpret_cast<Reader*>(reader);
    // No key has been read yet, so there is no current entry and next - 1 would be out of range.
    if (open->next == 0)
        return -1;
    // nextKey has already moved on, so the entry it last gave out is one back.
    const std::string& value = open->entries[open->next - 1].second;
    *text = newHandle(int32_t(value.size()));
    if (*text == nullptr)
        return -108;
    // Copies the text without a NUL, so its length has to come from the handle size: 3 for "xyz".
    // The handle belongs to the caller, and the host's destructor does not free it.
    std::memcpy(blockOf(*text)->bytes, value.data(), value.size());
    return 0;
}

DescriptorWriter TestHost::openWriter() { return reinterpret_cast<DescriptorWriter>(new Writer); }

// Makes a descriptor even from no entries. It is not put into the parameters here; that is left to
// the caller, while the writer is freed whether or not the allocation succeeded.
HostResult TestHost::closeWriter(DescriptorWriter writer, HostHandle* descriptor)
{
    auto* open = reinterpret_cast<Writer*>(writer);
    *descriptor = active->newDescriptor(open->entries);
    delete open;
    return 0;
}

HostResult TestHost::putText(DescriptorWriter writer, DescriptorKey key, HostHandle text)
{
    auto* open = reinterpret_cast<Writer*>(writer);
    const HandleBlock* block = blockOf(text);
    // Takes the length from the handle, so the text needs no NUL. The bytes are copied, and the
    // text handle stays with the caller to dispose of.
    open->entries.emplace_back(key, std::string(static_cast<const char*>(block->bytes), size_t(block->size)));
    return 0;
}
