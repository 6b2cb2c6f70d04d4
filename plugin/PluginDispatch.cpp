/*
 * Routes one host call: it resets a static PluginCall, locks the state block, builds the paths and
 * hands the call to the phase found in selectorTable. About and a null result return before the
 * static call is touched. A missing record or state block ends in the out-of-memory result.
 */
#include "PluginDispatch.h"

namespace
{
    PluginCall call;

    PluginPhase phaseFor(int16_t selector)
    {
        for (const SelectorEntry& entry : selectorTable)
            if (entry.selector == selector)
                return entry.phase;
        return nullptr;
    }
}

PluginCall& currentPluginCall() { return call; }

void runPluginEntry(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result)
{
    if (selector == pluginSelectorAbout || result == nullptr)
        return;

    auto* record = static_cast<FilterRecord*>(parameterBlock);
    call = PluginCall {};
    call.result = result;
    call.filterRecord = record;
    if (record == nullptr)
    {
        *result = pluginResultOutOfMemory;
        return;
    }

    const PluginGlobalsLock lock(*record, data);
    PluginGlobals* globals = lock.globals();
    if (globals == nullptr)
    {
        *result = pluginResultOutOfMemory;
        return;
    }
    globals->result = result;
    globals->filterRecord = record;
    call.globals = globals;
    call.paths = HandOffPaths::fromEnvironment();

    if (const PluginPhase phase = phaseFor(selector))
        phase(call);
    // The lock is released on return, so the static call must not keep a pointer into the block.
    call.globals = nullptr;
}
