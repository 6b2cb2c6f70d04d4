/*
 * Builds the preferences panel and carries its changes to the settings file and the frame. The
 * constructor reads the stored values once and creates the controls from them, back to front.
 * Later changes arrive in controlChanged, which stores the value of the control concerned, then
 * saves the file and repaints; button clicks are passed to the frame. The frame and its settings
 * are looked up afresh for each event, and either may be missing, in which case the step that
 * needs it is skipped.
 */
#include "ui/kit/SxPreferenceComponent.h"

#include "core/SxPropertySet.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxThreeImageButton.h"

namespace
{
const juce::Colour preferenceCaptionColour(250, 250, 250);
const char* const useImageLocationKey = "useImageLocation";
const char* const showToolTipsKey = "showToolTips";

// Null while no frame is registered; callers must check the result.
SxSettingsFile* mainSettings()
{
    auto* frame = getRegisteredFrame();
    return frame != nullptr ? frame->getMainSettings() : nullptr;
}

// The label is returned without an owner, so the caller has to add it to a parent. Its size is set
// here because setCentrePosition, used for the rebuild caption, works from the current size.
juce::Label* makeCaption(const juce::String& name, const juce::String& text, juce::Justification justification)
{
    auto* label = new juce::Label(name, text);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setColour(juce::Label::textColourId, preferenceCaptionColour);
    label->setJustificationType(justification);
    label->setSize(190, 23);
    return label;
}
}

SxPreferenceComponent::SxPreferenceComponent() : SxComponent(juce::String())
{
    auto* settings = mainSettings();
    // The backdrop has to come first: later children lie in front of earlier ones, and its opaque
    // panes would cover any control added before them.
    buildBackdrop();
    buildHeading();
    buildLocationChoice(settings);
    buildTooltipsBox(settings);
    buildColourRow(settings);
    buildRebuildButton();
    buildDoneButton();
}

// JUCE only detaches children when a component is destroyed, so they are deleted here. This also
// ends the colour row while backgroundColour, whose address it was given, still exists.
SxPreferenceComponent::~SxPreferenceComponent() { deleteAllChildren(); }

// The fallback is used when there are no settings and is clamped too. A stored 300 gives 255, and
// -5 gives 0.
juce::uint8 SxPreferenceComponent::readColourByte(SxSettingsFile* settings, const juce::String& key,
                                                   int fallback)
{
    const int value = settings != nullptr ? SxPropertySet::readInt(*settings, key, fallback) : fallback;
    return (juce::uint8) juce::jlimit(0, 255, value);
}

void SxPreferenceComponent::buildBackdrop()
{
    auto* outer = new SxColorComponent();
    outer->setColour(sxPackColour(255, 45, 45, 45));
    outer->setOpaque(true);
    addAndMakeVisible(outer);
    setBoundsFromExpression(outer, "0, 0, left + parent.width, top + parent.height");

    // The inner pane leaves the outer one visible as a 4 px edge at the left, right and bottom,
    // but not at the top. In a panel of 450 x 235 it measures 442 x 231.
    auto* inner = new SxColorComponent();
    inner->setColour(sxPackColour(255, 65, 65, 65));
    inner->setOpaque(true);
    addAndMakeVisible(inner);
    setBoundsFromExpression(inner, "4, 0, left + parent.width - 8, top + parent.height - 4");
}

void SxPreferenceComponent::buildHeading()
{
    auto* heading = makeCaption("SxPreferenceComponentLabel", "Save Info:", juce::Justification::centredLeft);
    addAndMakeVisible(heading);
    setBoundsFromExpression(heading, "5, 30, left + 190, top + 23");
}

void SxPreferenceComponent::buildLocationChoice(SxSettingsFile* settings)
{
    // Without settings the image location is chosen, the same default as for a missing key.
    const bool useImageLocation = settings == nullptr || settings->getBoolValue(useImageLocationKey, true);

    imageLocationBox = new SxCheckbox("useImageLocationCheckbox", "Use Image Location", this);
    addAndMakeVisible(imageLocationBox);
    imageLocationBox->setBounds(25, 55, 180, 15);

    saveLocationBox = new SxCheckbox("useSaveLocationCheckbox", "Last Saved Location", this);
    addAndMakeVisible(saveLocationBox);
    saveLocationBox->setBounds(25, 73, 180, 15);

    // One flag sets both boxes, so exactly one of them is asked to be checked from the start.
    imageLocationBox->setChecked(useImageLocation);
    saveLocationBox->setChecked(! useImageLocation);
}

void SxPreferenceComponent::buildTooltipsBox(SxSettingsFile* settings)
{
    tooltipsBox = new SxCheckbox("showTooltips", "Show Tooltips", this);
    addAndMakeVisible(tooltipsBox);
    tooltipsBox->setBounds(25, 100, 180, 15);
    // Tooltips count as shown when there are no settings or the key is missing.
    tooltipsBox->setChecked(settings == nullptr || settings->getBoolValue(showToolTipsKey, true));
}

void SxPreferenceComponent::buildColourRow(SxSettingsFile* settings)
{
    // The colour must be filled in before the row is made, as the row is given its address. With
    // nothing stored it is white with alpha 0.
    backgroundColour = sxPackColour(readColourByte(settings, "backgroundColor.alpha", 0),
                                    readColourByte(settings, "backgroundColor.red", 255),
                                    readColourByte(settings, "backgroundColor.green", 255),
                                    readColourByte(settings, "backgroundColor.blue", 255));

    colourRow = new SxLabelColorPicker("backgroundColorChip", "Background Color", &backgroundColour, false, false);
    colourRow->getPicker()->setAlphaShown(true);
    addAndMakeVisible(colourRow);
    // Drops any positioner first, so that none can later move the row away from these fixed
    // bounds.
    colourRow->setPositioner(nullptr);
    colourRow->setBounds(170, 52, 120, 35);
    colourRow->controlChangedCallback = this;
    colourRow->updateComponent();
}

void SxPreferenceComponent::buildRebuildButton()
{
    const auto face = sxGetInterfaceArt("butn_blk-dialog-long");
    const auto down = sxGetInterfaceArt("butn_blk-dialog-long-down");
    // The button takes half the art's pixel size, so art of 300 x 50 would give a button of 150 x
    // 25.
    const int width = face.getWidth() / 2, height = face.getHeight() / 2;

    rebuildButton = new SxImageButton("rebuildButton");
    // The size comes before the bounds expression, whose left edge depends on the button's own
    // width. In a panel 450 wide, a button 150 wide starts at 225 - 75 = 150.
    rebuildButton->setSize(width, height);
    rebuildButton->setImages(false, true, true, face, 0.9f, {}, face, 1.0f, {}, down, 1.0f, {}, 0.0f);
    addAndMakeVisible(rebuildButton);
    setBoundsFromExpression(rebuildButton, "(parent.width / 2) - (width / 2), parent.height - 72, left + "
                                               + juce::String(width) + ", top + " + juce::String(height));
    rebuildButton->setTooltip("Click to rebuild the default presets, will not overwrite custom ones.");
    rebuildButton->addListener(this);

    auto* label = makeCaption("rebuildLabel", "Rebuild Default Presets", juce::Justification::centred);
    // The caption lies over the button, so it lets clicks through; otherwise it would take them
    // from the button.
    label->setInterceptsMouseClicks(false, false);
    // Centred across the button but slightly above its middle, at 45% of the height.
    label->setCentrePosition(juce::roundToInt(width * 0.5f), juce::roundToInt(height * 0.45f));
    rebuildButton->addAndMakeVisible(label);
}

void SxPreferenceComponent::buildDoneButton()
{
    doneButton = new SxThreeImageButton("savePreferenceDoneButton", "Done", false);
    addAndMakeVisible(doneButton);
    setBoundsFromExpression(doneButton, "(parent.width / 2) - (width / 2), parent.height - 33, left + 92, top + 23");
    doneButton->addListener(this);
}

// Buttons are told apart by component name, so the names given in the build methods must match the
// ones here. Without a registered frame a click does nothing.
void SxPreferenceComponent::buttonClicked(juce::Button* button)
{
    auto* frame = getRegisteredFrame();
    if (button == nullptr || frame == nullptr)
        return;
    const auto name = button->getName();
    if (name == "savePreferenceDoneButton" || name == "cancelPreferenceButton")
        frame->controlChanged(button);
    else if (name == "rebuildButton")
        frame->rebuildDefaultPresets();
}

// Controls are told apart by pointer. An unknown control returns early, so it causes neither a
// save nor a repaint.
void SxPreferenceComponent::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;
    if (control == tooltipsBox)
        storeTooltipsSetting();
    else if (control == imageLocationBox)
        chooseImageLocation(true);
    else if (control == saveLocationBox)
        chooseImageLocation(false);
    else if (control == colourRow)
        storeBackgroundColour();
    else
        return;
    saveAndRepaint();
}

// Needs both the settings and the frame: if either is missing, the value is not stored and the
// tooltips stay as they are.
void SxPreferenceComponent::storeTooltipsSetting()
{
    auto* settings = mainSettings();
    auto* frame = getRegisteredFrame();
    if (settings == nullptr || frame == nullptr)
        return;
    settings->setValue(showToolTipsKey, tooltipsBox->isChecked());
    // The value is read back from the settings, so the frame follows what was stored rather than
    // the box.
    if (settings->getBoolValue(showToolTipsKey, true))
        frame->showTooltips();
    else
        frame->hideTooltips();
}

void SxPreferenceComponent::chooseImageLocation(bool useImageLocation)
{
    // The two boxes act as one choice: a click on the checked one keeps it.
    imageLocationBox->setChecked(useImageLocation);
    saveLocationBox->setChecked(! useImageLocation);
    // The frame gets the choice for immediate use, and the settings keep it for the next time the
    // panel is built. Each is updated even if the other is missing.
    if (auto* frame = getRegisteredFrame())
        frame->setUsesImageLocation(useImageLocation);
    if (auto* settings = mainSettings())
    {
        if (useImageLocation)
            settings->setValue(useImageLocationKey, true);
        else
            settings->setValue(useImageLocationKey, juce::String());
    }
}

// Reads the colour from the variable bound to the row, so the row must have written it before it
// calls back. The four keys are the ones buildColourRow reads.
void SxPreferenceComponent::storeBackgroundColour()
{
    auto* settings = mainSettings();
    if (settings == nullptr)
        return;
    const auto colour = sxUnpackColour(backgroundColour);
    settings->setValue("backgroundColor.red", (int) colour.getRed());
    settings->setValue("backgroundColor.blue", (int) colour.getBlue());
    settings->setValue("backgroundColor.green", (int) colour.getGreen());
    settings->setValue("backgroundColor.alpha", (int) colour.getAlpha());
}

void SxPreferenceComponent::saveAndRepaint()
{
    // A failed save is not reported: the values stay in memory and the next
    // successful save writes them.
    if (auto* settings = mainSettings())
        settings->save();
    // Repaints the frame's whole pop-up parent, not just this panel, and does so even when there
    // are no settings to save.
    if (auto* frame = getRegisteredFrame())
        frame->getPopupParent().repaint();
}
