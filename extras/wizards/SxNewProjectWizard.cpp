/*
 * Builds the start page out of child components, keeps the user's choices in plain fields and
 * turns them into a project description for the owner. Clicks and control changes arrive in
 * controlChanged, which picks an action by the sender's component name; runTail, the usual last
 * step, refreshes the tips display and saves the settings. Starting and opening a project are
 * posted to the message loop, because the owner may delete the wizard in reply. The child pointers
 * are valid only between buildWizard and closeWizard, which clears them again and schedules the
 * deletion.
 */
#include "extras/wizards/SxNewProjectWizard.h"

#include "core/SxPropertySet.h"
#include "core/SxRandom.h"
#include "core/SxResourceArchive.h"
#include "core/SxSettingsFile.h"
#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/SxNewProjectImageSizeButton.h"
#include "extras/wizards/SxNewProjectTextBoxItem.h"
#include "ui/kit/SegmentController.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxRoundedComponent.h"
#include "ui/kit/SxThreeImageButton.h"

namespace
{
namespace wizardKeys
{
const char* const backgroundMode = "newProjectWizardBackgroundMode";
const char* const sizeMode = "newProjectWizardCurrentSelectedSizeMode";
// Presets write their own size under the two custom keys as well, but readSettings looks at them
// only when the stored size mode is custom.
const char* const customWidth = "newProjectWizardCustomWidth";
const char* const customHeight = "newProjectWizardCustomHeight";
const char* const red = "newProjectWizardImageColor.red";
const char* const green = "newProjectWizardImageColor.green";
const char* const blue = "newProjectWizardImageColor.blue";
const char* const texture = "newProjectWizardTextureImage";
} // namespace wizardKeys

const juce::Colour wizardCaptionColour(250, 250, 250);
// The strings give left, top, right and bottom, so this is a 53 by 53 square at 757, 145. The
// photo well, colour chip and paper list all take this spot, which works because only one of them
// is shown at a time.
const char* const photoWellBounds = "757, 145, left + 53, top + 53";

juce::Label* addWizardLabel(juce::Component& parent, const juce::String& name, const juce::String& text, float height,
                            juce::Justification justification, const juce::String& bounds)
{
    auto* label = new juce::Label(name, text);
    label->setFont(juce::Font(height));
    label->setJustificationType(justification);
    label->setColour(juce::Label::textColourId, wizardCaptionColour);
    label->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(label);
    setBoundsFromExpression(label, bounds);
    return label;
}

SxImageComponent* addWizardPicture(juce::Component& parent, const char* art, juce::Rectangle<int> bounds)
{
    auto* picture = new SxImageComponent({});
    picture->setImage(sxGetInterfaceArt(art), juce::RectanglePlacement::stretchToFit);
    picture->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(picture);
    picture->setBounds(bounds);
    return picture;
}

// Ignores case, so "scan.tiff" passes. The longer spellings need their own entries: "scan.tiff"
// does not end in "tif", nor "photo.jpeg" in "jpg".
bool hasProjectImageEnding(const juce::String& path)
{
    for (auto* ending : { "JPG", "PNG", "JPEG", "TIF", "TIFF" })
        if (path.endsWithIgnoreCase(ending))
            return true;
    return false;
}

// A frame without main settings gives the fallback for each key, so the wizard still opens with
// usable choices.
int storedInt(SxSettingsFile* settings, const char* key, int fallback)
{
    return settings != nullptr ? SxPropertySet::readInt(*settings, key, fallback) : fallback;
}
} // namespace

// Indexed by SizeMode, so the order must follow that enum. The name doubles as the button's
// component name, which controlChanged compares against. Custom's zero size is never read:
// readSettings and chooseSizePreset use the table's sizes for the other three modes only.
const std::array<SxNewProjectWizard::SizePreset, 4> SxNewProjectWizard::sizePresets { {
    { "squareImageSizeButton", "Square", 3000, 3000 },
    { "tallImageSizeButton", "Tall", 2376, 3360 },
    { "wideImageSizeButton", "Wide", 3360, 2376 },
    { "customImageSizeButton", "Custom", 0, 0 },
} };

SxNewProjectWizard::SxNewProjectWizard(SxNewProjectWizardCallback* wizardOwner, const juce::Array<juce::Image>& pictures,
                                       const juce::String& address, const juce::StringArray& captions,
                                       WizardFrame& wizardFrame)
    : owner(wizardOwner), frame(wizardFrame), tipsPictures(pictures), tipsCaptions(captions), moreInfoAddress(address)
{
    // No child is created yet; that waits for buildWizard. The tips pictures must already be set
    // here, since the choice of the first tip depends on their number.
    resetChoices();
}

// Has to cope both with a wizard that closeWizard has already emptied and with one deleted while
// still open, so each step is harmless when repeated.
SxNewProjectWizard::~SxNewProjectWizard()
{
    startAfterPhoto.stop();
    animator.cancelAllAnimations(false);
    unregisterFromCanvas();
    // The parts go now, while this is still their whole listener: an owner may
    // delete a wizard that is still on the screen, and as a focused part goes
    // the focus moves on to another button, which tells this wizard.
    setVisible(false);
    deleteAllChildren();
    // Clears the pointers to the children just deleted.
    resetChoices();
}

// Sets the defaults and forgets the children without deleting them, so a caller with live children
// must delete them first. Clearing container is what makes isBuilt false again. The size and
// texture given here are stand-bys that readSettings replaces during buildWizard.
void SxNewProjectWizard::resetChoices()
{
    colour = 0xffffffffu;
    backgroundMode = colourBackground;
    sizeMode = SizeMode::wide;
    width = 4000;
    height = 2500;
    textureName = "sketch00";
    // Picks a random first tip. With five pictures a draw of 0.5 gives 2.5, cut to index 2; the
    // clamp holds the result at 4 even for a draw of 1. With no pictures the index is 0.
    currentTip = juce::jlimit(0, lastTip(), (int) (systemRandomFloat() * (float) tipsPictures.size()));
    container = nullptr;
    separator = tipsPicture = nullptr;
    tipsCaption = nullptr;
    styleChoice = nullptr;
    photoWell = nullptr;
    colourChip = nullptr;
    paperList = nullptr;
    sizeButtons = {};
    startHint = customSizeArea = pageDots = nullptr;
    widthBox = heightBox = nullptr;
    nextTipButton = previousTipButton = nullptr;
    doneButton = nullptr;
}

// Checks each number it loads, because the values become array indexes, sizes and colour channels
// further on.
void SxNewProjectWizard::readSettings()
{
    auto* settings = frame.getMainSettings();
    backgroundMode = storedInt(settings, wizardKeys::backgroundMode, colourBackground);
    // A stored photo style is not accepted, as the photo itself is not kept in the settings; it
    // becomes plain colour.
    if (backgroundMode != colourBackground && backgroundMode != paperBackground)
        backgroundMode = colourBackground;
    // The range test comes before the cast, since the mode indexes sizePresets and sizeButtons. A
    // stored 7, for example, becomes wide.
    const int storedSize = storedInt(settings, wizardKeys::sizeMode, (int) SizeMode::wide);
    sizeMode = storedSize >= (int) SizeMode::square && storedSize <= (int) SizeMode::custom ? (SizeMode) storedSize
                                                                                             : SizeMode::wide;
    if (sizeMode == SizeMode::custom)
    {
        width = storedInt(settings, wizardKeys::customWidth, defaultCustomSide);
        height = storedInt(settings, wizardKeys::customHeight, defaultCustomSide);
        // A stored side of zero or less is replaced by 2000, each side on its own: 0 by 1500 is
        // read as 2000 by 1500.
        width = width < 1 ? defaultCustomSide : width;
        height = height < 1 ? defaultCustomSide : height;
    }
    else
    {
        width = sizePresets[(size_t) sizeMode].width;
        height = sizePresets[(size_t) sizeMode].height;
    }
    // A missing channel counts as 255, so without stored values the colour is white; a stored 300
    // is cut to 255, which keeps it from spilling into the neighbouring channel.
    auto channel = [settings](const char* key) { return (uint32_t) juce::jlimit(0, 255, storedInt(settings, key, 255)); };
    // Packed as alpha, red, green, blue with alpha fixed at opaque: 255, 128, 0 becomes
    // 0xffff8000.
    colour = 0xff000000u | (channel(wizardKeys::red) << 16) | (channel(wizardKeys::green) << 8) | channel(wizardKeys::blue);
    textureName = settings != nullptr ? settings->getValue(wizardKeys::texture, defaultTextureName) : defaultTextureName;
}

// Changes the value in memory only; the saveIfNeeded call in storeColourAndTexture is what asks
// for it to be written out.
void SxNewProjectWizard::storeSetting(const char* key, const juce::var& value)
{
    if (auto* settings = frame.getMainSettings())
        settings->setValue(key, value);
}

// Splits the colour back into the channels readSettings joins: 0xffff8000 is stored as 255, 128
// and 0. Alpha is dropped. The save at the end also covers values set earlier through
// storeSetting.
void SxNewProjectWizard::storeColourAndTexture()
{
    storeSetting(wizardKeys::red, (int) ((colour >> 16) & 0xffu));
    storeSetting(wizardKeys::green, (int) ((colour >> 8) & 0xffu));
    storeSetting(wizardKeys::blue, (int) (colour & 0xffu));
    storeSetting(wizardKeys::texture, textureName);
    if (auto* settings = frame.getMainSettings())
        settings->saveIfNeeded();
}

void SxNewProjectWizard::registerWithCanvas()
{
    auto* canvas = frame.getCanvasComponent();
    if (canvas == nullptr)
        return;
    // Remembered so that the listener is later removed from this very canvas, whatever the frame
    // returns by then. The safe pointer turns null if the canvas is deleted first.
    listenedCanvas = canvas;
    // The second argument asks for events from nested children too, which is why mouseUp has to
    // check where an event came from.
    canvas->addMouseListener(this, true);
}

// May run twice, from closeWizard and again from the destructor; the cleared pointer makes the
// second call do nothing.
void SxNewProjectWizard::unregisterFromCanvas()
{
    if (auto* canvas = listenedCanvas.getComponent())
        canvas->removeMouseListener(this);
    listenedCanvas = nullptr;
}

// The order matters: defaults first, then stored settings over them, then the container that the
// builders add to. runTail comes last because it sets the arrows and the dots that the builders
// have only created.
void SxNewProjectWizard::buildWizard()
{
    if (isBuilt())
        return;
    resetChoices();
    readSettings();
    registerWithCanvas();

    container = new SxRoundedComponent("projectWizardContainer", false, false, true);
    container->setCornerSize(4.5f);
    container->setFooterHeight(40);
    addAndMakeVisible(container);
    // The size is taken once, here, so the wizard needs its bounds before buildWizard is called.
    container->setBounds(getLocalBounds());

    buildHeader();
    buildTips();
    buildStyleChoice();
    buildSizeChoice();
    buildCustomSizeArea();
    buildPageDots();
    buildFooterButtons();
    showBackgroundWidget();
    runTail();
}

void SxNewProjectWizard::buildHeader()
{
    auto& c = *container;
    addWizardLabel(c, "projectWizardMainLabel", "Welcome", 30.0f, juce::Justification::centred,
                   "(parent.width / 2) - (300 / 2), 35, left + 300, top + 40");
    // Has no drawing of its own here; paintComponent recognises it by its pointer and draws the
    // line.
    separator = new SxPaintComponent("underScoreSeperatorComponent", this);
    c.addAndMakeVisible(separator);
    setBoundsFromExpression(separator, "60, 80, parent.width - 60, top + 10");
    addWizardLabel(c, "createProjectLabel", "Create a New Project", 20.0f, juce::Justification::centred,
                   "468, 100, left + 190, top + 23");
}

void SxNewProjectWizard::buildTips()
{
    auto& c = *container;
    // Inside this method the name hides the wizard's frame member.
    auto* frame = new SxRoundedComponent("tipsContainer", false, false, false);
    frame->setCornerSize(0.0f);
    frame->setOutlineThickness(1.5f);
    c.addAndMakeVisible(frame);
    setBoundsFromExpression(frame, "55, 100, left + 400, top + 300");
    tipsPicture = new SxPaintComponent("tipsPaintContainer", this);
    frame->addAndMakeVisible(tipsPicture);
    // Three pixels are left free on each side so that the picture does not cover the outline
    // around it.
    setBoundsFromExpression(tipsPicture, "3, 3, parent.width - 3, parent.height - 3");
    tipsCaption = addWizardLabel(c, "tipsCaptionLabel", tipsCaptions[currentTip], 14.0f, juce::Justification::topLeft,
                                 "72, 405, left + 350, top + 80");
    // A minimum scale of 1 keeps the label from squeezing long captions sideways to make them fit.
    tipsCaption->setMinimumHorizontalScale(1.0f);
}

void SxNewProjectWizard::buildStyleChoice()
{
    auto& c = *container;
    addWizardPicture(c, "icon_new-project_style", { 468, 150, 41, 41 });
    // Works on backgroundMode through its address, so chooseBackground reads the field and never
    // asks the control. The field must therefore outlive the control.
    styleChoice = new SxLabelSegmentController("backgroundImageSegmentControl", "Choose a Background Style",
                                               &backgroundMode, false, false);
    styleChoice->setBounds(521, 140, 225, 53);
    c.addAndMakeVisible(styleChoice);
    // The segment order has to match BackgroundMode: image 0, colour 1, paper 2.
    styleChoice->setSegmentsFromText("Image,Color,Paper");
    if (auto* caption = styleChoice->getCaption())
        caption->setFont(juce::Font(14.0f));
    styleChoice->updateComponent();
    // Connected only after the first update, so nothing before this point can reach controlChanged
    // while the three background widgets are still null.
    styleChoice->controlChangedCallback = this;

    photoWell = new SxCustomImageComponent("customImageComponent", {});
    photoWell->setName("customImageComponent");
    photoWell->listeners.add(this);
    // Added hidden, like the colour chip and the paper list below; showBackgroundWidget reveals
    // the one that fits the mode.
    c.addChildComponent(photoWell);
    setBoundsFromExpression(photoWell, photoWellBounds);
    if (photoWell->captionLabel != nullptr)
        photoWell->captionLabel->setVisible(false);
    if (photoWell->loadButton != nullptr)
        setBoundsFromExpression(photoWell->loadButton, "0, 0, left + parent.width, top + parent.height");

    // Also works on a field directly. A change needs no branch in controlChanged: it falls through
    // to runTail, which stores the colour.
    colourChip = new SxColorPickerStandAlone("backgroundColorPicker", {}, &colour, false);
    colourChip->setName("backgroundColorPicker");
    colourChip->controlChangedCallback = this;
    c.addChildComponent(colourChip);
    setBoundsFromExpression(colourChip, photoWellBounds);
    colourChip->updateComponent();

    paperList = new GenericImageList(false, true, "473, 115, left + 360, top + 350", false, frame);
    paperList->setName("imageList");
    paperList->titleText = "Background";
    paperList->hasOpener = true;
    paperList->showSelectionFrame = true;
    paperList->showNumberBadges = false;
    paperList->columns = 4;
    paperList->cellSize = 65;
    // Shows the thumbnail group, while imageChosen looks the index up in the full-size group. The
    // two groups must list their papers in the same order.
    paperList->setItemSource(paperThumbnailGroup, {});
    paperList->setSize(50, 50);
    c.addChildComponent(paperList);
    paperList->refreshList();
    setBoundsFromExpression(paperList, photoWellBounds);
    paperList->listCallback = this;
    paperList->selectItemByKey(textureName);
}

void SxNewProjectWizard::buildSizeChoice()
{
    auto& c = *container;
    addWizardPicture(c, "icon_new-project_size", { 468, 250, 41, 41 });
    addWizardLabel(c, "projectSizeLabel", "Choose Project Size (or Drag Image Here)", 14.0f,
                   juce::Justification::centredLeft, "518, 220, left + 290, top + 23");
    // One entry for each preset, in the same order as sizePresets.
    const char* const bounds[] = { "528, 250, left + 55, top + 55", "593, 245, left + 55, top + 75",
                                   "658, 250, left + 75, top + 55", "745, 250, left + 65, top + 60" };
    for (size_t i = 0; i < sizePresets.size(); ++i)
    {
        auto* button = new SxNewProjectImageSizeButton(sizePresets[i].caption, this);
        button->setName(sizePresets[i].name);
        c.addAndMakeVisible(button);
        setBoundsFromExpression(button, bounds[i]);
        button->setSelected(i == (size_t) sizeMode, true);
        sizeButtons[i] = button;
    }

    startHint = new SxComponent();
    c.addAndMakeVisible(startHint);
    // Placed directly where moveStartHint would bring it for the restored mode, so the page opens
    // without an animation.
    setBoundsFromExpression(startHint, juce::String("462, ") + juce::String(sizeMode == SizeMode::custom ? hintTopInCustomMode : hintTop)
                                           + ", parent.width, top + 45");
    addWizardPicture(*startHint, "icon_new-project_start", { 5, 3, 41, 41 });
    addWizardLabel(*startHint, "startNewProjectLabel", "Click the New Project button to start ... ", 14.0f,
                   juce::Justification::centredLeft, "55, 10, left + 290, top + 23");
}

void SxNewProjectWizard::buildCustomSizeArea()
{
    auto& c = *container;
    customSizeArea = new SxComponent();
    // The area covers the whole container; it lets clicks through and leaves only its children
    // clickable, otherwise it would block the size buttons and the rest of the page beneath it.
    customSizeArea->setInterceptsMouseClicks(false, true);
    c.addChildComponent(customSizeArea);
    // Filling the container lets the labels and boxes inside use the same coordinates as the rest
    // of the page.
    setBoundsFromExpression(customSizeArea, "0, 0, left + parent.width, top + parent.height");
    auto& area = *customSizeArea;
    addWizardLabel(area, "customSizeLabel", "Image Size", 15.0f, juce::Justification::centredLeft,
                   "518, 340, left + 190, top + 23");
    addWizardLabel(area, "widthLabel", "Width : ", 15.0f, juce::Justification::centredLeft, "528, 370, left + 190, top + 23");
    addWizardLabel(area, "heightLabel", "Height : ", 15.0f, juce::Justification::centredLeft,
                   "668, 370, left + 190, top + 23");
    auto makeBox = [&](const char* name, int value, const char* bounds) {
        auto* box = new SxNewProjectTextBoxItem(juce::String(value), this);
        box->setName(name);
        box->ownerWizard = this;
        box->buildControls();
        area.addAndMakeVisible(box);
        setBoundsFromExpression(box, bounds);
        return box;
    };
    widthBox = makeBox("widthTextEditor", width, "573, 371, left + 90, top + 20");
    heightBox = makeBox("heightTextEditor", height, "718, 371, left + 90, top + 20");
    customSizeArea->setVisible(sizeMode == SizeMode::custom);
}

void SxNewProjectWizard::buildPageDots()
{
    const int count = tipsPictures.size();
    // pageDots stays null without tips, and runTail checks for that.
    if (count == 0)
        return;
    pageDots = new SxComponent("wizardPageHolderComp");
    pageDots->setInterceptsMouseClicks(false, false);
    container->addAndMakeVisible(pageDots);
    // Each dot is 9 wide with a gap of 10, and the last one has no gap after it. Three dots start
    // at 0, 19 and 38 and end at 47, which is 19 * 3 - 10.
    const int span = 19 * count - 10;
    setBoundsFromExpression(pageDots, juce::String::formatted("(parent.width / 2) - (%d / 2) - 180, parent.height - 65, left + %d, top + 35",
                                                              span, span));
    // The dots get their images in runTail, which matches a dot to a tip by child index; no other
    // child may be put in front of them.
    for (int i = 0; i < count; ++i)
    {
        auto* dot = new SxImageComponent("PageButton" + juce::String(i));
        pageDots->addAndMakeVisible(dot);
        setBoundsFromExpression(dot, juce::String::formatted("%d, (parent.height / 2) - (9/2) - 2, left + 9, top + 9", 19 * i));
    }
}

void SxNewProjectWizard::buildFooterButtons()
{
    auto& c = *container;
    // The component name is what ties a button to its action, so a change here needs the same
    // change in controlChanged. The footer buttons below follow the same rule.
    auto arrow = [&](const char* name, const char* normal, const char* down, const char* bounds) {
        auto* button = new SxImageButton(name);
        const auto face = sxGetInterfaceArt(normal);
        const auto pressed = sxGetInterfaceArt(down);
        button->setImages(false, true, true, face, 1.0f, {}, pressed, 0.8f, {}, pressed, 1.0f, {});
        button->addListener(this);
        c.addAndMakeVisible(button);
        setBoundsFromExpression(button, bounds);
        return button;
    };
    nextTipButton = arrow("rightButton", "tip_arrow-right", "tip_arrow-right-down", "390, parent.height - 65, left + 41, top + 30");
    previousTipButton = arrow("leftButton", "tip_arrow-left", "tip_arrow-left-down", "60, parent.height - 65, left + 41, top + 30");

    auto footerButton = [&](const char* name, const char* caption, bool alternative, const char* bounds) {
        auto* button = new SxThreeImageButton(name, caption, alternative);
        button->addListener(this);
        c.addAndMakeVisible(button);
        setBoundsFromExpression(button, bounds);
        return button;
    };
    doneButton = footerButton("projectWizardDoneButton", "New Project", true,
                              "parent.width - 150, parent.height - 63, left + 90, top + 25");
    footerButton("urlButton", "More Info...", false, "parent.width - 400, parent.height - 63, left + 90, top + 25");
    footerButton("openProjectButton", "Open Project", false, "parent.width - 253, parent.height - 63, left + 90, top + 25");
}

void SxNewProjectWizard::showBackgroundWidget()
{
    colourChip->setVisible(backgroundMode == colourBackground);
    paperList->setVisible(backgroundMode == paperBackground);
    photoWell->setVisible(backgroundMode == imageBackground);
}

void SxNewProjectWizard::clampCurrentTip() { currentTip = juce::jlimit(0, lastTip(), currentTip); }

// Keeps the hint's left edge and slides it vertically. The custom position, 403, lies below the
// size boxes, which end at 391.
void SxNewProjectWizard::moveStartHint(int top)
{
    animator.animateComponent(startHint, { startHint->getX(), top, getWidth(), 45 }, 1.0f, hintMoveMs, false, 0.5, 0.5, 0);
}

void SxNewProjectWizard::chooseSizePreset(SizeMode mode)
{
    // Raised before anything below can move the focus away from a size box.
    presetClicked = true;
    for (auto* button : sizeButtons)
        button->setSelected(false, true);
    sizeButtons[(size_t) mode]->setSelected(true, true);
    sizeMode = mode;
    storeSetting(wizardKeys::sizeMode, (int) sizeMode);
    width = sizePresets[(size_t) mode].width;
    height = sizePresets[(size_t) mode].height;
    // Kept as the starting point for a custom size: after Tall, choosing Custom offers 2376 by
    // 3360.
    storeSetting(wizardKeys::customWidth, width);
    storeSetting(wizardKeys::customHeight, height);
    animator.fadeOut(customSizeArea, fadeMs);
    moveStartHint(hintTop);
}

// Leaves width and height as they are and only shows them in the boxes, so custom starts from the
// size chosen last.
void SxNewProjectWizard::chooseCustomSize()
{
    for (auto* button : sizeButtons)
        button->setSelected(false, true);
    sizeButtons[(size_t) SizeMode::custom]->setSelected(true, true);
    sizeMode = SizeMode::custom;
    storeSetting(wizardKeys::sizeMode, (int) sizeMode);
    animator.fadeIn(customSizeArea, fadeMs);
    widthBox->setText(juce::String(width));
    heightBox->setText(juce::String(height));
    moveStartHint(hintTopInCustomMode);
}

// Text without a leading number counts as 0, and "12abc" as 12; chooseCustomSize then writes the
// parsed number back into the box. A 0 is stored as it is: startProject raises it to 1, and
// readSettings replaces it with 2000 the next time.
void SxNewProjectWizard::commitSizeBoxes()
{
    width = widthBox->getText().getIntValue();
    height = heightBox->getText().getIntValue();
    storeSetting(wizardKeys::customWidth, width);
    storeSetting(wizardKeys::customHeight, height);
    chooseCustomSize();
}

// Runs after backgroundMode has changed, and needs the three background widgets to exist.
void SxNewProjectWizard::chooseBackground()
{
    colourChip->setVisible(false);
    paperList->setVisible(false);
    photoWell->setVisible(false);
    if (backgroundMode == imageBackground)
    {
        photoWell->setVisible(true);
        // The answer comes back through customImageLoaded or customImageCancelled; a well that
        // already holds a picture does not ask again.
        if (!photoWell->hasImage)
            photoWell->browseForImage();
        // Returns before the mode is stored, so the settings keep the last colour or paper style.
        return;
    }
    storeSetting(wizardKeys::backgroundMode, backgroundMode);
    showBackgroundWidget();
    runTail();
}

void SxNewProjectWizard::fallBackToColour()
{
    backgroundMode = colourBackground;
    // The field was changed behind the control's back, so the control has to be brought in line
    // with it.
    if (styleChoice != nullptr)
        styleChoice->updateComponent();
    // The three background widgets are created and cleared together, so testing one is enough
    // before chooseBackground uses them all.
    if (photoWell != nullptr)
        chooseBackground();
}

// Copies the choices into a description at once, but hands it over later, so the owner gets the
// state at the time of the request. A second request, such as a double click, is ignored while one
// is pending or the wizard is closing.
void SxNewProjectWizard::startProject()
{
    if (closing || startedProject != nullptr)
        return;
    startedProject = std::make_unique<SxNewProjectDescription>();
    // A side is at least 1 even if its size box was empty or held 0.
    startedProject->width = juce::jmax(1, width);
    startedProject->height = juce::jmax(1, height);
    startedProject->backgroundMode = backgroundMode;
    startedProject->colour = colour;
    startedProject->textureName = textureName;
    startedProject->imageFile = imageFile;
    setVisible(false);
    tellOwnerLater([](SxNewProjectWizard& wizard) { wizard.handOverProject(); });
}

void SxNewProjectWizard::handOverProject()
{
    // The owner may delete the wizard inside createNewProject; without this check closeWizard
    // would then run on a deleted object.
    juce::Component::SafePointer<SxNewProjectWizard> self(this);
    if (owner != nullptr)
        owner->createNewProject(std::move(startedProject));
    if (self != nullptr)
        closeWizard();
}

// The posted call is dropped if the wizard is deleted before its turn. It still runs if the wizard
// has merely begun closing, so a call that minds has to test closing itself.
void SxNewProjectWizard::tellOwnerLater(std::function<void(SxNewProjectWizard&)> call)
{
    // Out of the click, drop or timer that asked: the owner may delete the
    // wizard when told, which inside a part's handler would take the part and
    // its siblings from under the handler still running.
    juce::Component::SafePointer<SxNewProjectWizard> self(this);
    juce::MessageManager::callAsync([self, call = std::move(call)] {
        if (auto* wizard = self.getComponent())
            call(*wizard);
    });
}

// Brings the arrows, tip, caption and dots in line with currentTip and saves the settings. The
// null checks cover parts that were not built.
void SxNewProjectWizard::runTail()
{
    clampCurrentTip();
    if (previousTipButton != nullptr)
        previousTipButton->setEnabled(currentTip > 0);
    // With five pictures this arrow is disabled at index 4. With one picture or none, both arrows
    // are.
    if (nextTipButton != nullptr)
        nextTipButton->setEnabled(currentTip < lastTip());
    if (tipsPicture != nullptr)
        tipsPicture->repaint();
    // A StringArray returns an empty string for an index past its end, so a tip without a caption
    // shows none.
    if (tipsCaption != nullptr)
        tipsCaption->setText(tipsCaptions[currentTip], juce::dontSendNotification);
    storeColourAndTexture();
    if (pageDots != nullptr)
        for (int i = 0; i < pageDots->getNumChildComponents(); ++i)
            if (auto* dot = dynamic_cast<juce::ImageComponent*>(pageDots->getChildComponent(i)))
                dot->setImage(sxGetInterfaceArt(i == currentTip ? "swipe_dot_active" : "swipe_dot_normal"),
                              juce::RectanglePlacement::stretchToFit);
}

// Takes both button clicks, through buttonClicked, and reports from the other controls. Branches
// that return skip runTail, either because no choice changed or because the called method does
// that work itself. The test of closing also turns away reports from parts that closeWizard is
// deleting.
void SxNewProjectWizard::controlChanged(juce::Component* control)
{
    if (control == nullptr || closing)
        return;
    clampCurrentTip();
    const auto name = control->getName();
    if (name == "rightButton")
        currentTip = juce::jmin(lastTip(), currentTip + 1);
    else if (name == "leftButton")
        currentTip = juce::jmax(0, currentTip - 1);
    else if (name == "openProjectButton")
    {
        tellOwnerLater([](SxNewProjectWizard& wizard) {
            // Tested again here because the wizard may have been closed between the click and this
            // call.
            if (wizard.owner != nullptr && ! wizard.closing)
                wizard.owner->openProjectRequested(&wizard);
        });
        return;
    }
    else if (name == "urlButton")
    {
        frame.openWebAddress(moreInfoAddress);
        return;
    }
    else if (name == "projectWizardDoneButton")
    {
        startProject();
        return;
    }
    else if (name == "backgroundImageSegmentControl")
    {
        chooseBackground();
        return;
    }
    else if (name == "customImageSizeButton")
        chooseCustomSize();
    else if (name == "widthTextEditor" || name == "heightTextEditor")
        commitSizeBoxes();
    else
    {
        // Stops before custom, which has its own branch above. A name that matches no preset, such
        // as the colour picker's, changes nothing here and goes on to runTail.
        for (int mode = (int) SizeMode::square; mode < (int) SizeMode::custom; ++mode)
            if (name == sizePresets[(size_t) mode].name)
                chooseSizePreset((SizeMode) mode);
    }
    runTail();
}

void SxNewProjectWizard::imageChosen(GenericImageList*, int index)
{
    const auto names = listResourceArchiveGroup(paperGroup, false);
    // A missing group or an index out of range keeps the previous texture.
    if (names != nullptr && index >= 0 && index < names->size())
        textureName = (*names)[index];
    storeColourAndTexture();
}

void SxNewProjectWizard::customImageLoaded(SxImageRgbaBytes*, juce::String path)
{
    // The well's close button reports a load with no path: that is no photo.
    if (path.isEmpty())
        return;
    // Both fields are set before the deferred start, because startProject copies them into the
    // description.
    backgroundMode = imageBackground;
    imageFile = juce::File(path);
    startAfterPhoto.start(0);
    setVisible(false);
}

void SxNewProjectWizard::customImageCancelled()
{
    // Without a picture the image style would have nothing to show, so the choice returns to plain
    // colour; a picture loaded earlier stays.
    if (photoWell != nullptr && !photoWell->hasImage)
        fallBackToColour();
}

void SxNewProjectWizard::customImageClosed() { fallBackToColour(); }

// One usable file among those dragged is enough; filesDropped picks it out again.
bool SxNewProjectWizard::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const auto& file : files)
        if (hasProjectImageEnding(file))
            return true;
    return false;
}

// Uses the first file with a known ending and ignores the rest. The project starts straight away
// with the size chosen at that moment.
void SxNewProjectWizard::filesDropped(const juce::StringArray& files, int, int)
{
    for (const auto& file : files)
        if (hasProjectImageEnding(file))
        {
            backgroundMode = imageBackground;
            imageFile = juce::File(file);
            startProject();
            return;
        }
}

// Draws for two child components, told apart by pointer.
void SxNewProjectWizard::paintComponent(juce::Component* component, juce::Graphics& g)
{
    if (component == separator)
    {
        g.setColour(juce::Colour(211, 211, 211));
        // Fills only the top 3 pixels of the component, which is 10 high.
        g.fillRect(0, 0, component->getWidth(), 3);
    }
    else if (component == tipsPicture && currentTip < tipsPictures.size())
    {
        // The current tip is scaled to the frame once, not on every paint.
        const auto size = component->getLocalBounds();
        // Index and size are enough to identify the scaled copy, since the list of pictures does
        // not change after construction.
        if (scaledTipIndex != currentTip || scaledTip.getBounds() != size)
        {
            scaledTip = size.isEmpty() ? juce::Image() : tipsPictures[currentTip].rescaled(size.getWidth(), size.getHeight());
            scaledTipIndex = currentTip;
        }
        g.drawImageAt(scaledTip, 0, 0);
    }
}

// Receives events from the canvas and its children as well as the wizard's own, and closes only
// for a component with this name.
void SxNewProjectWizard::mouseUp(const juce::MouseEvent& event)
{
    if (event.eventComponent != nullptr && event.eventComponent->getName() == "GenericAppDocument")
        closeWizard();
}

bool SxNewProjectWizard::switchEditedSize()
{
    if (widthBox == nullptr || heightBox == nullptr)
        return false;
    if (widthBox->isEditing())
    {
        heightBox->startEditing();
        // Returning here matters: going on to the next test could find the box just opened and
        // switch straight back.
        return true;
    }
    if (heightBox->isEditing())
    {
        widthBox->startEditing();
        return true;
    }
    return false;
}

// Marks the wizard as closing first, so a repeated call, even from within the owner's callback,
// returns at once. The children are deleted only after the owner has been told, and the wizard
// itself on a later turn of the loop, so it must have been created with new.
void SxNewProjectWizard::closeWizard()
{
    if (closing)
        return;
    closing = true;
    startAfterPhoto.stop();
    unregisterFromCanvas();
    setVisible(false);
    juce::Component::SafePointer<SxNewProjectWizard> self(this);
    if (owner != nullptr)
        owner->newProjectWizardClosed(this);
    // The owner may have deleted the wizard in the callback, in which case no member may be
    // touched any more.
    if (self == nullptr)
        return;
    // Stopped before the children go, because the animator may still be moving or fading some of
    // them.
    animator.cancelAllAnimations(false);
    deleteAllChildren();
    resetChoices();
    // Deleted once the click, timer or canvas call that closed it has returned.
    juce::MessageManager::callAsync([self] { delete self.getComponent(); });
}
