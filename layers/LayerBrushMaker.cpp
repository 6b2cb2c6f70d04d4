/*
 * Holds one process-wide maker pointer in an atomic; a later registration, even of null, replaces
 * it.
 */
#include "layers/LayerBrushMaker.h"

#include <atomic>

namespace
{
std::atomic<LayerBrushMaker*> registeredMaker { nullptr };
}

void registerLayerBrushMaker(LayerBrushMaker* maker) noexcept { registeredMaker.store(maker); }

LayerBrushMaker* getRegisteredLayerBrushMaker() noexcept { return registeredMaker.load(); }
