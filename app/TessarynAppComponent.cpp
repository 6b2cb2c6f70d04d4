#include "TessarynAppComponent.h"

#include "core/SxEmbeddedResources.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypes.h"
#include "ui/kit/SxBoundsExpression.h"

#if __has_include("layers/effect/TessarynEffect.h")
    #include "layers/effect/TessarynEffect.h"
    #define SX_HAS_PRODUCT_EFFECT 1
#else
    #define SX_HAS_PRODUCT_EFFECT 0
#endif

Layer* createProductEffect()
{
#if SX_HAS_PRODUCT_EFFECT
    return new TessarynEffect();
#else
    return nullptr;
#endif
}

TessarynAppComponent::TessarynAppComponent()
{
    profile.productName = "Tessaryn Art";
    profile.productIdentifier = "tessarynart";
    profile.hashTag = "#TessarynArt";
    profile.productInfoUrl = "https://www.korvalin.com/tessaryn-art";
    profile.maxRenderSize = 15000;
    profile.previewSize = { 0, 0, 1500, 1500 };
    profile.detectsHost = true;
    profile.offersRevealPresetFolder = true;
    profile.softensWorkingImage = true;
    profile.usesToolTabBar = true;
}

TessarynAppComponent::~TessarynAppComponent()
{
    // No render or thumbnail worker may still use the stack deleted below.
    discardRunningRender();
    stopPresetThumbnailThread();
    // The effect panel lets go of the effect's pages before the effect goes.
    detachEffectPages();
    // The stack lets go of registered prototypes; they are deleted here,
    // after leaving the prototype lists.
    layerStack.reset();
    for (auto* effect : productEffects)
        unregisterLayerPrototype(effect);
    productEffects.clear();
}


void TessarynAppComponent::createEffects()
{
    juce::Array<Layer*> effects;
    if (auto* effect = createProductEffect())
    {
        productEffects.add(effect);
        registerEffectLayerPrototype(effect);
        effects.add(effect);
    }
    addEffectGroup(getProductName(), makeGroupIcon(), effects);
}

void TessarynAppComponent::buildUserInterface() { GenericAppComponent::buildUserInterface(); }
void TessarynAppComponent::setupTooltips()
{
    GenericAppComponentLayers::setupTooltips();

    // The tool tab holder moves in beside the top bar's left edge.
    if (auto* holder = findChildWithID("subToolInsideControlComponent"))
    {
        const auto* topBar = findChildWithID("topBar");
        const int topBarHeight = topBar != nullptr ? topBar->getHeight() : 0;
        setBoundsFromExpression(holder, "10, " + juce::String(topBarHeight)
                                            + ", left + effectControlComponent.left - left, top+30");
    }
}

void TessarynAppComponent::openProductInfoPage() { openWebAddressInBrowser(getProductInfoUrl()); }


juce::Image TessarynAppComponent::makeGroupIcon()
{
    int size = 0;
    const void* data = findGeneratedResource("icon_png", size);
    if (data == nullptr || size <= 0)
        return {};
    const auto image = juce::ImageFileFormat::loadFrom(data, (size_t) size);
    if (! image.isValid())
        return {};
    return image.rescaled(128, 128, juce::Graphics::mediumResamplingQuality);
}
