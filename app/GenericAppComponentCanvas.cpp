#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "GenericAppDocumentFrame.h"

#include <utility>

namespace
{
    bool hostKindMatches(int hostKind, int kind) noexcept
    {
        switch (kind)
        {
            case 1: return hostKind == 2 || hostKind == 3 || hostKind == 4 || hostKind == 8 || hostKind == 9
                           || hostKind == 10 || hostKind == 11;
            case 7: return hostKind == 5 || hostKind == 6;
            default: return hostKind == kind;
        }
    }

    // Uses the frame's own host-kind test where the frame class has one.
    template <typename Frame>
    auto askFrame(Frame* frame, int kind, int) -> decltype(std::declval<Frame&>().isHost(kind))
    {
        return frame->isHost(kind);
    }

    // A frame class without a host kind runs standalone.
    template <typename Frame>
    bool askFrame(Frame*, int kind, long)
    {
        return hostKindMatches(0, kind);
    }

    template <typename Frame>
    auto askBackgroundHook(Frame* frame, int) -> decltype(std::declval<Frame&>().drawsCanvasBackground())
    {
        return frame->drawsCanvasBackground();
    }

    template <typename Frame>
    bool askBackgroundHook(Frame*, long)
    {
        return true;
    }
}

bool genericFrameIsHost(int kind)
{
    auto* frame = getGenericAppComponent();
    if (frame == nullptr)
        return hostKindMatches(0, kind);
    return askFrame(frame, kind, 0);
}

bool genericFrameDrawsCanvasBackground()
{
    auto* frame = getGenericAppComponent();
    return frame == nullptr || askBackgroundHook(frame, 0);
}

GenericAppDocument* GenericAppComponent::getDocument() const { return dynamic_cast<GenericAppDocument*>(canvas); }
