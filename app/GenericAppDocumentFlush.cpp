// Painting the canvas's pending regions at once. The X11 peer skips a flush
// while an earlier shared-memory blit of the window is still unconfirmed, so
// the confirmations are collected first; the X headers stay in this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "GenericAppDocumentFrame.h"

void flushPendingRepaintsNow(juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;

#if JUCE_LINUX || JUCE_BSD
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        if (auto* display = windowSystem->getDisplay())
        {
            {
                const juce::XWindowSystemUtilities::ScopedXLock lock;
                juce::X11Symbols::getInstance()->xSync(display, False);
            }
            windowSystem->processPendingPaintsForWindow((::Window) (juce::pointer_sized_uint) peer->getNativeHandle());
        }
#endif

    peer->performAnyPendingRepaintsNow();
}
