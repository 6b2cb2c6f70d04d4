/*
 * Checks a tab page: how it lays out its controls, builds its tab button from images and finds
 * controls by name. Controls are created with new and handed to the page, and finishLayout() runs
 * before they are looked up. Much of the rest is about who deletes a tab button: the page does,
 * until a strip marks the button as taken. SafePointers, which turn null when their component
 * dies, make those deletions visible.
 */
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    juce::Image redImage(int w, int h)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear(image.getBounds(), juce::Colours::red);
        return image;
    }
}

TEST(SxMainTabComponentTest, PageIsAnInsetColumnWithTheHomeTabButton)
{
    SxMainTabComponent page(true, true);
    auto* button = page.getTabButton();
    page.setSize(300, 200);
    page.addControl(new juce::Component("row"), false);
    page.finishLayout();

    EXPECT_FALSE(page.isFlush());
    EXPECT_EQ(page.getInsideComponent()->getWidth(), 292);
    EXPECT_EQ(page.getController()->getX(), 5);

    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "SxHomeTabButton");
    EXPECT_EQ(button->getWidth(), 24);
    EXPECT_EQ(button->getHeight(), 24);
    EXPECT_EQ(button->normalImage.getWidth(), 48);
    EXPECT_EQ(button->downImage.getHeight(), 48);
    EXPECT_TRUE(button->selectedImage.isValid());
    EXPECT_EQ(button->getNormalImage().getWidth(), 48);
}

TEST(SxMainTabComponentTest, NameSetsTabAndPageTitleAndNewImagesMakeANewButton)
{
    SxMainTabComponent page(false, true);
    // setTabImages() deletes this button, so a plain pointer could not be checked afterwards.
    juce::Component::SafePointer<SxTabSegmentButton> home(page.getTabButton());
    page.setName("Adjust");
    EXPECT_EQ(page.getPageTitle(), "Adjust");
    EXPECT_EQ(home->tabTitle, "Adjust");

    page.setTabImages(redImage(60, 40), redImage(60, 40), redImage(60, 40));
    auto* replaced = page.getTabButton();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->getName(), "SxHomeTabButton");
    // The button is half the pixel size of its images: 60 by 40 gives 30 by 20, just as the home
    // images of 48 give 24.
    EXPECT_EQ(replaced->getWidth(), 30);
    EXPECT_EQ(replaced->getHeight(), 20);
    EXPECT_TRUE(page.getPageTitle().isEmpty());
    EXPECT_EQ(home.getComponent(), nullptr) << "a button no strip took goes with the new images";
}

TEST(SxMainTabComponentTest, ATabButtonAStripTookIsTheStripsAndAnUntakenOneGoesWithThePage)
{
    juce::Component strip;
    std::unique_ptr<SxTabSegmentButton> taken;
    juce::Component::SafePointer<SxTabSegmentButton> untaken;
    {
        SxMainTabComponent page(false, true);
        taken.reset(page.getTabButton());
        // Must be set before setTabImages(). Without the mark the page would delete the button,
        // and the unique_ptr would then delete it a second time.
        taken->takenByStrip = true; // as the tab strip marks what it takes
        strip.addChildComponent(taken.get());
        page.setTabImages(redImage(60, 40), redImage(60, 40), redImage(60, 40));
        untaken = page.getTabButton();
        ASSERT_NE(untaken.getComponent(), nullptr);
    }
    EXPECT_EQ(untaken.getComponent(), nullptr);
    EXPECT_EQ(taken->getParentComponent(), &strip); // still alive: the strip deletes it
    // Only detaches the button; a parent does not own its children, and the unique_ptr deletes it
    // afterwards.
    strip.removeAllChildren();
}

TEST(SxMainTabComponentTest, FindControlByNameAnswersOnlySliders)
{
    SxMainTabComponent page(false, true);
    page.addTaggedControl(new juce::Component("Radius"));
    page.addControlTriple(new juce::Component("a"), new juce::Component("b"), new juce::Component("c"), false);
    page.finishLayout();
    EXPECT_EQ(page.getController()->findControlByName("Radius")->getName(), "Radius");
    // The controller finds any tagged control, but the page's own search gives null for one that
    // is not a slider, just as for an unknown name.
    EXPECT_EQ(page.findControlByName("Radius"), nullptr);
    EXPECT_EQ(page.findControlByName("Unknown"), nullptr);

    auto* slider = new SxLabelSlider("Detail", nullptr, "Detail", false);
    page.addTaggedControl(slider);
    page.finishLayout();
    EXPECT_EQ(page.findControlByName("Detail"), slider);
}
