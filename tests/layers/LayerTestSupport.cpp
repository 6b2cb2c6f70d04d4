#include "LayerTestSupport.h"

#include "layers/LayerPrototypes.h"

int TestEffectLayer::instancesAlive = 0;
int TestEffectLayer::lastSerial = 0;

SxImageRgbaBytes* TestBaseLayer::renderIfNeeded(LayerRenderContext& context)
{
    ++renderCount;
    // The layer becomes clean and the render is counted even when there is no image to show.
    dirty = false;
    if (image == nullptr)
        return nullptr;

    if (mask == nullptr || mask->width != image->width || mask->height != image->height)
        mask = std::make_unique<SxImageAlphaByte>(image->width, image->height);

    // The clipped rectangle includes its right and bottom edges, hence the <= in the loop. Mask
    // rows outside the region keep their earlier values.
    const auto span = clipRectToImage(context.region, image->width, image->height);
    for (int y = span.top; y <= span.bottom; ++y)
        std::fill_n(mask->getRowPointer(y) + span.left, span.width(), (uint8_t) 0);

    // The context receives a plain pointer; the mask stays with this layer and is replaced when
    // the image size changes.
    context.coverageMask = mask.get();
    return image;
}

void TestEffectLayer::render(LayerRenderContext& context)
{
    ++renderCount;
    lastImageBelow = context.imageBelow;
    // The base class prepares the output first; without it there would be nothing to fill.
    Layer::render(context);
    // Colours the output by render number: the shift binds before the or, so the third render
    // gives 0xff000300.
    if (outputImage != nullptr)
        outputImage->fill(0xff000000u | (uint32_t) renderCount << 8);
    if (onRendered)
        onRendered(*this);
}

void TestEffectLayer::saveSettings(SxPropertySet& set, const bool& childSetForm)
{
    Layer::saveSettings(set, childSetForm);
    set.setFloat("strength", strength);
}

void TestEffectLayer::loadSettings(const SxPropertySet& set, const bool& childSetForm)
{
    ++loadCount;
    Layer::loadSettings(set, childSetForm);
    // A set without the key resets the strength to 0.5 instead of keeping the present value.
    strength = (float) set.getDoubleValue("strength", 0.5);
}

void RecordingManagerCallback::requestStackRender(bool showBusy, const SxRect* region)
{
    ++renderRequests;
    lastShowBusy = showBusy;
    lastHadRegion = region != nullptr;
    // Without a region the previous rectangle stays stored, so check lastHadRegion before reading
    // it.
    if (region != nullptr)
        lastRegion = *region;
}

void RecordingManagerCallback::stackChanged(bool showBusy, const SxRect* region)
{
    requestStackRender(showBusy, region);
}

void RecordingLayerCallback::setCurrentTool(SxTool* tool)
{
    // Recorded before the early return, so repeated requests for the same tool are counted too.
    toolRequests.push_back(tool);
    if (current == tool)
        return;
    // The old tool is deactivated before the new one is activated, so both are never active at
    // once through this callback.
    if (current != nullptr)
        current->setActive(false);
    current = tool;
    if (current != nullptr)
        current->setActive(true);
}

void LayerTestFrame::renderRegion(const SxRect& rect, bool quick)
{
    renderedRegions.push_back(rect);
    renderedQuickFlags.push_back(quick);
}

ScopedTestPrototypes::ScopedTestPrototypes()
{
    registerEffectLayerPrototype(&effect);
    registerEffectLayerPrototype(&other);
}

ScopedTestPrototypes::~ScopedTestPrototypes()
{
    // Destructor bodies run before members are destroyed, so the registry drops both addresses
    // while the layers still exist.
    unregisterLayerPrototype(&effect);
    unregisterLayerPrototype(&other);
}

std::vector<std::string> keysOf(juce::PropertySet& set)
{
    std::vector<std::string> keys;
    for (const auto& key : set.getAllProperties().getAllKeys())
        keys.push_back(key.toStdString());
    return keys;
}

std::unique_ptr<SxImageRgbaBytes> makeImage(int width, int height, uint32_t fill)
{
    auto image = std::make_unique<SxImageRgbaBytes>(width, height);
    image->fill(fill);
    return image;
}
