/*
 * Runs a row of tab buttons and reports the chosen one to the main tab controller. Buttons are
 * collected with addTab and then placed by layoutTabs, which builds the strip that holds them and
 * selects the first. Clicks and layout both end in selectTab, which swaps the button images,
 * informs the controller and repaints the highlight behind the selected tab.
 */
#include "ui/kit/SxTabSegmentController.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxMainTabController.h"
#include "ui/kit/SxTabTextAnimationComponent.h"

SxTabSegmentController::SxTabSegmentController() : SxComponent(juce::String())
{
}

SxTabSegmentController::~SxTabSegmentController()
{
    clearTabs();
}

void SxTabSegmentController::addTab(SxTabSegmentButton* button)
{
    // A null or repeated button is ignored. An accepted one belongs to the controller from here
    // on, as clearTabs deletes it.
    if (button == nullptr || tabs.contains(button))
        return;
    button->addListener(this);
    button->setName(juce::String(tabs.size()));
    button->takenByStrip = true;
    tabs.add(button);
}

void SxTabSegmentController::restoreButtonImages(SxTabSegmentButton* button)
{
    const auto none = juce::Colours::transparentBlack;
    button->setImages(false, true, true, button->normalImage, 1.0f, none, button->normalImage, 1.0f, none,
                      button->downImage, 1.0f, none);
    button->setInterceptsMouseClicks(true, true);
}

void SxTabSegmentController::showSelectedImage(SxTabSegmentButton* button)
{
    const auto none = juce::Colours::transparentBlack;
    button->setImages(false, true, true, button->selectedImage, 1.0f, none, button->selectedImage, 1.0f, none,
                      button->selectedImage, 1.0f, none);
    // A selected tab cannot be clicked again.
    button->setInterceptsMouseClicks(false, false);
}

void SxTabSegmentController::selectTab(int index, bool notify, bool storeIndex)
{
    if (! juce::isPositiveAndBelow(index, tabs.size()))
        return;

    // Restoring comes before showing, so that selecting the current tab again leaves it with its
    // selected look.
    if (selectedTab != nullptr)
        restoreButtonImages(selectedTab);
    selectedTab = tabs.getUnchecked(index);
    showSelectedImage(selectedTab);

    if (notify && mainTabController != nullptr)
        mainTabController->showTab(index, storeIndex);
    repaint();
}

void SxTabSegmentController::clearTabs()
{
    for (auto* button : tabs)
    {
        // Each button is unhooked and detached before it is deleted, and the strip goes last
        // because the buttons are its children.
        button->removeListener(this);
        if (auto* parent = button->getParentComponent())
            parent->removeChildComponent(button);
        delete button;
    }
    tabs.clear();
    selectedTab = nullptr;

    if (strip != nullptr)
    {
        removeChildComponent(strip);
        delete strip;
        strip = nullptr;
    }
    repaint();
}

void SxTabSegmentController::layoutTabs()
{
    // An existing strip makes this a no-op, so tabs added later are placed only after clearTabs
    // and a new round of addTab.
    if (tabs.isEmpty() || strip != nullptr)
        return;

    const int count = tabs.size();
    // The art counts at half its pixel size. Three tabs with images 160 wide and a gap of 10 need
    // 3 * 80 + 3 * 10 = 270; buttons 80 wide then start at 5, 95 and 185.
    const int width = count * (tabs.getFirst()->selectedImage.getWidth() / 2) + count * gap;

    strip = new SxComponent(juce::String());
    addAndMakeVisible(strip);
    if (centred)
        setBoundsFromExpression(strip, juce::String::formatted("(parent.width / 2) - (%d), 0, left + %d, top + parent.height",
                                                               width / 2, width));
    else
        setBoundsFromExpression(strip, juce::String::formatted("0, 0, left + %d, top + parent.height", width));

    int x = gap / 2;
    for (auto* button : tabs)
    {
        strip->addAndMakeVisible(button);
        // Centring reads the strip's height, so its bounds have to be set beforehand.
        button->setTopLeftPosition(x, (int) ((strip->getHeight() - button->getHeight()) * 0.5));
        x += button->getWidth() + gap;
    }
    if (selectedTab == nullptr)
        selectedTab = tabs.getFirst();

    strip->setVisible(showStrip && count >= 2);
    // Layout selects tab 0 whatever was selected before, and passes false for storeIndex, unlike a
    // click.
    selectTab(0, true, false);
}

void SxTabSegmentController::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(stripBackgroundColour));
    if (selectedTab == nullptr || strip == nullptr)
        return;
    if (showStrip && tabs.size() < 2)
        return;

    g.setColour(juce::Colour(selectedTabColour));
    // The button's x is relative to the strip, so the strip's x is added. Half a gap on each side
    // makes a button of 80 with a gap of 10 light up 90 pixels.
    g.fillRect(selectedTab->getX() + strip->getX() - gap / 2, 0, selectedTab->getWidth() + gap, getHeight());
}

void SxTabSegmentController::buttonClicked(juce::Button* button)
{
    if (mainTabController == nullptr || button == selectedTab)
        return;
    auto* tab = dynamic_cast<SxTabSegmentButton*>(button);
    // A button of another type casts to null, which addTab never stores, so the index is -1.
    const int index = tabs.indexOf(tab);
    if (index < 0)
        return;

    // The title bubble appears for clicks only; a selection made by layoutTabs shows none.
    auto* bubble = new SxTabTextAnimationComponent();
    bubble->setBubbleText(tab->tabTitle);
    bubble->placeAbove(tab, -5);
    bubble->showBubble(300);

    selectTab(index, true, true);
}
