/*
 * Keeps the current frame in one atomic pointer through which widgets reach it; a later
 * registration replaces the earlier one.
 */
#include "ui/kit/SxFrame.h"

#include <atomic>

namespace
{
std::atomic<SxFrame*> registeredFrame { nullptr };
}

void registerFrame(SxFrame* frame) noexcept { registeredFrame.store(frame); }

void unregisterFrame(SxFrame* frame) noexcept
{
    // A local copy, because a failed exchange writes the pointer it found into it.
    auto* expected = frame;
    registeredFrame.compare_exchange_strong(expected, nullptr);
}

SxFrame* getRegisteredFrame() noexcept { return registeredFrame.load(); }

juce::Component* getFramePopupParent() noexcept
{
    auto* frame = getRegisteredFrame();
    return frame != nullptr ? &frame->getPopupParent() : nullptr;
}
