#include "tools/SxBrushToolMaker.h"

#include "tools/SxBrushTool.h"

SxBrushTool* SxBrushToolMaker::makeBrushTool(const juce::String& name, const juce::Image& normalImage,
                                             const juce::Image& overImage, const juce::Image& downImage, int mode)
{
    return new SxBrushTool(name, normalImage, overImage, downImage, mode);
}

void SxBrushToolMaker::setBrushSize(SxBrushTool& tool, float size) { tool.setBrushSize(size); }

void SxBrushToolMaker::setBrushOpacity(SxBrushTool& tool, float opacity) { tool.setOpacity(opacity); }

SxBrushToolMaker& sxBrushToolMaker() noexcept
{
    static SxBrushToolMaker maker;
    return maker;
}
