#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

#include <functional>

class GenericAppComponent;

// The work a user loses by leaving the photo: the brush strokes and the crop
// made since it was opened or last saved. A road that leaves it (quit,
// another photo) first asks whether to save them, standalone only: the batch,
// a replay and a host's edit have their own ends and are never asked.
//
// The question "Save changes to <photo>?" offers Save, Don't Save and
// Cancel; its answer arrives by a posted message, after the alert has gone.
// Save runs the frame's usual save and goes on once it wrote the file; Don't
// Save goes on; Cancel (or a save that wrote nothing) leaves everything as it
// was. One question at a time: a road asked to leave while it shows stays put.
class FrameUnsavedWork
{
public:
    enum class Answer { save, dontSave, cancel };

    explicit FrameUnsavedWork(GenericAppComponent& frame);
    ~FrameUnsavedWork();

    FrameUnsavedWork(const FrameUnsavedWork&) = delete;
    FrameUnsavedWork& operator=(const FrameUnsavedWork&) = delete;

    // The strokes and the crop as they are now count as saved.
    void markSaved();
    // Strokes or a crop differ from the saved ones, in a standalone run.
    bool hasUnsavedWork() const;
    // True when the caller may leave the photo now. Otherwise the question is
    // shown (or already showing), and goOn runs once the user has saved or
    // chosen Don't Save; while goOn runs, the road it takes is not asked again.
    bool mayLeavePhoto(std::function<void()> goOn);
    // Runs goOn now, or after the question as mayLeavePhoto does.
    void leavePhotoThen(const std::function<void()>& goOn);
    bool isAsking() const noexcept { return asking; }
    // The question's answer, delivered on the turn after the alert closed.
    void answered(Answer answer);

    static juce::String questionTitle(const juce::String& photoName);

private:
    void ask();

    GenericAppComponent& frame;
    juce::uint64 savedStrokes = 0;
    SxRect savedCrop;
    std::function<void()> pendingGoOn;
    bool asking = false;
    bool leaving = false;
};
