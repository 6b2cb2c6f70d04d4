#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    juce::Image solidImage(int w, int h)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear(image.getBounds(), juce::Colours::red);
        return image;
    }
}

TEST(SxMainTabComponentTest, PageIsAnInsetColumnWithTheHomeTabButton)
{
    SxMainTabComponent page(true, true);
    std::unique_ptr<SxTabSegmentButton> button(page.getTabButton());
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
    std::unique_ptr<SxTabSegmentButton> home(page.getTabButton());
    page.setName("Adjust");
    EXPECT_EQ(page.getPageTitle(), "Adjust");
    EXPECT_EQ(home->tabTitle, "Adjust");

    page.setTabImages(solidImage(60, 40), solidImage(60, 40), solidImage(60, 40));
    std::unique_ptr<SxTabSegmentButton> replaced(page.getTabButton());
    ASSERT_NE(replaced.get(), home.get());
    EXPECT_EQ(replaced->getName(), "SxHomeTabButton");
    EXPECT_EQ(replaced->getWidth(), 30);
    EXPECT_EQ(replaced->getHeight(), 20);
    EXPECT_TRUE(page.getPageTitle().isEmpty());
    EXPECT_EQ(home->tabTitle, "Adjust") << "the old button stays alive and untouched";
}

TEST(SxMainTabComponentTest, FindControlByNameAnswersOnlySliders)
{
    SxMainTabComponent page(false, true);
    std::unique_ptr<SxTabSegmentButton> button(page.getTabButton());
    page.addTaggedControl(new juce::Component("Radius"));
    page.addControlTriple(new juce::Component("a"), new juce::Component("b"), new juce::Component("c"), false);
    page.finishLayout();
    EXPECT_EQ(page.getController()->findControlByName("Radius")->getName(), "Radius");
    EXPECT_EQ(page.findControlByName("Radius"), nullptr);
    EXPECT_EQ(page.findControlByName("Unknown"), nullptr);

    auto* slider = new SxLabelSlider("Detail", nullptr, "Detail", false);
    page.addTaggedControl(slider);
    page.finishLayout();
    EXPECT_EQ(page.findControlByName("Detail"), slider);
}
