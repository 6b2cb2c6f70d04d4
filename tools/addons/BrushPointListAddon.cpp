#include "BrushPointListAddon.h"

#include "AddonBrushOptions.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxStrokeRenderer.h"
#include "layers/Layer.h"
#include "tools/SxBrushLineTool.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxSlider.h"

#include <algorithm>

float BrushPointListAddon::sharedBrushSize = 120.0f;
float BrushPointListAddon::sharedBrushOpacity = 1.0f;

namespace brushPointListAddonDetail
{
    constexpr int paintingStyle = 0;
}

BrushPointListAddon::BrushPointListAddon(Layer& owner, int isFilled, AddonFrame& addonFrame)
    : StrokeListAddon(owner), filled(isFilled), frame(addonFrame)
{
}

BrushPointListAddon::~BrushPointListAddon() { deleteTools(); }

//==============================================================================
int BrushPointListAddon::styleOf(SxTool* tool) const noexcept
{
    return tool != nullptr && tool == brushOffTool.getComponent() ? SxStroke::erasingStyle
                                                                   : brushPointListAddonDetail::paintingStyle;
}

void BrushPointListAddon::drawLineSegment(SxTool* tool, const SxPoint& newPoint, const SxPoint& previousPoint,
                                          SxBrush* brush, bool erasing)
{
    addStrokePoint(newPoint, [this, tool](SxStroke& current) {
        current.opacity = sharedBrushOpacity;
        current.diameter = sharedBrushSize;
        current.strokeStyle = styleOf(tool);
    });

    // The owner's render of the region draws the new point (renderStrokes
    // takes the lock itself).
    const float r = sharedBrushSize * 0.5f + 1.0f;
    SxRect region(newPoint.x - r, newPoint.y - r, newPoint.x + r, newPoint.y + r);
    if (auto* owner = getOwner(); owner != nullptr && owner->getOutputImage() != nullptr)
    {
        const auto* output = owner->getOutputImage();
        region.left = std::max(region.left, 0.0f);
        region.top = std::max(region.top, 0.0f);
        region.right = std::min(region.right, (float) output->width - 1.0f);
        region.bottom = std::min(region.bottom, (float) output->height - 1.0f);
    }
    frame.renderRegion(region, false);

    if (chainedCallback != nullptr)
        chainedCallback->drawLineSegment(tool, newPoint, previousPoint, brush, erasing);
}

void BrushPointListAddon::strokeCompleted(SxTool* tool, const SxPointList& points)
{
    finishStroke([this, tool, &points](SxStroke& current) {
        current.points.clear();
        SxStroke stroke(points, sharedStrokeColour, sharedBrushOpacity);
        stroke.diameter = sharedBrushSize;
        stroke.softness = 1.0f;
        stroke.strokeStyle = styleOf(tool);
        return stroke;
    });

    if (chainedCallback != nullptr)
        chainedCallback->strokeCompleted(tool, points);
    if (invalidateOnStrokeEnd)
        if (auto* owner = getOwner())
            owner->invalidateInManager(nullptr);
}

void BrushPointListAddon::invertStrokes()
{
    filled = filled != 0 ? 0 : 1;
    invertStrokeStyles(SxStroke::erasingStyle, brushPointListAddonDetail::paintingStyle);
}

void BrushPointListAddon::renderStrokes(SxImageAlphaByte& mask, StrokeRenderMode mode)
{
    const SxStrokeList toDraw = collectStrokes(mode);
    if (mask.isValid() && ! toDraw.empty())
        ::renderStrokes(mask, toDraw);
}

bool BrushPointListAddon::keyPressed(const juce::KeyPress& key)
{
    if (isStrokeInProgress()
        || ! stepAddonBrushSizeOnSliders(key, sharedBrushSize, sizeSlider1.getComponent(), sizeSlider2.getComponent()))
        return false;
    applySharedSizeToTools();
    return true;
}

//==============================================================================
void BrushPointListAddon::setSizeFromSlider(SxSlider* moved, SxSlider* other)
{
    sharedBrushSize = (float) moved->getSlider()->getValue();
    showAddonBrushSize({ other }, sharedBrushSize);
    applySharedSizeToTools();
}

void BrushPointListAddon::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;

    auto* first = sizeSlider1.getComponent();
    auto* second = sizeSlider2.getComponent();
    if (first != nullptr && control == first->getSlider())
    {
        setSizeFromSlider(first, second);
        return;
    }
    if (second != nullptr && control == second->getSlider())
    {
        setSizeFromSlider(second, first);
        return;
    }

    pressMaskButton(control->getName(), filled);
}

SxBrushLineTool* BrushPointListAddon::makeTool(const juce::String& name, const juce::String& artName, SxBrushMode mode,
                                               const juce::String& bounds, const juce::String& tooltip,
                                               float softness)
{
    const auto art = sxGetInterfaceArt(artName);
    auto* tool = new SxBrushLineTool(name, art, art, sxGetInterfaceArt(artName + "_active"), mode);
    tool->setSoftness(softness);
    setUpAddonToolButton(*tool, bounds, tooltip);
    tool->lineCallback = this;
    tool->hideMaskOverlay = true;
    toolWatch.watch(*tool);
    return tool;
}

void BrushPointListAddon::buildToolControls(Layer& owner)
{
    if (controlsSuppressed)
        return;

    // A panel built again without being released makes its tools anew.
    deleteTools();

    auto* on = makeTool("brushOnTool", "icon_Mtab_brush-on", SxBrushMode::paint, "0, 0, left + 50, top + 27",
                        "Remove the effect on specific parts of the image.", sharedToolSoftness);
    brushOnTool = on;
    owner.addTool(on, true);
    auto* off = makeTool("brushOffTool", "icon_Mtab_eraser", SxBrushMode::erase, "48, 0, left + 50, top + 27",
                         "Add back the effect that was removed.", sharedToolSoftness);
    brushOffTool = off;
    owner.addTool(off, true);

    sizeSlider1 = addAddonBrushOptions(*on, 1, owner, sharedBrushSize, "Increase the size of the brush strokes");
    sizeSlider2 = addAddonBrushOptions(*off, 2, owner, sharedBrushSize, "Changes the diameter of the brush.");
    applySharedSizeToTools();
}

void BrushPointListAddon::sourceImageChanged(SxImageRgbaBytes*, bool)
{
    updateActiveAddonToolCursor({ brushOnTool.getComponent(), brushOffTool.getComponent() });
}

void BrushPointListAddon::releaseControls()
{
    deleteTools();
    sizeSlider1 = nullptr;
    sizeSlider2 = nullptr;
}

SxSlider* BrushPointListAddon::getSizeSlider(int index) const noexcept
{
    return index == 1 ? sizeSlider1.getComponent() : (index == 2 ? sizeSlider2.getComponent() : nullptr);
}

void BrushPointListAddon::applySharedSizeToTools()
{
    setAddonToolsBrushSize({ brushOnTool.getComponent(), brushOffTool.getComponent() }, sharedBrushSize);
}

void BrushPointListAddon::deleteTools()
{
    for (auto* slot : { &brushOnTool, &brushOffTool })
    {
        auto* tool = slot->getComponent();
        *slot = nullptr;
        if (tool == nullptr)
            continue;
        toolWatch.stopWatching(*tool);
        deleteAddonTool(frame, getOwner(), tool);
    }
}
