#pragma once

#include "HostInterface.h"

// The plug-in's state between calls, in a block the host's handle procedures
// allocate; the host keeps the block's handle in the data slot it passes to
// every call.
struct PluginGlobals
{
    int16_t* result = nullptr;
    FilterRecord* filterRecord = nullptr;
    char* actionText = nullptr; // the settings text read on replay, NUL-terminated
    int32_t actionTextLength = 0;
    uint8_t resultRead = 0;     // continue has taken the result
};

// Finds or creates the state block through the record's handle procedures and
// keeps it locked for one call; the destructor unlocks it.
class PluginGlobalsLock
{
public:
    PluginGlobalsLock(FilterRecord& record, intptr_t* dataSlot);
    ~PluginGlobalsLock();

    PluginGlobalsLock(const PluginGlobalsLock&) = delete;
    PluginGlobalsLock& operator=(const PluginGlobalsLock&) = delete;

    // None when the host gives no block (no handle procedures, a failing
    // allocation or lock, or no data slot).
    PluginGlobals* globals() const { return lockedGlobals; }

private:
    PluginGlobals* createInSlot();
    PluginGlobals* lockExisting();

    const HostHandleProcs* procs = nullptr;
    intptr_t* slot = nullptr;
    HostHandle handle = nullptr;
    PluginGlobals* lockedGlobals = nullptr;
};
