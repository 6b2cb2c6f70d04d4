/*
 * Shows the saved palettes in a modal panel over the frame's effect controls. showPaletteList
 * loads them, builds the panel and starts the deferred slide-in; a click on a swatch hands its
 * palette to the callback and closes the panel. closePaletteList starts both the slide-out and the
 * deferred call that deletes the object, so the list must not be used once that call has run.
 * Names, colours and paths sit in three arrays that share one index, and swatches and badges carry
 * that index as their name. Deleting a palette rebuilds the items through another deferred call.
 */
#include "extras/wizards/SxColorPaletteList.h"

#include "core/SxImageFormatRegistry.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorPaletteFile.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxScroller.h"
#include "ui/kit/SxThreeImageButton.h"

namespace
{
    constexpr int slideCurve = 10;
    constexpr int slideInMs = 300;
    constexpr int slideOutMs = 500;
    constexpr int firstRowY = 10;
    constexpr int nameGap = 15;
    const char* const paletteCloseButtonName = "closeButton";
    const char* const deleteBadgeKind = "deleteBadge";
}

SxColorPaletteList::SxColorPaletteList(PanelFrame& listFrame) : frame(listFrame) {}

SxColorPaletteList::~SxColorPaletteList()
{
    animator.cancelAllAnimations(false);
    // Still modal here means that the list goes without closePaletteList having ended the state.
    // The argument false makes the test count a modal component that is not the front one.
    if (isCurrentlyModal(false))
        frame.exitPanelModalState(this);
    // The children go now, while this is still their whole listener: a
    // focused button tells its listeners when it loses the focus.
    deleteAllChildren();
}

juce::Array<juce::File> SxColorPaletteList::findPaletteFiles()
{
    juce::Array<juce::File> files;
    const auto folder = SxColorPaletteFile::getPalettesFolder();
    if (! folder.isDirectory())
        return files;
    files = folder.findChildFiles(juce::File::findFiles, false, "*.kvl", juce::File::FollowSymlinks::no);
    // The comparison is case-sensitive, so "Zebra.kvl" comes before "apple.kvl". This order sets
    // the index of each palette.
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return files;
}

void SxColorPaletteList::loadPalettes()
{
    paletteColours.clear();
    paletteNames.clear();
    palettePaths.clear();
    // One entry goes into each array per file, which keeps the index common to all three.
    for (const auto& file : findPaletteFiles())
    {
        paletteColours.add(readPaletteFile(file));
        paletteNames.add(file.getFileNameWithoutExtension());
        palettePaths.add(file);
    }
}

SxColourList SxColorPaletteList::readPaletteFile(const juce::File& file)
{
    return SxColorPaletteFile::read(file);
}

bool SxColorPaletteList::deletePalette(int index)
{
    // The stored path, not a fresh listing's: the folder may have changed.
    if (! juce::isPositiveAndBelow(index, palettePaths.size()))
        return false;
    const auto palette = palettePaths.getReference(index);
    // The palette file goes first: if it can't be deleted, its swatch is left alone and the pair
    // stays whole.
    if (! palette.deleteFile())
        return false;
    const auto swatch = SxColorPaletteFile::swatchFileFor(palette);
    if (swatch.exists() && ! swatch.deleteFile())
        return true;
    // The rebuild has to wait, because this runs inside the click of a delete badge and the
    // rebuild deletes that very badge.
    calls.refresh.start(300);
    return true;
}

void SxColorPaletteList::showPaletteList(SxColorPaletteListCallback* owner)
{
    callback = owner;
    loadPalettes();
    auto* controls = frame.getEffectControlComponent();
    if (controls == nullptr)
        return;
    controls->addAndMakeVisible(this);
    // Starts just past the right edge of the effect controls, out of view, until slideIn moves it
    // to 0, 0.
    setBoundsFromExpression(this, "parent.width, 0, left + parent.width, top+parent.height");

    panel = new SxPanelComponent(false, false);
    addAndMakeVisible(panel);
    setBoundsFromExpression(panel, "0, 0, left + parent.width, top + parent.height");
    panel->setTitle("Color Palette Presets");
    panel->buildPanel();

    content = new SxComponent("PanelInsideComponent");
    addAndMakeVisible(content);
    // The bottom 33 pixels stay free for the Close button. In a panel 400 high the content ends at
    // 367 and the button runs from 370 to 393.
    setBoundsFromExpression(content, "0, 0, left + parent.width, top + parent.height - 33");
    buildPaletteItems();

    auto* close = new SxThreeImageButton(paletteCloseButtonName, "Close", false);
    closeButton = close;
    addAndMakeVisible(close);
    setBoundsFromExpression(close, "(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");
    close->addListener(this);

    calls.slideIn.start(100);
    frame.enterPanelModalState(this, false);
}

void SxColorPaletteList::refreshPaletteList()
{
    if (content == nullptr)
        return;
    // Kept for buildPaletteItems, so that the new scroller opens where the old one stood.
    if (scroller != nullptr)
        savedScrollY = scroller->getViewPositionY();
    // This deletes the scroller with everything in it, so the pointers to the scroller, swatches
    // and badges are dropped before anything can use them.
    content->deleteAllChildren();
    scroller = nullptr;
    swatchButtons.clear();
    deleteBadges.clear();
    loadPalettes();
    buildPaletteItems();
}

void SxColorPaletteList::buildPaletteItems()
{
    // The list itself lets clicks through, while its children still get theirs.
    setInterceptsMouseClicks(false, true);
    scroller = new SxScroller("ImageListScroller");
    content->addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
    scroller->setComponentID("scrollerComponent");
    scroller->setInterceptsMouseClicks(true, true);

    const int width = scroller->getWidth();
    // Sizes two columns with equal gaps at the sides and between them. A width of 236 gives items
    // of 98 and a gap of 13, so the columns start at 13 and 124.
    itemSize = (width - 16) / 2 - 12;
    const int gap = (width - 2 * itemSize) / 3;
    // Kit components: each deletes the children added to it.
    auto* inside = new SxComponent("insideComponent");
    // A provisional height, at least 1, trimmed below once the rows are known; the width already
    // counts, as the wrap test reads it.
    inside->setSize(width, juce::jmax(1, paletteNames.size() * itemSize * 2));

    int x = gap, y = firstRowY;
    for (int i = 0; i < paletteNames.size(); ++i)
    {
        // A palette without its swatch is loaded but not shown; its index counts.
        const auto swatchFile = SxColorPaletteFile::swatchFileFor(palettePaths.getReference(i));
        if (! swatchFile.existsAsFile())
            continue;
        addSwatchItem(*inside, i, SxImageFormatRegistry::getInstance().loadFrom(swatchFile), x, y);
        x += itemSize + gap;
        // At width 236 the second item ends at 222 and fits; a third would start at 235 and end at
        // 333, so x returns to 13 and y grows by 13 + 98 + 15 = 126.
        if (x + itemSize > inside->getWidth())
        {
            x = gap;
            y += gap + itemSize + nameGap;
        }
    }
    if (! swatchButtons.isEmpty())
    {
        int height = y;
        // After a full row y has already moved on to the next one and is the height. After a
        // half-filled row y is still that row's top, so the row's own height is added.
        if (swatchButtons.getLast()->getY() >= y)
            height = y + itemSize + gap + nameGap;
        inside->setSize(width, height);
    }

    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(10);
    scroller->setDragScrollingEnabled(true);
    scroller->setViewedComponent(inside, true);
    // Mouse events on the swatches and other nested children reach the scroller too, so a drag can
    // begin on top of them.
    inside->addMouseListener(scroller, true);
    scroller->setViewPosition(0, savedScrollY);
}

void SxColorPaletteList::addSwatchItem(juce::Component& inside, int index, const juce::Image& swatch, int x, int y)
{
    auto* shadow = new juce::ImageComponent();
    shadow->setImage(sxGetInterfaceArt("palette_swatch_shadow"), juce::RectanglePlacement::stretchToFit);
    // Has the swatch's top-left corner but is 8 larger, so it shows to the right and below. It is
    // added first to lie behind the button.
    shadow->setBounds(x, y, itemSize + 8, itemSize + 8);
    shadow->setInterceptsMouseClicks(false, false);
    inside.addAndMakeVisible(shadow);

    auto* button = new SxImageButton(juce::String(index));
    // The name is the palette's index, not the button's place among the swatches: if palette 0 has
    // no swatch file, the first button is named "1".
    button->setImages(false, true, true, swatch, 1.0f, {}, swatch, 0.7f, {}, swatch, 0.7f, {});
    button->setBounds(x, y, itemSize, itemSize);
    button->setBufferedToImage(true);
    button->addListener(this);
    inside.addAndMakeVisible(button);
    swatchButtons.add(button);

    const auto badgeArt = sxGetInterfaceArt("palette_delete_badge");
    auto* badge = new SxImageButton(juce::String(index));
    badge->setComponentID(deleteBadgeKind);
    badge->setImages(false, true, true, badgeArt, 0.8f, {}, badgeArt, 0.9f, {}, badgeArt, 1.0f, {});
    badge->setBounds(0, 0, 23, 23);
    badge->addListener(this);
    // As a child of the swatch the badge lies on its top-left corner, takes the clicks there
    // itself and is deleted with the swatch.
    button->addAndMakeVisible(badge);
    deleteBadges.add(badge);

    auto* name = new juce::Label("textLabel", paletteNames[index]);
    name->setFont(juce::Font(12.0f));
    name->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    name->setJustificationType(juce::Justification::centred);
    name->setMinimumHorizontalScale(0.65f);
    name->setBounds(x, y + itemSize + 5, itemSize, 12);
    name->setInterceptsMouseClicks(false, false);
    inside.addAndMakeVisible(name);
}

void SxColorPaletteList::closePaletteList()
{
    // Clicks outside the panel can come again during the slide-out; the flag keeps the exit and
    // the deletion from being started twice.
    if (closing)
        return;
    closing = true;
    animator.animateComponent(this, getBounds().withX(getWidth() + 1).withY(0), 1.0f, slideOutMs, false, 0.5, 0.5,
                              slideCurve);
    calls.deleteList.start(400);
    frame.exitPanelModalState(this);
}

void SxColorPaletteList::clearCallback(SxColorPaletteListCallback* owner) noexcept
{
    if (callback == owner)
        callback = nullptr;
}

void SxColorPaletteList::buttonClicked(juce::Button* button)
{
    if (closing)
        return;
    if (button == closeButton)
    {
        closePaletteList();
        return;
    }
    const int index = button->getName().getIntValue();
    // A badge and its swatch have the same name, so only the component ID tells a deletion from a
    // choice.
    if (button->getComponentID() == deleteBadgeKind)
    {
        deletePalette(index);
        return;
    }
    if (! juce::isPositiveAndBelow(index, paletteNames.size()))
        return;
    if (callback != nullptr)
        callback->paletteChosen(paletteNames[index], paletteColours[index]);
    closePaletteList();
}

void SxColorPaletteList::slideIn()
{
    animator.animateComponent(this, getBounds().withPosition(0, 0), 1.0f, slideInMs, false, 0.5, 0.5, slideCurve);
}

void SxColorPaletteList::inputAttemptWhenModal()
{
    closePaletteList();
}
