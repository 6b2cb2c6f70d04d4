/*
 * Keeps the owner's add-on list in step with this object's lifetime.
 */
#include "AddonCallback.h"

#include "Layer.h"

AddonCallback::AddonCallback(Layer& ownerLayer) : owner(&ownerLayer)
{
    owner->addAddon(this);
}

AddonCallback::~AddonCallback()
{
    if (owner != nullptr)
        owner->removeAddon(this);
}
