/*
 * Moves two indexes over a fixed row of snapshots. A push after stepping back overwrites the next
 * slot and makes it the newest, which cuts off redo although later slots keep their old contents.
 */
#include "SxUndo.h"

SxUndo::SxUndo() { reset(); }

SxUndo::~SxUndo() = default;

void SxUndo::push(const SxPropertySet& snapshot)
{
    if (snapshots.size() != (size_t) capacity)
        snapshots.resize((size_t) capacity);

    ++currentIndex;
    // A sixth push makes the index 5; it returns to 4, and slots 1 to 4 move down to 0 to 3.
    if (currentIndex > capacity - 1)
    {
        currentIndex = capacity - 1;
        for (int i = 0; i < capacity - 1; ++i)
            snapshots[(size_t) i] = snapshots[(size_t) i + 1];
    }
    newestIndex = currentIndex;
    snapshots[(size_t) currentIndex] = snapshot;
}

void SxUndo::reset()
{
    snapshots.assign((size_t) capacity, SxPropertySet());
    currentIndex = -1;
    newestIndex = -1;
    clear();
}

void SxUndo::clear()
{
    secondaryNames.clear();
    secondaryIndexes.clear();
}

bool SxUndo::stepBack()
{
    // Nothing stored: the index stays -1, so the next push lands at 0.
    if (newestIndex < 0)
        return false;
    --currentIndex;
    if (currentIndex < 0)
    {
        currentIndex = 0;
        return false;
    }
    return true;
}

bool SxUndo::stepForward()
{
    ++currentIndex;
    if (currentIndex >= capacity)
        currentIndex = capacity - 1;
    // With nothing stored, the index goes from -1 to 0 and back to -1.
    if (currentIndex > newestIndex)
    {
        currentIndex = newestIndex;
        return false;
    }
    return true;
}

SxPropertySet SxUndo::getSnapshot(int index) const
{
    if (index < 0 || index >= (int) snapshots.size())
        return {};
    return snapshots[(size_t) index];
}
