#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/SxImageComponent.h"
class SxLabel;

// The bubble that shows a tab's title above it for a moment after a click:
// it fades in, stays a second, fades out and then deletes itself and its
// image. The image is a child of the frame; the bubble object itself is on
// its own.
class SxTabTextAnimationComponent : public SxComponent, public juce::MultiTimer
{
public:
    enum TimerIds
    {
        hideTimer = 101,
        deleteTimer = 103
    };

    SxTabTextAnimationComponent();
    ~SxTabTextAnimationComponent() override;

    virtual void setBubbleText(const juce::String& text);
    virtual void showBubble(int fadeMs);
    virtual void hideBubble(int fadeMs);
    // Sizes the bubble to the text and puts it above the target (in the
    // frame's coordinates), kept inside the frame's width.
    virtual void placeAbove(juce::Component* target, int offsetY);

    void timerCallback(int timerId) override;

    SxImageComponent* getBubbleImage() const noexcept { return bubbleImage.getComponent(); }
    SxLabel* getLabel() const noexcept { return label; }
    bool isHiding() const noexcept { return hiding; }

    int stayTimeMs = 1000;

private:
    juce::Component::SafePointer<SxImageComponent> bubbleImage;
    SxLabel* label = nullptr;
    juce::ComponentAnimator animator;
    bool hiding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTabTextAnimationComponent)
};
