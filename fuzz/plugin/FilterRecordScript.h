#pragma once

#include "FuzzBytes.h"
#include "HostInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The fields a host leaves in the filter record once it has answered the
// whole-image request, as a fuzz input lays them out:
//
//   int16  imageMode, planes
//   int16  inRect top, left, bottom, right; inLoPlane, inHiPlane
//   int32  inRowBytes
//   byte   haveMask; int16 maskRect top, left, bottom, right; int32 maskRowBytes
//   int32  iCCprofileSize
//   byte   withheld data: 1 image, 2 mask, 4 colour profile
//   uint16 profile byte count, that many bytes
//   byte   1: a replay, the rest of the input is its settings text
struct FilterRecordScript
{
    enum Withheld : uint8_t
    {
        noImageData = 1,
        noMaskData = 2,
        noProfileData = 4
    };

    int16_t imageMode = 0;
    int16_t planes = 0;
    HostRect16 inRect {};
    int16_t inLoPlane = 0;
    int16_t inHiPlane = 0;
    int32_t inRowBytes = 0;
    uint8_t haveMask = 0;
    HostRect16 maskRect {};
    int32_t maskRowBytes = 0;
    int32_t profileSize = 0;
    uint8_t withheld = 0;
    std::string profile;
    std::optional<std::string> actionText;

    static FilterRecordScript read(FuzzBytes& input);
    // The fields of a record as a host filled them in.
    static FilterRecordScript fromRecord(const FilterRecord& record, std::optional<std::string> actionText);
    std::vector<uint8_t> bytes() const;
};

// The host's side of a script: the record and buffers of exactly the sizes its
// fields describe, rows of inRowBytes (maskRowBytes) bytes for every row of
// the rectangle and the colour profile's iCCprofileSize bytes.
class ScriptedFilterRecord
{
public:
    // The biggest block the host holds; a script asking for more (and no
    // more than a record can carry) is not served.
    static constexpr int64_t largestHeldBlock = 1 << 20;

    // None when a block is bigger than largestHeldBlock but no bigger than a
    // record may be: a host with that much memory is not simulated. A block
    // beyond what a record can carry gets a small buffer (the plug-in must
    // refuse it before reading).
    static std::optional<ScriptedFilterRecord> serve(const FilterRecordScript& script);

    ScriptedFilterRecord(const ScriptedFilterRecord&) = delete;
    ScriptedFilterRecord& operator=(const ScriptedFilterRecord&) = delete;
    ScriptedFilterRecord(ScriptedFilterRecord&& other) noexcept;

    FilterRecord& record() { return filterRecord; }
    const std::vector<uint8_t>& image() const { return imageBuffer; }
    const std::vector<uint8_t>& mask() const { return maskBuffer; }

    // The rows × row bytes the fields describe; 0 for an empty or inverted
    // rectangle or row bytes below 1.
    static int64_t describedSize(const HostRect16& rect, int32_t rowBytes);

private:
    ScriptedFilterRecord() = default;
    void pointAtBuffers();

    FilterRecord filterRecord {};
    std::vector<uint8_t> imageBuffer, maskBuffer, profileBuffer;
};
