/*
 * Lays out a row of page dots inside a centred holder and marks one by giving it the active image.
 * The component needs a width before buildTabs can make anything; after that setSelectedTab only
 * swaps images, while setTabCount discards the holder and builds again.
 */
#include "ui/kit/SxCircleTabsComponent.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

SxCircleTabsComponent::SxCircleTabsComponent(int tabCount) : SxComponent(juce::String()), count(tabCount) {}

SxCircleTabsComponent::~SxCircleTabsComponent() { deleteAllChildren(); }

void SxCircleTabsComponent::buildTabs()
{
    if (getWidth() == 0)
        return;

    dots.clear();
    const auto normal = sxGetInterfaceArt("swipe_dot_normal");
    const auto active = sxGetInterfaceArt("swipe_dot_active");

    holder = new SxComponent("circleTabHolderComponent");
    addAndMakeVisible(holder);
    // Three dots from art 20 px wide give 3 * (10 + 5) = 45, the gap after the last dot included,
    // so the holder starts 22 px left of the centre.
    const int a = count * (active.getWidth() / 2 + 5);
    const int b = normal.getHeight() / 2 + 3;
    setBoundsFromExpression(holder, juce::String::formatted("(parent.width / 2) - %d, (parent.height / 2) - %d, "
                                                            "left + %d, top + %d",
                                                            a / 2, b / 2, a, b));

    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* dot = new SxImageComponent(juce::String());
        holder->addAndMakeVisible(dot);
        dot->setImage(i == 0 ? active : normal, juce::RectanglePlacement::stretchToFit);
        dot->setBounds(x, 0, active.getWidth() / 2, active.getHeight() / 2);
        x += dot->getWidth() + 5;
        dots.add(dot);
    }
}

void SxCircleTabsComponent::setSelectedTab(int index)
{
    const auto normal = sxGetInterfaceArt("swipe_dot_normal");
    for (auto* dot : dots)
        dot->setImage(normal, juce::RectanglePlacement::stretchToFit);
    // An index outside the array yields null, so -1 leaves every dot normal.
    if (auto* dot = dots[index])
        dot->setImage(sxGetInterfaceArt("swipe_dot_active"), juce::RectanglePlacement::stretchToFit);
}

// The highlight returns to the first dot. While the width is 0 only the count is kept, for a later
// buildTabs.
void SxCircleTabsComponent::setTabCount(int tabCount)
{
    // The dots are the holder's children and go with it.
    dots.clear();
    count = tabCount;
    deleteAllChildren();
    holder = nullptr;
    buildTabs();
}
