#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/SxImageComponent.h"
class SxLabel;

// The bubble that shows a tab's title above it for a moment after a click:
// it fades in, stays a second, fades out and then deletes itself and its
// image. The image is a child of the frame; the bubble object itself is on
// its own.
class SxTabTextAnimationComponent : public SxComponent
{
public:
    SxTabTextAnimationComponent();
    ~SxTabTextAnimationComponent() override;

    virtual void setBubbleText(const juce::String& text);
    virtual void showBubble(int fadeMs);
    virtual void hideBubble(int fadeMs);
    // Sizes the bubble to the text and puts it above the target (in the
    // frame's coordinates), kept inside the frame's width.
    virtual void placeAbove(juce::Component* target, int offsetY);

    SxImageComponent* getBubbleImage() const noexcept { return bubbleImage.getComponent(); }
    SxLabel* getLabel() const noexcept { return label; }
    bool isHiding() const noexcept { return hiding; }

    struct Calls
    {
        // After the stay time: the bubble fades out.
        DeferredCall hide;
        // Once faded out: the bubble deletes itself and its image.
        DeferredCall deleteBubble;
    };
    Calls& getCalls() noexcept { return calls; }

    int stayTimeMs = 1000;

private:
    juce::Component::SafePointer<SxImageComponent> bubbleImage;
    SxLabel* label = nullptr;
    juce::ComponentAnimator animator;
    bool hiding = false;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { hideBubble(300); } }, DeferredCall { [this] {
                      hiding = false;
                      delete this;
                  } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTabTextAnimationComponent)
};
