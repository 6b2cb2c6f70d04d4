/*
 * Exercises the page switcher, which keeps its pages visible and swaps them by alpha.
 * showBoundPage reads the bound int; the page that was shown fades out, while the new page and the
 * shown index wait for a delayed fade-in call, which these tests fire by hand. An index outside
 * the pages, or no bound int, means that no page is shown. updateComponent is a separate path that
 * sets the switcher's height from the bound page.
 */
#include "tests/support/MessageLoopWait.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxTabController.h"

#include <gtest/gtest.h>

namespace
{
// A 256 x 400 switcher over three pages, the second of which holds a 40-px row.
struct SwitcherFixture
{
    SwitcherFixture()
    {
        parent.setSize(256, 600);
        parent.addAndMakeVisible(switcher);
        switcher.setBounds(0, 0, 256, 400);
        switcher.createPages(3, 10, 10);
        auto* row = new SxComponent("row");
        row->setSize(256, 40);
        switcher.getPage(1)->addControlRow(row, false);
        switcher.getPage(1)->finishLayout();
    }
    ~SwitcherFixture()
    {
        // Ends running fades while the pages still exist, before the switcher leaves its parent.
        switcher.getAnimator().cancelAllAnimations(true);
        parent.removeChildComponent(&switcher);
    }
    // Shows the bound page as the fade-in timer would, without its wait.
    void runFadeIn()
    {
        // An ASSERT in a helper returns from the helper alone, so the calling test goes on after a
        // failure here.
        ASSERT_TRUE(switcher.getFadeIn().isPending());
        EXPECT_EQ(switcher.getFadeIn().getDelayMs(), 210);
        switcher.getFadeIn().runNow();
        EXPECT_FALSE(switcher.getFadeIn().isPending());
    }
    bool waitForAlpha(int page, float alpha)
    {
        // Runs the message loop, because the animator moves on timers. The animation must be over
        // as well, so an alpha met in passing doesn't count; exact comparison works since the
        // targets are 0 and 1.
        return testloop::runUntil([&] {
            return !switcher.getAnimator().isAnimating(switcher.getPage(page))
                   && switcher.getPage(page)->getAlpha() == alpha;
        });
    }

    // The switcher takes the address of bound, so bound comes first and outlives it. Here -1
    // stands for no page.
    int bound = -1;
    juce::Component parent;
    SxTabController switcher { &bound, "tabController" };
};
} // namespace

TEST(SxTabController, CreatesFlushHiddenPagesThatFillIt)
{
    SwitcherFixture f;
    ASSERT_EQ(f.switcher.getNumPages(), 3);
    for (int i = 0; i < 3; ++i)
    {
        auto* page = f.switcher.getPage(i);
        EXPECT_TRUE(page->isFlush());
        EXPECT_FALSE(page->isScrollable());
        EXPECT_EQ(page->getAlpha(), 0.0f);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->getParentComponent(), &f.switcher);
        EXPECT_EQ(page->getBounds(), juce::Rectangle<int>(0, 0, 256, 400));
    }
    f.switcher.setSize(200, 300);
    EXPECT_EQ(f.switcher.getPage(2)->getBounds(), juce::Rectangle<int>(0, 0, 200, 300));
    EXPECT_EQ(f.switcher.getShownIndex(), -1);
}

TEST(SxTabController, CrossFadesToTheBoundPageAndBackFromNone)
{
    SwitcherFixture f;
    f.bound = 1;
    f.switcher.showBoundPage();
    EXPECT_EQ(f.switcher.getShownIndex(), -1);
    f.runFadeIn();
    EXPECT_EQ(f.switcher.getShownIndex(), 1);
    EXPECT_TRUE(f.switcher.getAnimator().isAnimating(f.switcher.getPage(1)));
    ASSERT_TRUE(f.waitForAlpha(1, 1.0f));

    // The shown index again: nothing moves.
    f.switcher.showBoundPage();
    EXPECT_FALSE(f.switcher.getFadeIn().isPending());
    EXPECT_FALSE(f.switcher.getAnimator().isAnimating(f.switcher.getPage(1)));

    f.bound = -1;
    f.switcher.showBoundPage();
    // Going to no page needs no fade-in, so the index drops to -1 at once while the old page still
    // fades.
    EXPECT_FALSE(f.switcher.getFadeIn().isPending());
    EXPECT_EQ(f.switcher.getShownIndex(), -1);
    ASSERT_TRUE(f.waitForAlpha(1, 0.0f));
    EXPECT_TRUE(f.switcher.getPage(1)->isVisible());

    // The page comes back after none was shown.
    f.bound = 1;
    f.switcher.showBoundPage();
    f.runFadeIn();
    ASSERT_TRUE(f.waitForAlpha(1, 1.0f));
    EXPECT_EQ(f.switcher.getShownIndex(), 1);
}

TEST(SxTabController, ValuesPastThePagesAndNoBoundIntShowNone)
{
    SwitcherFixture f;
    f.bound = 0;
    f.switcher.showBoundPage();
    f.runFadeIn();
    ASSERT_TRUE(f.waitForAlpha(0, 1.0f));

    f.bound = 3;
    f.switcher.showBoundPage();
    EXPECT_FALSE(f.switcher.getFadeIn().isPending());
    EXPECT_EQ(f.switcher.getShownIndex(), -1);
    ASSERT_TRUE(f.waitForAlpha(0, 0.0f));
    // A fade-in run with nothing waiting must not bring a page back.
    f.switcher.getFadeIn().runNow();
    EXPECT_EQ(f.switcher.getShownIndex(), -1);

    SxTabController unbound(nullptr, "unbound");
    unbound.setSize(100, 100);
    unbound.createPages(2, 0, 0);
    unbound.showBoundPage();
    unbound.getFadeIn().runNow();
    unbound.updateComponent();
    EXPECT_EQ(unbound.getShownIndex(), -1);
    EXPECT_EQ(unbound.getHeight(), 0);
}

TEST(SxTabController, UpdateTakesTheBoundPagesHeightIntoItsExpression)
{
    SwitcherFixture f;
    const int total = f.switcher.getPage(1)->getController()->getTotalHeight();
    ASSERT_GT(total, 0);
    struct Case
    {
        int bound;
        const char* before;
        juce::String after;
        int height;
    };
    // In the first case the number after "top + " is replaced by the page's height, and for -1 and
    // 7 by 0. The last expression has no such part and stays as it was, yet the switcher still
    // takes the height.
    const Case cases[] = {
        { 1, "0, 0, left + parent.width, top + 100", "0, 0, left+parent.width, top + " + juce::String(total), total },
        { -1, "0, 0, left + parent.width, top + 100", "0, 0, left+parent.width, top + 0", 0 },
        { 7, "0, 0, left + parent.width, top + 100", "0, 0, left+parent.width, top + 0", 0 },
        { 1, "0, 0, 100", "0, 0, 100", total },
    };
    for (const auto& c : cases)
    {
        f.bound = c.bound;
        // The update rewrites the expression, so each case sets its own again.
        setBoundsFromExpression(&f.switcher, c.before);
        f.switcher.updateComponent();
        EXPECT_EQ(getBoundsExpression(&f.switcher), c.after) << c.before << " / " << c.bound;
        EXPECT_EQ(f.switcher.getHeight(), c.height) << c.before << " / " << c.bound;
    }
}
