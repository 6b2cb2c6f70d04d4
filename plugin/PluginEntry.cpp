// The library's two exported entry points; everything else stays hidden.

#include "HostInterface.h"
#include "PluginDispatch.h"
#include "WatchDialog.h"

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

// The watch dialog's procedure.
extern "C" __attribute__((visibility("default"))) int PluginProc(HostWindowId window, uint32_t message,
                                                                 uintptr_t wordParameter, intptr_t longParameter)
{
    try
    {
        return WatchDialog::procedure(window, message, wordParameter, longParameter);
    }
    catch (...)
    {
        return 0;
    }
}
