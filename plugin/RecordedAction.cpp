/*
 * Carries the settings text between the host's action descriptors and the plug-in. Replay walks
 * the descriptor's keys and puts a malloc'ed copy of the text into the state block; recording
 * writes the text into a new descriptor that takes the place of the host's one. Both directions
 * first require the complete read and write suites, and the text travels in host handles that are
 * disposed of here after use.
 */
#include "RecordedAction.h"

#include "PluginDispatch.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
    constexpr int16_t expectedSuiteVersion = 0;
    constexpr int16_t fewestReadProcs = 18;
    // The highest count that is still refused, so 16 is the first accepted; fewestReadProcs is
    // itself accepted.
    constexpr int16_t mostWriteProcsRefused = 15;

    template <typename Proc, size_t count>
    bool allPresent(Proc (&procs)[count])
    {
        for (Proc proc : procs)
            if (proc == nullptr)
                return false;
        return true;
    }

    bool readSuiteComplete(const ReadDescriptorProcs* procs)
    {
        // The order matters: the version and count are tested before any procedure pointer is
        // looked at, so a suite of another layout is turned down on its header alone.
        return procs != nullptr && procs->readDescriptorProcsVersion == expectedSuiteVersion
            && procs->numReadDescriptorProcs >= fewestReadProcs && procs->openReadDescriptorProc != nullptr
            && procs->closeReadDescriptorProc != nullptr && procs->getKeyProc != nullptr
            && procs->getTextProc != nullptr && allPresent(procs->furtherProcs);
    }

    bool writeSuiteComplete(const WriteDescriptorProcs* procs)
    {
        return procs != nullptr && procs->writeDescriptorProcsVersion == expectedSuiteVersion
            && procs->numWriteDescriptorProcs > mostWriteProcsRefused && procs->openWriteDescriptorProc != nullptr
            && procs->closeWriteDescriptorProc != nullptr && procs->putTextProc != nullptr
            && allPresent(procs->furtherProcs);
    }

    // Only the low 16 bits decide: -1 becomes 0xFFFF and is an error, 0 is success.
    bool isError(HostResult code) { return (uint16_t(code) & 0xFFFF) != 0; }

    // Takes ownership of text, which must come from malloc because the next replacement frees it.
    // A null text clears the stored one and sets the length to 0.
    void replaceActionText(PluginGlobals& globals, char* text, int32_t length)
    {
        std::free(globals.actionText);
        globals.actionText = text;
        globals.actionTextLength = text != nullptr ? length : 0;
    }

    // Asks for getSizeProc on top of the four procedures the state block needs, since a text
    // handle's length comes from the host.
    bool offersHandleCopying(const HostHandleProcs* procs)
    {
        return procs != nullptr && procs->newProc != nullptr && procs->disposeProc != nullptr
            && procs->lockProc != nullptr && procs->unlockProc != nullptr && procs->getSizeProc != nullptr;
    }
}

bool RecordedAction::hostOffersDescriptorSuites(const FilterRecord& record)
{
    const DescriptorParameters* parameters = record.descriptorParameters;
    return parameters != nullptr && parameters->descriptorParametersVersion == expectedSuiteVersion
        && readSuiteComplete(parameters->readDescriptorProcs) && writeSuiteComplete(parameters->writeDescriptorProcs);
}

char* RecordedAction::readTextValue(const FilterRecord& record, DescriptorReader reader, int32_t& length)
{
    // Set first so that each failing return reports 0 along with the null pointer.
    length = 0;
    const HostHandleProcs* handles = record.handleProcs;
    if (! offersHandleCopying(handles))
        return nullptr;
    HostHandle text = nullptr;
    if (isError(record.descriptorParameters->readDescriptorProcs->getTextProc(reader, &text)) || text == nullptr)
        return nullptr;

    char* copy = nullptr;
    const int32_t size = handles->getSizeProc(text);
    // Negative sizes are refused, and so is the largest int32_t, which leaves no room for the NUL
    // in that range. Size 5 allocates 6 bytes, sets copy[5] to NUL and reports 5; size 0 gives a
    // one-byte buffer, not null.
    if (size >= 0 && size < std::numeric_limits<int32_t>::max())
    {
        const void* bytes = handles->lockProc(text, 0);
        copy = bytes != nullptr ? static_cast<char*>(std::malloc(size_t(size) + 1)) : nullptr;
        if (copy != nullptr)
        {
            std::memcpy(copy, bytes, size_t(size));
            copy[size] = '\0';
            length = size;
        }
        handles->unlockProc(text);
    }
    // From a successful getTextProc on, the handle is released here whether or not the copy
    // worked.
    handles->disposeProc(text);
    return copy;
}

bool RecordedAction::readRecordedAction(PluginCall& call)
{
    FilterRecord& record = *call.filterRecord;
    if (! hostOffersDescriptorSuites(record))
        return false;
    DescriptorParameters& parameters = *record.descriptorParameters;
    const ReadDescriptorProcs& procs = *parameters.readDescriptorProcs;

    static constexpr DescriptorKey noKeys[] = { 0 };
    if (DescriptorReader reader = procs.openReadDescriptorProc(parameters.descriptor, noKeys))
    {
        DescriptorKey key = 0;
        DescriptorValueType type = 0;
        int32_t flags = 0;
        while (procs.getKeyProc(reader, &key, &type, &flags) != 0)
        {
            // Other keys are passed over without fetching their values.
            if (key != settingsKey)
                continue;
            int32_t length = 0;
            char* text = readTextValue(record, reader, length);
            // If the key occurs more than once the last one wins, even when reading it failed: the
            // null text then clears the earlier one.
            replaceActionText(*call.globals, text, length);
        }
        procs.closeReadDescriptorProc(reader);
        parameters.descriptor = nullptr;
    }
    return parameters.playInfo != playInfoShowDialog;
}

HostResult RecordedAction::writeTextValue(const FilterRecord& record, DescriptorWriter writer, DescriptorKey key,
                                          std::string_view text)
{
    const HostHandleProcs* handles = record.handleProcs;
    // The size is handed to newProc as an int32_t, so a text that would not fit is refused before
    // the cast.
    if (! offersHandleCopying(handles) || text.size() >= size_t(std::numeric_limits<int32_t>::max()))
        return pluginResultOutOfMemory;
    const HostHandle handle = handles->newProc(int32_t(text.size()));
    if (handle == nullptr)
        return pluginResultOutOfMemory;
    void* bytes = handles->lockProc(handle, 0);
    if (bytes == nullptr)
    {
        handles->disposeProc(handle);
        return pluginResultOutOfMemory;
    }
    // Exactly text.size() bytes are stored, without a NUL; the reading side takes the length from
    // the handle and adds its own.
    std::memcpy(bytes, text.data(), text.size());
    handles->unlockProc(handle);
    const HostResult code = record.descriptorParameters->writeDescriptorProcs->putTextProc(writer, key, handle);
    // The handle remains ours to dispose of whatever putTextProc returned.
    handles->disposeProc(handle);
    return code;
}

void RecordedAction::storeRecordedAction(PluginCall& call, std::string_view settingsText)
{
    // "ab\0cd" is cut to "ab". Without a NUL, find returns npos and substr keeps the whole text.
    const std::string_view text = settingsText.substr(0, settingsText.find('\0'));
    FilterRecord& record = *call.filterRecord;
    if (text.empty() || ! hostOffersDescriptorSuites(record))
        return;
    DescriptorParameters& parameters = *record.descriptorParameters;
    const WriteDescriptorProcs& procs = *parameters.writeDescriptorProcs;
    // Opened before the old descriptor is touched, so a host that gives no writer keeps the one it
    // had.
    DescriptorWriter writer = procs.openWriteDescriptorProc();
    if (writer == nullptr)
        return;
    writeTextValue(record, writer, settingsKey, text);

    if (parameters.descriptor != nullptr && record.handleProcs != nullptr && record.handleProcs->disposeProc != nullptr)
        record.handleProcs->disposeProc(parameters.descriptor);
    // Cleared as soon as the old handle is given up, so the record does not hold a stale handle
    // while the writer is closed.
    parameters.descriptor = nullptr;
    HostHandle written = nullptr;
    procs.closeWriteDescriptorProc(writer, &written);
    parameters.descriptor = written;
    parameters.recordInfo = recordInfoDialogOptional;
}
