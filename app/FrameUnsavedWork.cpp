/*
 * Holds back the leaving of a photo until the user has said what to do with unsaved brush strokes
 * or a changed crop. markSaved notes both, and hasUnsavedWork compares the present ones with that
 * note. When they differ, mayLeavePhoto stores the caller's next step, shows the alert and returns
 * false at once; the answer arrives later through a posted message, and answered then saves, goes
 * on or drops the step.
 */
#include "FrameUnsavedWork.h"

#include "GenericAppComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Carries the answer to the next turn of the message loop, after the
    // alert that was answered has been deleted.
    class UnsavedWorkAnswerMessage : public juce::CallbackMessage
    {
    public:
        UnsavedWorkAnswerMessage(GenericAppComponent* owner, FrameUnsavedWork::Answer given)
            : frame(owner), answer(given)
        {
        }

        void messageCallback() override
        {
            // The frame may have gone while the message waited; the answer is then dropped.
            if (auto* target = frame.getComponent())
                target->getUnsavedWork().answered(answer);
        }

    private:
        juce::Component::SafePointer<GenericAppComponent> frame;
        FrameUnsavedWork::Answer answer;
    };

    // The alert's results: its first button, its second, and Cancel or Escape.
    FrameUnsavedWork::Answer answerForResult(int result)
    {
        if (result == 1)
            return FrameUnsavedWork::Answer::save;
        if (result == 2)
            return FrameUnsavedWork::Answer::dontSave;
        // Any other result counts as Cancel, the choice that loses nothing.
        return FrameUnsavedWork::Answer::cancel;
    }
}

FrameUnsavedWork::FrameUnsavedWork(GenericAppComponent& owner) : frame(owner) {}

FrameUnsavedWork::~FrameUnsavedWork() = default;

void FrameUnsavedWork::markSaved()
{
    savedStrokes = frame.getPhotoWorkflow().brushMasksFingerprint();
    savedCrop = frame.getCrop().getLastCropRect();
}

bool FrameUnsavedWork::hasUnsavedWork() const
{
    auto& workflow = frame.getPhotoWorkflow();
    // In a host, a batch or a replay, or with no photo open, the question is not asked.
    if (frame.isHost(HostKind::anyHost) || workflow.isBatchRequested() || frame.getHandOff().replaying
        || workflow.sourceImage == nullptr)
        return false;
    return workflow.brushMasksFingerprint() != savedStrokes || frame.getCrop().getLastCropRect() != savedCrop;
}

bool FrameUnsavedWork::mayLeavePhoto(std::function<void()> goOn)
{
    // Set by answered around the stored step. When that step asks again, this lets it through once
    // instead of showing the alert a second time.
    if (leaving)
    {
        leaving = false;
        return true;
    }
    // While the alert is up a further request is refused and its step is not kept; the first one
    // stays pending.
    if (asking)
        return false;
    if (! hasUnsavedWork())
        return true;

    pendingGoOn = std::move(goOn);
    ask();
    return false;
}

void FrameUnsavedWork::leavePhotoThen(const std::function<void()>& goOn)
{
    // The step is passed as a copy, so it can still be run here when no question is needed.
    if (mayLeavePhoto(goOn))
        goOn();
}

juce::String FrameUnsavedWork::questionTitle(const juce::String& photoName)
{
    return "Save changes to " + photoName + "?";
}

void FrameUnsavedWork::ask()
{
    asking = true;
    const auto name = juce::File(frame.getPhotoWorkflow().getImagePath()).getFileName();
    juce::Component::SafePointer<GenericAppComponent> safeFrame(&frame);
    juce::AlertWindow::showYesNoCancelBox(
        juce::MessageBoxIconType::NoIcon, questionTitle(name),
        "The brush strokes or the crop made since the photo was opened or last saved are lost without saving.",
        "Save", "Don't Save", "Cancel", &frame, juce::ModalCallbackFunction::create([safeFrame](int result) {
            (new UnsavedWorkAnswerMessage(safeFrame.getComponent(), answerForResult(result)))->post();
        }));
}

void FrameUnsavedWork::answered(Answer answer)
{
    asking = false;
    // Moved out and cleared first, so that the step can itself raise a new question and store its
    // own next step.
    auto goOn = std::move(pendingGoOn);
    pendingGoOn = nullptr;
    if (answer == Answer::cancel || goOn == nullptr)
        return;

    if (answer == Answer::save)
    {
        frame.saveImage();
        // A cancelled or failed save keeps the photo open as it was.
        if (! frame.getPhotoWorkflow().didLastSaveWrite())
            return;
    }

    leaving = true;
    goOn();
    // Cleared again in case the step never called mayLeavePhoto; otherwise the next photo would be
    // left without a question.
    leaving = false;
}
