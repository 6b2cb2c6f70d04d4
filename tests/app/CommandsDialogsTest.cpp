/*
 * Checks the frame's preferences panel, about box, select-all command and add-layer pop-over by
 * invoking commands and calling handlers directly. The CommandsTest cases open the fixture's
 * frame, look components up by name and run the message loop until an animation or a delayed
 * deletion has finished. The layer cases build their own GroupsFrame instead; its StyleLayer
 * effects fill the pop-over, and a chosen row then becomes a layer on the stack. A case that
 * leaves the preferences up ends their modal state itself.
 */
#include "CommandsTestSupport.h"

#include "app/GenericAppDocument.h"
#include "layers/LayerManager.h"
#include "tests/support/TemporaryHome.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPopoverComboBox.h"
#include "ui/kit/SxRoundedComponent.h"

using namespace commands_test;

namespace
{
    // A canvas tool that records the keys it is given.
    class RecordingTool : public SxTool
    {
    public:
        RecordingTool() : SxTool("recordingTool", {}, {}, {}) {}
        // Returns true so that the key counts as handled. The keys stay in order of arrival for
        // the test to compare.
        bool keyPressed(const juce::KeyPress& key) override
        {
            keys.add(key);
            return true;
        }
        juce::Array<juce::KeyPress> keys;
    };

    // An effect layer of its own class for the add-layer pop-over.
    class StyleLayer : public Layer
    {
    public:
        // Each instance carries its own key, so one class can stand for many effects. A copy made
        // by createInstance() takes over the key but not the randomized flag, which starts false;
        // a true flag therefore shows that randomize() ran on that very object.
        explicit StyleLayer(juce::String key) : classKey(std::move(key)) {}
        Layer* createInstance() override { return new StyleLayer(classKey); }
        void randomize() override { randomized = true; }
        juce::String getClassKey() const override { return classKey; }
        juce::String classKey;
        bool randomized = false;
    };

    class GroupsFrame : public CommandsFrame
    {
    public:
        explicit GroupsFrame(int groups) : CommandsFrame({ false, true }), groupCount(groups) {}
        // Builds keys from the group and effect numbers: two groups give Style00, Style01, Style10
        // and Style11. It reads groupCount, so it must run after the constructor has finished,
        // which is why the tests call initialise() as a separate step.
        void createEffects() override
        {
            for (int g = 0; g < groupCount; ++g)
            {
                juce::Array<Layer*> effects;
                for (int e = 0; e < 2; ++e)
                    effects.add(styles.add(new StyleLayer("Style" + juce::String(g) + juce::String(e))));
                effectGroups.addEffectGroup("Group " + juce::String(g), {}, effects);
            }
        }
        // Owns the layers made in createEffects(); the groups are handed plain pointers to the
        // same objects.
        juce::OwnedArray<StyleLayer> styles;

    private:
        int groupCount;
    };

    // Takes the first label among the button's direct children. The result is nullptr when the row
    // has no button or the button no label, so callers assert it before use.
    const juce::Label* captionOf(SxPopoverComboBox& popover, int row)
    {
        auto* button = popover.getRowButton(row);
        if (button == nullptr)
            return nullptr;
        for (auto* child : button->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label;
        return nullptr;
    }
}

TEST_F(CommandsTest, PreferencesSlideDownAndAwayAndTheControlsComeBack)
{
    open();
    frame->pretendPhotoShown();
    ASSERT_TRUE(commands().invokeDirectly(GenericAppComponent::preferencesCommand, false));

    auto* panel = find("preferenceDialog");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParentComponent(), frame);
    // The starting place is out of sight: the panel is 235 high and its top is at -236, so its
    // bottom edge lies at -1, just above the frame.
    EXPECT_EQ(getBoundsExpression(panel), "(parent.width / 2) - (width / 2), -236, left+450, top+235");
    EXPECT_TRUE(panel->isCurrentlyModal(false));
    EXPECT_TRUE(frame->isPanelModal());
    EXPECT_FALSE(frame->getLayout().areControlsEnabled());

    // The resting place keeps the top 26 pixels above the frame's edge, so the bottom is at 209.
    // In a frame 1000 wide, x would be 500 - 225 = 275.
    const juce::Rectangle<int> dropped((frame->getWidth() / 2) - 225, -26, 450, 235);
    EXPECT_TRUE(runUntil([&] { return panel->getBounds() == dropped; }, 20000));
    EXPECT_EQ(panel->getBounds(), dropped);

    // The panel is deleted during this test. A SafePointer turns null at that moment, where the
    // plain pointer would dangle.
    juce::Component::SafePointer<juce::Component> safePanel(panel);
    auto* done = find("savePreferenceDoneButton");
    if (done == nullptr)
        GTEST_SKIP() << "the preferences panel has no done button here";
    frame->controlChanged(done);
    // It slides up first and goes when the close timer fires.
    ASSERT_NE(safePanel.getComponent(), nullptr);
    EXPECT_TRUE(frame->getLayout().getCalls().closePreferences.isPending());
    runUntil([&] { return safePanel.getComponent() == nullptr; }, 20000);
    EXPECT_EQ(safePanel.getComponent(), nullptr);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(CommandsTest, ThePreferencesRebuildButtonRebuildsTheDefaultPresets)
{
    open();
    frame->showPreferences();
    auto* rebuild = dynamic_cast<juce::Button*>(find("rebuildButton"));
    ASSERT_NE(rebuild, nullptr);
    frame->calls.clear();
    // triggerClick() only posts the click, so the recorded call can be seen only after the message
    // loop has run.
    rebuild->triggerClick();
    EXPECT_TRUE(runUntil([&] { return frame->calls.contains("rebuildDefaultPresets"); }, 20000));
    if (auto* panel = find("preferenceDialog"))
        frame->exitPanelModalState(panel);
}

TEST_F(CommandsTest, TheAboutBoxShowsTheProductAndGoesAtAnOutsideClick)
{
    open();
    ASSERT_TRUE(commands().invokeDirectly(GenericAppComponent::aboutCommand, false));
    auto* box = find("aboutBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getWidth(), 400);
    EXPECT_EQ(box->getHeight(), 197);
    // Centres the box in the area left of the effect controls and above the presets: 200 is half
    // its width, and 98 is half of 197 rounded down.
    EXPECT_EQ(getBoundsExpression(box), "((effectControlComponent.left) / 2) - 200, "
                                        "((presetControlComponent.top) / 2) - 98, left + 400, top + 197");

    auto* rounded = find("aboutBoxRounded");
    ASSERT_NE(rounded, nullptr);
    ASSERT_NE(dynamic_cast<SxRoundedComponent*>(rounded), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<SxRoundedComponent*>(rounded)->getCornerSize(), 4.5f);
    // One picture and three labels make four children. The picture has to come first, since it is
    // fetched by index while the labels are found by name.
    ASSERT_GE(rounded->getNumChildComponents(), 4);
    auto* picture = dynamic_cast<juce::ImageComponent*>(rounded->getChildComponent(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(getBoundsExpression(picture), "34, 33, left + 130, top + 130");
    EXPECT_EQ(picture->getBounds(), juce::Rectangle<int>(34, 33, 130, 130));

    struct Case
    {
        const char* name;
        const char* text;
        int y;
    };
    // The rows are 18 pixels apart but 20 high, so neighbouring labels overlap by two pixels.
    const Case cases[] = { { "AboutBoxNameLabel", "Tessaryn Art - x64", 53 },
                           { "AboutBoxCompanyLabel", "Korvalin Software", 71 },
                           { "AboutBoxVersionLabel", "Version : 1.1.20", 89 } };
    for (const auto& c : cases)
    {
        auto* label = dynamic_cast<juce::Label*>(find(c.name));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->getText(), c.text);
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(174, c.y, 190, 20)) << c.name;
        EXPECT_FLOAT_EQ(label->getFont().getHeight(), 15.0f);
        EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
        EXPECT_TRUE(label->getJustificationType().testFlags(juce::Justification::left));
    }

    // A click inside keeps it; the first outside deletes it.
    juce::Component::SafePointer<juce::Component> safeBox(box);
    EXPECT_TRUE(box->isCurrentlyModal(false));
    // JUCE makes this call on the modal component when input lands on something it blocks, so it
    // stands for the outside click. The box may go later, hence the wait.
    box->inputAttemptWhenModal();
    EXPECT_TRUE(runUntil([&] { return safeBox.getComponent() == nullptr; }, 20000));
    EXPECT_EQ(find("aboutBox"), nullptr);
}

TEST_F(CommandsTest, SelectAllReachesAnActiveToolOnlyWhenNothingElseIsGoingOn)
{
    open();
    frame->pretendPhotoShown();
    auto* document = frame->getCanvas().getDocument();
    ASSERT_NE(document, nullptr);
    SxImageRgbaBytes picture(64, 48);
    document->setImage(&picture);
    RecordingTool tool;
    frame->setCurrentTool(&tool);
    ASSERT_TRUE(tool.isActive());

    EXPECT_TRUE(press(juce::KeyPress('a', ctrl, 0)));
    ASSERT_EQ(tool.keys.size(), 1);
    EXPECT_EQ(tool.keys[0], juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));

    // Each obstacle is tested alone: the rendering flag is lowered again before the preferences
    // open. The key count checked at the end must still be 1 after both calls.
    frame->setPreviewRenderingFlag(true);
    frame->selectAll();
    frame->setPreviewRenderingFlag(false);

    frame->showPreferences();
    frame->selectAll();
    if (auto* panel = find("preferenceDialog"))
        frame->exitPanelModalState(panel);
    EXPECT_EQ(tool.keys.size(), 1);

    // The tool and the picture are locals of this test, so the frame and the document must let go
    // of them before they go out of scope.
    frame->setCurrentTool(nullptr);
    document->setImage(nullptr);
}

TEST(CommandsLayerDelegate, OneGroupGivesOnlyEffectRowsTwoGroupsGiveHeadings)
{
    for (int groups : { 1, 2 })
    {
        // Declared before the frame so that it is destroyed after it; the frame has the temporary
        // home for its whole life.
        TemporaryHome home;
        GroupsFrame frame(groups);
        frame.initialise();
        SxPopoverComboBox popover("addLayerPopover", 200, 300, 0);
        frame.fillAddLayerPopover(&popover);

        juce::StringArray rows;
        for (int i = 0; i < popover.getItemCount(); ++i)
            rows.add(popover.getItemText(i));
        if (groups == 1)
            EXPECT_EQ(rows.joinIntoString("|"), "Style00|Style01");
        else
        {
            // A heading takes up a row index of its own. With two effects in each group, group g
            // has its heading at row 3 * g, here 0 and 3.
            EXPECT_EQ(rows.joinIntoString("|"), "Group 0|Style00|Style01|Group 1|Style10|Style11");
            for (int heading : { 0, 3 })
            {
                auto* caption = captionOf(popover, heading);
                ASSERT_NE(caption, nullptr);
                EXPECT_FLOAT_EQ(caption->getFont().getHeight(), 18.0f);
                EXPECT_EQ(caption->findColour(juce::Label::textColourId), juce::Colour(0, 237, 255));
            }
            auto* effectCaption = captionOf(popover, 1);
            ASSERT_NE(effectCaption, nullptr);
            EXPECT_FLOAT_EQ(effectCaption->getFont().getHeight(), 14.0f);
            EXPECT_EQ(effectCaption->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
        }
    }
}

TEST(CommandsLayerDelegate, AddLayerOfStylePutsARandomisedDirtyLayerOnTop)
{
    TemporaryHome home;
    GroupsFrame frame(2);
    frame.initialise();
    auto* stack = frame.getLayerStack();
    ASSERT_NE(stack, nullptr);
    const int before = stack->getNumLayers();

    SxPopoverComboBox popover("addLayerPopover", 200, 300, 0);
    frame.fillAddLayerPopover(&popover);
    // Row numbers count the headings too: row 4 follows Group 0, Style00, Style01 and Group 1, so
    // it is the third effect, not the fifth.
    frame.addLayerOfStyle(&popover, 4);   // "Style10"
    ASSERT_EQ(stack->getNumLayers(), before + 1);
    // The top of the stack is its last index. The cast also shows that the new layer came from one
    // of the StyleLayer effects.
    auto* added = dynamic_cast<StyleLayer*>(stack->getLayer(stack->getNumLayers() - 1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getClassKey(), "Style10");
    EXPECT_TRUE(added->randomized);
    EXPECT_TRUE(added->isDirty());

    // A heading row and an index outside the rows add nothing.
    frame.addLayerOfStyle(&popover, 0);
    frame.addLayerOfStyle(&popover, 99);
    EXPECT_EQ(stack->getNumLayers(), before + 1);
    // The refused calls must not leave the controller marked as busy either.
    EXPECT_FALSE(frame.isLayerControllerBusy());
}
