/*
 * Drives the settings pop-up with simulated mouse clicks and keys inside a framed test window, and
 * checks three outcomes: what the panel shows, what lands in the settings file, and who is told.
 * The fixture builds a fresh panel before a test body runs, and a test that changes the stored
 * quality builds it again so that the new value is picked up. The frame and the owner write to one
 * shared event log, so a single comparison covers both the calls and their order. Stored values
 * are read back through a separate reader of the file, not from the live settings.
 */
#include "extras/wizards/SxPreferenceController.h"
#include "tests/extras/wizards/TipWizardTestSupport.h"
#include "ui/kit/SegmentController.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxPanelComponent.h"

namespace
{
// The owner of the pop-up: notes each control it is told of in the frame's log.
struct PreferenceOwner : SxControlChangedCallback
{
    explicit PreferenceOwner(juce::StringArray& log) : events(log) {}
    void controlChanged(juce::Component* control) override
    {
        // A null control is logged as "owner none", so a call without a control still shows up in
        // a comparison.
        events.add("owner " + (control != nullptr ? control->getName() : juce::String("none")));
    }
    juce::StringArray& events;
};

// Searches depth first: a child is compared before its own descendants, and the first match wins.
// The parent's own name is not compared, and null means no match at any depth.
juce::Component* preferenceChildNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = preferenceChildNamed(*child, name))
            return found;
    }
    return nullptr;
}

class PreferenceControllerTest : public FramedWizardTest
{
protected:
    void SetUp() override
    {
        FramedWizardTest::SetUp();
        build();
    }

    // The panel leaves the frame and dies before the base class closes the window.
    void TearDown() override
    {
        frame.removeChildComponent(panel.get());
        panel.reset();
        FramedWizardTest::TearDown();
    }

    // May be called repeatedly: an earlier panel is taken out of the frame before the assignment
    // deletes it. The bounds are set before buildPanel(), and the layout test expects the inner
    // panel to fill them.
    void build()
    {
        if (panel != nullptr)
            frame.removeChildComponent(panel.get());
        panel = std::make_unique<SxPreferenceController>();
        panel->ownerCallback = &owner;
        frame.addAndMakeVisible(panel.get());
        panel->setBounds(400, 200, 300, 200);
        panel->buildPanel();
    }

    // The fallback of -1 is no valid quality, so a missing entry can't be mistaken for a stored 0.
    int storedQuality() { return settingsAsStored()->getIntValue(SxPreferenceController::imageQualityKey, -1); }

    PreferenceOwner owner { frame.events };
    std::unique_ptr<SxPreferenceController> panel;
};

TEST_F(PreferenceControllerTest, ShowsItsControlsTitledSettings)
{
    auto* framed = dynamic_cast<SxPanelComponent*>(panel->getPanel());
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getComponentID(), "preferenceControllerPanelComponent");
    EXPECT_EQ(framed->getTitle(), "Settings");
    ASSERT_NE(framed->getTitleLabel(), nullptr);
    EXPECT_EQ(framed->getTitleLabel()->getText(), "Settings");
    EXPECT_EQ(framed->getBounds(), panel->getLocalBounds());

    for (auto [name, text] : { std::pair { "rebuildLabel", "Rebuild Default Presets" }, std::pair { "doneLabel", "Done" } })
    {
        auto* label = dynamic_cast<juce::Label*>(preferenceChildNamed(*panel, name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->getText(), text);
        EXPECT_TRUE(label->isShowing());
        bool takesClicks = true, childrenTakeClicks = true;
        // The labels must let clicks through to whatever lies beneath them.
        label->getInterceptsMouseClicks(takesClicks, childrenTakeClicks);
        EXPECT_FALSE(takesClicks);
    }
    EXPECT_EQ(panel->getRebuildButton()->getBounds(), juce::Rectangle<int>(10, 95, 280, 31));
    // In the 300 x 200 panel the button is centred, (300 - 97) / 2 rounded down to 101, and its
    // top is at 149, leaving 20 px below it.
    EXPECT_EQ(panel->getDoneButton()->getBounds(), juce::Rectangle<int>(101, 200 - 31 - 20, 97, 31));
    EXPECT_EQ(panel->getQualityChoice()->getBounds(), juce::Rectangle<int>(10, 35, 280, 50));
    EXPECT_EQ(panel->getQualityChoice()->getSegments()->getButtons().size(), 3);
}

TEST_F(PreferenceControllerTest, HighWithoutStoredValueAndForValuesThatAreNoQuality)
{
    struct Stored
    {
        const char* text;
        int expected;
    };
    // Read as integers, "x" would give 0 and "1.5" would give 1, both valid qualities. Expecting 2
    // for them means that the text itself has to be a quality, not just its numeric reading.
    const Stored values[] = { { nullptr, 2 }, { "0", 0 }, { "1", 1 }, { "2", 2 }, { "3", 2 },
                              { "-1", 2 },    { "x", 2 }, { "1.5", 2 }, { "", 2 } };
    for (const auto& value : values)
    {
        if (value.text == nullptr)
            settings().removeValue(SxPreferenceController::imageQualityKey);
        else
            settings().setValue(SxPreferenceController::imageQualityKey, juce::String(value.text));
        build();
        EXPECT_EQ(panel->getImageQuality(), value.expected) << (value.text != nullptr ? value.text : "(none)");
        EXPECT_EQ(panel->getQualityChoice()->getSelectedIndex(), value.expected);
    }
}

TEST_F(PreferenceControllerTest, ChoosingMediumIsStoredAtOnce)
{
    auto* segment = panel->getQualityChoice()->getSegments()->getButtons()[1];
    ASSERT_NE(segment, nullptr);
    clickCentre(*segment);
    EXPECT_EQ(panel->getImageQuality(), SxPreferenceController::mediumQuality);
    EXPECT_EQ(storedQuality(), 1);
    // Choosing a quality leaves the pop-up open, so the owner hears nothing.
    EXPECT_TRUE(frame.events.isEmpty());
}

TEST_F(PreferenceControllerTest, RebuildAsksTheFrameThenFinishes)
{
    clickCentre(*panel->getRebuildButton());
    EXPECT_EQ(frame.events, juce::StringArray({ "rebuildDefaultPresets", "owner rebuildButton" }));
    // No segment was clicked, yet the file holds 2: finishing writes the default as well.
    EXPECT_EQ(storedQuality(), 2);
}

TEST_F(PreferenceControllerTest, DoneAndEscapeFinish)
{
    clickCentre(*panel->getDoneButton());
    EXPECT_EQ(frame.events, juce::StringArray({ "owner sxPreferenceControllerCloseButton" }));

    frame.events.clear();
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Escape reports the same control name as the Done button, so an owner can't tell the two
    // apart.
    EXPECT_EQ(frame.events, juce::StringArray({ "owner sxPreferenceControllerCloseButton" }));

    frame.events.clear();
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(frame.events.isEmpty());
}
} // namespace
