#pragma once

#include "HostInterface.h"

#include <string_view>

struct PluginCall;

// Recording and replaying the settings text under 'aeSA' through the host's
// descriptor suites.
namespace RecordedAction
{
    constexpr DescriptorKey settingsKey = 0x61655341; // 'aeSA'

    // descriptorParameters with version 0, both suites with version 0, at
    // least 18 read and more than 15 write procedures, every one present.
    bool hostOffersDescriptorSuites(const FilterRecord& record);

    // Reads 'aeSA' into the state block (replacing any earlier text) and
    // disposes of the host's descriptor; true when the host replays without
    // the dialog, whether or not a text was found.
    bool readRecordedAction(PluginCall& call);

    // Writes the text (up to its first NUL) under 'aeSA' into a new descriptor
    // that replaces the host's one; nothing for an empty text or a host
    // without the suites.
    void storeRecordedAction(PluginCall& call, std::string_view settingsText);

    // The current key's text as a new NUL-terminated buffer (free() it), or
    // none; its length goes to length.
    char* readTextValue(const FilterRecord& record, DescriptorReader reader, int32_t& length);

    // The text, without NUL, as a text value under the key; the host's code.
    HostResult writeTextValue(const FilterRecord& record, DescriptorWriter writer, DescriptorKey key,
                              std::string_view text);
}
