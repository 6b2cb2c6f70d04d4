/*
 * Creates the state block when the host's data slot holds zero and relocks the existing one
 * otherwise. lockedGlobals is non-null only after a successful lock, and the destructor relies on
 * that to unlock just what was locked. Without a slot or the needed procedures nothing is touched.
 */
#include "PluginGlobals.h"

#include <new>

namespace
{
    bool offersHandleProcs(const HostHandleProcs* procs)
    {
        return procs != nullptr && procs->newProc != nullptr && procs->disposeProc != nullptr
            && procs->lockProc != nullptr && procs->unlockProc != nullptr;
    }
}

PluginGlobalsLock::PluginGlobalsLock(FilterRecord& record, intptr_t* dataSlot)
    : procs(record.handleProcs), slot(dataSlot)
{
    if (slot == nullptr || ! offersHandleProcs(procs))
        return;
    lockedGlobals = *slot == 0 ? createInSlot() : lockExisting();
}

PluginGlobalsLock::~PluginGlobalsLock()
{
    if (lockedGlobals != nullptr)
        procs->unlockProc(handle);
}

PluginGlobals* PluginGlobalsLock::createInSlot()
{
    const HostHandle fresh = procs->newProc(static_cast<int32_t>(sizeof(PluginGlobals)));
    if (fresh == nullptr)
        return nullptr;
    void* memory = procs->lockProc(fresh, 1);
    if (memory == nullptr)
    {
        procs->disposeProc(fresh);
        return nullptr;
    }
    // Stored only after the lock succeeded: a failed attempt leaves the slot at zero, so the next
    // call tries again.
    handle = fresh;
    *slot = reinterpret_cast<intptr_t>(fresh);
    return new (memory) PluginGlobals();
}

PluginGlobals* PluginGlobalsLock::lockExisting()
{
    handle = reinterpret_cast<HostHandle>(*slot);
    return static_cast<PluginGlobals*>(procs->lockProc(handle, 1));
}
