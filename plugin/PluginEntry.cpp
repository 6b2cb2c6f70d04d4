// The library's two exported entry points; everything else stays hidden.

#include "HostInterface.h"
#include "PluginDispatch.h"

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* parameterBlock,
                                                                  intptr_t* data, int16_t* result)
{
    try
    {
        runPluginEntry(selector, parameterBlock, data, result);
    }
    catch (...)
    {
        // Nothing may cross into the host; memory is all that can run out here.
        if (result != nullptr)
            *result = pluginResultOutOfMemory;
    }
}

// The watch dialog's procedure; no dialog runs yet, so it handles no message.
extern "C" __attribute__((visibility("default"))) int PluginProc(HostWindowId, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}
