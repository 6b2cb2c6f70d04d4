/*
 * Drives brush add-ons with simulated pointer strokes on a real canvas and collects what they draw
 * in a mask. A stroke makes its tool current and sends a press, two drags and a release; when the
 * add-on then asks the frame for a region, the frame's callback renders the layer, which draws the
 * pending points into its mask. Rebuilding the mask from the finished strokes gives a second
 * result to compare with the live one. The brush sizes and opacity are static and outlive a
 * canvas, so a scope object resets them on entry and on exit.
 */
#include "AddonTestCanvas.h"

#include "tools/addons/BrushAddon.h"

#include <cstring>

StrokeMaskLayer::StrokeMaskLayer(int width, int height) : mask(filledAddonMask(width, height, 0)) {}

void StrokeMaskLayer::render(LayerRenderContext& context)
{
    Layer::render(context);
    ++renders;
    // The pointer stays null until a test sets it; before that a render is only counted.
    if (pointList != nullptr)
        pointList->renderStrokes(*mask, StrokeRenderMode::pendingPoints);
}

MaskPtr StrokeMaskLayer::rebuildMask() const
{
    // Starts from 255 only when there is an add-on and it is filled, otherwise from 0. The live
    // mask is left untouched.
    auto fresh = filledAddonMask(mask->width, mask->height, pointList != nullptr && pointList->filled != 0 ? 255 : 0);
    if (pointList != nullptr)
        pointList->renderStrokes(*fresh, StrokeRenderMode::finishedStrokes);
    return fresh;
}

void StrokeMaskLayer::invalidateInManager(const SxRect* region)
{
    juce::ignoreUnused(region);
    ++invalidations;
}

//==============================================================================
AddonCanvas::AddonCanvas()
{
    window = std::make_unique<TestMainWindow>(frame);
    image.reset(new SxImageRgbaBytes(400, 300));
    image->fill(0xff808080u);
    canvas().setImage(image.get());
    canvas().setZoomAndOffsets(1.0f, 0.0f, 0.0f);
    layer = std::make_unique<StrokeMaskLayer>(400, 300);
    // The callback uses the image and the layer through this object, so it must be removed before
    // either goes away.
    frame.onRegionRender = [this](const SxRect& region) {
        LayerRenderContext context;
        context.imageBelow = image.get();
        context.region = region;
        layer->render(context);
    };
    pointer = std::make_unique<CanvasPointers>(*window, 800000, 700);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    // The short message loop lets the new window settle. Whatever it recorded is then dropped, so
    // a test counts only its own renders.
    frame.clearRecords();
}

AddonCanvas::~AddonCanvas()
{
    // The tool is taken off the frame and the render callback removed before the layer is
    // destroyed, so neither can reach a layer that is gone. The pointer goes before the window it
    // was built on.
    frame.setCurrentTool(nullptr);
    frame.onRegionRender = nullptr;
    layer.reset();
    pointer.reset();
    window.reset();
}

void AddonCanvas::stroke(SxTool* tool, juce::Point<float> from, juce::Point<float> to)
{
    frame.setCurrentTool(tool);
    pointer->press(0, canvas(), from);
    // The halfway point gives the stroke a step in between: from (100, 100) to (220, 130) it is
    // (160, 115).
    pointer->drag(0, canvas(), (from + to) * 0.5f);
    pointer->drag(0, canvas(), to);
    pointer->release(0, canvas(), to);
}

//==============================================================================
SharedBrushStateReset::SharedBrushStateReset()
{
    BrushPointListAddon::sharedBrushSize = 120.0f;
    BrushPointListAddon::sharedBrushOpacity = 1.0f;
    BrushAddon::sharedBrushSize = 120.0f;
}

SharedBrushStateReset::~SharedBrushStateReset()
{
    BrushPointListAddon::sharedBrushSize = 120.0f;
    BrushPointListAddon::sharedBrushOpacity = 1.0f;
    BrushAddon::sharedBrushSize = 120.0f;
}

bool sameAddonMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    // Sizes are compared first, and an area of zero counts as equal without touching the bytes.
    // One comparison covers the whole mask because its rows lie one after another without gaps.
    return a.width == b.width && a.height == b.height
           && (a.width * a.height == 0
               || std::memcmp(a.getRowPointer(0), b.getRowPointer(0), (size_t) a.width * (size_t) a.height) == 0);
}

MaskPtr filledAddonMask(int width, int height, uint8_t value)
{
    MaskPtr mask(new SxImageAlphaByte(width, height));
    // An empty mask is returned as it is, since it has no bytes to set.
    if (mask->isValid())
        std::memset(mask->getRowPointer(0), value, (size_t) width * (size_t) height);
    return mask;
}

juce::Component* findNamedChild(juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        // A child is checked before its own children, and its whole branch before the next
        // sibling. The root's own name is not compared.
        if (child->getName() == name)
            return child;
        if (auto* found = findNamedChild(*child, name))
            return found;
    }
    return nullptr;
}
