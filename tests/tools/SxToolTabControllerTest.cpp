/*
 * Tests the tool strip, which gathers the frame's tools and those of the selected layer, lays them
 * out in a row, and shows an option panel beside them. The tests set up a frame and a layer
 * manager, call rebuildToolStrip, and read back the children, their bounds expressions and the
 * calls the frame recorded. After a rebuild, toolActivated changes which panel is shown. The tools
 * own their panels and the frame or layer owns the tools, so the strip must give them back rather
 * than delete them.
 */
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "tests/support/TestFrame.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComponent.h"
#include "tools/SxToolTabController.h"

#include <gtest/gtest.h>

namespace
{
// A tool with an option panel that it owns and deletes.
class PanelTool : public SxTool
{
public:
    explicit PanelTool(const juce::String& name) : SxTool(name)
    {
        // Replaces the empty panel the base made, which would leak otherwise.
        delete toolUIComponent;
        toolUIComponent = new SxComponent(name + "Options");
    }
    // This runs before the base destructor, so the panel leaves whatever parent the strip gave it
    // while the tool is still whole. toolUIComponent must not be null here.
    ~PanelTool() override
    {
        if (auto* parent = toolUIComponent->getParentComponent())
            parent->removeChildComponent(toolUIComponent);
    }
};

// A frame with its own tools (the pan tool first) that records which tool it
// was asked to make current.
class ToolFrame : public TestFrame
{
public:
    ToolFrame()
    {
        setSize(1000, 700);
        ownTools.add(new PanelTool("panTool"));
        ownTools.add(new PanelTool("zoomTool"));
    }
    ~ToolFrame() override
    {
        // The layers' tools go with the stack, the frame's with the frame.
        ownTools.clear();
    }
    juce::Array<SxTool*> getFrameTools() override
    {
        juce::Array<SxTool*> list;
        for (auto* t : ownTools)
            list.add(t);
        return list;
    }
    SxTool* getPanButton() override { return ownTools[0]; }
    void setCurrentTool(SxTool* tool) override { madeCurrent.add(tool); }

    juce::OwnedArray<PanelTool> ownTools;
    juce::Array<SxTool*> madeCurrent;
};

// The strip is declared last and so destroyed first, before the manager it points to and the frame
// whose tools are its children.
struct ToolStripFixture
{
    ToolStripFixture()
    {
        layer = new Layer();
        layer->tools.add(new PanelTool("brushOnTool"));
        layer->tools.add(new PanelTool("brushOffTool"));
        manager.insertLayerAboveSelected(layer);
        manager.selectLayer(layer, true);
        frame.addAndMakeVisible(strip);
        strip.setBounds(0, 40, 744, 30);
    }
    ~ToolStripFixture()
    {
        frame.removeChildComponent(&strip);
    }

    ToolFrame frame;
    LayerManager manager;
    Layer* layer = nullptr;
    SxToolTabController strip { &manager };
};

// Counts direct children only. A getter returns one component, so a leftover duplicate shows up
// only in a count like this.
int countNamed(juce::Component& parent, const juce::String& name)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            ++n;
    return n;
}
} // namespace

TEST(SxToolTabController, FrameToolsComeFirstThenTheLayersWithDividerAndOptionArea)
{
    ToolStripFixture f;
    f.strip.rebuildToolStrip(true, true);

    const juce::Array<SxTool*> expected { f.frame.ownTools[0], f.frame.ownTools[1], f.layer->tools[0], f.layer->tools[1] };
    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i]->getParentComponent(), &f.strip);
        // Tools are 24 wide and start 39 apart, which leaves gaps of 15: four tools sit at x = 0,
        // 39, 78 and 117.
        EXPECT_EQ(getBoundsExpression(expected[i]), juce::String::formatted("%d, 3, left + 24, top + 24", i * 39));
        EXPECT_EQ(expected[i]->getBounds(), juce::Rectangle<int>(i * 39, 3, 24, 24));
        EXPECT_EQ(expected[i]->getToolCallback(), &f.strip);
    }
    ASSERT_NE(f.strip.getDivider(), nullptr);
    // The divider stands 3 past the slots, at 4 * 39 + 3 = 159 for four tools and at 2 * 39 + 3 =
    // 81 once the layer's two are left out. The option area follows 20 further on, at 179.
    EXPECT_EQ(getBoundsExpression(f.strip.getDivider()), "159, 3, left + 2, top + 23");
    auto* area = f.strip.getOptionArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getName(), "toolInsideUIComponent");
    EXPECT_EQ(getBoundsExpression(area), "179, 0, left + parent.width, top + 24 + 3");
    EXPECT_TRUE(area->isVisible());

    // No current tool anywhere: the pan tool, and its options are shown.
    EXPECT_EQ(f.strip.getCurrentTool(), f.frame.ownTools[0]);
    EXPECT_EQ(f.frame.madeCurrent.getLast(), f.frame.ownTools[0]);
    EXPECT_EQ(f.frame.ownTools[0]->getToolUIComponent()->getParentComponent(), area);

    // Without the layer's tools and options.
    f.strip.rebuildToolStrip(false, false);
    EXPECT_EQ(f.layer->tools[0]->getParentComponent(), nullptr);
    EXPECT_EQ(getBoundsExpression(f.strip.getDivider()), "81, 3, left + 2, top + 23");
    EXPECT_FALSE(f.strip.getOptionArea()->isVisible());
}

TEST(SxToolTabController, LayersCurrentToolIsTakenWhileTheStripsToolIsInactive)
{
    ToolStripFixture f;
    // Set before the rebuild, which then prefers the layer's current tool to the pan tool it would
    // otherwise fall back on.
    f.layer->currentTool = f.layer->tools[1];
    f.strip.rebuildToolStrip(true, true);
    EXPECT_EQ(f.strip.getCurrentTool(), f.layer->tools[1]);
    EXPECT_EQ(f.layer->tools[1]->getToolUIComponent()->getParentComponent(), f.strip.getOptionArea());
}

TEST(SxToolTabController, LayerToolShowsItsOptionsButDoesNotBecomeCurrent)
{
    ToolStripFixture f;
    f.strip.rebuildToolStrip(true, true);
    auto* area = f.strip.getOptionArea();
    auto* brush = f.layer->tools[0];

    f.strip.toolActivated(f.frame.ownTools[0], false);
    EXPECT_EQ(area->getNumChildComponents(), 0);
    f.strip.toolActivated(brush, true);
    EXPECT_EQ(area->getNumChildComponents(), 1);
    EXPECT_EQ(brush->getToolUIComponent()->getParentComponent(), area);
    // A layer's tool swaps the panel only; the strip's current tool changes when one of the
    // frame's tools is activated, as below.
    EXPECT_EQ(f.strip.getCurrentTool(), f.frame.ownTools[0]);

    // No call switches the brush off first, so activating the zoom tool must itself take the
    // brush's panel out of the area.
    f.strip.toolActivated(f.frame.ownTools[1], true);
    EXPECT_EQ(f.strip.getCurrentTool(), f.frame.ownTools[1]);
    EXPECT_EQ(brush->getToolUIComponent()->getParentComponent(), nullptr);
    EXPECT_EQ(area->getNumChildComponents(), 1);
}

TEST(SxToolTabController, DisablingTwiceLeavesOneBlockingComponent)
{
    ToolStripFixture f;
    f.strip.rebuildToolStrip(true, true);
    f.strip.setEnabled(false);
    f.strip.setEnabled(false);
    EXPECT_EQ(countNamed(f.strip, "blockingComponent"), 1);
    ASSERT_NE(f.strip.getBlockingComponent(), nullptr);
    EXPECT_EQ(f.strip.getBlockingComponent()->getBounds(), f.strip.getLocalBounds());
    // The last child is the topmost in JUCE, so the block lies over the tools and gets the mouse
    // before them. The rebuild below lays out the tools again and must leave the block last.
    EXPECT_EQ(f.strip.getIndexOfChildComponent(f.strip.getBlockingComponent()), f.strip.getNumChildComponents() - 1);

    // A rebuild while disabled keeps the block on top.
    f.strip.rebuildToolStrip(true, true);
    EXPECT_EQ(countNamed(f.strip, "blockingComponent"), 1);
    EXPECT_EQ(f.strip.getIndexOfChildComponent(f.strip.getBlockingComponent()), f.strip.getNumChildComponents() - 1);

    f.strip.setEnabled(true);
    EXPECT_EQ(countNamed(f.strip, "blockingComponent"), 0);
    EXPECT_EQ(f.strip.getBlockingComponent(), nullptr);
}

TEST(SxToolTabController, RebuildingWithTheSameCurrentToolKeepsItsOptionPanelAlive)
{
    ToolStripFixture f;
    auto* panel = f.frame.ownTools[0]->getToolUIComponent();
    // A SafePointer turns null when its component is deleted, so the test can detect a deleted
    // panel without touching freed memory. The later rebuilds start with the panel already inside
    // the option area.
    juce::Component::SafePointer<juce::Component> watch(panel);
    f.strip.rebuildToolStrip(true, true);
    f.strip.rebuildToolStrip(true, true);
    f.strip.rebuildToolStrip(true, true);
    ASSERT_NE(watch.getComponent(), nullptr);
    EXPECT_EQ(panel->getParentComponent(), f.strip.getOptionArea());
    EXPECT_EQ(f.strip.getOptionArea()->getNumChildComponents(), 1);
    EXPECT_EQ(countNamed(f.strip, "toolInsideUIComponent"), 1);
}

TEST(SxToolTabController, StripWithoutAFrameOrSelectionShowsOnlyTheDivider)
{
    LayerManager manager;
    SxToolTabController strip(&manager);
    strip.rebuildToolStrip(true, true);
    EXPECT_EQ(strip.getCurrentTool(), nullptr);
    EXPECT_EQ(strip.getNumChildComponents(), 2); // divider and option area
    SxToolTabController noManager(nullptr);
    noManager.rebuildToolStrip(true, true);
    EXPECT_EQ(noManager.getNumChildComponents(), 2);
}

namespace
{
// A strip's frame of its own: its one tool, also its pan tool, and the tools
// it was asked to make current.
struct OwnStripFrame : ToolStripFrame
{
    OwnStripFrame() { tools.add(new PanelTool("ownPanTool")); }
    juce::Array<SxTool*> getFrameTools() override { return { tools[0] }; }
    SxTool* getPanButton() override { return tools[0]; }
    void setCurrentTool(SxTool* tool) override { madeCurrent.add(tool); }

    juce::OwnedArray<PanelTool> tools;
    juce::Array<SxTool*> madeCurrent;
};
} // namespace

TEST(SxToolTabController, AStripBuiltWithItsOwnFrameShowsAndSetsThatFramesTools)
{
    ToolFrame registered;
    OwnStripFrame own;
    LayerManager manager;
    // The strip is handed one frame and parented in another, so a strip that took its frame from
    // the parent or the registration would show the wrong tools.
    SxToolTabController strip(&manager, own);
    registered.addAndMakeVisible(strip);
    strip.setBounds(0, 40, 744, 30);
    strip.rebuildToolStrip(true, true);

    EXPECT_EQ(own.tools[0]->getParentComponent(), &strip);
    EXPECT_EQ(registered.ownTools[0]->getParentComponent(), nullptr) << "the registered frame's tools stay out";
    EXPECT_EQ(strip.getCurrentTool(), own.tools[0]);
    // Comparing with a one-element list also proves that this rebuild makes a single
    // setCurrentTool call.
    EXPECT_EQ(own.madeCurrent, juce::Array<SxTool*>({ own.tools[0] }));
    EXPECT_TRUE(registered.madeCurrent.isEmpty());
    registered.removeChildComponent(&strip);
}
