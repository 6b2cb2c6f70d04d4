/*
 * Shows picture thumbnails in a scrolling grid or strip and lets the user pick one, either in
 * place or from an opener button with a call-out or a panel that slides in from the right.
 * Pictures come from embedded data, a resource archive group or a cache database, all through
 * getItemPicture. buildList creates the layout and thumbnails, and destroyContent drops them so
 * that a later buildList starts afresh. openList and closeList start a slide together with timers
 * of its length, and the container is docked or detached after it. The selected index and saved
 * scroll position outlive a rebuild.
 */
#include "extras/wizards/GenericImageList.h"

#include "core/SxKeyImageCache.h"
#include "core/SxResourceArchive.h"
#include "core/SxSettingsFile.h"
#include "extras/wizards/ImageListButton.h"
#include "extras/wizards/ImageListContainers.h"
#include "extras/wizards/SxImageCacheDatabase.h"
#include "extras/wizards/SxPanelFrameParts.h"
#include "ui/kit/ColorComponent.h"
#include "ui/kit/HorizontalTileComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxScroller.h"

namespace
{
// shouldAutoClose reads this setting and controlChanged writes it, so both must use the same key.
const char* const autoCloseSetting = "shouldCloseImageList";

const juce::Colour captionColour(250, 250, 250);

SxColorComponent* addFill(juce::Component& parent, juce::Colour colour, const juce::String& componentID = {})
{
    auto* fill = new SxColorComponent();
    fill->setColour(sxPackColour(colour));
    fill->setComponentID(componentID);
    fill->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(fill);
    return fill;
}

// A text's file name without folder and extension.
juce::String bareFileName(const juce::String& text)
{
    // Both kinds of slash are cut and only the last extension goes: "photos/leaf.v2.png" gives
    // "leaf.v2". A text without slash or dot comes back whole.
    auto name = text.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    return name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
}
} // namespace

void GenericImageList::setButtonPicture(juce::Button& button, const juce::Image& picture, float normal, float over,
                                        float down, bool keepProportions)
{
    // One picture serves all three button states, told apart by opacity alone. The cast is
    // unchecked, so the button passed in must really be a juce::ImageButton.
    static_cast<juce::ImageButton&>(button).setImages(false, true, keepProportions, picture, normal, {}, picture, over,
                                                      {}, picture, down, {});
}

juce::Image SxEncodedImageTable::decode(int index) const
{
    if (index < 0 || index >= size() || data[(size_t) index] == nullptr || sizes[(size_t) index] <= 0)
        return {};
    // The image cache files a picture under the address of its data, so repeated calls for one
    // entry can share a decoded image.
    return juce::ImageCache::getFromMemory(data[(size_t) index], sizes[(size_t) index]);
}

GenericImageList::GenericImageList(bool isFullWindow, bool isInCallOut, const juce::String& bounds, bool isInlineFrame,
                                   PanelFrame& listFrame)
    : fullWindow(isFullWindow), inCallOut(isInCallOut), boundsText(bounds), inlineFrame(isInlineFrame),
      frame(listFrame)
{
}

GenericImageList::~GenericImageList()
{
    // Pending updates and running animations are stopped before the components they work on are
    // destroyed.
    cancelPendingUpdate();
    animator.cancelAllAnimations(false);
    // The box holds a raw pointer to callOutContent, so it must go first.
    callOutBox.reset();
    if (slideContainer != nullptr)
    {
        if (slideContainer->isCurrentlyModal(false))
        {
            // When the frame reports that it did not end the modal state, the container ends it
            // itself.
            if (! frame.exitPanelModalState(slideContainer.get()))
                slideContainer->exitModalState(0);
        }
        if (auto* parent = slideContainer->getParentComponent())
            parent->removeChildComponent(slideContainer.get());
    }
    slideContainer.reset();
    callOutContent.reset();
}

juce::Image GenericImageList::getItemPicture(int index) const
{
    if (index < 0 || index >= itemCount)
        return {};
    // An empty group name means the embedded table, which is read by index and needs no keys.
    if (groupName.isEmpty())
        return embeddedImages.decode(index);
    const auto key = itemKeys[index];
    // releaseCachedItems builds the same text from group and key; if the two differed, pictures
    // would never be released.
    const auto cacheKey = groupName + key;
    auto picture = SxKeyImageCache::getFromKey(cacheKey);
    if (picture.isValid())
        return picture;
    picture = databaseName.isEmpty() ? loadResourceArchiveImage(groupName, key)
                                     : imageCacheGetImage(key, groupName, databaseName);
    // A failed load is not stored, so the next call tries the source again.
    if (picture.isValid())
        SxKeyImageCache::addImageWithKey(picture, cacheKey);
    return picture;
}

void GenericImageList::toggleList()
{
    if (opener != nullptr)
        buttonClicked(opener);
}

void GenericImageList::refreshList()
{
    // With buildOnOpen this builds an empty list just to create the opener and set its picture,
    // then tears the rest down. The opener survives destroyContent, and openList builds the full
    // list later.
    buildList(buildOnOpen);
    if (buildOnOpen)
        destroyContent();
}

void GenericImageList::releaseCachedItems()
{
    if (groupName.isEmpty())
        return;
    for (int i = 0; i < itemCount; ++i)
        SxKeyImageCache::releaseKeyedImage(groupName + itemKeys[i]);
}

void GenericImageList::reloadKeys()
{
    if (databaseName.isEmpty())
    {
        // A null answer for the group counts as an empty key list.
        auto names = listResourceArchiveGroup(groupName, false);
        itemKeys = names != nullptr ? *names : juce::StringArray();
        itemCount = getResourceArchiveGroupCount(groupName);
    }
    else
    {
        itemKeys = imageCacheListKeys(groupName, databaseName);
        itemCount = itemKeys.size();
    }
}

void GenericImageList::reloadItems()
{
    // The cache keeps a picture that a thumbnail or the opener still shows,
    // and would hand it out again for a changed source: let go of them first.
    destroyContent();
    setOpenerPicture({});
    // The cached pictures are named by the current keys, so they are released before reloadKeys
    // replaces those.
    releaseCachedItems();
    reloadKeys();
    refreshList();
}

void GenericImageList::setItemSource(const juce::String& groupOrTable, const juce::String& database)
{
    // Only the source and its keys change here; thumbnails already built stay until destroyContent
    // and refreshList have run.
    groupName = groupOrTable;
    databaseName = database;
    reloadKeys();
}

void GenericImageList::setColumnCount(int count)
{
    columns = count;
    // buildList leaves an existing layout alone, so without this the new column count would not
    // show.
    destroyContent();
    refreshList();
}

void GenericImageList::selectItemByKey(const juce::String& text)
{
    const bool fromCache = databaseName.isNotEmpty();
    // Database keys are compared in full, while archive items are matched by the file name without
    // folder and extension.
    const auto wanted = fromCache ? text : bareFileName(text);
    // With no match a database list ends up with no selection and an archive list with its first
    // item. The loop runs to the end, so the last of several equal keys wins.
    int found = fromCache ? -1 : 0;
    for (int i = 0; i < itemKeys.size(); ++i)
        if (itemKeys[i] == wanted)
            found = i;
    selectItem(found);
}

// Updates the highlight, the opener's picture and the saved scroll position but reports nothing to
// the callback; user clicks go through chooseThumbnail instead.
void GenericImageList::selectItem(int index)
{
    selectedIndex = index;
    placeHighlight(index);
    if (hasOpener && opener != nullptr)
        setOpenerPicture(getItemPicture(index));
    // The array gives null for an index outside it, so -1 or a list without thumbnails leaves
    // savedScroll as it was.
    if (auto* thumbnail = thumbnails[index])
    {
        // Leaves one and a half cells in view above the selected row. With cells of 60, a
        // thumbnail at y 305 saves 215, one at 80 stays at 80, and one in the first row at 5 saves
        // 0.
        int y = thumbnail->getY();
        if (y > cellSize + cellSize / 2)
            y -= cellSize + cellSize / 2;
        savedScroll = { 0, y < 10 ? 0 : y };
    }
}

void GenericImageList::placeHighlight(int index)
{
    if (highlight == nullptr)
        return;
    if (auto* thumbnail = thumbnails[index])
    {
        // The button may sit inset in its cell; taking the inset off puts the frame's corner 3
        // pixels outside the cell, where buildThumbnails first placed it.
        const int inset = thumbnailInset();
        highlight->setTopLeftPosition(thumbnail->getX() - inset - 3, thumbnail->getY() - inset - 3);
    }
    else
    {
        // With nothing selected the frame is parked outside the grid, not hidden.
        highlight->setTopLeftPosition(-200, -200);
    }
    highlight->toFront(false);
}

void GenericImageList::setOpenerPicture(const juce::Image& picture)
{
    if (opener != nullptr)
        setButtonPicture(*opener, picture, 0.8f, 0.9f, 1.0f, false);
}

int GenericImageList::slideWidth() const
{
    // A full-window list is as wide as the popup parent; without such a parent it falls back to
    // the panel's width.
    if (fullWindow)
        if (auto* parent = frame.getPopupParent())
            return parent->getWidth();
    return panelWidth;
}

void GenericImageList::buildOpener()
{
    const bool hasItems = itemCount > 0 && (groupName.isNotEmpty() || !embeddedImages.isEmpty());
    // The first item's picture is only a start: buildList ends with selectItem, which puts in that
    // of the selected index.
    const auto picture = hasItems ? getItemPicture(0) : sxGetInterfaceArt(openerPlaceholderArt);
    // The opener outlives destroyContent, so a rebuild stops here and does not add a second one.
    if (opener != nullptr)
        return;
    setBoundsFromExpression(addStretchedImage(*this, sxGetInterfaceArt(openerShadowArt)),
                            "2, 2, left + parent.width - 2, top + parent.height - 2");
    auto* border = new WhiteTurquoiseBorderComponent();
    border->setName("TempImageComp");
    border->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(border);
    setBoundsFromExpression(border, "0, 0, left + parent.width, top + parent.height");
    // The name doubles as the open or closed state that buttonClicked reads, so it must start as
    // the closed one.
    auto* button = new SxImageButton(closedOpenerName);
    opener = button;
    setOpenerPicture(picture);
    button->addListener(this);
    addAndMakeVisible(button);
    setBoundsFromExpression(button, "2, 2, left + parent.width - 4, top + parent.height - 4");
}

void GenericImageList::buildCallOutLayout()
{
    inlineFrame = false;
    callOutContent = std::make_unique<SxPanelComponent>(false, false);
    callOutContent->setTitle(titleText);
    const auto contentBounds = boundsText.isEmpty() ? juce::String("0, 0, left + parent.width, top + parent.height")
                                                    : boundsText;
    // The content is sized once against the frame; the box then sizes itself
    // around it, so the expression must not keep following its parent.
    if (auto* parent = frame.getPopupParent())
    {
        parent->addChildComponent(callOutContent.get());
        setBoundsFromExpression(callOutContent.get(), contentBounds);
        parent->removeChildComponent(callOutContent.get());
        callOutContent->setPositioner(nullptr);
    }
    else
    {
        // Without a popup parent to measure against, the content becomes a square of the panel's
        // width.
        callOutContent->setSize(panelWidth, panelWidth);
    }
    callOutContent->buildPanel();
    callOutContent->addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "0, 27, left + parent.width, top + parent.height - 41");
}

void GenericImageList::buildSlideLayout()
{
    std::unique_ptr<juce::Component> container;
    if (fullWindow)
        container = std::make_unique<SxDeleteChildrenComponent>("slideComponent");
    else
        container = std::make_unique<ImageListModalContainer>(*this);
    container->setName("slideComponent");
    // The host is only needed while building, so that expressions with parent sizes can be worked
    // out. buildList takes the container out again, and openList adds it to the popup parent.
    auto* host = fullWindow ? frame.getPopupParent() : frame.getEffectControlComponent();
    if (host != nullptr)
        host->addChildComponent(container.get());
    else
        container->setSize(panelWidth + containerExtra(), panelWidth);
    container->toFront(false);
    const juce::String extra(containerExtra());
    setBoundsFromExpression(container.get(), "parent.width + 1, 0, left + parent.width + " + extra + ", top+parent.height");
    container->setVisible(true);

    auto& c = *container;
    setBoundsFromExpression(addFill(c, juce::Colour(34, 34, 34), "titleBar"),
                            "0, 29, left+parent.width + " + extra + ", top+parent.height");
    setBoundsFromExpression(addFill(c, juce::Colour(65, 65, 65), "titleBar"),
                            "0, parent.height - 70, left+parent.width + " + extra + ", top+parent.height");
    setBoundsFromExpression(addFill(c, juce::Colour(65, 65, 65), "titleBar"),
                            "0, 0, left+parent.width + " + extra + ", top+30");
    setBoundsFromExpression(addStretchedImage(c, sxGetInterfaceArt(panelTopStripArt)), "0, 0, left + parent.width, top+8");
    c.addAndMakeVisible(scroller);
    // The container is wider than the list by extra, so the scroller and the title keep that much
    // free at the right while the fills run across it.
    setBoundsFromExpression(scroller, "2, 35, left + parent.width - " + extra + " - 2, parent.height - 71");
    addTitleLabel(c, titleText, "0, 3, left + parent.width-" + extra + "-5, top + 23");
    slideContainer = std::move(container);
}

void GenericImageList::buildInlineLayout()
{
    addFrameTiles(*this, 0);
    addFrameInset(*this, FrameInset::top, "3, 30, left+parent.width - 6, top+27");
    addFrameInset(*this, FrameInset::centre, "3, 27, left+parent.width - 6, parent.height - 27 - 71");
    setBoundsFromExpression(addFill(*this, juce::Colour(32, 32, 32)), "4, 27, left+parent.width - 7, parent.height - 27 - 71");
    addFrameInset(*this, FrameInset::bottom, "3, parent.height - 27 - 71, left+parent.width - 6, top+27");
    addTitleLabel(*this, titleText, "0, 3, left + parent.width, top + 23");
    addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "0, 30, left + parent.width-2, parent.height - 73");
}

void GenericImageList::addNumberBadge(juce::Component& host, juce::Rectangle<int> thumbnailBounds, int index) const
{
    // With cells of 60 the badge is 18 on a side and its label 22 wide.
    const int badgeSide = (int) (0.3f * (float) cellSize);
    auto* badge = addStretchedImage(host, sxGetInterfaceArt(numberBadgeArt));
    badge->setSize(badgeSide, badgeSide);
    badge->setCentrePosition(thumbnailBounds.getCentre());
    auto* number = new juce::Label("numberLabel", juce::String(index + 1));
    number->setFont(juce::Font(9.0f));
    number->setColour(juce::Label::textColourId, captionColour);
    number->setMinimumHorizontalScale(0.65f);
    number->setJustificationType(juce::Justification::centred);
    number->setInterceptsMouseClicks(false, false);
    // Only the size set here lasts, as the next line centres the label on the thumbnail.
    number->setBounds(-2, 3, (int) (0.3f * (float) cellSize + 4.0f), badgeSide);
    number->setCentrePosition(thumbnailBounds.getCentre());
    host.addAndMakeVisible(number);
}

void GenericImageList::buildThumbnails(bool withItems)
{
    // Lays the items out row by row, sizing the cells from the scroller, which must therefore have
    // its bounds already. One column with a row count set means a strip that scrolls sideways;
    // other settings give a grid that scrolls down.
    const int columnCount = juce::jmax(1, columns);
    const bool strip = columnCount == 1 && rows != 0;
    // A scroller 316 wide with 4 columns gives cells of (316 - 16) / 4 - 12 = 63 and a gap of (316
    // - 252) / 5 = 12.
    const int size = strip ? scroller->getHeight() - 12 : (scroller->getWidth() - 16) / columnCount - 12;
    // A scroller that is still too small would give zero or less, so a cell is at least 1.
    cellSize = juce::jmax(1, size);
    const int gap = strip ? 15 : (scroller->getWidth() - columnCount * cellSize) / (columnCount + 1);
    const int firstX = insetButtons ? gap - 4 : gap;
    // Ten items in 2 rows with cells of 60 need 15 + 5 * 75 = 390. The division is only reached in
    // a strip, where rows is not 0.
    const int stripWidth = strip ? gap + itemCount / rows * (gap + cellSize) : 0;

    grid = new SxDeleteChildrenComponent("insideComponent");
    // The height is provisional and set again after the loop, but the width already counts, since
    // the wrap test reads it.
    grid->setSize(strip ? stripWidth : scroller->getWidth(), itemCount * cellSize * 2);

    int x = firstX, y = 5;
    for (int i = 0; withItems && i < itemCount; ++i)
    {
        const auto picture = getItemPicture(i);
        if (showCellBackgrounds)
            addStretchedImage(*grid, sxGetInterfaceArt(cellBackgroundArt))->setBounds(x, y, cellSize + 8, cellSize + 8);

        // The button's name is its item index, which thumbnailIndexOf reads back on a click.
        juce::ImageButton* thumbnail = hoverPreview ? new ImageListButton(juce::String(i))
                                                    : new juce::ImageButton(juce::String(i));
        setButtonPicture(*thumbnail, picture, 1.0f, 1.0f, 0.7f, true);
        // An inset of 4 centres the button on the background, which is 8 larger than the cell.
        const int inset = insetButtons ? 4 : 0;
        thumbnail->setBounds(x + inset, y + inset, cellSize, cellSize);
        thumbnail->addListener(this);
        grid->addAndMakeVisible(thumbnail);
        thumbnails.add(thumbnail);

        if (showNumberBadges)
            addNumberBadge(*grid, thumbnail->getBounds(), i);
        // One frame serves the whole list: it is made with the first item and moved by
        // placeHighlight, so an empty list has none.
        if (i == 0 && showSelectionFrame)
        {
            highlight = addStretchedImage(*grid, sxGetInterfaceArt(selectionHighlightArt));
            highlight->setBounds(x - 3, y - 3, cellSize + 6, cellSize + 6);
        }

        x += cellSize + gap;
        // With a width of 316, cells of 63 and gaps of 12, x runs 12, 87, 162, 237; at 312 the
        // next cell would not fit and a new row begins.
        if (grid->getWidth() < x + cellSize)
        {
            y += gap + cellSize;
            x = firstX;
        }
    }
    // A row just filled has already moved y on, so only a part-filled one adds its height. With
    // cells of 63 and gaps of 12, four items in 4 columns end at 80 and six at 155.
    const int height = x != firstX ? y + gap + cellSize : y;
    grid->setSize(strip ? stripWidth : grid->getWidth(), height);

    scroller->setScrollBarsShown(!strip, strip);
    scroller->setScrollBarThickness(strip ? 5 : 10);
    if (strip)
    {
        // Two rows of 60 with gaps of 15 make the scroller 15 * 4 + 120 = 180 high.
        scroller->setSize(scroller->getWidth(), gap * (rows + 2) + rows * cellSize);
        scroller->setHorizontalDragging(true);
    }
}

juce::Button* GenericImageList::addCloseButton(juce::Component& host, const juce::Image& face, const juce::Image& down)
{
    auto* button = new SxImageButton(closeButtonName);
    button->setImages(true, true, true, face, 1.0f, {}, face, 1.0f, {}, down, 1.0f, {});
    button->addListener(this);
    host.addAndMakeVisible(button);
    // In a full window the button takes half the size of its picture; otherwise it has a fixed 92
    // by 31, moved left of the centre.
    if (fullWindow)
        setBoundsFromExpression(button, juce::String::formatted("(parent.width / 2) - (width / 2), parent.height - 31 - 17, left + %d, top + %d",
                                                                face.getWidth() / 2, face.getHeight() / 2));
    else
        setBoundsFromExpression(button, "(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
    auto* caption = new juce::Label("cancelImageListLabel", "Close");
    caption->setFont(juce::Font(12.0f));
    caption->setColour(juce::Label::textColourId, captionColour);
    caption->setJustificationType(juce::Justification::centred);
    // The caption covers the button, so it lets clicks through to it.
    caption->setInterceptsMouseClicks(false, false);
    caption->setSize(190, 23);
    button->addAndMakeVisible(caption);
    caption->setCentrePosition(button->getLocalBounds().getCentre());
    return button;
}

void GenericImageList::buildCloseControls(juce::Component& host)
{
    closeButton = addCloseButton(host, sxGetInterfaceArt(closeButtonArt), sxGetInterfaceArt(closeButtonDownArt));

    // A full-window list gets no auto-close checkbox, so autoCloseCheckbox has to be tested for
    // null elsewhere.
    if (fullWindow)
        return;
    autoCloseCheckbox = new SxCheckbox("shouldCloseImageListCheckbox", "Check to Auto-Close", this);
    host.addAndMakeVisible(autoCloseCheckbox);
    setBoundsFromExpression(autoCloseCheckbox,
                            "(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");
    if (auto* caption2 = autoCloseCheckbox->getCaptionLabel())
        caption2->setColour(juce::Label::textColourId, juce::Colour(154, 155, 157));
    autoCloseCheckbox->setChecked(shouldAutoClose());
}

void GenericImageList::createScroller()
{
    // The list itself takes no clicks, but its children do.
    setInterceptsMouseClicks(false, true);
    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    scroller->addMouseListener(this, true);
}

void GenericImageList::buildList(bool contentOnly)
{
    // Builds only when nothing is there; otherwise the call just detaches the slide container and
    // selects the current item again. With contentOnly the grid stays empty and the close controls
    // are left out.
    if (scroller == nullptr && thumbnails.isEmpty())
    {
        createScroller();

        if (hasOpener)
        {
            buildOpener();
            if (inCallOut)
                buildCallOutLayout();
            else
                buildSlideLayout();
        }
        else if (inlineFrame)
        {
            buildInlineLayout();
        }
        else
        {
            addAndMakeVisible(scroller);
            setBoundsFromExpression(scroller, "0, 0, left + parent.width, top +parent.height");
        }

        // The layout above has to come first, because the cells are sized from the scroller's
        // bounds.
        buildThumbnails(!contentOnly);
        if (!contentOnly)
        {
            if (hasOpener && !inCallOut)
                buildCloseControls(*slideContainer);
            else if (!hasOpener && inlineFrame)
                buildCloseControls(*this);
        }
        scroller->setViewedComponent(grid, true);
        savedScroll = scroller->getViewPosition();
    }
    // The container was in a parent only to be measured; openList puts it back on screen.
    if (slideContainer != nullptr)
        if (auto* parent = slideContainer->getParentComponent())
            parent->removeChildComponent(slideContainer.get());
    selectItem(selectedIndex);
}

void GenericImageList::destroyContent()
{
    if (hasOpener)
    {
        if (slideContainer != nullptr)
        {
            // The modal state is ended while the container still exists.
            if (slideContainer->isCurrentlyModal(false))
                slideContainer->exitModalState(0);
            if (auto* parent = slideContainer->getParentComponent())
                parent->removeChildComponent(slideContainer.get());
        }
        slideContainer.reset();
        // The box goes before the content it was built around.
        callOutBox.reset();
        callOutContent.reset();
        closeButton = nullptr;
        autoCloseCheckbox = nullptr;
    }
    else
    {
        // Without an opener there is no container or call-out content to reset, so the scroller is
        // deleted directly.
        delete scroller;
    }
    // buildList takes a null scroller and an empty thumbnail array as its sign to build, so both
    // must be cleared here.
    scroller = nullptr;
    grid = nullptr;
    highlight = nullptr;
    thumbnails.clear();
}

bool GenericImageList::shouldAutoClose() const
{
    auto* settings = frame.getMainSettings();
    // Without settings, or before the user has set a value, the list closes itself after a choice.
    return settings == nullptr || settings->getBoolValue(autoCloseSetting, true);
}

void GenericImageList::reportChoice()
{
    if (listCallback != nullptr)
        listCallback->imageChosen(this, selectedIndex);
}

void GenericImageList::saveScrollPosition()
{
    if (scroller != nullptr)
        savedScroll = scroller->getViewPosition();
}

int GenericImageList::thumbnailIndexOf(juce::Button* button) const
{
    // The button must not be null. A name made of digits is not enough: the button must also be
    // one of this list's thumbnails.
    const auto name = button->getName();
    if (!thumbnails.contains(button) || name.isEmpty() || !name.containsOnly("0123456789"))
        return -1;
    return name.getIntValue();
}

void GenericImageList::openList()
{
    if (buildOnOpen)
        buildList(false);
    auto* popupParent = frame.getPopupParent();
    if (popupParent == nullptr)
        return;
    auto& parent = *popupParent;
    if (inCallOut)
    {
        if (callOutContent == nullptr)
            return;
        // The former box is dropped before a new one is put around the same content.
        callOutBox.reset();
        juce::Component& target = opener != nullptr ? *static_cast<juce::Component*>(opener) : *this;
        callOutBox = std::make_unique<SxCallOutBox>(callOutContent.get(),
                                                    parent.getLocalArea(&target, target.getLocalBounds()), &parent, false);
        // A dismissal by the box itself comes back through controlChanged.
        callOutBox->dismissListener = this;
        frame.enterPanelModalState(callOutBox.get(), false);
        open = true;
        return;
    }
    // A click during a slide is ignored, so opening and closing cannot overlap.
    if (slideContainer == nullptr || animator.isAnimating(slideContainer.get()))
        return;
    const int width = slideWidth();
    auto* column = frame.getEffectControlComponent();
    const int height = fullWindow ? parent.getHeight() : (column != nullptr ? column->getHeight() : panelWidth);
    const int top = fullWindow ? 0 : columnTop;
    parent.addAndMakeVisible(slideContainer.get());
    // The slide starts one pixel past the parent's right edge, with its bounds written as plain
    // numbers.
    setBoundsFromExpression(slideContainer.get(), juce::String::formatted("%d + 1, %d, left + %d + %d, top + %d",
                                                                          parent.getWidth(), top, width,
                                                                          containerExtra(), height));
    slideContainer->addKeyListener(this);
    if (slideContainer->isShowing())
        slideContainer->grabKeyboardFocus();
    auto target = slideContainer->getBounds();
    // With a parent 1000 wide, a panel of 300 and an extra of 20, the container starts at 1001, is
    // 320 wide and stops at 700. The list then fills the last 300 pixels and the extra hangs past
    // the edge.
    target.setX(target.getX() + containerExtra() - target.getWidth() - 1);
    animator.animateComponent(slideContainer.get(), target, 1.0f, slideDuration(), false, 0.5, 0.5, 10);
    if (scroller != nullptr)
        scroller->setViewPosition(savedScroll);
    // Docking waits until the slide is over. A detach still pending from an earlier close is
    // stopped, or it would take the reopened panel away.
    calls.dock.start(juce::jmax(1, slideDuration()));
    calls.detach.stop();
    if (opener != nullptr)
        opener->setName(openedOpenerName);
    // Only the panel is made modal; a full-window list is not.
    if (!fullWindow)
        frame.enterPanelModalState(slideContainer.get(), false);
    if (autoCloseCheckbox != nullptr)
        autoCloseCheckbox->setChecked(shouldAutoClose());
    open = true;
}

void GenericImageList::closeList()
{
    if (inCallOut)
    {
        if (callOutBox != nullptr)
        {
            // The modal state ends before its box is deleted.
            frame.exitPanelModalState(callOutBox.get());
            callOutBox.reset();
        }
        open = false;
        return;
    }
    if (slideContainer == nullptr || animator.isAnimating(slideContainer.get()))
        return;
    auto target = slideContainer->getBounds();
    // Undoes the opening move: from 700 with a panel of 300 the container goes to 1001, just out
    // of view.
    target.setX(target.getX() + slideWidth() + 1);
    animator.animateComponent(slideContainer.get(), target, 1.0f, slideDuration(), false, 0.5, 0.5, 9);
    // The container stays in its parent and modal for the length of the slide, and the docking
    // timer is stopped so that it cannot pull the panel back.
    calls.detach.start(juce::jmax(1, slideDuration()));
    calls.leaveModal.start(juce::jmax(1, slideDuration()));
    calls.dock.stop();
    if (opener != nullptr)
        opener->setName(closedOpenerName);
    open = false;
}

void GenericImageList::chooseThumbnail(int index)
{
    // Read while the scroller still exists, since closing may end in destroyContent.
    saveScrollPosition();
    selectedIndex = index;
    placeHighlight(index);
    if (!hasOpener)
    {
        // The update is left to a later turn of the message loop, after the clicked thumbnail's
        // callback has returned.
        triggerAsyncUpdate();
        return;
    }
    setOpenerPicture(getItemPicture(index));
    // A call-out closes on a choice whatever the auto-close setting says.
    if (inCallOut)
    {
        triggerAsyncUpdate();
        open = false;
        if (callOutBox != nullptr)
        {
            frame.exitPanelModalState(callOutBox.get());
            callOutBox.reset();
        }
    }
    else if (shouldAutoClose())
    {
        closeList();
        // The report waits for its own delay, counted from the start of the closing slide.
        calls.report.start(reportDelayMs);
        open = false;
    }
    else
    {
        // The list stays open here, so the user can go on and pick another item.
        triggerAsyncUpdate();
    }
}

void GenericImageList::buttonClicked(juce::Button* button)
{
    animator.removeChangeListener(this);
    if (button == nullptr)
        return;
    const auto name = button->getName();
    // The opener's name tells whether this click opens or closes; openList and closeList switch
    // it.
    if (button == opener && name == closedOpenerName)
        openList();
    else if (button == opener && name == openedOpenerName)
        closeList();
    else if (button == closeButton)
    {
        // A list in place has nothing to slide away, so it passes the click to its close callback,
        // or does nothing without one.
        if (inlineFrame && closeCallback != nullptr)
            closeCallback->controlChanged(button);
        else if (!inlineFrame)
            closeList();
    }
    else if (const int index = thumbnailIndexOf(button); index >= 0)
        chooseThumbnail(index);
}

void GenericImageList::dockSlideContainer()
{
    // The slide's timer and the animator's frames need not end on the same
    // turn: the slide is finished first, or a reopening would be refused as
    // still sliding.
    animator.cancelAnimation(slideContainer.get(), true);
    // Replaces the fixed numbers of the slide with expressions on the parent, so the open panel
    // follows when the window is resized.
    if (slideContainer != nullptr)
        setBoundsFromExpression(slideContainer.get(),
                                fullWindow ? juce::String("0, 0, left + parent.width, top + parent.height")
                                           : juce::String::formatted("parent.width - %d, %d, left + %d + %d, top + effectControlComponent.height",
                                                                     panelWidth, columnTop, panelWidth, modalExtraWidth));
}

void GenericImageList::detachSlideContainer()
{
    if (slideContainer == nullptr)
        return;
    // Any rest of the closing slide is finished first, so it cannot move the container after the
    // new bounds are set.
    animator.cancelAnimation(slideContainer.get(), true);
    if (auto* parent = slideContainer->getParentComponent())
    {
        auto* column = frame.getEffectControlComponent();
        const int height = fullWindow ? parent->getHeight() : (column != nullptr ? column->getHeight() : panelWidth);
        setBoundsFromExpression(slideContainer.get(),
                                juce::String::formatted("%d+1, %d, left + %d + %d, top + %d", parent->getWidth(),
                                                        fullWindow ? 0 : columnTop, slideWidth(), containerExtra(),
                                                        height));
        parent->removeChildComponent(slideContainer.get());
    }
}

void GenericImageList::leavePanelModalState()
{
    // The modal state is left before destroyContent deletes the container. With buildOnOpen the
    // next openList builds everything again.
    if (slideContainer != nullptr)
        frame.exitPanelModalState(slideContainer.get());
    if (buildOnOpen)
        destroyContent();
}

void GenericImageList::controlChanged(juce::Component* control)
{
    if (control != nullptr && control == callOutBox.get())
    {
        open = false;
        // A box hidden with its window has had its modal state ended by the
        // framework before it tells of its dismissal, and the frame's
        // controls are given back here. After an outside click this finds
        // nothing left to end.
        frame.exitPanelModalState(callOutBox.get());
        callOutBox.reset();
        return;
    }
    if (control != nullptr && control == autoCloseCheckbox)
    {
        // Without settings the tick is not kept, and shouldAutoClose goes on answering true.
        if (auto* settings = frame.getMainSettings())
        {
            settings->setValue(autoCloseSetting, autoCloseCheckbox->isChecked());
            settings->saveIfNeeded();
        }
    }
}

bool GenericImageList::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    // Escape acts as a click on the close button, so a list in place tells its close callback;
    // where there is no such button, the list closes directly.
    if (closeButton != nullptr)
        buttonClicked(closeButton);
    else
        closeList();
    return true;
}

juce::Array<juce::File> listImageFolderFiles(const juce::String& folderName)
{
    // The folder is looked up beside the executable, so the current working directory does not
    // matter.
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile(folderName);
    // Matched without regard to case, as the name pattern is meant: photos
    // from cameras and other systems end in ".jpg" as often as in ".JPG".
    juce::Array<juce::File> found;
    // Subfolders are searched too, and a missing folder gives an empty list.
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
        if (entry.getFile().getFileName().matchesWildcard("*.JPG", true))
            found.add(entry.getFile());
    return found;
}
