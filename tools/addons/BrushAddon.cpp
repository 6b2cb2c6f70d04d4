#include "BrushAddon.h"

#include "AddonBrushOptions.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "tools/SxBrushTool.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxSlider.h"

#include <algorithm>

float BrushAddon::sharedBrushSize = 120.0f;

namespace brushAddonDetail
{
    constexpr float toolSoftness = 0.2f;
    const char* const sizeTooltip = "Changes the diameter of the brush.";

    SxBrushTool* makeMaskBrush(BrushAddon& addon, const juce::String& name, const juce::String& artName, SxBrushMode mode,
                               const juce::String& bounds, const juce::String& tooltip)
    {
        const auto art = sxGetInterfaceArt(artName);
        auto* tool = new SxBrushTool(name, art, art, sxGetInterfaceArt(artName + "_active"), mode);
        tool->setSoftness(toolSoftness);
        setUpAddonToolButton(*tool, bounds, tooltip);
        tool->callback = &addon;
        tool->hideMaskOverlay = true;
        return tool;
    }
}

BrushAddon::BrushAddon(Layer& owner, int fillsInitially, AddonFrame& addonFrame)
    : AddonCallback(owner), fillInitially(fillsInitially), frame(addonFrame)
{
}

BrushAddon::~BrushAddon() { deleteTools(); }

SxImageAlphaByte* BrushAddon::getMaskImage() { return mask.get(); }

SxSlider* BrushAddon::getSizeSlider(int index) const noexcept
{
    return index == 1 ? sizeSlider1.getComponent() : (index == 2 ? sizeSlider2.getComponent() : nullptr);
}

//==============================================================================
void BrushAddon::buildToolControls(Layer& owner)
{
    // A panel built again without being released makes its tools anew.
    deleteTools();

    using namespace brushAddonDetail;
    auto* on = makeMaskBrush(*this, "brushOnTool", "icon_Mtab_brush-on", SxBrushMode::paint, "0, 0, left + 50, top + 27",
                             "Remove the effect on specific parts of the image.");
    brushOnTool = on;
    owner.addTool(on, true);
    auto* off = makeMaskBrush(*this, "brushOffTool", "icon_Mtab_eraser", SxBrushMode::erase, "48, 0, left + 50, top + 27",
                              "Add back the effect that was removed.");
    brushOffTool = off;
    owner.addTool(off, true);

    sizeSlider1 = addAddonBrushOptions(*on, 1, owner, sharedBrushSize, sizeTooltip);
    sizeSlider2 = addAddonBrushOptions(*off, 2, owner, sharedBrushSize, sizeTooltip);
    applySharedSizeToTools();
}

void BrushAddon::controlChanged(juce::Component* control)
{
    if (control == nullptr || control->getName() != "manualBrushSizeSlider")
        return;
    auto* moved = dynamic_cast<juce::Slider*>(control);
    if (moved == nullptr)
        return;

    sharedBrushSize = (float) moved->getValue();
    showAddonBrushSize({ sizeSlider1.getComponent(), sizeSlider2.getComponent() }, sharedBrushSize);
    applySharedSizeToTools();
}

void BrushAddon::sourceImageChanged(SxImageRgbaBytes* image, bool freshImage)
{
    juce::ignoreUnused(freshImage);
    const int width = image != nullptr ? std::max(0, image->width) : 0;
    const int height = image != nullptr ? std::max(0, image->height) : 0;

    SxOwned<SxImageAlphaByte> fresh(new SxImageAlphaByte(width, height));
    if (fresh->isValid())
        fresh->fillRect(SxRect(0.0f, 0.0f, (float) width - 1.0f, (float) height - 1.0f),
                        fillInitially != 0 ? 255 : 0);
    {
        // A brush or a render may be reading the old mask.
        const juce::ScopedLock lock(getMaskLock());
        mask = std::move(fresh);
    }

    updateActiveAddonToolCursor({ brushOnTool.getComponent(), brushOffTool.getComponent() });
}

void BrushAddon::releaseControls()
{
    deleteTools();
    sizeSlider1 = nullptr;
    sizeSlider2 = nullptr;
}

bool BrushAddon::keyPressed(const juce::KeyPress& key)
{
    if (! stepAddonBrushSizeOnSliders(key, sharedBrushSize, sizeSlider1.getComponent(), sizeSlider2.getComponent()))
        return false;
    applySharedSizeToTools();
    return true;
}

void BrushAddon::applyMask(const LayerRenderContext& context, SxImageRgbaBytes& output,
                           const SxImageRgbaBytes* overlay)
{
    SxRect region = context.region;
    region.left = std::max(region.left, 0.0f);
    region.top = std::max(region.top, 0.0f);
    region.right = std::min(region.right, (float) output.width - 1.0f);
    region.bottom = std::min(region.bottom, (float) output.height - 1.0f);
    if (region.left > region.right || region.top > region.bottom)
        return;

    if (context.imageBelow != nullptr)
        output.copyRectFrom(*context.imageBelow, region, SxPoint(region.left, region.top));
    // A new working image replaces the mask under the same lock.
    const juce::ScopedLock lock(getMaskLock());
    if (mask != nullptr && mask->isValid() && overlay != nullptr)
        output.compositeOverMasked(*overlay, *mask, region);
}

//==============================================================================
void BrushAddon::applySharedSizeToTools()
{
    setAddonToolsBrushSize({ brushOnTool.getComponent(), brushOffTool.getComponent() }, sharedBrushSize);
}

void BrushAddon::deleteTools()
{
    for (auto* slot : { &brushOnTool, &brushOffTool })
    {
        auto* tool = slot->getComponent();
        *slot = nullptr;
        deleteAddonTool(frame, getOwner(), tool);
    }
}
