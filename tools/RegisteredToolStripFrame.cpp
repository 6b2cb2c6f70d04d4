/*
 * Answers the tool bars by passing each call straight to the SxFrame that getRegisteredFrame()
 * returns at that moment, with no pointer kept between calls.
 */
#include "tools/RegisteredToolStripFrame.h"

#include "ui/kit/SxFrame.h"

namespace
{
    SxFrame* registeredFrame() noexcept { return getRegisteredFrame(); }
}

RegisteredToolStripFrame& RegisteredToolStripFrame::get() noexcept
{
    // Built on the first call; C++ guarantees a single construction even when several threads
    // arrive together.
    static RegisteredToolStripFrame instance;
    return instance;
}

juce::Array<SxTool*> RegisteredToolStripFrame::getFrameTools()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? frame->getFrameTools() : juce::Array<SxTool*>();
}

SxTool* RegisteredToolStripFrame::getPanButton()
{
    auto* frame = registeredFrame();
    return frame != nullptr ? frame->getPanButton() : nullptr;
}

void RegisteredToolStripFrame::setCurrentTool(SxTool* tool)
{
    if (auto* frame = registeredFrame())
        frame->setCurrentTool(tool);
}
