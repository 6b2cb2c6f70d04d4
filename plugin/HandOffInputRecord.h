#pragma once

#include "HandOffPaths.h"
#include "HostInterface.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The host fields of the input record, sign-extended to 32 bits, in file order.
struct HostFilterFields
{
    int32_t hiPlane, loPlane;
    int32_t left, top, right, bottom;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t hasMask;
    int32_t maskLeft, maskTop, maskRight, maskBottom;
    int32_t maskRowBytes;
};

enum class HandOffWriteStatus
{
    written,
    refusedNoProfileFolder, // no home folder: nothing is written anywhere
    refusedRecord,          // the host's fields do not describe a block the record can carry
    writeFailed             // a file could not be written; no flag file
};

// The record the plug-in writes into ".KorvImg.dat" for the application, taken
// from a filter record as the whole-image request leaves it. Every size is
// worked out in 64 bits and checked before anything is written or any host
// byte is read.
class HandOffInputRecord
{
public:
    // None when a rectangle is empty or inverted, the planes or image mode make
    // no sense, the row bytes are too few for the pixels they must hold, a
    // block would pass INT32_MAX or its data is missing.
    static std::optional<HandOffInputRecord> fromFilterRecord(const FilterRecord& record);

    // Writes ".KorvImg.dat" (and ".KorvActionData.dat" for a replay while the
    // record is still open), then ".KorvFlag.dat" once the record is closed.
    static HandOffWriteStatus write(const HandOffPaths& paths, const FilterRecord& record,
                                    std::optional<std::string_view> actionText);

    const HostFilterFields& fields() const { return hostFields; }
    int64_t imageBlockSize() const { return imageBytes; }
    int64_t maskBlockSize() const { return maskBytes; }
    int64_t profileBlockSize() const { return profileBytes; }

    static constexpr int32_t noActionText = 0;

private:
    bool writeTo(const HandOffPaths& paths, std::optional<std::string_view> actionText) const;

    HostFilterFields hostFields {};
    const void* imageData = nullptr;
    const void* maskData = nullptr;
    const void* profileData = nullptr;
    int64_t imageBytes = 0;
    int64_t maskBytes = 0;
    int64_t profileBytes = 0;
};

// Writes the settings text with every line feed as carriage return and line
// feed, and nothing else: no count, no terminator.
bool writeActionDataFile(const std::string& path, std::string_view text);
