// The plug-in's reader of the host's recorded action: the settings text under
// 'aeSA' in the descriptor a replaying host hands over, read through the
// host's descriptor suites, written into the input record and its settings
// file as the start does, recorded again as the finish does and read back.
//
// The fuzz host is the tests' own host (tests/plugin/TestHost) with its
// suites, descriptor, playInfo and allocations set by the input
// (RecordedActionScript says how).
#include "FilterPhases.h"
#include "FuzzBytes.h"
#include "HandOffInputRecord.h"
#include "PluginDispatch.h"
#include "PluginFuzzTarget.h"
#include "RecordedAction.h"
#include "RecordedActionScript.h"
#include "TestHost.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace
{
    const std::string* lastSettingsText(const DescriptorEntries& entries)
    {
        const std::string* found = nullptr;
        for (const auto& [key, text] : entries)
            if (key == RecordedAction::settingsKey)
                found = &text;
        return found;
    }

    std::string_view heldText(const PluginGlobals& globals)
    {
        return globals.actionText != nullptr ? std::string_view(globals.actionText, size_t(globals.actionTextLength))
                                             : std::string_view();
    }

    // What was read is the last 'aeSA' text, whole and NUL-terminated, or nothing.
    void checkReadText(const PluginGlobals& globals, const DescriptorEntries& entries)
    {
        if (globals.actionText == nullptr)
        {
            PluginFuzz::require(globals.actionTextLength == 0, "no text has no length");
            return;
        }
        const std::string* expected = lastSettingsText(entries);
        PluginFuzz::require(expected != nullptr && heldText(globals) == *expected, "the read text is the last 'aeSA' text");
        PluginFuzz::require(globals.actionText[globals.actionTextLength] == '\0', "the read text ends in a NUL");
    }

    std::string withCarriageReturns(std::string_view text)
    {
        std::string converted;
        for (const char c : text)
        {
            if (c == '\n')
                converted += '\r';
            converted += c;
        }
        return converted;
    }

    // The start's hand-off of a replayed text: the record and the settings file.
    void handOver(PluginCall& call, bool replay)
    {
        FilterRecord& record = *call.filterRecord;
        const HostRect16 wholeImage { 0, 0, record.imageSize.height, record.imageSize.width };
        if (FilterPhases::requestWholeImage(record, wholeImage, 1.0) != 0)
            return;
        const std::string_view text = heldText(*call.globals);
        const bool withText = replay && ! text.empty();
        const auto status = HandOffInputRecord::write(call.paths, record,
                                                      withText ? std::optional(text) : std::nullopt);
        PluginFuzz::require(status == HandOffWriteStatus::written, "the replayed text is handed over");
        if (withText)
            PluginFuzz::require(PluginFuzz::fileBytes(call.paths.actionData) == withCarriageReturns(text),
                                "the settings file holds the text with carriage returns");
        removeExchangeFiles(call.paths);
        ::unlink(call.paths.actionData.c_str());
    }

    // The finish's recording of a text, and a replay reading it back.
    void recordAndReplay(TestHost& host, PluginCall& call, std::string_view text, bool canRecord)
    {
        RecordedAction::storeRecordedAction(call, text);
        const std::string_view kept = text.substr(0, text.find('\0'));
        if (! canRecord || kept.empty())
            return;
        const auto recorded = host.currentDescriptor();
        PluginFuzz::require(recorded && recorded->size() == 1 && recorded->front().first == RecordedAction::settingsKey
                                && recorded->front().second == kept,
                            "the finish records the text up to its first NUL under 'aeSA'");
        host.descriptorParameters().playInfo = 0;
        PluginFuzz::require(RecordedAction::readRecordedAction(call), "a replay without the dialog");
        PluginFuzz::require(heldText(*call.globals) == kept, "the recorded text reads back");
    }
}

SX_PLUGIN_FUZZ_TARGET(recorded_action)
{
    FuzzBytes input(data, size);
    const RecordedActionScript script = RecordedActionScript::read(input);
    TestHost host(nullptr, TestDocument::counting(4, 2, hostImageModeRgb, 3));
    script.applyTo(host);

    PluginGlobals globals;
    int16_t result = 0;
    PluginCall call { &result, &host.record(), &globals,
                      HandOffPaths::forFolders(PluginFuzz::scratchFolder(), PluginFuzz::scratchFolder()) };
    const bool complete = RecordedAction::hostOffersDescriptorSuites(host.record());
    const bool replay = RecordedAction::readRecordedAction(call);
    checkReadText(globals, script.entries);
    if (complete && ! script.failAllocation && lastSettingsText(script.entries) != nullptr)
        PluginFuzz::require(globals.actionText != nullptr, "a complete host's 'aeSA' text is read");
    if (complete)
        PluginFuzz::require(host.liveDescriptors() == 0, "the host's descriptor is disposed of once read");

    handOver(call, replay);
    const std::string text(heldText(globals));
    recordAndReplay(host, call, text, complete && ! script.failAllocation);
    std::free(globals.actionText);
    return 0;
}
