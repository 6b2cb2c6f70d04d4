/*
 * Checks three kinds of tip: a single picture, a picture over the whole frame, and a chain of
 * bubbles pointing at components. A tip is created with plain new and removes itself through the
 * message loop, so the tests hold it in a SafePointer and run the loop until that turns null. A
 * key in the settings records that a tip was shown and suppresses it next time unless it is
 * forced. Tests that open several tips under one name therefore force them or clear the settings
 * in between. The later fixture adds a row of targets for the bubble sequences.
 */
#include "extras/wizards/SxPopupWizardController.h"
#include "extras/wizards/SxSingleWizardController.h"
#include "extras/wizards/SxWizardCallOutBox.h"
#include "extras/wizards/SxWizardController.h"
#include "tests/extras/wizards/TipWizardTestSupport.h"

#include <functional>

namespace
{
using TipFactory = std::function<juce::Component*(juce::Component& target, bool force, bool withSteps)>;

// One row of the parameterised test. The factory hands back a bare pointer, because the tip sees
// to its own deletion.
struct TipKind
{
    const char* label;
    const char* keyPrefix;
    TipFactory make;
};

// One shared red picture of 400 x 300, made on first use. Tips draw it at half size, which is
// where the 200 x 150 in the expectations comes from.
const juce::Image& tipPicture()
{
    static const juce::Image picture = [] {
        juce::Image image(juce::Image::ARGB, 400, 300, false);
        image.clear(image.getBounds(), juce::Colours::red);
        return image;
    }();
    return picture;
}

// The picture tips ignore the target and the step flag. The popup needs both, since it has nothing
// to point at without a step.
const TipKind tipKinds[] = {
    { "single", SxSingleWizardController::keyPrefix,
      [](juce::Component&, bool force, bool) -> juce::Component* {
          return new SxSingleWizardController(tipPicture(), "t1", force, false, 0, true);
      } },
    { "fullWindow", SxWizardController::keyPrefix,
      [](juce::Component&, bool force, bool) -> juce::Component* {
          return new SxWizardController(tipPicture(), "t1", force);
      } },
    { "popup", SxPopupWizardController::keyPrefix,
      [](juce::Component& target, bool force, bool withSteps) -> juce::Component* {
          std::vector<WizardTipStep> steps;
          if (withSteps)
              steps.emplace_back("A tip", &target, false);
          return new SxPopupWizardController("t1", steps, force);
      } },
};

class TipWizardTest : public FramedWizardTest
{
protected:
    void SetUp() override
    {
        FramedWizardTest::SetUp();
        frame.addAndMakeVisible(target);
        target.setBounds(300, 300, 60, 30);
    }

    void TearDown() override
    {
        frame.removeChildComponent(&target);
        FramedWizardTest::TearDown();
    }

    // What a tip shows: itself on the frame, or a pop-up's bubble.
    static bool isShown(juce::Component* tip)
    {
        // A tip that declined to open may already have deleted itself, which the caller's
        // SafePointer reports as null.
        if (tip == nullptr)
            return false;
        // The popup controller is not what the user sees, so its current bubble is asked instead,
        // and between two steps there may be none.
        if (auto* popup = dynamic_cast<SxPopupWizardController*>(tip))
            return popup->getCurrentBox() != nullptr && popup->getCurrentBox()->isShowing();
        return tip->isShowing();
    }

    // Closes a shown tip as the user would and waits until it is gone.
    void dismiss(juce::Component::SafePointer<juce::Component> tip)
    {
        // A bubble closes on a click beside it, a picture tip on a click on itself. The cast also
        // gives null for a tip that is already gone, so the second branch has to test for that
        // before it dereferences.
        if (dynamic_cast<SxPopupWizardController*>(tip.getComponent()) != nullptr)
            clickCentre(*frame.getCanvasComponent());
        else if (tip != nullptr)
            clickCentre(*tip);
        // The SafePointer is this function's own copy and turns null by itself once the component
        // is deleted.
        EXPECT_TRUE(testloop::runUntil([&] { return tip == nullptr; }));
    }

    juce::Component target { "tipTarget" };
};

class ShownOnceTest : public TipWizardTest, public ::testing::WithParamInterface<TipKind>
{
};

TEST_P(ShownOnceTest, ShowsOnceUnlessForcedAndWritesItsKeyEmpty)
{
    const auto& kind = GetParam();
    const juce::String key = juce::String(kind.keyPrefix) + "t1";

    juce::Component::SafePointer<juce::Component> first(kind.make(target, false, true));
    ASSERT_NE(first.getComponent(), nullptr);
    EXPECT_TRUE(isShown(first));
    EXPECT_TRUE(settings().containsKey(key));
    EXPECT_EQ(settings().getValue(key), juce::String());
    // The default of true would come back if the key were absent, so false proves that an entry
    // exists and reads as "do not show".
    EXPECT_FALSE(settings().getBoolValue(key, true));
    dismiss(first);

    // Saving and reloading makes the second tip decide from what the file holds, not from a value
    // left in memory.
    ASSERT_TRUE(settings().save());
    ASSERT_TRUE(settings().reload());
    EXPECT_FALSE(settingsAsStored()->getBoolValue(key, true));

    // The constructor still yields an object when the tip must not show. It stays invisible and is
    // deleted by a posted message, so the pointer is checked only after the loop has run.
    juce::Component::SafePointer<juce::Component> second(kind.make(target, false, true));
    EXPECT_FALSE(isShown(second));
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(second.getComponent(), nullptr);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);

    // The key is still set here, so showing again is due to the force flag alone.
    juce::Component::SafePointer<juce::Component> forced(kind.make(target, true, true));
    EXPECT_TRUE(isShown(forced));
    dismiss(forced);
}

// The label becomes part of the test's name, and GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(TipWizards, ShownOnceTest, ::testing::ValuesIn(tipKinds),
                         [](const ::testing::TestParamInfo<TipKind>& info) { return std::string(info.param.label); });

TEST_F(TipWizardTest, PopupWithoutStepsGoesButWritesItsKey)
{
    // An empty step list still counts as shown: the key is written although no bubble ever
    // appears.
    juce::Component::SafePointer<juce::Component> tip(new SxPopupWizardController("t1", {}, false));
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(tip.getComponent(), nullptr);
    EXPECT_TRUE(settings().containsKey("SxPopupWizardControllert1"));
    EXPECT_FALSE(settings().getBoolValue("SxPopupWizardControllert1", true));
}

TEST_F(TipWizardTest, EmptyPictureShowsNothingButWritesTheKey)
{
    // Both a null image and a 1 x 1 image count as empty.
    for (const auto& picture : { juce::Image(), juce::Image(juce::Image::ARGB, 1, 1, true) })
    {
        // Without this, the keys written in the first round would satisfy the checks of the second
        // and would also suppress its tips.
        settings().clear();
        juce::Component::SafePointer<juce::Component> single(
            new SxSingleWizardController(picture, "t1", false, false, 0, false));
        juce::Component::SafePointer<juce::Component> full(new SxWizardController(picture, "t1", false));
        EXPECT_TRUE(testloop::runPostedMessages());
        EXPECT_EQ(single.getComponent(), nullptr);
        EXPECT_EQ(full.getComponent(), nullptr);
        EXPECT_FALSE(settings().getBoolValue("SxSingleWizardShouldOpen_t1", true));
        EXPECT_FALSE(settings().getBoolValue("SxWizardControllerShouldOpen_t1", true));
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

struct SinglePlacement
{
    bool atBottom;
    int verticalOffset;
    juce::Rectangle<int> expected;
};

TEST_F(TipWizardTest, SingleTipShowsAtHalfSizeWhereAsked)
{
    // Across, (1200 - 200) / 2 gives 500. At the bottom, 800 - 150 gives 650 and the offset of 100
    // plays no part. Otherwise (800 - 150 - 100) / 2 gives 275, so the offset lifts the tip by
    // half its value from the centred 325.
    const SinglePlacement placements[] = { { true, 100, { 500, 650, 200, 150 } },
                                           { false, 100, { 500, 275, 200, 150 } } };
    for (const auto& placement : placements)
    {
        // Forced, since the first round leaves the key for "t1" behind.
        juce::Component::SafePointer<juce::Component> tip(
            new SxSingleWizardController(tipPicture(), "t1", true, false, placement.verticalOffset, placement.atBottom));
        ASSERT_NE(tip.getComponent(), nullptr);
        EXPECT_EQ(tip->getParentComponent(), &frame);
        EXPECT_EQ(tip->getBounds(), placement.expected) << "at bottom " << placement.atBottom;
        EXPECT_EQ(pixelOf(*tip, 100, 75), juce::Colours::red);
        EXPECT_TRUE(tip->isCurrentlyModal(false));
        EXPECT_TRUE(frame.areMainControlsDisabled());
        dismiss(tip);
    }
}

TEST_F(TipWizardTest, SingleTipFadesInOver700Ms)
{
    // Taken before the constructor, so that the measured span can't be shorter than the fade
    // itself.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Component::SafePointer<juce::Component> tip(
        new SxSingleWizardController(tipPicture(), "t1", true, true, 0, true));
    ASSERT_NE(tip.getComponent(), nullptr);
    EXPECT_EQ(tip->getAlpha(), 0.0f);
    ASSERT_TRUE(testloop::runUntil([&] { return tip != nullptr && tip->getAlpha() >= 1.0f; }));
    // The bound is 50 ms under the nominal 700 to allow for timer steps and rounding.
    EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - start, 650.0);
    dismiss(tip);
}

TEST_F(TipWizardTest, SingleTipClosesOnAClickOnItOrOutside)
{
    for (const bool outside : { false, true })
    {
        juce::Component::SafePointer<juce::Component> tip(
            new SxSingleWizardController(tipPicture(), "t1", true, false, 0, true));
        ASSERT_TRUE(tip->isCurrentlyModal(false));
        // The point near the canvas corner is far from the tip, which sits at the bottom centre of
        // the frame.
        if (outside)
            click(*frame.getCanvasComponent(), { 10.0f, 10.0f });
        else
            clickCentre(*tip);
        // Out of the frame and of the modal state at once, deleted later.
        if (tip != nullptr)
        {
            EXPECT_EQ(tip->getParentComponent(), nullptr);
            EXPECT_FALSE(tip->isCurrentlyModal(false));
        }
        EXPECT_TRUE(frame.areMainControlsEnabled());
        EXPECT_TRUE(testloop::runPostedMessages());
        EXPECT_EQ(tip.getComponent(), nullptr) << "outside " << outside;
    }
}

TEST_F(TipWizardTest, FullWindowTipDarkensTheFrameAndFramesThePicture)
{
    juce::Component::SafePointer<juce::Component> tip(new SxWizardController(tipPicture(), "t1", true));
    ASSERT_NE(tip.getComponent(), nullptr);
    EXPECT_EQ(tip->getBounds(), frame.getLocalBounds());
    EXPECT_TRUE(tip->isCurrentlyModal(false));

    const auto snapshot = tip->createComponentSnapshot(tip->getLocalBounds(), false, 1.0f);
    // A point well away from the picture, so only the backdrop is measured there.
    const auto backdrop = snapshot.getPixelAt(20, 20);
    EXPECT_EQ(backdrop.getAlpha(), SxWizardController::backdropAlpha);
    // The alpha was compared above; making the pixel opaque leaves the colour alone to compare.
    EXPECT_EQ(backdrop.withAlpha((juce::uint8) 255), juce::Colours::black);
    // The picture at 200 x 150 in the middle, in a grey frame 5 px wide.
    EXPECT_EQ(snapshot.getPixelAt(600, 400), juce::Colours::red);
    // A 200 px picture centred in 1200 px spans x 500 to 699. Grey at 500 and red at 505 put the 5
    // px frame inside that span, not around it.
    EXPECT_EQ(snapshot.getPixelAt(500, 400), juce::Colour(150, 150, 150));
    EXPECT_EQ(snapshot.getPixelAt(505, 400), juce::Colours::red);

    // The press alone closes this tip. The release goes to the canvas because the tip may no
    // longer exist by then.
    mouse->press(*tip, { 30.0f, 30.0f });
    EXPECT_TRUE(tip == nullptr || tip->getParentComponent() == nullptr);
    mouse->release(*frame.getCanvasComponent(), { 30.0f, 30.0f });
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(tip.getComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST_F(TipWizardTest, NoFrameMeansNoTipAndNoKey)
{
    {
        // Without the frame registered the controllers find no frame.
        unregisterFrame(getRegisteredFrame());
        // All three are forced, so a key can't be the reason that they stay away.
        juce::Component::SafePointer<juce::Component> tips[] = {
            new SxSingleWizardController(tipPicture(), "t1", true, false, 0, true),
            new SxWizardController(tipPicture(), "t1", true),
            new SxPopupWizardController("t1", { WizardTipStep("A tip", &target, false) }, true)
        };
        EXPECT_TRUE(testloop::runPostedMessages());
        for (auto& tip : tips)
            EXPECT_EQ(tip.getComponent(), nullptr);
        // The frame goes back into the registry before the fixture tears down.
        registerFrame(&frame);
    }
    // Even a forced tip leaves no key when it finds no frame, so it can still show on a later
    // occasion.
    EXPECT_TRUE(settings().getAllProperties().size() == 0);
}

class PopupStepsTest : public TipWizardTest
{
protected:
    void SetUp() override
    {
        TipWizardTest::SetUp();
        for (int i = 0; i < 3; ++i)
        {
            auto* t = targets.add(new juce::Component("target" + juce::String(i)));
            frame.addAndMakeVisible(t);
            // The targets start at x 200, 450 and 700, all at y 300, well clear of the corner that
            // dismissBubble() clicks.
            t->setBounds(200 + 250 * i, 300, 50, 30);
        }
    }

    void TearDown() override
    {
        // The frame must let go of the targets while they still exist; the array deletes them
        // afterwards.
        for (auto* t : targets)
            frame.removeChildComponent(t);
        TipWizardTest::TearDown();
    }

    std::vector<WizardTipStep> threeSteps(bool vertical = false)
    {
        std::vector<WizardTipStep> steps;
        for (int i = 0; i < targets.size(); ++i)
            steps.emplace_back("Tip number " + juce::String(i), targets[i], vertical);
        return steps;
    }

    // Dismisses the shown bubble with a click beside it; the next one is due
    // 300 ms later.
    void dismissBubble(SxPopupWizardController& popup)
    {
        ASSERT_NE(popup.getCurrentBox(), nullptr);
        click(*frame.getCanvasComponent(), { 5.0f, 5.0f });
    }

    juce::OwnedArray<juce::Component> targets;
};

TEST_F(PopupStepsTest, DismissingAStepShowsTheNextAfter300MsAndTheLastEndsIt)
{
    juce::Component::SafePointer<SxPopupWizardController> popup(
        new SxPopupWizardController("steps", threeSteps(), false));
    ASSERT_NE(popup.getComponent(), nullptr);
    for (int step = 0; step < 3; ++step)
    {
        ASSERT_NE(popup.getComponent(), nullptr);
        EXPECT_EQ(popup->getCurrentStepIndex(), step);
        auto* box = popup->getCurrentBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isCurrentlyModal(false));
        // The targets are direct children of the frame, so their bounds can be compared with the
        // area the bubble points at without conversion.
        EXPECT_EQ(box->getTargetArea(), targets[step]->getBounds());

        dismissBubble(*popup);
        ASSERT_NE(popup.getComponent(), nullptr);
        // Dismissal does not advance the index; it only starts the timer. The controller therefore
        // outlives its last bubble by one more interval and goes when that timer fires.
        EXPECT_TRUE(popup->isTimerRunning());
        EXPECT_EQ(popup->getTimerInterval(), SxPopupWizardController::nextStepDelayMs);
        EXPECT_EQ(popup->getCurrentStepIndex(), step);
        // After the last step there is no next index to wait for, and the controller deletes
        // itself, so the condition would dereference a null pointer.
        if (step < 2)
        {
            ASSERT_TRUE(testloop::runUntil([&] { return popup->getCurrentStepIndex() == step + 1; }));
        }
    }
    EXPECT_TRUE(testloop::runUntil([&] { return popup == nullptr; }));
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST_F(PopupStepsTest, StepWhoseTargetIsGoneIsSkipped)
{
    juce::Component::SafePointer<SxPopupWizardController> popup(
        new SxPopupWizardController("skips", threeSteps(), false));
    ASSERT_NE(popup.getComponent(), nullptr);
    frame.removeChildComponent(targets[1]);
    // This deletes the component and moves the third target down to index 1.
    targets.remove(1);
    dismissBubble(*popup);
    // Called directly instead of waiting for the 300 ms to pass.
    popup->timerCallback();
    // The step index still counts the skipped step, so it is 2, while the matching target now sits
    // at index 1 of the array.
    EXPECT_EQ(popup->getCurrentStepIndex(), 2);
    EXPECT_EQ(popup->getCurrentBox()->getTargetArea(), targets[1]->getBounds());
    dismissBubble(*popup);
    EXPECT_TRUE(testloop::runUntil([&] { return popup == nullptr; }));
}

TEST_F(PopupStepsTest, BubbleHoldsTheMeasuredTextOnBlue)
{
    const juce::String text = "A tip long enough to wrap over several lines of the bubble, as long tips do when "
                              "they explain a control in some detail.";
    juce::Component::SafePointer<SxPopupWizardController> popup(
        new SxPopupWizardController("measure", { WizardTipStep(text, targets[1], false) }, false));
    auto* box = popup->getCurrentBox();
    ASSERT_NE(box, nullptr);
    auto* content = box->getContent();
    ASSERT_NE(content, nullptr);

    // The text is laid out again here, independently of the bubble, in bold 15 with a maximum
    // width of 250. The content must be that size cut to whole pixels plus 5, so a layout 240.6
    // wide would give 245.
    juce::AttributedString attributed;
    attributed.append(text, juce::Font(15.0f, juce::Font::bold), juce::Colours::black);
    juce::TextLayout layout;
    layout.createLayout(attributed, 250.0f);
    EXPECT_LE(layout.getWidth(), 250.0f);
    // Makes sure that the text really wraps; a single line would not exercise the width limit.
    EXPECT_GT(layout.getNumLines(), 1);
    EXPECT_EQ(content->getWidth(), (int) layout.getWidth() + 5);
    EXPECT_EQ(content->getHeight(), (int) layout.getHeight() + 5);
    auto* label = dynamic_cast<juce::Label*>(content->getChildComponent(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "tipLabel");
    EXPECT_EQ(label->getBounds(), content->getLocalBounds());

    // Beside the text, inside the label's right border.
    const auto inContent = content->getBounds().getTopRight() + juce::Point<int>(-2, content->getHeight() / 2);
    // The right edge of a rectangle is exclusive, so 2 px back from it is the last column but one
    // of the content. Finding the fill colour there shows that the content and its label paint no
    // background of their own.
    EXPECT_EQ(pixelOf(*box, inContent.x, inContent.y), SxWizardCallOutBox::fillColour);
    dismissBubble(*popup);
    EXPECT_TRUE(testloop::runUntil([&] { return popup == nullptr; }));
}

struct BubblePlace
{
    const char* label;
    juce::Rectangle<int> target;
    bool vertical;
    // Where the bubble must lie: 0 left of the target, 1 below, 2 above.
    int side;
};

TEST_F(PopupStepsTest, BubbleSidesFollowTheVerticalFlag)
{
    // The frame is 1200 x 800. A target ending at x 1200 leaves no room to its right, so the
    // bubble goes left. In the middle there is room below. A target ending at y 800 has none, so
    // the bubble goes above.
    const BubblePlace places[] = { { "right edge, horizontal", { 1160, 380, 40, 40 }, false, 0 },
                                   { "middle, vertical", { 580, 380, 40, 40 }, true, 1 },
                                   { "bottom edge, vertical", { 580, 760, 40, 40 }, true, 2 } };
    for (const auto& place : places)
    {
        // The target moves before the popup is created, since the bubble is placed during
        // construction.
        targets[0]->setBounds(place.target);
        juce::Component::SafePointer<SxPopupWizardController> popup(new SxPopupWizardController(
            "place", { WizardTipStep("Where am I?", targets[0], place.vertical) }, true));
        auto* box = popup->getCurrentBox();
        ASSERT_NE(box, nullptr);
        // The content is measured rather than the whole box, and is converted to frame coordinates
        // to be comparable with the target.
        const auto bounds = frame.getLocalArea(box->getContent(), box->getContent()->getLocalBounds());
        SCOPED_TRACE(place.label);
        if (place.side == 0)
            EXPECT_LE(bounds.getRight(), place.target.getX());
        else if (place.side == 1)
            EXPECT_GE(bounds.getY(), place.target.getBottom());
        else
            EXPECT_LE(bounds.getBottom(), place.target.getY());
        dismissBubble(*popup);
        // The old popup must be gone before the next round moves the target it points at.
        EXPECT_TRUE(testloop::runUntil([&] { return popup == nullptr; }));
    }
}
} // namespace
