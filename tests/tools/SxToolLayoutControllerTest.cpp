/*
 * Tests the tool bar by building it, clicking its buttons through a real window's peer, and
 * reading back the component tree, the button images and the calls the frame received. The bar
 * only borrows its records, and the records own the option panels, so the bar goes first. Entries
 * are added before buildToolBar, which makes the buttons the tests find by index. The frames
 * record setCurrentTool calls in order, nulls included, so deselecting differs from no call.
 */
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxImageButton.h"
#include "tools/SxToolLayoutController.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::Image filled(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 60, 60, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// The real frame, recording which tools it was asked to make current.
class ToolBarFrame : public TestFrame
{
public:
    void setCurrentTool(SxTool* tool) override
    {
        madeCurrent.add(tool);
        TestFrame::setCurrentTool(tool);
    }
    juce::Array<SxTool*> madeCurrent;
};

// Members are destroyed in reverse order: the bar, then the records with their panels, then the
// tools, the window and the frame. Keep barOwner below records and tools, or the bar would outlive
// what it points to.
struct ToolBarFixture
{
    ToolBarFixture()
    {
        frame.setSize(1000, 700);
        window = std::make_unique<TestMainWindow>(frame);
        const int panelWidths[] = { 100, 150, 80 };
        for (int i = 0; i < 3; ++i)
        {
            tools.add(new SxTool("tool" + juce::String(i), filled(juce::Colours::grey), filled(juce::Colours::white),
                                 filled(juce::Colours::cyan)));
            auto* panel = new juce::Component("options" + juce::String(i));
            panel->setSize(panelWidths[i], 30);
            panels.add(panel);
            records.add(new SxToolLayoutComponent(tools[i], panel, "tool" + juce::String(i)));
        }
        frame.addAndMakeVisible(bar);
        bar.setBounds(0, 40, 600, 30);
        for (auto* record : records)
            bar.addEntry(record);
    }
    // The frame lets go of its current tool while the tools still exist. The bar is reached
    // through barOwner, since a test may already have reset it and the bar reference would then
    // dangle.
    ~ToolBarFixture()
    {
        frame.setCurrentTool(nullptr);
        if (barOwner != nullptr)
            frame.removeChildComponent(barOwner.get());
    }
    SxImageButton* button(int index) { return bar.getButtons()[index]; }

    TemporaryHome home;
    ToolBarFrame frame;
    std::unique_ptr<TestMainWindow> window;
    juce::OwnedArray<SxTool> tools;
    juce::Array<juce::Component*> panels;
    juce::OwnedArray<SxToolLayoutComponent> records;
    std::unique_ptr<SxToolLayoutController> barOwner = std::make_unique<SxToolLayoutController>();
    SxToolLayoutController& bar = *barOwner;
};
} // namespace

TEST(SxToolLayoutController, BuildsButtonsDividerAndTheSelectedToolsArea)
{
    ToolBarFixture f;
    f.bar.buildToolBar();

    auto* inside = f.bar.getInsideComponent();
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getName(), "insideComponent");
    EXPECT_EQ(inside->getX(), 173);
    EXPECT_EQ(inside->getWidth(), 270);
    auto* row = inside->findChildWithID({});
    for (auto* child : inside->getChildren())
        if (child->getName() == "mainToolsComponent")
            row = child;
    ASSERT_NE(row, nullptr);
    // Buttons are 30 wide and start 35 apart, so three of them give a row of 3 * 35 = 105, with
    // the last gap included.
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(0, 0, 105, 30));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f.button(i)->getName(), juce::String(i));
        EXPECT_EQ(f.button(i)->getParentComponent(), row);
        EXPECT_EQ(f.button(i)->getBounds(), juce::Rectangle<int>(35 * i, 0, 30, 30));
    }
    juce::ImageComponent* divider = nullptr;
    for (auto* child : inside->getChildren())
        if (auto* image = dynamic_cast<juce::ImageComponent*>(child))
            divider = image;
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->getBounds(), juce::Rectangle<int>(110, 4, 2, 19));
    EXPECT_EQ(divider->getImage().getBounds(), juce::Rectangle<int>(0, 0, 4, 38));

    auto* area = f.bar.getCurrentToolArea();
    EXPECT_EQ(area->getName(), "currentToolComponent");
    EXPECT_EQ(area->getX(), 120);
    // The area is as wide as the widest panel, not the selected one (100), and 120 + 150 gives the
    // inside width of 270.
    EXPECT_EQ(area->getWidth(), 150);
    EXPECT_EQ(f.panels[0]->getParentComponent(), area);
    EXPECT_EQ(f.panels[0]->getPosition(), juce::Point<int>(0, 0));

    // Tool 0 is selected and shows its active images; the others their own.
    EXPECT_EQ(f.bar.getSelectedRecord(), f.records[0]);
    EXPECT_TRUE(f.records[0]->selected);
    // Images compare equal in JUCE only when they share the same pixel data, so these checks tell
    // the record's own images apart from look-alike copies. For the selected tool the two images
    // trade places.
    EXPECT_EQ(f.button(0)->getNormalImage(), f.records[0]->downImage);
    EXPECT_EQ(f.button(0)->getDownImage(), f.records[0]->normalImage);
    EXPECT_EQ(f.button(1)->getNormalImage(), f.records[1]->normalImage);
    EXPECT_EQ(f.button(1)->getDownImage(), f.records[1]->downImage);
    EXPECT_TRUE(f.frame.madeCurrent.isEmpty());
}

TEST(SxToolLayoutController, ClicksSwapToolsAndTheSelectedOneTogglesOffAndOn)
{
    ToolBarFixture f;
    f.bar.buildToolBar();
    TestPeerMouse mouse(*f.window);
    auto* area = f.bar.getCurrentToolArea();

    mouse.click(*f.button(1), { 15.0f, 15.0f });
    EXPECT_EQ(f.bar.getSelectedRecord(), f.records[1]);
    EXPECT_FALSE(f.records[0]->selected);
    EXPECT_EQ(f.panels[1]->getParentComponent(), area);
    EXPECT_EQ(f.panels[0]->getParentComponent(), nullptr);
    // One entry exactly: swapping tools makes a single call with the new tool and sends no null
    // for the old one first.
    EXPECT_EQ(f.frame.madeCurrent, juce::Array<SxTool*>({ f.tools[1] }));
    EXPECT_TRUE(f.tools[1]->isActive());
    EXPECT_EQ(f.button(0)->getNormalImage(), f.records[0]->normalImage);
    EXPECT_EQ(f.button(1)->getNormalImage(), f.records[1]->downImage);

    mouse.click(*f.button(1), { 15.0f, 15.0f });
    // Clicking the selected button again sends the frame a null tool, hides the area and restores
    // the button's own normal image. The next click undoes all three.
    EXPECT_EQ(f.frame.madeCurrent.getLast(), nullptr);
    EXPECT_FALSE(f.tools[1]->isActive());
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(f.button(1)->getNormalImage(), f.records[1]->normalImage);

    mouse.click(*f.button(1), { 15.0f, 15.0f });
    EXPECT_EQ(f.frame.madeCurrent.getLast(), f.tools[1]);
    EXPECT_TRUE(f.tools[1]->isActive());
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(f.button(1)->getNormalImage(), f.records[1]->downImage);
}

TEST(SxToolLayoutController, RebuildingAndDestroyingLeaveThePanelsToTheirRecords)
{
    ToolBarFixture f;
    f.bar.buildToolBar();
    // Selecting a record other than the first shows that a rebuild keeps the selection: falling
    // back to record 0 would put panels[0] in the area.
    f.bar.selectEntry(f.records[2]);
    f.bar.buildToolBar();
    EXPECT_EQ(f.bar.getButtons().size(), 3);
    EXPECT_EQ(f.panels[2]->getParentComponent(), f.bar.getCurrentToolArea());
    EXPECT_EQ(f.panels[0]->getParentComponent(), nullptr);

    // The bar goes first: the records still own living panels, which they
    // delete when they go (under the sanitizers a double delete shows here).
    f.frame.removeChildComponent(f.barOwner.get());
    f.barOwner.reset();
    EXPECT_EQ(f.panels[2]->getParentComponent(), nullptr);
    EXPECT_EQ(f.panels[2]->getName(), "options2");
}

TEST(SxToolLayoutController, AnEmptyBarAndForeignButtonsAreHarmless)
{
    TemporaryHome home;
    TestFrame frame;
    // Records outlive the bar they are registered with.
    std::unique_ptr<SxToolLayoutComponent> owned;
    SxToolLayoutController bar;
    bar.setSize(600, 30);
    bar.buildToolBar();
    EXPECT_EQ(bar.getSelectedRecord(), nullptr);
    EXPECT_TRUE(bar.getButtons().isEmpty());
    ASSERT_NE(bar.getCurrentToolArea(), nullptr);
    bar.toggleSelectedTool();

    juce::TextButton stranger("1");
    bar.buttonClicked(&stranger);
    bar.buttonClicked(nullptr);

    auto* record = bar.addTool("solo", new juce::Component("soloOptions"), nullptr);
    owned.reset(record);
    bar.buildToolBar();
    ASSERT_EQ(bar.getButtons().size(), 1);
    // The clicked button's name carries its index. Neither "x", which is no number, nor "7",
    // outside the single valid index 0, may change the selection.
    bar.getButtons()[0]->setName("x");
    bar.buttonClicked(bar.getButtons()[0]);
    bar.getButtons()[0]->setName("7");
    bar.buttonClicked(bar.getButtons()[0]);
    EXPECT_EQ(bar.getSelectedRecord(), record);
    bar.buildToolBar();
}

namespace
{
// A bar's frame of its own, recording the tools it was asked to make current.
struct OwnBarFrame : ToolStripFrame
{
    juce::Array<SxTool*> getFrameTools() override { return {}; }
    SxTool* getPanButton() override { return nullptr; }
    // Records without activating anything, so the test can check this list but not the tools'
    // active state.
    void setCurrentTool(SxTool* tool) override { madeCurrent.add(tool); }

    juce::Array<SxTool*> madeCurrent;
};
} // namespace

TEST(SxToolLayoutController, ABarBuiltWithItsOwnFrameMakesItsToolsCurrentThere)
{
    ToolBarFixture f;
    OwnBarFrame own;
    SxToolLayoutController ownBar(own);
    f.frame.addAndMakeVisible(ownBar);
    // Placed below the fixture's bar, which ends at y = 40 + 30 = 70, so the clicks reach this
    // one. The fixture's bar is never built here, so the shared panels have one user.
    ownBar.setBounds(0, 80, 600, 30);
    for (auto* record : f.records)
        ownBar.addEntry(record);
    ownBar.buildToolBar();

    TestPeerMouse mouse(*f.window);
    mouse.click(*ownBar.getButtons()[1], { 15.0f, 15.0f });
    EXPECT_EQ(own.madeCurrent, juce::Array<SxTool*>({ f.tools[1] }));
    EXPECT_TRUE(f.frame.madeCurrent.isEmpty());
    f.frame.removeChildComponent(&ownBar);
}
