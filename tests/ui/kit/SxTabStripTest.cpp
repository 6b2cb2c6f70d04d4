/*
 * Tests the tab strip, the page stack and the bubble that names a tab. The two sides are linked:
 * adding pages to the stack and calling layoutTabs fills the strip, and showing a page selects its
 * tab. A click goes through the strip's link to the stack, swaps pages by alpha and leaves the new
 * index in the pages' owner. Pages belong to the caller, so the stack has to be cleared before
 * they are deleted.
 */
#include "layers/Layer.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TestFrame.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxMainTabController.h"
#include "ui/kit/SxTabSegmentController.h"
#include "ui/kit/SxTabTextAnimationComponent.h"

#include <gtest/gtest.h>

namespace
{
struct ShownCounter : SxMainTabComponentCallback
{
    void tabPageShown(SxMainTabComponent* page) override { shown.add(page); }
    juce::Array<SxMainTabComponent*> shown;
};

// A frame with the effect title bar's strip and the page stack under it,
// linked both ways, and pages made like a layer makes them.
struct StripFixture
{
    StripFixture()
    {
        frame.setSize(1000, 700);
        frame.addAndMakeVisible(strip);
        frame.addAndMakeVisible(stack);
        strip.setBounds(744, 40, 256, 30);
        stack.setBounds(744, 70, 256, 500);
        strip.setMainTabController(&stack);
        stack.setTabStrip(&strip);
    }

    ~StripFixture()
    {
        // The stack lets go of its pages first, because the pages array is declared last and
        // deletes them before the stack itself goes.
        stack.clearPages();
        frame.removeChildComponent(&strip);
        frame.removeChildComponent(&stack);
    }

    SxMainTabComponent* makePage(const juce::String& title)
    {
        auto* page = pages.add(new SxMainTabComponent(false, false));
        page->setName(title);
        page->pageCallback = &counter;
        return page;
    }

    TestFrame frame;
    SxTabSegmentController strip;
    SxMainTabController stack;
    ShownCounter counter;
    juce::OwnedArray<SxMainTabComponent> pages; // the layer's pages
};

using testloop::runUntil;

// A bubble is an image directly in the frame that holds a label of the known name; other images in
// the frame don't count.
int countBubbles(juce::Component& frame)
{
    int n = 0;
    for (auto* child : frame.getChildren())
        if (dynamic_cast<SxImageComponent*>(child) != nullptr)
            for (auto* inner : child->getChildren())
                if (inner->getName() == "SxTabControllerMessageLabel")
                    ++n;
    return n;
}
} // namespace

TEST(SxTabStrip, SingleTabIsSelectedButTheStripIsNotShown)
{
    StripFixture f;
    f.stack.addPage(f.makePage("Adjust"));
    f.stack.layoutTabs();

    ASSERT_NE(f.strip.getStripComponent(), nullptr);
    EXPECT_FALSE(f.strip.getStripComponent()->isVisible());
    EXPECT_EQ(f.strip.getSelectedTab(), f.strip.getTab(0));
    EXPECT_EQ(f.strip.getTab(0)->getName(), "0");
    EXPECT_EQ(f.stack.getShownIndex(), 0);
    EXPECT_EQ(f.pages[0]->getAlpha(), 1.0f);
    EXPECT_EQ(f.pages[0]->getName(), "Adjust");
    EXPECT_EQ(f.pages[0]->getParentComponent(), &f.stack);
    // The selected tab takes no clicks; clicking it anyway changes nothing.
    bool children = true, self = true;
    f.strip.getTab(0)->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    f.strip.buttonClicked(f.strip.getTab(0));
    EXPECT_EQ(countBubbles(f.frame), 0);
}

TEST(SxTabStrip, LayoutPlacesTabsAndSwitchingSwapsPagesAndImages)
{
    StripFixture f;
    for (auto title : { "Adjust", "Presets", "Brush" })
        f.stack.addPage(f.makePage(title));
    f.stack.layoutTabs();

    auto* strip = f.strip.getStripComponent();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    // The tab art is twice the drawn size. Each tab gets 14 px of gap, half of it before the
    // first: with 20-px buttons the strip would be 3 * 20 + 42 = 102 wide, start at 128 - 51 = 77
    // in the 256-px holder, and have tabs at 7 and 41.
    const int buttonWidth = f.strip.getTab(0)->selectedImage.getWidth() / 2;
    const int width = 3 * buttonWidth + 3 * 14;
    EXPECT_EQ(strip->getWidth(), width);
    EXPECT_EQ(strip->getX(), 128 - width / 2);
    EXPECT_EQ(f.strip.getTab(0)->getX(), 7);
    EXPECT_EQ(f.strip.getTab(1)->getX(), 7 + buttonWidth + 14);
    // layoutTabs shows one page by itself, which is the single call counted so far.
    EXPECT_EQ(f.counter.shown.size(), 1);

    f.stack.showTab(2, false);
    EXPECT_EQ(f.strip.getSelectedTab(), f.strip.getTab(2));
    EXPECT_EQ(f.pages[0]->getAlpha(), 0.0f);
    EXPECT_EQ(f.pages[2]->getAlpha(), 1.0f);
    EXPECT_TRUE(f.pages[0]->isVisible());
    bool self = false, children = false;
    f.strip.getTab(0)->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_EQ(f.strip.getTab(0)->getNormalImage().getWidth(), f.strip.getTab(0)->normalImage.getWidth());

    // The shown index again tells nobody; out-of-range indexes are ignored.
    f.counter.shown.clear();
    f.stack.showTab(2, true);
    f.stack.showTab(7, true);
    f.stack.showTab(-1, true);
    f.strip.selectTab(5, true, true);
    EXPECT_TRUE(f.counter.shown.isEmpty());
    EXPECT_EQ(f.stack.getShownIndex(), 2);

    f.stack.showPage(f.pages[1]);
    EXPECT_EQ(f.stack.getShownIndex(), 1);
    EXPECT_EQ(f.counter.shown.size(), 1);
}

TEST(SxTabStrip, FrameSwitchSequenceShowsTheStoredPageWithoutStoringIt)
{
    StripFixture f;
    Layer layer;
    layer.shownTabIndex = 2;
    f.stack.setPagesOwner(&layer);

    // Two rounds, since the second one clears and rebuilds tabs that already exist and must end up
    // as the first did.
    for (int round = 0; round < 2; ++round)
    {
        f.stack.clearPages();
        EXPECT_EQ(f.strip.getNumTabs(), 0);
        EXPECT_EQ(f.strip.getStripComponent(), nullptr);
        f.pages.clear();
        for (auto title : { "Adjust", "Presets", "Brush" })
            f.stack.addPage(f.makePage(title));
        f.stack.layoutTabs();
        EXPECT_EQ(layer.shownTabIndex, 2); // showing tab 0 stored nothing
        // layoutTabs has put tab 0 in front, so the stored page must be shown in a second step.
        f.stack.showTab(layer.shownTabIndex, false);
        EXPECT_EQ(f.stack.getShownIndex(), 2);
        EXPECT_EQ(f.strip.getSelectedTab(), f.strip.getTab(2));
        EXPECT_EQ(f.pages[2]->getAlpha(), 1.0f);
    }

    // A click stores the new index in the layer and shows the bubble, which
    // goes away by itself.
    f.strip.buttonClicked(f.strip.getTab(1));
    EXPECT_EQ(layer.shownTabIndex, 1);
    EXPECT_EQ(f.stack.getShownIndex(), 1);
    EXPECT_EQ(countBubbles(f.frame), 1);
    EXPECT_TRUE(runUntil([&] { return countBubbles(f.frame) == 0; }, 4000));
    // The layer is declared after the fixture and goes first, so the stack must forget it before
    // the fixture's destructor uses the stack.
    f.stack.setPagesOwner(nullptr);
}

TEST(SxTabStrip, ClickWithoutAPageStackDoesNothing)
{
    StripFixture f;
    f.stack.addPage(f.makePage("Adjust"));
    f.stack.addPage(f.makePage("Brush"));
    f.stack.layoutTabs();
    // Only the strip's link is cut. A click needs that link to change the page, so tab 0 stays
    // selected and no bubble appears.
    f.strip.setMainTabController(nullptr);
    f.strip.buttonClicked(f.strip.getTab(1));
    EXPECT_EQ(f.strip.getSelectedTab(), f.strip.getTab(0));
    EXPECT_EQ(countBubbles(f.frame), 0);
}

TEST(SxTabTextAnimation, BubbleStaysInsideTheFrame)
{
    TestFrame frame;
    frame.setSize(800, 600);
    juce::Component target;
    frame.addAndMakeVisible(target);

    struct Case { int x, width; };
    for (auto c : { Case { 790, 10 }, Case { 0, 10 }, Case { 400, 24 } })
    {
        target.setBounds(c.x, 60, c.width, 24);
        // The test doesn't own the bubble: it deletes itself and its image in the last delayed
        // call, so neither may be touched after that.
        auto* bubble = new SxTabTextAnimationComponent();
        bubble->setBubbleText("Colorize Detail");
        bubble->placeAbove(&target, -5);
        auto* image = bubble->getBubbleImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getParentComponent(), &frame);
        const int width = bubble->getLabel()->getPreferredWidth() + 30;
        EXPECT_EQ(image->getWidth(), width);
        EXPECT_EQ(image->getHeight(), 20);
        EXPECT_GE(image->getX(), 0);
        EXPECT_LE(image->getRight(), frame.getWidth());
        // The target's top is 60; less the 20-px bubble, a 4-px gap and the offset of -5 this
        // gives 31.
        EXPECT_EQ(image->getY(), -5 + 60 - 20 - 4);
        if (c.x == 400)
        {
            // 412 is the middle of the target, 400 + 24 / 2; away from the edges the bubble is
            // centred on it.
            EXPECT_EQ(image->getX(), 412 - width / 2);
        }
        EXPECT_EQ(countBubbles(frame), 1);
        EXPECT_EQ(bubble->getLabel()->getBounds().getCentre(), image->getLocalBounds().getCentre());
        EXPECT_EQ(bubble->getLabel()->getText(), "Colorize Detail");

        bubble->showBubble(300);
        EXPECT_TRUE(bubble->getCalls().hide.isPending());
        // The two delayed calls are run by hand and in order: hiding comes first and is what
        // leaves the deletion waiting.
        bubble->getCalls().hide.runNow();
        EXPECT_TRUE(bubble->isHiding());
        EXPECT_TRUE(bubble->getCalls().deleteBubble.isPending());
        bubble->getCalls().deleteBubble.runNow(); // deletes the bubble and its image
        EXPECT_EQ(countBubbles(frame), 0);
    }
}
