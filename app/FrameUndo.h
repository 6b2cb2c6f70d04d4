#pragma once

#include "app/SxUndo.h"

class GenericAppComponent;
class SxPropertySet;

// The frame's undo history: snapshots of the document (the whole stack in
// layers mode, else the effect layer's settings) and the steps back and
// forward through them. A step restores the snapshot through the frame's
// hooks, so a frame that overrides one is heard.
class FrameUndo
{
public:
    explicit FrameUndo(GenericAppComponent& frame);
    ~FrameUndo();

    FrameUndo(const FrameUndo&) = delete;
    FrameUndo& operator=(const FrameUndo&) = delete;

    // Takes a snapshot of the current state and stores it as the newest;
    // nothing happens without a working image.
    void pushUndoState();
    // Starts the history again (five empty states) and takes its first
    // snapshot of the current state.
    void resetUndoHistory();
    void undo();
    void redo();
    // Restores a snapshot into the document; an empty one restores nothing.
    void restoreUndoSnapshot(const SxPropertySet& snapshot);

    SxUndo& getUndoHistory() noexcept { return undoHistory; }

private:
    GenericAppComponent& frame;
    SxUndo undoHistory;
};
