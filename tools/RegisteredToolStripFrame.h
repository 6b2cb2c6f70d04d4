#pragma once

#include "tools/ToolStripFrame.h"

// The tool bars' view of the registered frame, looked up again on every
// call: it follows a frame that is made or goes after the bar was built, and
// while none is registered it answers none, null, and does nothing.
class RegisteredToolStripFrame final : public ToolStripFrame
{
public:
    // The one instance of the process.
    static RegisteredToolStripFrame& get() noexcept;

    juce::Array<SxTool*> getFrameTools() override;
    SxTool* getPanButton() override;
    void setCurrentTool(SxTool* tool) override;

private:
    RegisteredToolStripFrame() = default;
};
