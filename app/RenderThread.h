#pragma once

#include "core/SxGeometry.h"

#include <juce_core/juce_core.h>

class GenericAppComponent;
class RenderPreviewCompleteMessage;

// The preview render worker: renders the frame's stack once for its region
// and posts its completion message. One exists at a time in the process; the
// frame creates, starts, waits for and deletes it on the message thread.
class RenderThread : public juce::Thread
{
public:
    explicit RenderThread(GenericAppComponent& frame);
    ~RenderThread() override;

    void run() override;

    GenericAppComponent& getFrame() const noexcept { return frame; }
    void setRegion(const SxRect& newRegion) noexcept { region = newRegion; }
    const SxRect& getRegion() const noexcept { return region; }
    // Tells one thread from a later one made at the same address.
    juce::uint64 getSerial() const noexcept { return serial; }

    // The running preview render of the process, or null.
    static RenderThread* getRunning() noexcept;
    static void setRunning(RenderThread* thread) noexcept;

private:
    GenericAppComponent& frame;
    SxRect region = SxRect::emptyStart;
    const juce::uint64 serial;

    JUCE_DECLARE_NON_COPYABLE(RenderThread)
};
