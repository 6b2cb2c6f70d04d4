/*
 * Converts a descriptor set-up to and from fuzz input, and puts it into a test host. The fixed
 * fields come first and the entries fill the rest of the input, so read and bytes have to keep the
 * same order and nothing can follow the entries.
 */
#include "RecordedActionScript.h"

RecordedActionScript RecordedActionScript::read(FuzzBytes& input)
{
    RecordedActionScript script;
    const uint8_t flags = input.byte();
    DescriptorSuiteOptions& suites = script.suites;
    suites.offered = (flags & suitesOffered) != 0;
    suites.missingGetText = (flags & withoutGetText) != 0;
    suites.missingPutText = (flags & withoutPutText) != 0;
    script.failAllocation = (flags & allocationsFail) != 0;
    suites.parametersVersion = input.int16();
    suites.readVersion = input.int16();
    suites.writeVersion = input.int16();
    suites.readCount = input.int16();
    suites.writeCount = input.int16();
    suites.missingReadFurther = input.int16();
    suites.missingWriteFurther = input.int16();
    script.playInfo = input.int16();
    // Each pass uses up at least one byte, so the loop ends on any input. A tail of three bytes
    // still makes an entry, with a zero high byte in its key and an empty text.
    while (! input.atEnd())
    {
        const DescriptorKey key = input.uint32();
        const uint16_t length = input.uint16();
        script.entries.emplace_back(key, input.run(length));
    }
    return script;
}

std::vector<uint8_t> RecordedActionScript::bytes() const
{
    FuzzBytesWriter output;
    // Suites offered with failing allocations, and nothing left out, give 1 | 8 = 9.
    output.byte(uint8_t((suites.offered ? suitesOffered : 0) | (suites.missingGetText ? withoutGetText : 0)
                        | (suites.missingPutText ? withoutPutText : 0) | (failAllocation ? allocationsFail : 0)));
    output.int16(suites.parametersVersion).int16(suites.readVersion).int16(suites.writeVersion);
    output.int16(suites.readCount).int16(suites.writeCount);
    output.int16(int16_t(suites.missingReadFurther)).int16(int16_t(suites.missingWriteFurther));
    output.int16(playInfo);
    for (const auto& [key, text] : entries)
        output.uint32(key).uint16(uint16_t(text.size())).run(text.substr(0, UINT16_MAX));
    return output.bytes();
}

void RecordedActionScript::applyTo(TestHost& host) const
{
    host.descriptorOptions = suites;
    host.prepareRecord();
    host.setDescriptor(entries);
    host.descriptorParameters().playInfo = playInfo;
    // Set last, so that the descriptor is made before allocations start to fail.
    host.handles().failAllocation = failAllocation;
}
