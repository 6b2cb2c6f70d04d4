/*
 * Builds mask brushes behind the layers' maker interface and passes size and opacity changes on to
 * them after a cast back to the concrete tool.
 */
#include "tools/SxBrushToolMaker.h"

#include "tools/SxBrushTool.h"

SxTool* SxBrushToolMaker::makeBrushTool(const juce::String& name, const juce::Image& normalImage,
                                        const juce::Image& overImage, const juce::Image& downImage, SxBrushMode mode,
                                        SxBrushToolCallback& maskOwner, bool hidesMaskOverlay)
{
    auto* brush = new SxBrushTool(name, normalImage, overImage, downImage, mode);
    // The tool keeps only the address of maskOwner, so that object has to stay alive while the
    // tool can still call it.
    brush->callback = &maskOwner;
    brush->hideMaskOverlay = hidesMaskOverlay;
    return brush;
}

// A tool this maker did not make is left alone.
void SxBrushToolMaker::setBrushSize(SxTool& brush, float size)
{
    if (auto* made = dynamic_cast<SxBrushTool*>(&brush))
        made->setBrushSize(size);
}

void SxBrushToolMaker::setBrushOpacity(SxTool& brush, float opacity)
{
    if (auto* made = dynamic_cast<SxBrushTool*>(&brush))
        made->setOpacity(opacity);
}

SxBrushToolMaker& sxBrushToolMaker() noexcept
{
    static SxBrushToolMaker maker;
    return maker;
}
