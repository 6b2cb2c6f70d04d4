/*
 * Turns fuzz input into a filter record with its data blocks, and a filled-in record back into the
 * input that describes it. read and bytes walk the same fields in the same order, so a change to
 * one has to be matched at the same place in the other. serve sizes the blocks from the script's
 * fields, fills the record and points it at buffers the served object owns. Those pointers have to
 * be set again whenever the buffers change hands.
 */
#include "FilterRecordScript.h"

#include <algorithm>
#include <limits>

namespace
{
    HostRect16 readRect(FuzzBytes& input)
    {
        HostRect16 rect;
        rect.top = input.int16();
        rect.left = input.int16();
        rect.bottom = input.int16();
        rect.right = input.int16();
        return rect;
    }

    void writeRect(FuzzBytesWriter& output, const HostRect16& rect)
    {
        output.int16(rect.top).int16(rect.left).int16(rect.bottom).int16(rect.right);
    }

    constexpr int64_t largestRecordBlock = std::numeric_limits<int32_t>::max();
    // What the host hands out for a block no record can carry.
    constexpr size_t refusedBlockBuffer = 16;

    // The buffer for a described block, or none when the host does not hold one
    // that big.
    std::optional<std::vector<uint8_t>> bufferFor(int64_t described, uint8_t seed)
    {
        // This test has to come first: a size beyond int32 is also above largestHeldBlock and
        // would otherwise give no buffer at all. 40000 rows of 100000 bytes are 4000000000, which
        // gets the small buffer, while 2000 rows of 1000 bytes are 2000000, which gets none.
        if (described > largestRecordBlock)
            return std::vector<uint8_t>(refusedBlockBuffer, seed);
        if (described > ScriptedFilterRecord::largestHeldBlock)
            return std::nullopt;
        // A described size of 0 still gets one byte, because pointAtBuffers turns an empty buffer
        // into a null pointer, which means withheld data.
        std::vector<uint8_t> buffer(size_t(std::max<int64_t>(described, 1)));
        // Neighbouring bytes differ, and the seed keeps image and mask apart at the same offset:
        // seed 7 starts 7, 38, 69. The pattern repeats after 256 bytes.
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = uint8_t(i * 31 + seed);
        return buffer;
    }
}

FilterRecordScript FilterRecordScript::read(FuzzBytes& input)
{
    FilterRecordScript script;
    script.imageMode = input.int16();
    script.planes = input.int16();
    script.inRect = readRect(input);
    script.inLoPlane = input.int16();
    script.inHiPlane = input.int16();
    script.inRowBytes = input.int32();
    script.haveMask = input.byte();
    script.maskRect = readRect(input);
    script.maskRowBytes = input.int32();
    script.profileSize = input.int32();
    script.withheld = input.byte();
    // This count is independent of profileSize; serve reconciles the two.
    script.profile = input.run(input.uint16());
    // A replay whose input ends here has an empty text, which is not the same as having none.
    if (input.byte() == 1)
        script.actionText = input.rest();
    return script;
}

FilterRecordScript FilterRecordScript::fromRecord(const FilterRecord& record, std::optional<std::string> actionText)
{
    FilterRecordScript script;
    script.imageMode = record.imageMode;
    script.planes = record.planes;
    script.inRect = record.inRect;
    script.inLoPlane = record.inLoPlane;
    script.inHiPlane = record.inHiPlane;
    script.inRowBytes = record.inRowBytes;
    script.haveMask = record.haveMask;
    script.maskRect = record.maskRect;
    script.maskRowBytes = record.maskRowBytes;
    script.profileSize = record.iCCprofileSize;
    // A missing image and a missing profile give 1 | 4 = 5.
    script.withheld = uint8_t((record.inData == nullptr ? noImageData : 0)
                              | (record.maskData == nullptr ? noMaskData : 0)
                              | (record.iCCprofileData == nullptr ? noProfileData : 0));
    // A negative size would become a huge size_t, so only a positive one is copied.
    if (record.iCCprofileData != nullptr && record.iCCprofileSize > 0)
        script.profile.assign(static_cast<const char*>(record.iCCprofileData), size_t(record.iCCprofileSize));
    script.actionText = std::move(actionText);
    return script;
}

std::vector<uint8_t> FilterRecordScript::bytes() const
{
    FuzzBytesWriter output;
    output.int16(imageMode).int16(planes);
    writeRect(output, inRect);
    output.int16(inLoPlane).int16(inHiPlane).int32(inRowBytes);
    output.byte(haveMask);
    writeRect(output, maskRect);
    output.int32(maskRowBytes).int32(profileSize).byte(withheld);
    // The count has 16 bits, so the profile is cut to what it can state and the next field stays
    // in place. profileSize keeps the full size: of 70000 bytes 65535 are stored, and serve adds
    // 4465 zeros.
    const std::string heldProfile = profile.substr(0, UINT16_MAX);
    output.uint16(uint16_t(heldProfile.size())).run(heldProfile);
    // The text carries no length of its own, so it has to stay last.
    output.byte(actionText ? 1 : 0);
    if (actionText)
        output.run(*actionText);
    return output.bytes();
}

int64_t ScriptedFilterRecord::describedSize(const HostRect16& rect, int32_t rowBytes)
{
    if (rect.bottom <= rect.top || rect.right <= rect.left || rowBytes < 1)
        return 0;
    // Widened before multiplying, as 65535 rows of large row bytes overflow 32 bits. Top 2, bottom
    // 5 and 16 row bytes give 48.
    return (int64_t(rect.bottom) - rect.top) * rowBytes;
}

// The copied record's pointers are set again from the buffers this object now owns. The source's
// record keeps its old pointers and must not be used afterwards.
ScriptedFilterRecord::ScriptedFilterRecord(ScriptedFilterRecord&& other) noexcept
    : filterRecord(other.filterRecord),
      imageBuffer(std::move(other.imageBuffer)),
      maskBuffer(std::move(other.maskBuffer)),
      profileBuffer(std::move(other.profileBuffer))
{
    pointAtBuffers();
}

std::optional<ScriptedFilterRecord> ScriptedFilterRecord::serve(const FilterRecordScript& script)
{
    auto image = bufferFor(describedSize(script.inRect, script.inRowBytes), 7);
    auto mask = bufferFor(describedSize(script.maskRect, script.maskRowBytes), 101);
    // An oversized image turns the script down even when its data is withheld, but an oversized
    // mask only counts when haveMask is set.
    if (! image || (script.haveMask != 0 && ! mask) || script.profileSize > largestHeldBlock)
        return std::nullopt;

    ScriptedFilterRecord served;
    FilterRecord& r = served.filterRecord;
    r.imageMode = script.imageMode;
    r.planes = script.planes;
    r.inRect = r.outRect = script.inRect;
    r.inLoPlane = r.outLoPlane = script.inLoPlane;
    r.inHiPlane = r.outHiPlane = script.inHiPlane;
    r.inRowBytes = script.inRowBytes;
    r.haveMask = script.haveMask;
    r.maskRect = script.maskRect;
    r.maskRowBytes = script.maskRowBytes;
    r.iCCprofileSize = script.profileSize;
    r.inputRate = r.maskRate = hostFixedOne;
    r.inputPadding = r.outputPadding = r.maskPadding = hostPaddingReplicateEdge;

    if ((script.withheld & FilterRecordScript::noImageData) == 0)
        served.imageBuffer = std::move(*image);
    if (script.haveMask != 0 && (script.withheld & FilterRecordScript::noMaskData) == 0)
        served.maskBuffer = std::move(*mask);
    if ((script.withheld & FilterRecordScript::noProfileData) == 0)
    {
        // The profile's bytes as the input gives them, zeros past them.
        served.profileBuffer.assign(script.profile.begin(), script.profile.end());
        // Three profile bytes with a profileSize of 10 are followed by seven zeros, and a longer
        // profile is cut. A size of 0 or below leaves one byte, so the pointer is not null.
        served.profileBuffer.resize(size_t(std::max<int32_t>(script.profileSize, 1)));
    }
    // Runs after the last resize, which may move the profile's bytes.
    served.pointAtBuffers();
    return served;
}

void ScriptedFilterRecord::pointAtBuffers()
{
    filterRecord.inData = imageBuffer.empty() ? nullptr : imageBuffer.data();
    filterRecord.maskData = maskBuffer.empty() ? nullptr : maskBuffer.data();
    filterRecord.iCCprofileData = profileBuffer.empty() ? nullptr : profileBuffer.data();
}
