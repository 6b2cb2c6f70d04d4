/*
 * Builds a strip of thumbnails once and afterwards only attaches it to the frame and takes it off
 * again. buildList sets up the scroller, the opener and the container before the thumbnails,
 * because the cell size is worked out from the height the scroller got in its layout. A click on
 * the opener reaches showStrip through buttonClicked; it puts the container into the frame's popup
 * parent and makes it modal, and closeList undoes this in reverse. showStrip does nothing until
 * buildList has made a container.
 */
#include "extras/wizards/SxHorizontalMobileImageList.h"

#include "extras/wizards/ImageListContainers.h"
#include "extras/wizards/SxPanelFrameParts.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxScroller.h"

SxHorizontalMobileImageList::SxHorizontalMobileImageList(const juce::String&)
    : GenericImageList(false, false, "0, 0, left + parent.width, top + parent.height", false)
{
}

SxHorizontalMobileImageList::~SxHorizontalMobileImageList()
{
    leaveModalStateOnce();
}

// The cell is the scroller's height less 20, and each cell takes a further gap of 15. For 10 items
// in 2 rows and a scroller 88 high: cell 68, pitch 83, (10 + 2 - 1) / 2 = 5 columns, grid width 5
// * 83 + 15 = 430, scroller height 83 * 2 + 30 = 196.
SxHorizontalMobileImageList::Metrics SxHorizontalMobileImageList::measure(int itemCount, int rows, int scrollerHeight)
{
    Metrics metrics;
    metrics.rows = juce::jmax(1, rows);
    metrics.cell = scrollerHeight - 20;
    const int count = juce::jmax(0, itemCount);
    const int columnsNeeded = (count + metrics.rows - 1) / metrics.rows;
    // A scroller lower than 20 gives a negative cell. The pitch then falls back to the bare gap,
    // while buildStripThumbnails sees a cell below 1 and adds no thumbnails.
    const int pitch = juce::jmax(0, metrics.cell) + gap;
    metrics.gridWidth = columnsNeeded * pitch + gap;
    metrics.scrollerHeight = pitch * metrics.rows + 30;
    return metrics;
}

void SxHorizontalMobileImageList::buildStripOpener()
{
    if (opener != nullptr)
        return;
    auto* button = new SxImageButton(closedOpenerName);
    opener = button;
    setOpenerPicture(getItemPicture(0));
    button->addListener(this);
    addAndMakeVisible(button);
    button->setBounds(2, 2, getWidth() - 4, getHeight() - 4);
    addStretchedImage(*this, sxGetInterfaceArt(openerShadowArt))->setBounds(2, 2, getWidth() - 4, getHeight() - 4);
    addStretchedImage(*this, sxGetInterfaceArt(selectionHighlightArt), "TempImageComp")->setBounds(getLocalBounds());
}

void SxHorizontalMobileImageList::buildStripCallOut()
{
    callOutContent = std::make_unique<SxPanelComponent>(false, false);
    callOutContent->setTitle(titleText);
    if (auto* parent = frame.getPopupParent())
    {
        // The content joins the popup parent, still invisible, only so that the expression can be
        // resolved against the parent's size. Dropping the positioner afterwards keeps those
        // bounds fixed when the content moves to another parent.
        parent->addChildComponent(callOutContent.get());
        setBoundsFromExpression(callOutContent.get(), boundsText);
        parent->removeChildComponent(callOutContent.get());
        callOutContent->setPositioner(nullptr);
    }
    else
    {
        callOutContent->setSize(panelWidth, containerHeight);
    }
    callOutContent->buildPanel();
    callOutContent->addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "0, 27, left + parent.width, top + parent.height");
}

void SxHorizontalMobileImageList::buildStripContainer()
{
    auto container = std::make_unique<ImageListModalContainer>(*this);
    container->setName("slideComponent");
    if (auto* parent = frame.getPopupParent())
    {
        parent->addChildComponent(container.get());
        // The container starts 1 px beyond the parent's right edge. showStrip later moves it to
        // the bottom and keeps the height of 120 set here.
        setBoundsFromExpression(container.get(), "parent.width + 1, 0, left + parent.width, top+120");
    }
    else
    {
        container->setSize(juce::jmax(1, getWidth()), containerHeight);
    }
    container->setVisible(true);

    auto& c = *container;
    addFrameTiles(c, 0);
    addFrameInset(c, FrameInset::top, "3, 30, left+parent.width - 6, top+27");
    addFrameInset(c, FrameInset::centre, "3, 27, left+parent.width - 6, top + parent.height - 5");
    addFrameInset(c, FrameInset::bottom, "3, parent.height - 27 - 71, left+parent.width - 6, top+27");
    addTitleLabel(c, titleText, "0, 3, left + parent.width-5, top + 23");
    c.addAndMakeVisible(scroller);
    // The title takes the top 27 px and the frame 5 at the bottom, leaving 120 - 27 - 5 = 88 for
    // the scroller, from which the cell size follows.
    setBoundsFromExpression(scroller, "3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
    slideContainer = std::move(container);
}

// The parts are put together in a temporary component and drawn at twice the size, so a cell of 68
// gives a side of 76 and a picture 152 px square.
juce::Image SxHorizontalMobileImageList::flattenCell(const juce::Image& picture, int index) const
{
    SxDeleteChildrenComponent cell("ThumbContainer");
    const int side = cellSize + 8;
    cell.setSize(side, side);
    addStretchedImage(cell, sxGetInterfaceArt(cellBackgroundArt))->setBounds(0, 0, side, side);
    auto* button = new juce::ImageButton();
    setButtonPicture(*button, picture, 1.0f, 1.0f, 1.0f, true);
    const int inset = insetButtons ? 4 : 0;
    button->setBounds(inset, inset, cellSize, cellSize);
    cell.addAndMakeVisible(button);
    if (showNumberBadges)
        addNumberBadge(cell, button->getBounds(), index);
    return cell.createComponentSnapshot(cell.getLocalBounds(), true, 2.0f);
}

void SxHorizontalMobileImageList::buildStripThumbnails(bool withItems)
{
    columns = juce::jmax(1, columns);
    const auto metrics = measure(itemCount, rows, scroller->getHeight());
    rows = metrics.rows;
    cellSize = metrics.cell;

    grid = new SxDeleteChildrenComponent("insideComponent");
    grid->setSize(metrics.gridWidth, juce::jmax(1, itemCount * juce::jmax(0, cellSize) * 2));

    const int firstX = gap, firstY = 5;
    int x = firstX, y = firstY;
    const bool drawable = cellSize >= 1;
    for (int i = 0; withItems && drawable && i < itemCount; ++i)
    {
        auto* thumbnail = new juce::ImageButton(juce::String(i));
        setButtonPicture(*thumbnail, flattenCell(getItemPicture(i), i), 1.0f, 0.7f, 0.7f, true);
        thumbnail->setBounds(x, y, cellSize + 8, cellSize + 8);
        thumbnail->addListener(this);
        grid->addAndMakeVisible(thumbnail);
        thumbnails.add(thumbnail);
        if (i == 0 && showSelectionFrame)
        {
            highlight = addStretchedImage(*grid, sxGetInterfaceArt(selectionHighlightArt));
            highlight->setBounds(x - 3, y - 3, cellSize + 6, cellSize + 6);
        }
        // Wraps when another cell would not fit after this one. With a grid 430 wide and cells of
        // 68, x = 264 gives 264 + 136 + 15 = 415 and the row goes on; x = 347 gives 498 and the
        // next cell starts a new row.
        if (grid->getWidth() < x + 2 * cellSize + gap)
        {
            y += cellSize + gap;
            x = firstX;
        }
        else
        {
            x += cellSize + gap;
        }
    }
    const int height = x == firstX && !thumbnails.isEmpty() ? y + cellSize + gap : y;
    grid->setSize(metrics.gridWidth, height);

    scroller->setScrollBarsShown(false, true);
    scroller->setScrollBarThickness(10);
    scroller->setSize(scroller->getWidth(), metrics.scrollerHeight);
    scroller->setHorizontalDragging(true);
}

void SxHorizontalMobileImageList::buildList(bool contentOnly)
{
    if (scroller == nullptr && thumbnails.isEmpty())
    {
        createScroller();
        if (hasOpener)
        {
            buildStripOpener();
            if (inCallOut)
                buildStripCallOut();
            else
                buildStripContainer();
        }
        else
        {
            addAndMakeVisible(scroller);
            setBoundsFromExpression(scroller, "0,0, parent.width, parent.height");
            // Without an opener the strip lies directly in this component, and a single row is
            // forced before measure reads rows.
            rows = 1;
        }
        buildStripThumbnails(!contentOnly);
        if (!contentOnly && slideContainer != nullptr)
            closeButton = addCloseButton(*slideContainer, sxGetInterfaceArt(stripCloseButtonArt),
                                         sxGetInterfaceArt(stripCloseButtonDownArt));
        scroller->setViewedComponent(grid, true);
        savedScroll = scroller->getViewPosition();
    }
    if (slideContainer != nullptr)
    {
        slideContainer->toFront(false);
        if (auto* parent = slideContainer->getParentComponent())
            parent->removeChildComponent(slideContainer.get());
    }
}

void SxHorizontalMobileImageList::showStrip()
{
    auto* popupParent = frame.getPopupParent();
    if (open || popupParent == nullptr || slideContainer == nullptr)
        return;
    auto& parent = *popupParent;
    if (scroller != nullptr)
        scroller->setViewPosition(savedScroll);
    const int height = slideContainer->getHeight();
    parent.addAndMakeVisible(slideContainer.get());
    // The place is worked out at each showing from the parent's present height: 600 high with a
    // container of 120 gives y = 600 - 120 - 10 = 470.
    setBoundsFromExpression(slideContainer.get(),
                            juce::String::formatted("0, %d, left + %d, top + %d", parent.getHeight() - height - bottomMargin,
                                                    parent.getWidth(), height));
    frame.enterPanelModalState(slideContainer.get(), false);
    modalEntered = true;
    open = true;
}

void SxHorizontalMobileImageList::leaveModalStateOnce()
{
    if (!modalEntered)
        return;
    // The flag goes down first, so a nested or second call returns at once. The container leaves
    // the modal state by itself only when the frame reports that it did not do it; false makes
    // isCurrentlyModal accept it behind another modal component too.
    modalEntered = false;
    if (! frame.exitPanelModalState(slideContainer.get()) && slideContainer != nullptr
        && slideContainer->isCurrentlyModal(false))
        slideContainer->exitModalState(0);
}

void SxHorizontalMobileImageList::closeList()
{
    // Modality ends while the container is still attached to its parent.
    leaveModalStateOnce();
    if (slideContainer != nullptr)
        if (auto* parent = slideContainer->getParentComponent())
            parent->removeChildComponent(slideContainer.get());
    open = false;
}

void SxHorizontalMobileImageList::buttonClicked(juce::Button* button)
{
    animator.removeChangeListener(this);
    // Past this check button is not null, so an opener or closeButton that was never made cannot
    // match it.
    if (button == nullptr)
        return;
    if (button == opener)
        showStrip();
    else if (button == closeButton)
        closeList();
    else if (const int index = thumbnailIndexOf(button); index >= 0)
        chooseThumbnail(index);
}
