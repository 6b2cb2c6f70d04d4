#pragma once

#include "GenericAppComponentLayers.h"

// The product's frame: its profile (names, sizes and switches) and its one
// effect group holding the product effect.
class TessarynAppComponent : public GenericAppComponentLayers
{
public:
    TessarynAppComponent();
    ~TessarynAppComponent() override;

    void createEffects() override;
    void buildUserInterface() override;
    void setupTooltips() override;
    void openProductInfoPage() override;

    // The group icon: the embedded "icon_png" at 128 x 128; null when the
    // resource is missing or undecodable.
    static juce::Image makeGroupIcon();

private:
    juce::OwnedArray<Layer> productEffects;
};

// A new instance of the product effect, or null where it is not built in.
Layer* createProductEffect();
