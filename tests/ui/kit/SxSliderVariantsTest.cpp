// The composite slider rows: where a chip's colour goes, what disabling a
// row reaches, the zero-centred slider's numbers and the three-slider layout.
#include "ui/kit/SxColorChipSelectionSlider.h"
#include "ui/kit/SxLabelRoundSlider.h"
#include "ui/kit/SxLabelSliderButton.h"
#include "ui/kit/SxLabelTwoSliders.h"

#include "ui/kit/SxColorButton.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxOffsetControl.h"
#include "ui/kit/SxPackedColour.h"

#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Keeps the reported controls in the order they arrive, so a test can check both who reported and
// how often.
struct RecordingRowOwner : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override { controls.add(control); }
    juce::Array<juce::Component*> controls;
};

// Looks at direct children only and returns the first match, or null when the name isn't there.
juce::Component* findChildByName(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

struct SliderRowTest : ::testing::Test
{
    SliderRowTest() { parent.setSize(300, 200); }
    // Hands the row to the fixture, which keeps it until the test ends, and returns a reference to
    // the object itself. The reference stays good when rows grows, because only the owning
    // pointers move. The cast reads from rows, since row is empty after the move.
    template <typename Row>
    Row& add(std::unique_ptr<Row> row)
    {
        parent.addAndMakeVisible(*row);
        rows.emplace_back(std::move(row));
        return static_cast<Row&>(*rows.back());
    }

    TemporaryHome home;
    TestFrame frame;
    juce::Component parent;
    // Declared last and so destroyed first: the rows leave the parent while it, the frame and the
    // home still exist.
    std::vector<std::unique_ptr<juce::Component>> rows;
};
}

TEST_F(SliderRowTest, DualRoundRowRoutesByTheReportingChip)
{
    const uint32_t red = sxPackColour(255, 200, 0, 0), blue = sxPackColour(255, 0, 0, 200);
    // Names that contain "color2" must not decide where a colour goes.
    for (const char* name : { "glow", "color2Ring" })
    {
        uint32_t first = 0, second = 0;
        auto& row = add(std::make_unique<SxLabelSliderDualColorPickerRoundSlider>(name, nullptr, "Glow", &first,
                                                                                  &second, false));
        RecordingRowOwner owner;
        row.controlChangedCallback = &owner;
        EXPECT_EQ(row.getSecondPicker()->getName(), juce::String(name) + "Color2");
        EXPECT_EQ(row.getOffsetControl()->getComponentID(), "rotarySlider");
        EXPECT_EQ(row.getOffsetControl()->getWidth(), 54);

        // The second chip reports first, so routing by order of arrival would swap the two colours
        // and fail below. One report has to reach the bound variable, the chip's own colour and
        // the owner.
        row.colourChanged(row.getSecondPicker(), blue);
        row.colourChanged(row.getPicker(), red);
        EXPECT_EQ(first, red) << name;
        EXPECT_EQ(second, blue) << name;
        EXPECT_EQ(owner.controls, juce::Array<juce::Component*>({ row.getSecondPicker(), row.getPicker() })) << name;
        EXPECT_EQ(row.getPicker()->getChipColour(), sxUnpackColour(red));
        // The owner ends with this pass of the loop while the row lives on in the fixture, so the
        // row must let go of it here.
        row.controlChangedCallback = nullptr;
    }

    uint32_t single = 0, left = 0, right = 0;
    auto& chip = add(std::make_unique<SxColorChipSelectionSlider>("tone", nullptr, "Tone", &single, false, false));
    chip.colourChanged(chip.getPicker(), red);
    EXPECT_EQ(single, red);
    auto& two = add(std::make_unique<SxTwoColorChipSelectionSlider>("pair", nullptr, "Pair", &left, &right, false));
    two.colourChanged(two.getSecondPicker(), blue);
    EXPECT_EQ(right, blue);
    // Only the reporting side is written; left keeps its 0.
    EXPECT_EQ(left, 0u);

    // Rows without bound colours take reports without writing anywhere.
    auto& unbound = add(std::make_unique<SxLabelSliderColorPickerRoundSlider>("free", nullptr, "Free", nullptr, false));
    unbound.colourChanged(unbound.getPicker(), red);
    unbound.updateComponent();
}

TEST_F(SliderRowTest, DisablingReachesTheRowsSliders)
{
    auto& three = add(std::make_unique<SxLabelThreeSliders>("mix", nullptr, "A", "B", "C"));
    auto& rgb = add(std::make_unique<SxRGBSlider>("filter", nullptr, "", false));
    for (SxMultiSlider* row : { static_cast<SxMultiSlider*>(&three), static_cast<SxMultiSlider*>(&rgb) })
    {
        ASSERT_EQ(row->getSliders().size(), 3);
        row->setSliderEnabled(false);
        for (auto* slider : row->getSliders())
            EXPECT_FALSE(slider->isEnabled()) << row->getName();
        row->setSliderEnabled(true);
        for (auto* slider : row->getSliders())
            EXPECT_TRUE(slider->isEnabled()) << row->getName();
    }

    uint32_t colour = 0;
    auto& chip = add(std::make_unique<SxColorChipSelectionSlider>("tone", nullptr, "Tone", &colour, false, false));
    chip.setSliderEnabled(false);
    EXPECT_FALSE(chip.getSlider()->isEnabled());
    // Disabling the slider leaves the chip alone, so a colour can still be picked. The picker flag
    // and the component's enabled state are separate checks.
    EXPECT_TRUE(chip.getPicker()->isPickerEnabled());
    EXPECT_TRUE(chip.getPicker()->isEnabled());
}

TEST_F(SliderRowTest, ZeroCentredSliderShowsMinusAHundredToAHundred)
{
    auto& row = add(std::make_unique<SxNegativeToOneLabelSlider>("balance", nullptr, "Balance", "Warm"));
    auto& slider = *row.getSlider();
    EXPECT_EQ(slider.getValue(), 0.0);
    EXPECT_EQ(slider.getTextFromValue(slider.getValue()), "0");
    // The text is checked at the slider's own limits, so the shown numbers hold whatever scale the
    // value uses inside.
    EXPECT_EQ(slider.getTextFromValue(slider.getMinimum()), "-100");
    EXPECT_EQ(slider.getTextFromValue(slider.getMaximum()), "100");
    EXPECT_NE(findChildByName(row, "SxNegativeToOneLabelSliderLabel2"), nullptr);
}

TEST_F(SliderRowTest, ThreeSlidersShareTheRowInThirds)
{
    auto& row = add(std::make_unique<SxLabelThreeSliders>("mix", nullptr, "A", "B", "C"));
    EXPECT_EQ(row.getWidth(), 300);
    const auto sliders = row.getSliders();
    // The slots meet without gaps: 5 + 100 = 105, 105 + 95 = 200 and 200 + 100 = 300, the row's
    // width. Each caption starts 5 px left of its slider, at 0, 100 and 195.
    const int xs[] = { 5, 105, 200 }, widths[] = { 100, 95, 100 };
    const char* captions[] = { "buttonLabel", "secondaryButtonLabel", "thirdButtonLabel" };
    const int captionXs[] = { 0, 100, 195 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sliders[i]->getX(), xs[i]) << i;
        EXPECT_EQ(sliders[i]->getWidth(), widths[i]) << i;
        auto* caption = findChildByName(row, captions[i]);
        ASSERT_NE(caption, nullptr) << captions[i];
        EXPECT_EQ(caption->getX(), captionXs[i]) << captions[i];
    }
}

TEST_F(SliderRowTest, ButtonRowsPassClicksOnAndAnEmptyCaptionBuildsThePlainSlider)
{
    RecordingRowOwner owner;
    auto& blackWhite = add(std::make_unique<SxBlackAndWhiteButtonSlider>("ink", nullptr, "Ink"));
    blackWhite.controlChangedCallback = &owner;
    // buttonClicked is called directly, so the report arrives before the next line. The owner gets
    // the button that was clicked, not the row, which lets one owner tell several controls apart.
    blackWhite.buttonClicked(blackWhite.getBlackButton());
    auto& withButton = add(std::make_unique<SxLabelSliderButton>("size", nullptr, "Size", "Reset"));
    withButton.controlChangedCallback = &owner;
    withButton.buttonClicked(withButton.getButton());
    EXPECT_EQ(owner.controls, juce::Array<juce::Component*>({ blackWhite.getBlackButton(), withButton.getButton() }));

    auto& plain = add(std::make_unique<SxBlackAndWhiteButtonSlider>("bare", nullptr, ""));
    // With an empty caption the row has a single child, and the getter for the white button
    // returns null, so callers have to check it.
    EXPECT_EQ(plain.getNumChildComponents(), 1);
    EXPECT_EQ(plain.getWhiteButton(), nullptr);

    auto hue = std::make_unique<SxHueSelectionSlider>("hue", nullptr, "Hue");
    // Compares addresses: the slider must use this row's own look, not merely one of the same
    // type.
    EXPECT_EQ(&hue->getSlider()->getLookAndFeel(), hue->getHueLook());
    hue.reset(); // the slider lets go of the row's look before it goes
}
