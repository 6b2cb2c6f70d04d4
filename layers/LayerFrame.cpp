/*
 * Holds the frame pointer in an atomic; the latest registration wins.
 */
#include "layers/LayerFrame.h"

#include <atomic>

namespace
{
std::atomic<LayerFrame*> registeredLayerFrame { nullptr };
}

void registerLayerFrame(LayerFrame* frame) noexcept { registeredLayerFrame.store(frame); }

void unregisterLayerFrame(LayerFrame* frame) noexcept
{
    // A failed exchange writes the stored pointer into expected, so a local variable takes it.
    auto* expected = frame;
    registeredLayerFrame.compare_exchange_strong(expected, nullptr);
}

LayerFrame* getRegisteredLayerFrame() noexcept { return registeredLayerFrame.load(); }
