// The host settings stream: "VER2" and the property-set byte stream.
#include "fuzz/FuzzTarget.h"

#include "app/HostSettingsStream.h"

SX_FUZZ_TARGET(host_settings)
{
    SxFuzz::initialiseOnce();
    SxPropertySet settings;
    HostSettingsStream::read(juce::MemoryBlock(data, size), settings);
    return 0;
}
