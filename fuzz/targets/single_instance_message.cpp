// The second start's message as the first instance's channel decodes it.
#include "fuzz/FuzzTarget.h"

#include "platform/SingleInstanceChannel.h"

SX_FUZZ_TARGET(single_instance_message)
{
    SxFuzz::initialiseOnce();
    juce::StringArray arguments;
    SingleInstanceChannel::decodeMessage(data, size, arguments);
    return 0;
}
