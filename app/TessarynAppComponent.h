#pragma once

#include "GenericAppComponentLayers.h"

// The product's frame: names, sizes and switches of the product, and its one
// effect group holding the product effect.
class TessarynAppComponent : public GenericAppComponentLayers
{
public:
    TessarynAppComponent();
    ~TessarynAppComponent() override;

    juce::String getHashTag() const override;
    bool detectsHost() const override;
    void createEffects() override;
    juce::String getProductName() const override;
    juce::String getProductIdentifier() const override;
    bool offersRevealPresetFolder() const override;
    int getMaxRenderSize() const override;
    juce::Rectangle<int> getPreviewSize() const override;
    bool softensWorkingImage() const override;
    bool usesToolTabBar() const override;
    void buildUserInterface() override;
    void setupTooltips() override;
    void openProductInfoPage() override;
    juce::String getProductInfoUrl() const override;

    // The group icon: the embedded "icon_png" at 128 x 128; null when the
    // resource is missing or undecodable.
    static juce::Image makeGroupIcon();

private:
    juce::OwnedArray<Layer> productEffects;
};

// A new instance of the product effect, or null where it is not built in.
Layer* createProductEffect();
