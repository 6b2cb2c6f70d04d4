// The plug-in's reader of the host's filter record: the fields and blocks a
// host leaves in the record once it has answered the whole-image request,
// checked and written into the input record for the application (and a
// replay's settings text into its own file).
//
// The fuzz host serves every block at exactly the size its fields describe
// (FilterRecordScript says how), so a read past what the fields allow shows
// under AddressSanitizer; a block no record can carry must be refused.
#include "FilterRecordScript.h"
#include "FuzzBytes.h"
#include "HandOffInputRecord.h"
#include "PluginFuzzTarget.h"

#include <cstring>
#include <limits>
#include <unistd.h>

namespace
{
    constexpr int64_t largestRecordBlock = std::numeric_limits<int32_t>::max();
    constexpr size_t fieldsBytes = 14 * 4;

    size_t productBytes() { return 4 + std::strlen(HandOffNames::productWord) + 1; }

    size_t actionFieldBytes(const std::optional<std::string>& text) { return text ? 4 + text->size() + 1 : 4; }

    // An accepted record takes each block at the size the fields describe.
    void checkAccepted(const HandOffInputRecord& input, const FilterRecordScript& script)
    {
        const int64_t image = ScriptedFilterRecord::describedSize(script.inRect, script.inRowBytes);
        PluginFuzz::require(image > 0 && image <= largestRecordBlock, "an accepted image block is one a record carries");
        PluginFuzz::require(input.imageBlockSize() == image, "the image block is rows times row bytes");
        const int64_t mask = script.haveMask != 0 ? ScriptedFilterRecord::describedSize(script.maskRect, script.maskRowBytes) : 0;
        PluginFuzz::require(mask <= largestRecordBlock && input.maskBlockSize() == mask,
                            "the mask block is rows times row bytes");
        PluginFuzz::require(input.profileBlockSize() >= 0 && input.profileBlockSize() <= script.profileSize,
                            "the profile block is the size the host gave");
    }

    std::string withCarriageReturns(const std::string& text)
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

    void checkWritten(const HandOffPaths& paths, const HandOffInputRecord& input, const FilterRecordScript& script,
                      const ScriptedFilterRecord& served)
    {
        const std::string file = PluginFuzz::fileBytes(paths.image);
        const size_t imageAt = productBytes() + actionFieldBytes(script.actionText) + fieldsBytes + 4
                               + size_t(input.profileBlockSize()) + 4;
        const size_t imageBytes = size_t(input.imageBlockSize());
        PluginFuzz::require(file.size() == imageAt + imageBytes + 4 + size_t(input.maskBlockSize()),
                            "the record holds the fields and its three blocks");
        PluginFuzz::require(std::memcmp(file.data() + imageAt, served.image().data(), imageBytes) == 0,
                            "the image block is the host's bytes");
        if (script.actionText)
            PluginFuzz::require(PluginFuzz::fileBytes(paths.actionData) == withCarriageReturns(*script.actionText),
                                "the settings file holds the text with carriage returns");
    }
}

SX_PLUGIN_FUZZ_TARGET(hand_off_input)
{
    FuzzBytes bytes(data, size);
    const FilterRecordScript script = FilterRecordScript::read(bytes);
    auto served = ScriptedFilterRecord::serve(script);
    if (! served)
        return 0;

    const auto input = HandOffInputRecord::fromFilterRecord(served->record());
    if (input)
        checkAccepted(*input, script);

    const HandOffPaths paths = HandOffPaths::forFolders(PluginFuzz::scratchFolder(), PluginFuzz::scratchFolder());
    const std::optional<std::string_view> actionText = script.actionText ? std::optional<std::string_view>(*script.actionText)
                                                                        : std::nullopt;
    const HandOffWriteStatus status = HandOffInputRecord::write(paths, served->record(), actionText);
    PluginFuzz::require((status == HandOffWriteStatus::written) == input.has_value(),
                        "a record is written exactly when it is accepted");
    if (input)
        checkWritten(paths, *input, script, *served);
    removeExchangeFiles(paths);
    ::unlink(paths.actionData.c_str());
    return 0;
}
