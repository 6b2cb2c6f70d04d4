/*
 * Builds the slider rows that carry image lists and checks their layout, their selection by name
 * and the way values travel. Updating a row pulls the bound variables into its slider, list or
 * colour chip, while a slider move or a colour pick travels the other way, into the variable and
 * on to the listener. Layout tests add the row to the fixture's parent before reading bounds,
 * because positions follow from the parent's size. Items come either from the fixture's table of
 * red, green and blue or from a named group such as "four".
 */
#include "extras/wizards/GenericImageList.h"
#include "extras/wizards/MultiSelectionImageList.h"
#include "extras/wizards/SxColorPickerImageList.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TestPeerMouse.h"
#include "tests/extras/wizards/ImageListRowTestSupport.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxColorSelector.h"
#include "extras/wizards/SxLabelImageListSlider.h"
#include "ui/kit/SxPackedColour.h"

#include <memory>

namespace
{
// The base set-up must run first; the size given afterwards is the one that counts. The expected
// positions depend on that width of 300: a list at x 249, for instance, is 300 - 51.
class ImageListSliderTest : public ImageListRowTest
{
protected:
    void SetUp() override
    {
        ImageListRowTest::SetUp();
        parent.setSize(300, 200);
    }
};

// Reads the bound variable during the report itself, which makes the order of events visible. Had
// the owner been told before the write, the old colour would be recorded. Without a variable it
// records 0.
struct ColourAtReport : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override
    {
        controls.add(control);
        coloursSeen.add(colour != nullptr ? *colour : 0u);
    }
    uint32_t* colour = nullptr;
    juce::Array<juce::Component*> controls;
    juce::Array<uint32_t> coloursSeen;
};

// Records which slider moved and in what order, so that one listener can be checked on two
// sliders.
struct CountingSliderListener : juce::Slider::Listener
{
    void sliderValueChanged(juce::Slider* slider) override { sliders.add(slider); }
    juce::Array<juce::Slider*> sliders;
};

// Notes each index the list reports; an array that stays empty shows that it reported none.
struct ChosenIndexRecorder : GenericImageListCallback
{
    void imageChosen(GenericImageList*, int index) override { indices.add(index); }
    juce::Array<int> indices;
};
} // namespace

TEST_F(ImageListSliderTest, CompactAndPlainRowsPlaceCaptionSliderAndList)
{
    // The extra flag at the end asks for the compact form: 50 high and 3 down, with the caption (0
    // to 95) to the left of the slider (100 to 240).
    SxLabelImageListSlider compact("compactRow", nullptr, "Grain", "four", "Grains", false, false, {}, true, true,
                                   true);
    parent.addAndMakeVisible(compact);
    EXPECT_EQ(compact.getBounds(), juce::Rectangle<int>(0, 3, 300, 50));
    EXPECT_EQ(compact.getCaption()->getName(), "SxLabelImageListSliderLabel");
    EXPECT_EQ(compact.getCaption()->getBounds(), juce::Rectangle<int>(0, 10, 95, 23));
    EXPECT_EQ(compact.getSlider()->getX(), 100);
    EXPECT_EQ(compact.getSlider()->getRight(), 240);
    EXPECT_EQ(compact.getList()->getPosition(), juce::Point<int>(249, 0));
    EXPECT_EQ(compact.getList()->getName(), "compactRow");

    // Without that flag the row is 60 high and starts at the top, with the caption above a slider
    // that runs from 5 to 245. The list stays at x 249 in both forms.
    SxLabelImageListSlider plain("plainRow", nullptr, "Grain", 3, primaries.data, primaries.names, primaries.sizes,
                                 "Grains", false, false, {}, true, true);
    parent.addAndMakeVisible(plain);
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(0, 0, 300, 60));
    EXPECT_EQ(plain.getCaption()->getBounds(), juce::Rectangle<int>(0, 5, 190, 23));
    EXPECT_EQ(plain.getSlider()->getBounds(), juce::Rectangle<int>(5, 18, 240, 34));
    EXPECT_EQ(plain.getList()->getPosition(), juce::Point<int>(249, 10));
    parent.removeChildComponent(&compact);
    parent.removeChildComponent(&plain);
}

TEST_F(ImageListSliderTest, UpdateReselectsByTheBoundNameOnlyWhenOneIsBound)
{
    SxLabelImageListSlider row("row", nullptr, "Grain", 3, primaries.data, primaries.names, primaries.sizes, "Grains",
                               false, false, {}, true, true);
    float amount = 0.25f;
    row.setValuePointer(&amount);
    // No name variable is bound yet, so the update must leave this selection alone while the
    // slider takes its 0.25.
    row.getList()->selectItem(1);
    row.updateComponent();
    EXPECT_EQ(row.getList()->getSelectedIndex(), 1);
    EXPECT_DOUBLE_EQ(row.getSlider()->getValue(), 0.25);

    juce::String chosen = "blue";
    row.selectedNameVariable = &chosen;
    row.updateComponent();
    EXPECT_EQ(row.getList()->getSelectedIndex(), 2);
    // An unknown name falls back to item 0; it does not keep item 2 from the step before.
    chosen = "unknown";
    row.updateComponent();
    EXPECT_EQ(row.getList()->getSelectedIndex(), 0);
}

// An empty caption leaves the slider as the sole child, so there is no list. Updates and name
// setters must cope with that, whichever of the four row types they are called on.
TEST_F(ImageListSliderTest, WithoutACaptionTheRowsAreBareSliders)
{
    uint32_t colour = 0;
    std::vector<std::unique_ptr<SxSlider>> rows;
    rows.push_back(std::make_unique<SxLabelImageListSlider>("a", nullptr, "", 3, primaries.data, primaries.names,
                                                            primaries.sizes, "t", false, false, "", true, true));
    rows.push_back(std::make_unique<SxLabelMultiSelectionImageListSlider>(
        "b", nullptr, "", 3, primaries.data, primaries.names, primaries.sizes, "t", false, false, "", true, true));
    rows.push_back(std::make_unique<SxLabelImageListSliderWithColorPickerInImageList>(
        "c", nullptr, "", "Tint", &colour, 3, primaries.data, primaries.names, primaries.sizes, "t", false, false,
        ""));
    rows.push_back(std::make_unique<SxLabelImageListTwoSliders>("d", nullptr, "", "Second", "four", "t", false));
    for (auto& row : rows)
    {
        EXPECT_EQ(row->getNumChildComponents(), 1) << row->getName();
        EXPECT_EQ(getBoundsExpression(row->getSlider()), "0, 0, left + parent.width - 5, top + 20");
        row->updateComponent();
    }
    // The static casts here and below rely on the order in which the rows were pushed: 0 is the
    // plain row, 1 multi-selection, 2 the picker row and 3 the two sliders.
    auto* plain = static_cast<SxLabelImageListSlider*>(rows[0].get());
    juce::String name = "blue";
    plain->selectedNameVariable = &name;
    // There is no list to select in, so the call just has to return.
    plain->setSelectedName("green");
    plain->updateComponent();
    EXPECT_EQ(plain->getList(), nullptr);
    static_cast<SxLabelMultiSelectionImageListSlider*>(rows[1].get())->setSelectedName("red");
    static_cast<SxLabelImageListSliderWithColorPickerInImageList*>(rows[2].get())->setSelectedName("red");
    static_cast<SxLabelImageListTwoSliders*>(rows[3].get())->setSelectedName("red");
}

TEST_F(ImageListSliderTest, AColourPickedInTheChipIsBoundBeforeTheOwnerHears)
{
    // The flag reaches both children, deciding the chip's isInWindow and the list's fullWindow.
    // Everything else is expected to be equal in the two passes.
    for (bool styleFlag : { false, true })
    {
        uint32_t colour = sxPackColour(juce::Colours::black);
        SxColorChipImageListSlider row("tint", nullptr, "Tint", &colour, 3, primaries.data, primaries.names,
                                       primaries.sizes, "Tints", styleFlag);
        parent.addAndMakeVisible(row);
        auto* chip = row.getChip();
        EXPECT_EQ(chip->getName(), "tintColor");
        EXPECT_EQ(chip->isInWindow(), styleFlag);
        // The chip still shows its starting colour although the variable holds black, since the
        // variable is first read by updateComponent below.
        EXPECT_EQ(chip->getChipColour(), juce::Colour(135, 206, 250));
        EXPECT_EQ(chip->getBounds(), juce::Rectangle<int>(300 - 105, 25, 44, 23));
        auto* list = row.getList();
        EXPECT_EQ(list->getName(), "");
        EXPECT_EQ(list->fullWindow, styleFlag);
        EXPECT_FALSE(list->inCallOut);
        EXPECT_EQ(list->boundsText, "0, 0, left + parent.width, top + parent.height");
        EXPECT_EQ(list->getPosition(), juce::Point<int>(245, 10));

        row.updateComponent();
        EXPECT_EQ(chip->getChipColour(), juce::Colours::black);

        ColourAtReport owner;
        owner.colour = &colour;
        row.controlChangedCallback = &owner;
        // The selector's change arrives through the message loop, hence the wait before anything
        // is checked.
        chip->getSelector()->setCurrentColour(juce::Colours::gold, juce::sendNotification);
        ASSERT_TRUE(testloop::runUntil([&] { return !owner.controls.isEmpty(); }));
        // The owner is handed the chip that was changed, not the row around it.
        EXPECT_EQ(owner.controls[0], chip);
        EXPECT_EQ(owner.coloursSeen[0], sxPackColour(juce::Colours::gold));
        EXPECT_EQ(colour, sxPackColour(juce::Colours::gold));
        parent.removeChildComponent(&row);
    }
}

// With no variable the update leaves the chip's starting colour in place. A picked colour has
// nowhere to go, yet the owner is still told once.
TEST_F(ImageListSliderTest, ChipRowWithoutAColourVariableWritesAndReadsNothing)
{
    SxColorChipImageListSlider row("tint", nullptr, "Tint", nullptr, "four", "Tints", false);
    ColourAtReport owner;
    row.controlChangedCallback = &owner;
    row.updateComponent();
    EXPECT_EQ(row.getChip()->getChipColour(), juce::Colour(135, 206, 250));
    row.colourChanged(row.getChip(), sxPackColour(juce::Colours::red));
    EXPECT_EQ(owner.controls.size(), 1);
    row.setColourPointer(nullptr);
}

TEST_F(ImageListSliderTest, TwoSlidersDisableTogetherAndBothHearTheOwner)
{
    SxLabelImageListTwoSliders row("pair", nullptr, "Size", "Spread", 3, primaries.data, primaries.names,
                                   primaries.sizes, "Shapes", false);
    parent.addAndMakeVisible(row);
    auto* second = row.getSecondSlider();
    ASSERT_NE(second, nullptr);
    // The mouse wheel is left on for the second slider and off for the first.
    EXPECT_TRUE(second->isScrollWheelEnabled());
    EXPECT_FALSE(row.getSlider()->isScrollWheelEnabled());
    // Halves of the 295-px row: the first slider ends and the second starts at 121.5.
    EXPECT_EQ(row.getSlider()->getBounds(), juce::Rectangle<int>(5, 22, 117, 30));
    // Both rectangles are widened to whole pixels at the shared edge of 121.5. The first ends at 5
    // + 117 = 122 and the second starts at 121, so they overlap by one pixel.
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(121, 22, 122, 30));

    // Disabling covers both sliders but leaves the list usable.
    row.setSliderEnabled(false);
    EXPECT_FALSE(row.getSlider()->isEnabled());
    EXPECT_FALSE(second->isEnabled());
    EXPECT_TRUE(row.getList()->isEnabled());
    row.setSliderEnabled(true);

    CountingSliderListener owner;
    row.addSliderListenerToAll(&owner);
    float spread = 0.75f;
    // Binding the variable is followed by an update, which brings 0.75 into the slider. The list
    // of reports checked below has no entry for that update, just the two moves made by hand.
    row.setSecondFloatVariable(&spread);
    row.updateComponent();
    EXPECT_DOUBLE_EQ(second->getValue(), 0.75);
    // Sent synchronously, so the listener has run by the time setValue returns and no wait is
    // needed. The first slider reports although no variable was bound to it.
    row.getSlider()->setValue(0.1, juce::sendNotificationSync);
    second->setValue(0.2, juce::sendNotificationSync);
    EXPECT_EQ(owner.sliders, juce::Array<juce::Slider*>({ row.getSlider(), second }));
    EXPECT_FLOAT_EQ(spread, 0.2f);
    parent.removeChildComponent(&row);
}

TEST_F(ImageListSliderTest, MultiSelectionRowTogglesKeysWithoutReporting)
{
    TestMainWindow window(frame);
    SxLabelMultiSelectionImageListSlider row("multi", nullptr, "Layers", 3, primaries.data, primaries.names,
                                             primaries.sizes, "Layers", false, false, {}, true, true);
    parent.addAndMakeVisible(row);
    auto* list = row.getList();
    ChosenIndexRecorder callback;
    list->listCallback = &callback;
    EXPECT_EQ(list->getName(), "multi");
    EXPECT_EQ(list->getAutoCloseCheckbox(), nullptr);

    list->toggleList();
    // Thumbnails move while the list slides open, so the clicks wait until the animation is over.
    ASSERT_TRUE(testloop::runUntil([&] { return list->isListOpen() && !list->getAnimator().isAnimating(); }));
    list->selectedKeys = { "green" };
    TestPeerMouse mouse(window);
    // Thumbnail 2 is "blue". The first click adds its key and the second takes it out again, which
    // leaves just "green".
    for (int click = 0; click < 2; ++click)
        mouse.click(*list->getThumbnails()[2], { 10.0f, 10.0f });
    EXPECT_EQ(list->selectedKeys, juce::StringArray({ "green" }));
    // Gives a delayed report the chance to arrive before the recorder is expected to be empty.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_TRUE(callback.indices.isEmpty());
    parent.removeChildComponent(&row);
}

TEST_F(ImageListSliderTest, DualAndPickerRowsPlaceTheirLists)
{
    // Two items against the three of the first list, so the counts show which table went to which
    // list.
    EncodedTestImages two;
    two.add("cyan", juce::Colours::cyan);
    two.add("pink", juce::Colours::pink);
    SxLabelDualImageListSlider dual("dual", nullptr, "Edges", 3, primaries.data, primaries.names, primaries.sizes,
                                    "First", 2, two.data, two.names, two.sizes, "Second", false);
    uint32_t colour = 0;
    SxLabelImageListSliderWithColorPickerInImageList picker("picker", nullptr, "Tint", "Colour", &colour, 3,
                                                            primaries.data, primaries.names, primaries.sizes,
                                                            "Tints", false, false, {});
    parent.addAndMakeVisible(dual);
    parent.addAndMakeVisible(picker);
    EXPECT_EQ(dual.getSlider()->getBounds(), juce::Rectangle<int>(5, 20, 168, 34));
    EXPECT_EQ(dual.getFirstList()->getPosition(), juce::Point<int>(185, 10));
    EXPECT_EQ(dual.getSecondList()->getPosition(), juce::Point<int>(245, 10));
    EXPECT_EQ(dual.getFirstList()->itemCount, 3);
    EXPECT_EQ(dual.getSecondList()->itemCount, 2);
    // Acts on the second list alone; "pink" is its item 1.
    dual.setSecondSelectedName("pink");
    EXPECT_EQ(dual.getSecondList()->getSelectedIndex(), 1);

    // This row is 295 wide, not 300, so its list lies at 295 - 55 = 240 and its slider ends at
    // 235.
    EXPECT_EQ(picker.getBounds(), juce::Rectangle<int>(0, 0, 295, 60));
    EXPECT_EQ(picker.getList()->getName(), "picker");
    EXPECT_EQ(picker.getList()->getPosition(), juce::Point<int>(240, 10));
    EXPECT_EQ(picker.getSlider()->getBounds(), juce::Rectangle<int>(5, 18, 230, 34));
    picker.setSelectedName("blue");
    EXPECT_EQ(picker.getList()->getSelectedIndex(), 2);
    parent.removeChildComponent(&dual);
    parent.removeChildComponent(&picker);
}
