#pragma once

#include "layers/AddonFrame.h"

// The add-ons' view of the registered frame, looked up again on every call:
// it follows a frame that is made or goes after the add-on was built, and
// while none is registered it answers null, false, and does nothing.
class RegisteredAddonFrame final : public AddonFrame
{
public:
    // The one instance of the process.
    static RegisteredAddonFrame& get() noexcept;

    SxSettingsFile* getMainSettings() override;
    ColorHistoryAddon* getColorHistory() override;
    bool usesToolTabBar() const override;
    bool servesTouchHost() const override;
    void renderRegion(const SxRect& rect, bool quick) override;
    void setCurrentTool(SxTool* tool) override;
    LayerCallback* getFrameLayerCallback() override;

private:
    RegisteredAddonFrame() = default;
};
