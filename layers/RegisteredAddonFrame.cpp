/*
 * Forwards the add-ons' requests to whichever frame is registered at the moment of the call.
 * Settings, colour history, the touch host question and tool changes go to the kit frame; the tool
 * tab bar, region renders and the layer callback go to the layer frame. The two are looked up
 * separately, so each method tests its own frame for null, and no frame pointer is kept between
 * calls.
 */
#include "layers/RegisteredAddonFrame.h"

#include "layers/LayerFrame.h"
#include "ui/kit/SxFrame.h"

namespace
{
    SxFrame* kitFrame() noexcept { return getRegisteredFrame(); }
    LayerFrame* layerFrame() noexcept { return getRegisteredLayerFrame(); }
}

RegisteredAddonFrame& RegisteredAddonFrame::get() noexcept
{
    static RegisteredAddonFrame instance;
    return instance;
}

SxSettingsFile* RegisteredAddonFrame::getMainSettings()
{
    auto* frame = kitFrame();
    return frame != nullptr ? frame->getMainSettings() : nullptr;
}

ColorHistoryAddon* RegisteredAddonFrame::getColorHistory()
{
    auto* frame = kitFrame();
    return frame != nullptr ? frame->getColorHistory() : nullptr;
}

bool RegisteredAddonFrame::usesToolTabBar() const
{
    auto* frame = layerFrame();
    return frame != nullptr && frame->usesToolTabBar();
}

bool RegisteredAddonFrame::servesTouchHost() const
{
    auto* frame = kitFrame();
    return frame != nullptr && frame->servesTouchHost();
}

void RegisteredAddonFrame::renderRegion(const SxRect& rect, bool quick)
{
    if (auto* frame = layerFrame())
        frame->renderRegion(rect, quick);
}

void RegisteredAddonFrame::setCurrentTool(SxTool* tool)
{
    if (auto* frame = kitFrame())
        frame->setCurrentTool(tool);
}

LayerCallback* RegisteredAddonFrame::getFrameLayerCallback()
{
    auto* frame = layerFrame();
    return frame != nullptr ? frame->getFrameLayerCallback() : nullptr;
}
