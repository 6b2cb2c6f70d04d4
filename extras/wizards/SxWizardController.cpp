/*
 * Lays a picture tip over its frame and takes it away at the first mouse press. The constructor
 * does the opening: it asks sxtips::pictureTipOpens, and only on a yes joins the popup parent,
 * marks the key as shown and goes modal. close() hands the removal to sxtips, with closing set
 * first so that a second press does nothing.
 */
#include "extras/wizards/SxWizardController.h"

#include "extras/wizards/SxTipShownOnce.h"
#include "ui/kit/SxBoundsExpression.h"

namespace
{
    const juce::Colour wizardPictureFrameColour(150, 150, 150);
}

SxWizardController::SxWizardController(const juce::Image& tipPicture, const juce::String& name, bool force,
                                       PanelFrame& tipFrame)
    : frame(tipFrame)
{
    const juce::String key = keyPrefix + name;
    if (! sxtips::pictureTipOpens(frame, this, closing, key, force, tipPicture))
        return;

    frame.getPopupParent()->addAndMakeVisible(this);
    setBoundsFromExpression(this, "0, 0, left + parent.width, top + parent.height");
    repaint();
    picture = tipPicture;
    sxtips::markShown(frame, key);
    frame.enterPanelModalState(this, false);
}

juce::Rectangle<int> SxWizardController::getPictureArea() const
{
    // An 800 x 600 picture in a 1000 x 700 component gives the area (300, 200, 400, 300).
    const int a = picture.getWidth() / 2, b = picture.getHeight() / 2;
    return { getWidth() / 2 - a / 2, getHeight() / 2 - b / 2, a, b };
}

void SxWizardController::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(backdropAlpha));
    const auto area = getPictureArea();
    g.drawImage(picture, area.toFloat());
    g.setColour(wizardPictureFrameColour);
    g.drawRoundedRectangle(area.toFloat(), 7.0f, 5.0f);
}

void SxWizardController::mouseDown(const juce::MouseEvent&) { close(); }

void SxWizardController::close()
{
    if (closing)
        return;
    closing = true;
    sxtips::removeAndDeleteLater(frame, this);
}
