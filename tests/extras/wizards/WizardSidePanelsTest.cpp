// The two wizard side panels on their own: size, the brush-size range, what
// reaches the callback, and what follows a resize.
#include "extras/wizards/SelectSourceWizardUI.h"
#include "extras/wizards/SelectiveMaskWizardUI.h"
#include "tests/support/MessageLoopWait.h"
#include "ui/kit/SxBrushSizeSlider.h"
#include "ui/kit/SxCustomImageComponent.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace wizardSidePanelsTest
{

// Collects the name of each component that reports, in arrival order, so a single comparison of
// the list checks who reported, how often and in which order.
class RecordingCallback : public SxUIComponentCallback
{
public:
    // StringArray::add keeps duplicates, so a control that reported twice for one action would
    // show up as an extra entry.
    void uiControlChanged(juce::Component* control) override { names.add(control->getName()); }
    juce::StringArray names;
};

// Clicks a button of the panel and lets the click arrive.
void click(juce::Button& button)
{
    // triggerClick posts the click as a message instead of running it here. Without the message
    // run that follows, the button would not have acted yet when the caller checks the result.
    button.triggerClick();
    // A failed ASSERT returns from this helper alone, so the calling test goes on and its own
    // checks still run.
    ASSERT_TRUE(testloop::runPostedMessages());
}

// Searches depth first: a child is compared before its own children, and its whole subtree before
// its next sibling. The first match wins when a name occurs twice, the root itself is not
// compared, and null means no descendant has the name.
juce::Component* findChild(juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findChild(*child, name))
            return found;
    }
    return nullptr;
}

// Every descendant's bounds in its parent, by name.
std::map<juce::String, juce::Rectangle<int>> boundsByName(juce::Component& root)
{
    // The name is the key, so if two descendants share a name the one visited later replaces the
    // earlier one.
    std::map<juce::String, juce::Rectangle<int>> result;
    // The visitor calls itself, so it needs a named std::function captured by reference; a lambda
    // held in an auto variable could not refer to itself this way.
    std::function<void(juce::Component&)> visit = [&](juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // Unnamed components would all fall on the same empty key, so they get no entry. Their
            // children are still visited below.
            if (child->getName().isNotEmpty())
                result[child->getName()] = child->getBounds();
            visit(*child);
        }
    };
    visit(root);
    return result;
}

TEST(WizardSidePanels, BothAreTheirFixedSizeWithTheCommonLayout)
{
    SelectiveMaskWizardUI mask;
    SelectSourceWizardUI source;
    // The casts give both pointers one type. A braced list of two different pointer types would
    // not deduce an element type for the loop.
    for (SxWizardSidePanel* panel : { (SxWizardSidePanel*) &mask, (SxWizardSidePanel*) &source })
    {
        EXPECT_EQ(panel->getName(), juce::String());
        EXPECT_EQ(panel->getWidth(), 253);
        EXPECT_EQ(panel->getHeight(), 456);
        EXPECT_EQ(panel->uiCallback, nullptr);
        EXPECT_EQ(panel->getMainTab()->getName(), "mainTab");
        EXPECT_EQ(panel->getMainTab()->getBounds(), juce::Rectangle<int>(0, 0, 253, 456));
        EXPECT_EQ(panel->getScroller()->getName(), "sxScroller");
        EXPECT_EQ(panel->getScroller()->getBounds(), juce::Rectangle<int>(0, 0, 253, 456));
        EXPECT_EQ(panel->getScroller()->getViewedComponent(), panel->getScrollingContent());
        // The content checked below is 268 high in a view of 456, so the vertical bar has to be
        // enabled although nothing overflows.
        EXPECT_TRUE(panel->getScroller()->isVerticalScrollBarShown());
        EXPECT_FALSE(panel->getScroller()->isHorizontalScrollBarShown());
        EXPECT_EQ(panel->getScroller()->getScrollBarThickness(), 8);
        EXPECT_EQ(panel->getScrollingContent()->getName(), "scrollerInsideComponent");
        // The 8 pixels of the scroll bar leave 245 of the 253 wide panel, so content 243 wide fits
        // beside the bar without horizontal scrolling.
        EXPECT_EQ(panel->getScrollingContent()->getBounds().getWidth(), 243);
        EXPECT_EQ(panel->getScrollingContent()->getBounds().getHeight(), 268);
        EXPECT_EQ(panel->getInfoButton()->getName(), "infoButton");
        EXPECT_EQ(panel->getInfoButton()->getBounds(), juce::Rectangle<int>(198, 11, 24, 24));
        EXPECT_TRUE(panel->getInfoButton()->getNormalImage().isValid());
    }
}

// A SafePointer turns null when its component is deleted, which lets the test ask about the
// controls after both panels are gone.
TEST(WizardSidePanels, DeletingAPanelDeletesEveryControlOnIt)
{
    auto mask = std::make_unique<SelectiveMaskWizardUI>();
    auto source = std::make_unique<SelectSourceWizardUI>();
    // The pointers have to be collected while the panels live, because the getters cannot be
    // called after the resets. The list mixes direct parts of the panels, such as the scroller,
    // with controls placed further inside.
    juce::Array<juce::Component::SafePointer<juce::Component>> controls {
        mask->getScroller(), mask->getScrollingContent(), mask->getInfoButton(), mask->getResetButton(),
        mask->getBrushSizeSlider(), mask->getToolHolder(), source->getScroller(), source->getInfoButton(),
        source->getImageWell(), source->getImageLabel()
    };
    mask.reset();
    source.reset();
    for (auto& control : controls)
        EXPECT_EQ(control.getComponent(), nullptr);
}

TEST(WizardSidePanels, TheMaskPanelHoldsItsStripSliderAndButtons)
{
    SelectiveMaskWizardUI panel;
    auto* strip = panel.getToolHolder();
    EXPECT_EQ(strip->getName(), "ToolHolder");
    // The strip is 254 wide and the content 243, so its right end is cut off at the content's
    // edge. It covers y 7 to 54, and both 24 pixel buttons at y 11 lie within that band.
    EXPECT_EQ(strip->getBounds(), juce::Rectangle<int>(0, 7, 254, 47));
    EXPECT_TRUE(strip->getImage().isValid());
    auto* slider = panel.getBrushSizeSlider();
    EXPECT_EQ(slider->getName(), "brushSizeSlider");
    EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(14, 58, 222, 46));
    EXPECT_FALSE(slider->isCompactLayout());
    EXPECT_EQ(slider->getCaption()->getText(), "Brush Size");
    EXPECT_EQ(panel.getResetButton()->getBounds(), juce::Rectangle<int>(142, 11, 24, 24));
    EXPECT_TRUE(panel.getResetButton()->getNormalImage().isValid());
    // The buttons are in front of the strip they sit on.
    auto& content = *panel.getScrollingContent();
    // JUCE paints children in index order and looks for the one under the mouse from the last
    // index back. A strip with a higher index than the buttons would be drawn over them and be
    // asked first for their clicks.
    EXPECT_LT(content.getIndexOfChildComponent(strip), content.getIndexOfChildComponent(panel.getResetButton()));
    EXPECT_LT(content.getIndexOfChildComponent(strip), content.getIndexOfChildComponent(panel.getInfoButton()));
}

// Checks both ends of the range, values outside it and rounding to the step, each time in the
// slider and in the float it is bound to.
TEST(WizardSidePanels, TheBrushSizeStaysWithinTenToTwoHundredInHundredths)
{
    SelectiveMaskWizardUI panel;
    auto* slider = panel.getBrushSizeSlider()->getSlider();
    float brushSize = 30.0f;
    // The slider writes its value through this pointer, so the float can be compared after every
    // change.
    panel.getBrushSizeSlider()->setValuePointer(&brushSize);
    const struct
    {
        // 5 is raised to 10 and 250 lowered to 200. 42.123 lies 3212.3 steps of 0.01 above 10,
        // which rounds to 3212 steps and so reads 42.12. Neighbouring cases read differently, so
        // each one is a real change of value.
        double set, reads;
    } cases[] = { { 80.0, 80.0 }, { 5.0, 10.0 }, { 250.0, 200.0 }, { 42.123, 42.12 }, { 10.0, 10.0 }, { 200.0, 200.0 } };
    for (const auto& c : cases)
    {
        // The synchronous notification runs the listeners before setValue returns, so brushSize
        // can be read on the next lines without running the message loop.
        slider->setValue(c.set, juce::sendNotificationSync);
        EXPECT_NEAR(slider->getValue(), c.reads, 1e-9) << c.set;
        // A float holds 42.12 only to within a few millionths, so this tolerance is wider than the
        // one for the slider's double.
        EXPECT_NEAR(brushSize, c.reads, 1e-4) << c.set;
    }
    EXPECT_DOUBLE_EQ(slider->getInterval(), 0.01);
}

TEST(WizardSidePanels, TheMaskPanelReportsItsSliderAndButtonsOnlyWithACallback)
{
    SelectiveMaskWizardUI panel;
    auto* slider = panel.getBrushSizeSlider()->getSlider();

    // Without a callback nothing is reported and nothing breaks.
    slider->setValue(50.0, juce::sendNotificationSync);
    // click runs the message loop, so these two clicks have arrived before a callback is set and
    // cannot turn up in its list later.
    click(*panel.getResetButton());
    click(*panel.getInfoButton());

    RecordingCallback callback;
    panel.uiCallback = &callback;
    // The value has to differ from the 50 set above, since a JUCE slider sends no notification
    // when its value stays the same.
    slider->setValue(60.0, juce::sendNotificationSync);
    click(*panel.getResetButton());
    click(*panel.getInfoButton());
    // The change was made on the inner slider, but the name expected is that of the brush-size
    // control around it.
    EXPECT_EQ(callback.names, juce::StringArray({ "brushSizeSlider", "resetButton", "infoButton" }));
}

TEST(WizardSidePanels, ResizingMovesOnlyTheMainTabAndTheScroller)
{
    SelectiveMaskWizardUI mask;
    SelectSourceWizardUI source;
    for (SxWizardSidePanel* panel : { (SxWizardSidePanel*) &mask, (SxWizardSidePanel*) &source })
    {
        // Taken before the resize, while the panel still has its fixed size, as the reference for
        // every named descendant.
        auto before = boundsByName(*panel);
        panel->setSize(400, 700);
        auto after = boundsByName(*panel);
        EXPECT_EQ(after["mainTab"], juce::Rectangle<int>(0, 0, 400, 700));
        // The scroller follows the new height but keeps its width of 253, so a wider panel leaves
        // the space to its right empty.
        EXPECT_EQ(after["sxScroller"], juce::Rectangle<int>(0, 0, 253, 700));
        for (auto& [name, bounds] : before)
        {
            if (name != "mainTab" && name != "sxScroller")
            {
                // Indexing the map with a missing name adds an empty rectangle, so a control that
                // vanished in the resize also shows up as a mismatch. The loop runs over the other
                // map, so the insertion does not disturb it.
                EXPECT_EQ(after[name], bounds) << name;
            }
        }
    }
}

TEST(WizardSidePanels, TheSourcePanelShowsAnEmptyWellAndReportsItsInfoButton)
{
    SelectSourceWizardUI panel;
    auto* label = panel.getImageLabel();
    EXPECT_EQ(label->getName(), "CustomImageLabel");
    EXPECT_EQ(label->getText(), "Load Image");
    // The label ends at x 162, 8 pixels short of the well at 170, and its right-justified text
    // therefore sits next to the well.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(12, 35, 150, 24));
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 15.0f);
    EXPECT_EQ(label->getJustificationType(), juce::Justification(juce::Justification::centredRight));
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ(label->findColour(juce::Label::textWhenEditingColourId), juce::Colours::black);
    EXPECT_EQ(label->findColour(juce::Label::backgroundWhenEditingColourId), juce::Colours::transparentBlack);

    auto* well = panel.getImageWell();
    EXPECT_EQ(well->getName(), "sxImageComponent");
    EXPECT_EQ(well->getBounds(), juce::Rectangle<int>(170, 18, 60, 60));
    EXPECT_FALSE(well->hasImage);
    // The search returns the first match in depth-first order, so this shows that the well hangs
    // in the panel's tree and that no other component of that name comes before it.
    EXPECT_EQ(findChild(panel, "sxImageComponent"), well);

    // Clicked once before a callback is set: the single entry expected at the end shows that this
    // click was not kept and reported later.
    click(*panel.getInfoButton());
    RecordingCallback callback;
    panel.uiCallback = &callback;
    click(*panel.getInfoButton());
    EXPECT_EQ(callback.names, juce::StringArray({ "infoButton" }));
}
} // namespace wizardSidePanelsTest
