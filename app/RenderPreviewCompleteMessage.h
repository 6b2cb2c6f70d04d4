#pragma once

#include <juce_events/juce_events.h>

class RenderThread;

// Posted by a finished preview render; on the message thread it hands the
// thread to its frame, which shows the result and deletes the thread. A
// message whose thread is no longer the running one does nothing.
class RenderPreviewCompleteMessage : public juce::CallbackMessage
{
public:
    RenderPreviewCompleteMessage(RenderThread* thread, juce::uint64 threadSerial)
        : renderThread(thread), serial(threadSerial)
    {
    }

    void messageCallback() override;

private:
    RenderThread* renderThread;
    juce::uint64 serial;
};
