/*
 * Fades an image bubble with a text label in above a component, holds it, then fades it out. A
 * caller sets the text first, then places the bubble, since placing measures the label, and then
 * shows it. Showing starts a timer that hides the bubble, and hiding starts another that deletes
 * this object, so it must live on the heap and a plain pointer to it goes stale.
 */
#include "ui/kit/SxTabTextAnimationComponent.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"

SxTabTextAnimationComponent::SxTabTextAnimationComponent() : SxComponent(juce::String())
{
    auto* image = new SxImageComponent({});
    image->setImage(sxGetInterfaceArt("activity-window_small"), juce::RectanglePlacement::stretchToFit);
    image->setSize(150, 20);
    image->setAlpha(0.0f);
    image->setInterceptsMouseClicks(false, false);
    bubbleImage = image;

    label = new SxLabel("SxTabControllerMessageLabel", {});
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setSize(190, 40);
    image->addAndMakeVisible(label);
    label->setCentrePosition(image->getLocalBounds().getCentre());

    // Without a registered frame the image stays parentless, and the destructor still deletes it.
    if (auto* frame = getRegisteredFrame())
        frame->getPopupParent().addAndMakeVisible(image);
}

SxTabTextAnimationComponent::~SxTabTextAnimationComponent()
{
    animator.cancelAllAnimations(false);
    // The image (and the label in it) is the bubble's, wherever it sits.
    if (auto* image = bubbleImage.getComponent())
    {
        if (auto* parent = image->getParentComponent())
            parent->removeChildComponent(image);
        delete image;
    }
}

void SxTabTextAnimationComponent::setBubbleText(const juce::String& text)
{
    label->setText(text, juce::dontSendNotification);
}

void SxTabTextAnimationComponent::placeAbove(juce::Component* target, int offsetY)
{
    auto* image = bubbleImage.getComponent();
    auto* frame = getRegisteredFrame();
    if (image == nullptr || target == nullptr)
        return;

    const int textWidth = label->getPreferredWidth();
    const int bubbleWidth = textWidth + 30;
    const auto bounds = frame != nullptr ? frame->getPopupParent().getLocalArea(target, target->getLocalBounds()) : target->getBounds();

    // A text 60 wide gives a bubble of 90; over a target at x 10 and 40 wide, left is 10 + 20 - 45
    // = -15, which the last clamp turns into 0.
    int left = bounds.getX() + bounds.getWidth() / 2 - bubbleWidth / 2;
    if (frame != nullptr && left + bubbleWidth > frame->getPopupParent().getWidth())
        left = frame->getPopupParent().getWidth() - bubbleWidth;
    left = juce::jmax(0, left);

    image->setBounds(left, offsetY + bounds.getY() - image->getHeight() - 4, bubbleWidth, image->getHeight());
    label->setCentrePosition(image->getLocalBounds().getCentre());
}

void SxTabTextAnimationComponent::showBubble(int fadeMs)
{
    // Stopping both timers lets a bubble that is already fading out be shown again without being
    // deleted midway.
    animator.cancelAllAnimations(false);
    calls.hide.stop();
    calls.deleteBubble.stop();
    hiding = false;
    if (auto* image = bubbleImage.getComponent())
        animator.animateComponent(image, image->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
    // Counted from the start of the fade-in, so the full stay time follows it.
    calls.hide.start(fadeMs + stayTimeMs);
}

void SxTabTextAnimationComponent::hideBubble(int fadeMs)
{
    hiding = true;
    if (auto* image = bubbleImage.getComponent())
        animator.fadeOut(image, fadeMs);
    // The extra 50 ms let the fade end before the image is deleted.
    calls.deleteBubble.start(fadeMs + 50);
}
