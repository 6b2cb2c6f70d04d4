#pragma once

#include "FuzzBytes.h"
#include "TestHost.h"

#include <cstdint>
#include <vector>

// A host's descriptor suites and the descriptor it hands to a replay, as a
// fuzz input lays them out:
//
//   byte   flags: 1 suites offered, 2 no get-text, 4 no put-text,
//          8 the host's allocations fail once the descriptor is made
//   int16  parameters, read and write suite versions; read and write counts
//   int16  the further read and write procedure left out (-1: none)
//   int16  playInfo
//   then, to the end: uint32 key, uint16 length, that many bytes of text
struct RecordedActionScript
{
    enum Flag : uint8_t
    {
        suitesOffered = 1,
        withoutGetText = 2,
        withoutPutText = 4,
        allocationsFail = 8
    };

    DescriptorSuiteOptions suites;
    bool failAllocation = false;
    int16_t playInfo = 0;
    DescriptorEntries entries;

    static RecordedActionScript read(FuzzBytes& input);
    std::vector<uint8_t> bytes() const;

    // Sets the host's suites, descriptor and playInfo for a new run.
    void applyTo(TestHost& host) const;
};
