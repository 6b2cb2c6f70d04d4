#pragma once

#include "Layer.h"

// The kind of layer that can live in another layer's sub-layer list.
class SubLayer : public Layer
{
public:
    Layer* createInstance() override { return new SubLayer(); }
    juce::String getClassKey() const override { return "SubLayer"; }

    // Called after the sub-layer was added and after its visibility changed.
    virtual void subLayerChanged() {}
};
