#pragma once

#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

// The frame's undo history: the last five document states as independent
// property-set copies. The current index points at the state on show, the
// newest index at the last state redo may reach; both are -1 while empty.
class SxUndo
{
public:
    static constexpr int capacity = 5;

    SxUndo();
    virtual ~SxUndo();

    // Stores a copy as the newest state. Past the fifth state the oldest is
    // dropped; anything redo could have reached before is gone.
    void push(const SxPropertySet& snapshot);
    // Five empty snapshots, both indexes -1.
    void reset();
    // Empties the secondary lists (kept empty by the program).
    void clear();

    // Moves the current index back; false (index kept at 0) at the oldest.
    bool stepBack();
    // Moves the current index forward; false (index kept at the newest) at
    // the newest state or with nothing stored.
    bool stepForward();

    int getCurrentIndex() const noexcept { return currentIndex; }
    int getNewestIndex() const noexcept { return newestIndex; }
    int getNumSnapshots() const noexcept { return (int) snapshots.size(); }
    // A copy of the snapshot at the index; empty when out of range.
    SxPropertySet getSnapshot(int index) const;
    SxPropertySet getCurrentSnapshot() const { return getSnapshot(currentIndex); }

private:
    std::vector<SxPropertySet> snapshots;
    juce::StringArray secondaryNames;
    juce::Array<int> secondaryIndexes;
    int currentIndex = -1;
    int newestIndex = -1;

    JUCE_DECLARE_NON_COPYABLE(SxUndo)
};
