/*
 * Builds layer rows through createLayerItem and checks how the composite-mode row ties its combo
 * box to the layer. Layer and manager doubles count the changes, undo states and render requests
 * that reach them, which shows who handles what: a picked mode goes to the layer, while the
 * visibility box is dealt with by the row. Combo ids are the mode plus one. The row points into
 * its layer, so each test declares the layer first. The last test looks at the combo box's own
 * notification rules.
 */
#include "ui/panels/CompositeModeLayerItem.h"
#include "ui/panels/LayerItem.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComboBox.h"
#include "ui/panels/LayerItemFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class CountingManager : public LayerManager
    {
    public:
        // Counts instead of rendering, so a test can also prove that no render was asked for.
        void requestRender(const SxRect* region) override
        {
            juce::ignoreUnused(region);
            ++renderRequests;
        }

        int renderRequests = 0;
    };

    // A layer class that offers the composite-mode row and counts the
    // changes that reach it.
    class CountingModeLayer : public Layer
    {
    public:
        // This answer makes createLayerItem choose a CompositeModeLayerItem; PlainLayer doesn't
        // override it and gets an ordinary row.
        bool usesCompositeModeRow() override { return true; }
        bool isAlwaysRendered() override { return alwaysRendered; }
        void controlChanged(juce::Component* control) override
        {
            lastControl = control != nullptr ? control->getName() : juce::String();
            ++changes;
            // The base class still receives the change, so counting doesn't replace the layer's
            // normal handling.
            Layer::controlChanged(control);
        }
        // Leaves out the base call: the request is counted and no undo state is stored.
        void pushUndoState() override { ++undoStates; }

        bool alwaysRendered = false;
        int changes = 0;
        int undoStates = 0;
        juce::String lastControl;
    };

    class PlainLayer : public Layer
    {
    public:
        bool isAlwaysRendered() override { return true; }
    };

    // Only row owns anything. modeRow and combo point into it, stay valid when the struct is
    // moved, and are null for a row of another kind.
    struct BuiltRow
    {
        std::unique_ptr<LayerItem> row;
        CompositeModeLayerItem* modeRow = nullptr;
        SxComboBox* combo = nullptr;
    };

    BuiltRow buildRowFor(Layer& layer)
    {
        BuiltRow built;
        built.row.reset(createLayerItem(layer));
        built.row->setBounds(0, 0, 256, built.row->rowHeight());
        built.row->buildRow();
        built.modeRow = dynamic_cast<CompositeModeLayerItem*>(built.row.get());
        if (built.modeRow != nullptr)
            built.combo = built.modeRow->getModeCombo();
        return built;
    }
}

TEST(CompositeModeLayerItem, PreselectsTheLayersMode)
{
    struct Case
    {
        int mode;
        int selectedId;
        const char* text;
    };
    // Id 0 means "nothing selected" in a juce::ComboBox, so mode 0 has id 1 and mode 11 has id 12.
    // Mode 12 would need id 13, which isn't in the list, and -1 gives 0; both leave the box blank.
    const Case cases[] = { { 0, 1, "Normal" }, { 11, 12, "Linear Light" }, { 12, 0, "" }, { -1, 0, "" } };
    for (const auto& c : cases)
    {
        CountingModeLayer layer;
        // Has to be set before the row is built, because the combo takes its selection from the
        // layer during the build.
        layer.compositeMode = c.mode;
        auto built = buildRowFor(layer);
        ASSERT_NE(built.combo, nullptr);
        EXPECT_EQ(built.combo->getSelectedId(), c.selectedId) << "mode " << c.mode;
        EXPECT_EQ(built.combo->getText(), juce::String(c.text)) << "mode " << c.mode;
        if (c.selectedId == 0)
        {
            EXPECT_EQ(built.combo->getSelectedItemIndex(), -1) << "mode " << c.mode;
        }
        // Showing the stored mode must not look like an edit to the layer.
        EXPECT_EQ(layer.changes, 0);
    }
}

TEST(CompositeModeLayerItem, ListsTheTwelveModesThenTheExtraEntries)
{
    CountingModeLayer layer;
    // Built by hand rather than with buildRowFor, because the extra entries must be in place
    // before buildRow fills the combo.
    std::unique_ptr<LayerItem> item(createLayerItem(layer));
    auto* row = dynamic_cast<CompositeModeLayerItem*>(item.get());
    ASSERT_NE(row, nullptr);
    // The row holds the address of the layer's own field, so a pick writes straight into the
    // layer.
    EXPECT_EQ(row->modeField, &layer.compositeMode);
    row->extraModeNames.add("Extra");
    // Names and ids are parallel arrays: each name needs an id at the same index. The extra entry
    // keeps its id 40 instead of continuing with 13.
    row->extraModeIds.add(40);
    row->setBounds(0, 0, 256, 61);
    row->buildRow();

    auto* combo = row->getModeCombo();
    const char* const names[] = { "Normal", "Darken", "Multiply", "Color Burn", "Lighten", "Screen", "Color Dodge",
                                  "Overlay", "Soft Light", "Hard Light", "Vivid Light", "Linear Light" };
    ASSERT_EQ(combo->getNumItems(), 13);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(combo->getItemText(i), juce::String(names[i]));
        EXPECT_EQ(combo->getItemId(i), i + 1);
    }
    EXPECT_EQ(combo->getItemText(12), "Extra");
    EXPECT_EQ(combo->getItemId(12), 40);
}

TEST(CompositeModeLayerItem, PickingAModeSetsItWithoutARender)
{
    CountingManager manager;
    CountingModeLayer layer;
    // Without this manager a render request would have nowhere to be counted, and the zero below
    // would prove nothing.
    layer.manager = &manager;
    auto built = buildRowFor(layer);

    // The synchronous notification delivers the change before the call returns. Id 11 minus one
    // gives mode 10.
    built.combo->setSelectedId(11, juce::sendNotificationSync); // "Vivid Light"
    EXPECT_EQ(layer.compositeMode, 10);
    EXPECT_EQ(layer.changes, 1);
    EXPECT_EQ(layer.lastControl, "paintComboBox");
    EXPECT_EQ(manager.renderRequests, 0);
    EXPECT_EQ(layer.undoStates, 0);
}

TEST(CompositeModeLayerItem, ComboPlacementLooksAndRowSize)
{
    CountingModeLayer layer;
    auto built = buildRowFor(layer);
    auto* combo = built.combo;
    EXPECT_EQ(combo->getName(), "paintComboBox");
    // The expression gives left, top, right and bottom, the last two relative to the first two, so
    // the box is 100 wide and 17 high.
    EXPECT_EQ(getBoundsExpression(combo), "80, 38, left + 100, top + 17");
    EXPECT_EQ(combo->getBounds(), juce::Rectangle<int>(80, 38, 100, 17));
    EXPECT_EQ(combo->getTooltip(), "Controls Layer Opacity");
    EXPECT_EQ(combo->getParentComponent(), built.row.get());
    EXPECT_EQ(combo->getMaximumPopupHeight(), 120);
    EXPECT_FALSE(combo->hasFontPreview());
    EXPECT_EQ(combo->findColour(juce::ComboBox::backgroundColourId), juce::Colours::white);
    EXPECT_EQ(combo->findColour(juce::ComboBox::textColourId), juce::Colours::black);
    // The popup's highlight is a colour of the combo's own look, not of the combo itself.
    EXPECT_EQ(combo->getComboLook().findColour(juce::PopupMenu::highlightedBackgroundColourId),
              juce::Colour(139, 139, 139));

    EXPECT_EQ(built.row->baseHeight(), 61);
    EXPECT_EQ(built.row->rowHeight(), 61);
    EXPECT_EQ(built.row->backgroundImageName(true), "layer_layer_large_selected");
    EXPECT_EQ(built.row->backgroundImageName(false), "layer_layer_large_inactive");
}

TEST(CompositeModeLayerItem, PlainRowsAndTheVisibilityBox)
{
    PlainLayer plain;
    auto plainRow = buildRowFor(plain);
    EXPECT_EQ(plainRow.modeRow, nullptr);
    EXPECT_EQ(plainRow.row->baseHeight(), 41);
    int hiddenBoxes = 0;
    for (auto* child : plainRow.row->getChildren())
        if (child->getName() == "layerVisibleCheckbox" && ! child->isVisible())
            ++hiddenBoxes;
    EXPECT_EQ(hiddenBoxes, 1); // always-rendered layers hide it

    CountingManager manager;
    CountingModeLayer layer;
    layer.manager = &manager;
    auto built = buildRowFor(layer);
    juce::Component* box = nullptr;
    for (auto* child : built.row->getChildren())
        if (child->getName() == "layerVisibleCheckbox")
            box = child;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(getBoundsExpression(box), "6, 11, left + 20, top + 20");

    // Called directly in place of a click. The row switches the layer's visibility, asks for one
    // render and stores one undo state, without passing the box on to the layer.
    built.row->controlChanged(box);
    EXPECT_FALSE(layer.isVisible());
    EXPECT_EQ(manager.renderRequests, 1);
    EXPECT_EQ(layer.undoStates, 1);
    EXPECT_EQ(layer.changes, 0); // the row handles its own box
}

TEST(SxComboBox, FirstSelectionIsSilentAndRepeatsChangeNothing)
{
    struct Counter : juce::ComboBox::Listener
    {
        void comboBoxChanged(juce::ComboBox*) override { ++count; }
        int count = 0;
    } counter;

    SxComboBox combo("box", 120, false);
    combo.addItem("One", 1);
    combo.addItem("Two", 2);
    combo.addListener(&counter);

    // The very first selection stays silent even though a notification is requested; the text
    // changes all the same.
    combo.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(combo.getText(), "One");
    combo.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(counter.count, 1);
    // Choosing the id that is already selected is no change, so the listener isn't called again.
    combo.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(combo.getLastSelectedId(), 2);
    combo.removeListener(&counter);
}
