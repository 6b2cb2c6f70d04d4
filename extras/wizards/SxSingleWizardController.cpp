/*
 * Opens a picture over the frame as a modal component and removes it on the first click, inside or
 * outside. The constructor decides whether the tip opens at all; if not, the deletion is already
 * posted when it returns, so callers must not hold on to the object.
 */
#include "extras/wizards/SxSingleWizardController.h"

#include "extras/wizards/SxTipShownOnce.h"
#include "ui/kit/SxBoundsExpression.h"

SxSingleWizardController::SxSingleWizardController(const juce::Image& tipPicture, const juce::String& name,
                                                   bool force, bool fadeIn, int verticalOffset, bool atBottom,
                                                   PanelFrame& tipFrame)
    : frame(tipFrame)
{
    const juce::String key = keyPrefix + name;
    if (! sxtips::pictureTipOpens(frame, this, closing, key, force, tipPicture))
        return;

    picture = tipPicture;
    const int w = picture.getWidth() / 2, h = picture.getHeight() / 2;
    frame.getPopupParent()->addAndMakeVisible(this);
    // The expression reads the parent's size, so the component is added to the parent first.
    setBoundsFromExpression(this, boundsExpression(w, h, verticalOffset, atBottom));
    if (fadeIn)
    {
        setAlpha(0.0f);
        animator.fadeIn(this, fadeInMs);
    }
    sxtips::markShown(frame, key);
    frame.enterPanelModalState(this, true);
}

SxSingleWizardController::~SxSingleWizardController() { animator.cancelAllAnimations(false); }

juce::String SxSingleWizardController::boundsExpression(int w, int h, int verticalOffset, bool atBottom)
{
    // For a 200 by 100 tip in an 800 by 600 parent, left is 400 - 100 = 300. At the bottom, top is
    // 500; otherwise an offset of 40 gives (600 - 140) / 2 = 230, 20 above the centred position.
    const juce::String left = "(parent.width / 2) - (" + juce::String(w) + " / 2 )";
    if (atBottom)
        return left + " , parent.height -" + juce::String(h) + ", left + " + juce::String(w) + " , top + "
               + juce::String(h);
    return left + " , (parent.height -" + juce::String(verticalOffset + h) + ") / 2, left + " + juce::String(w)
           + " , top + " + juce::String(h);
}

void SxSingleWizardController::paint(juce::Graphics& g)
{
    g.drawImage(picture, getLocalBounds().toFloat());
}

void SxSingleWizardController::mouseUp(const juce::MouseEvent&) { close(); }

void SxSingleWizardController::inputAttemptWhenModal() { close(); }

void SxSingleWizardController::close()
{
    // Further clicks can arrive before the posted deletion runs, and they must not post another.
    if (closing)
        return;
    closing = true;
    animator.cancelAllAnimations(false);
    sxtips::removeAndDeleteLater(frame, this);
}
