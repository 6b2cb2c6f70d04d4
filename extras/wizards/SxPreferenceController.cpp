/*
 * Builds the settings panel and carries the image quality between the main settings and the
 * segment control. buildPanel() reads the stored value into a member and hands the control a
 * pointer to that member. A change of segment saves the member at once, and both buttons and
 * Escape end in finish(), which saves again and then tells the owner. The panel does not close
 * itself; that is left to the owner.
 */
#include "extras/wizards/SxPreferenceController.h"

#include "core/SxSettingsFile.h"
#include "extras/wizards/SxHorizontalMobileImageList.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxPanelComponent.h"

namespace
{
    // The long dialog button face and its pressed face, drawn at half size.
    const char* const preferenceRebuildArt = "butn_blk-dialog-long";
    const char* const preferenceRebuildDownArt = "butn_blk-dialog-long-down";
    const juce::Colour preferenceLabelColour(250, 250, 250);

    // Null when no frame is registered or the frame has no settings; reading then falls back to
    // high quality and storing does nothing.
    SxSettingsFile* preferenceSettings()
    {
        auto* frame = getRegisteredFrame();
        return frame != nullptr ? frame->getMainSettings() : nullptr;
    }
}

SxPreferenceController::SxPreferenceController() : SxComponent(juce::String()) {}

SxPreferenceController::~SxPreferenceController() = default;

int SxPreferenceController::readImageQuality()
{
    auto* settings = preferenceSettings();
    if (settings == nullptr || ! settings->containsKey(imageQualityKey))
        return highQuality;
    const auto text = settings->getValue(imageQualityKey).trim();
    // Only a single digit gets through: "12", "-1" and "high" all give high quality, while " 1 "
    // has been trimmed to "1" and passes.
    if (text.isEmpty() || ! text.containsOnly("0123456789") || text.length() > 1)
        return highQuality;
    const int value = text.getIntValue();
    // A digit can still be out of range: "7" passes the text check and becomes 2 here.
    return value >= lowQuality && value <= highQuality ? value : (int) highQuality;
}

// Set the bounds before calling this, since the positions come from the current size, and call it
// once, since each call adds a new set of children.
void SxPreferenceController::buildPanel()
{
    const int width = getWidth(), height = getHeight();

    panel = new SxPanelComponent(false, false);
    panel->setComponentID("preferenceControllerPanelComponent");
    panel->setTitle("Settings");
    addAndMakeVisible(panel);
    panel->setBounds(0, 0, width, height);
    panel->buildPanel();
    panel->modalInputCallback = this;

    // Read before the control is made, so that the control starts from the stored choice.
    imageQuality = readImageQuality();

    // The control gets the address of imageQuality. Nothing else in this class assigns it after
    // the read above, so saving a new choice relies on the control writing through that pointer.
    qualityChoice = new SxLabelSegmentController("imageQualitySegmentController", "Image Quality", &imageQuality,
                                                 false, false);
    addAndMakeVisible(qualityChoice);
    qualityChoice->setBounds(10, 35, width - 20, 50);
    // The captions follow the order of ImageQuality, from 0 to 2.
    for (const char* caption : { "Low", "Medium", "High" })
        qualityChoice->addSegments(caption, 1);
    qualityChoice->buildSegments();
    qualityChoice->controlChangedCallback = this;
    qualityChoice->updateComponent();

    rebuildButton = addImageButton(rebuildButtonName, sxGetInterfaceArt(preferenceRebuildArt),
                                   sxGetInterfaceArt(preferenceRebuildDownArt));
    rebuildButton->setBounds(10, 95, width - 20, 31);
    rebuildButton->setTooltip("Click to rebuild the default presets, will not overwrite custom ones.");
    addButtonLabel(*rebuildButton, "rebuildLabel", "Rebuild Default Presets");

    const auto doneFace = sxGetInterfaceArt(SxHorizontalMobileImageList::stripCloseButtonDownArt);
    doneButton = addImageButton(closeButtonName, doneFace,
                                sxGetInterfaceArt(SxHorizontalMobileImageList::stripCloseButtonArt));
    // The art is shown at half its pixel size, so an 80 by 40 picture makes a 40 by 20 button.
    const int doneWidth = doneFace.getWidth() / 2, doneHeight = doneFace.getHeight() / 2;
    doneButton->setSize(doneWidth, doneHeight);
    // The expression uses the button's own width, so the size is set first. In a 300 by 200 panel
    // a 40 by 20 button gets left 150 - 20 = 130 and top 200 - 20 - 20 = 160.
    setBoundsFromExpression(doneButton, "(parent.width / 2) - (width / 2), parent.height - " + juce::String(doneHeight)
                                            + " - 20, left + " + juce::String(doneWidth) + ", top + "
                                            + juce::String(doneHeight));
    addButtonLabel(*doneButton, "doneLabel", "Done");

    // The flag has to be set before the focus is grabbed; with the focus here, Escape arrives in
    // keyPressed().
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
}

SxImageButton* SxPreferenceController::addImageButton(const juce::String& name, const juce::Image& normal,
                                                      const juce::Image& down)
{
    auto* button = new SxImageButton(name);
    // The normal picture serves twice, at 0.9 opacity at rest and at full opacity under the mouse.
    button->setImages(false, true, false, normal, 0.9f, {}, normal, 1.0f, {}, down, 1.0f, {}, 0.0f);
    button->addListener(this);
    addAndMakeVisible(button);
    return button;
}

void SxPreferenceController::addButtonLabel(SxImageButton& button, const juce::String& name, const juce::String& text)
{
    auto* label = new juce::Label(name, text);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, preferenceLabelColour);
    label->setJustificationType(juce::Justification::centred);
    // Clicks pass through the caption to the button beneath it.
    label->setInterceptsMouseClicks(false, false);
    label->setSize(190, 23);
    // Centring uses the label's current size, so setSize() comes first. The centre sits a little
    // above the middle: for a height of 31 it is 13.95, rounded to 14.
    label->setCentrePosition(juce::roundToInt((float) button.getWidth() * 0.5f),
                             juce::roundToInt((float) button.getHeight() * 0.45f));
    button.addAndMakeVisible(label);
}

void SxPreferenceController::storeImageQuality()
{
    if (auto* settings = preferenceSettings())
    {
        settings->setValue(imageQualityKey, imageQuality);
        settings->saveIfNeeded();
    }
}

void SxPreferenceController::finish(juce::Component* clicked)
{
    // Saved before the callback, so an owner that reads the setting there gets the current choice.
    storeImageQuality();
    if (ownerCallback != nullptr)
        ownerCallback->controlChanged(clicked);
}

void SxPreferenceController::controlChanged(juce::Component* control)
{
    if (control != nullptr && control == qualityChoice)
        storeImageQuality();
}

void SxPreferenceController::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    // Rebuilding also ends the panel, even when no frame is registered to do the rebuild.
    if (button->getName() == rebuildButtonName)
    {
        if (auto* frame = getRegisteredFrame())
            frame->rebuildDefaultPresets();
        finish(button);
    }
    else if (button->getName() == closeButtonName)
    {
        finish(button);
    }
}

bool SxPreferenceController::keyPressed(const juce::KeyPress& key)
{
    // Before buildPanel() there is no Done button, and Escape is then left unhandled like other
    // keys.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || doneButton == nullptr)
        return false;
    buttonClicked(doneButton);
    return true;
}
