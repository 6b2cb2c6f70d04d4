#pragma once

#include "FilterPhases.h"
#include "HandOffPaths.h"
#include "HostInterface.h"
#include "PluginGlobals.h"

// What one call of the entry works with: the host's result and record, the
// locked state block and the paths built for this call.
struct PluginCall
{
    int16_t* result = nullptr;
    FilterRecord* filterRecord = nullptr;
    PluginGlobals* globals = nullptr;
    HandOffPaths paths;
};

using PluginPhase = void (*)(PluginCall& call);

struct SelectorEntry
{
    int16_t selector;
    const char* name;
    PluginPhase phase; // none: the selector stops after set-up
};

// The selectors past about; any other runs set-up only.
inline constexpr SelectorEntry selectorTable[] = {
    { pluginSelectorParameters, "parameters", nullptr },
    { pluginSelectorPrepare, "prepare", nullptr },
    { pluginSelectorStart, "start", &FilterPhases::startFilter },
    { pluginSelectorContinue, "continue", &FilterPhases::continueFilter },
    { pluginSelectorFinish, "finish", &FilterPhases::finishFilter },
};

// The current call's values, valid while the entry runs.
PluginCall& currentPluginCall();

// The entry's work: about returns at once; every other selector runs set-up
// (state block, paths) and then its phase.
void runPluginEntry(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);
