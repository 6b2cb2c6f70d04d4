// The frame's keys as the X server delivers them, with a photo open: each
// key-down and key-up goes through the server to the frame's window as an X
// key event, so the framework's key state (KeyPress::isKeyCurrentlyDown)
// follows real events and a press takes the whole route: the key-state
// handling, the key mapping of the commands and the frame's key-press
// handling.
#include "FrameLayoutTestSupport.h"

#include "layers/effect/TessarynEffect.h"
#include "tests/support/SharedKeyboardFocusLock.h"
#include "tests/support/XKeyEventSender.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/panels/PresetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    // Counts what reaches the frame: every key-state change it is asked
    // about, every toggle of the panels, and for the keys the tests use, the
    // key-down events the frame saw with the key held and the releases it saw
    // after it had seen the key held. (The framework also asks the focused
    // component about the key state after every focus change, as a key-up;
    // those calls are no key-down, and a release only counts once.)
    class KeysFrame : public frametest::LayoutFrame
    {
    public:
        struct Seen
        {
            int downs = 0;
            int ups = 0;
            bool held = false;
        };

        KeysFrame()
        {
            for (int code : { (int) juce::KeyPress::tabKey, (int) juce::KeyPress::spaceKey, (int) ']',
                              (int) juce::KeyPress::F12Key })
                seen[code] = {};
        }

        bool keyStateChanged(bool isKeyDown) override
        {
            ++keyStateChanges;
            for (auto& [code, key] : seen)
            {
                const bool down = juce::KeyPress::isKeyCurrentlyDown(code);
                if (isKeyDown && down)
                    ++key.downs;
                if (! down && key.held)
                    ++key.ups;
                key.held = down;
            }
            return LayoutFrame::keyStateChanged(isKeyDown);
        }

        void toggleHidePanels() override
        {
            ++panelToggles;
            LayoutFrame::toggleHidePanels();
        }

        int keyStateChanges = 0;
        int panelToggles = 0;
        std::map<int, Seen> seen;
    };

    // A key as the X server names it (its key symbol) and the framework's
    // code of the same key.
    struct XKey
    {
        const char* name;
        unsigned long symbol;
        int code;
    };
    const XKey tabKey { "Tab", 0xff09, juce::KeyPress::tabKey };
    const XKey spaceKey { "space", 0x0020, juce::KeyPress::spaceKey };
    const XKey closingBracketKey { "bracketright", 0x005d, ']' };
    const XKey functionKey { "F12", 0xffc9, juce::KeyPress::F12Key };

    bool isDown(const XKey& key) { return juce::KeyPress::isKeyCurrentlyDown(key.code); }

    class FrameRealKeysTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! frametest::hasDisplay())
                GTEST_SKIP() << "needs an X display";
            ASSERT_TRUE(sender.isConnected());
            savedBrushSize = TessarynEffect::brushSize;
            frame = std::make_unique<KeysFrame>();
            frame->buildInterface();
            window = std::make_unique<frametest::FrameWindow>(*frame);
            ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
            ASSERT_TRUE(frame->getLayout().areControlsEnabled());
            ASSERT_TRUE(settlePanels());
            ASSERT_TRUE(focusOn(*frame));
        }

        void TearDown() override
        {
            window.reset();
            frame.reset();
            TessarynEffect::brushSize = savedBrushSize;
        }

        static bool runUntil(std::function<bool()> predicate, int timeoutMs)
        {
            return phototest::runUntil(std::move(predicate), timeoutMs);
        }

        std::uintptr_t windowId() const
        {
            auto* peer = window->getPeer();
            return peer != nullptr ? (std::uintptr_t) peer->getNativeHandle() : 0;
        }

        // Waits until the X server reports the keyboard focus in the frame's
        // window and the framework's focus is in the target. Another test
        // process's window may have taken the X focus: while it has, the
        // focus is asked for again every 300 ms until the deadline.
        bool focusOn(juce::Component& target)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 20000;
            juce::uint32 lastRequest = 0;
            for (;;)
            {
                const auto now = juce::Time::getMillisecondCounter();
                auto* peer = window->getPeer();
                if (peer != nullptr && peer->isFocused())
                {
                    if (! target.hasKeyboardFocus(true))
                        target.grabKeyboardFocus();
                    if (target.hasKeyboardFocus(true))
                        return true;
                }
                else if (peer != nullptr && (lastRequest == 0 || now - lastRequest > 300))
                {
                    lastRequest = now;
                    sender.requestFocus(windowId());
                }
                if (now > deadline)
                    return false;
                juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
            }
        }

        bool sendToWindow(bool down, const XKey& key) { return sender.sendKey(windowId(), key.symbol, down); }

        // A check taken before an event is sent; it tells when the event has
        // reached its target.
        using Arrival = std::function<bool()>;
        using ArrivalCheck = std::function<Arrival()>;

        ArrivalCheck frameSeesKeyDown(const XKey& key)
        {
            return [this, code = key.code] {
                const int before = frame->seen[code].downs;
                return Arrival([this, code, before] { return frame->seen[code].downs > before; });
            };
        }

        // The frame sees the key go up. When it has taken the key for up
        // already (the server's key map, sent with a focus or pointer change,
        // holds no key of these events and resets the framework's key state),
        // any later key-state change it sees will do.
        ArrivalCheck frameSeesRelease(const XKey& key)
        {
            return [this, code = key.code] {
                const auto before = frame->seen[code];
                const int callsBefore = frame->keyStateChanges;
                return Arrival([this, code, before, callsBefore] {
                    return frame->seen[code].ups > before.ups
                           || (! before.held && frame->keyStateChanges > callsBefore);
                });
            };
        }

        ArrivalCheck frameIsAsked()
        {
            return [this] {
                const int before = frame->keyStateChanges;
                return Arrival([this, before] { return frame->keyStateChanges > before; });
            };
        }

        // Presses the key in the frame's window. The framework marks the key
        // held as it handles the X event, so once the key shows as held the
        // event has been handled: when it went elsewhere (the X focus had just
        // moved to another process's window, and the framework's focus with
        // it), the key is let go again and pressed once more.
        ::testing::AssertionResult pressKey(const XKey& key, juce::Component& target, ArrivalCheck check = {})
        {
            if (isDown(key))
                return ::testing::AssertionFailure() << key.name << " is already held";
            if (! check)
                check = frameSeesKeyDown(key);
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                if (! focusOn(target))
                    return ::testing::AssertionFailure() << "the window did not get the keyboard focus";
                const auto arrived = check();
                if (! sendToWindow(true, key))
                    return ::testing::AssertionFailure() << "the key-down of " << key.name << " was not sent";
                if (! runUntil([&] { return isDown(key) || arrived(); }, 10000))
                    return ::testing::AssertionFailure() << "the key-down of " << key.name << " never arrived";
                if (arrived())
                    return ::testing::AssertionSuccess();
                if (! sendToWindow(false, key) || ! runUntil([&] { return ! isDown(key); }, 10000))
                    return ::testing::AssertionFailure() << "a misdirected " << key.name << " stayed held";
            }
            return ::testing::AssertionFailure() << "the key-down of " << key.name << " never reached its target";
        }

        // Sends an event of which one more changes nothing: a release, or
        // another key-down of a key held already. When the focus moved away
        // before the event was handled, it is sent again.
        ::testing::AssertionResult sendUntilArrived(bool down, const XKey& key, juce::Component& target,
                                                    const ArrivalCheck& check)
        {
            const char* what = down ? "key-down" : "key-up";
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                if (! focusOn(target))
                    return ::testing::AssertionFailure() << "the window did not get the keyboard focus";
                const auto arrived = check();
                if (! sendToWindow(down, key))
                    return ::testing::AssertionFailure() << "the " << what << " of " << key.name << " was not sent";
                const bool handled = runUntil([&] { return arrived() || ! target.hasKeyboardFocus(true); }, 10000);
                if (arrived())
                    return ::testing::AssertionSuccess();
                if (! handled)
                    return ::testing::AssertionFailure() << "the " << what << " of " << key.name << " never arrived";
            }
            return ::testing::AssertionFailure() << "the " << what << " of " << key.name << " never reached its target";
        }

        ::testing::AssertionResult releaseKey(const XKey& key, juce::Component& target, ArrivalCheck check = {})
        {
            return sendUntilArrived(false, key, target, check ? check : frameSeesRelease(key));
        }

        ::testing::AssertionResult pressHeldKeyAgain(const XKey& key)
        {
            return sendUntilArrived(true, key, *frame, frameSeesKeyDown(key));
        }

        ::testing::AssertionResult tapKey(const XKey& key)
        {
            auto pressed = pressKey(key, *frame);
            if (! pressed)
                return pressed;
            return releaseKey(key, *frame);
        }

        // The slides of the strip and the panel have ended and the timers
        // that put their bounds expressions back have run.
        bool panelsAtRest() const
        {
            auto* strip = frame->getPresets().getPresetManager();
            auto* animator = frame->getLayout().getEffectPanelAnimator();
            return strip != nullptr && animator != nullptr && ! strip->isSliding() && ! animator->isAnimating()
                   && ! strip->getCalls().parked.isPending()
                   && ! strip->getCalls().docked.isPending()
                   && ! frame->getLayout().getCalls().openEffectPanel.isPending()
                   && ! frame->getLayout().getCalls().closeEffectPanel.isPending();
        }
        bool settlePanels() const
        {
            return runUntil([this] { return panelsAtRest(); }, 10000);
        }

        bool stripShown() const { return frame->getLayout().getPresetStripComponent()->getY() < frame->getHeight(); }
        bool panelShown() const { return frame->getEffectPanel()->getX() < frame->getWidth(); }

        // The effect's restore brush, made current by its key.
        SxTool* selectBrush()
        {
            frame->keyPressed(juce::KeyPress('b'));
            auto* tool = frame->getTools().getCurrentTool();
            return tool != frame->getPanButton() ? tool : nullptr;
        }

        SharedKeyboardFocusLock focusLock;
        XKeyEventSender sender;
        TemporaryHome home;
        std::unique_ptr<KeysFrame> frame;
        std::unique_ptr<frametest::FrameWindow> window;
        float savedBrushSize = 0.0f;
    };
}

TEST_F(FrameRealKeysTest, TabShowsBothPanelsWhenBothAreHiddenElseHidesOnlyTheShownOnes)
{
    ASSERT_FALSE(stripShown());
    ASSERT_FALSE(panelShown());

    // One press, one toggle: the key mapping of "Hide Panels" sees the same
    // press after the key-state handling and leaves it alone.
    ASSERT_TRUE(tapKey(tabKey));
    ASSERT_TRUE(settlePanels());
    EXPECT_EQ(frame->panelToggles, 1);
    EXPECT_TRUE(stripShown());
    EXPECT_TRUE(panelShown());

    ASSERT_TRUE(tapKey(tabKey));
    ASSERT_TRUE(settlePanels());
    EXPECT_EQ(frame->panelToggles, 2);
    EXPECT_FALSE(stripShown());
    EXPECT_FALSE(panelShown());

    // Only the panel shown: Tab hides it and leaves the strip away.
    frame->controlChanged(frame->getLeftArrow());
    ASSERT_TRUE(settlePanels());
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(tapKey(tabKey));
    ASSERT_TRUE(settlePanels());
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(stripShown());

    // Only the strip shown: the same the other way round.
    frame->getPresets().getPresetManager()->showBrowser();
    ASSERT_TRUE(settlePanels());
    ASSERT_TRUE(stripShown());
    ASSERT_TRUE(tapKey(tabKey));
    ASSERT_TRUE(settlePanels());
    EXPECT_FALSE(stripShown());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(frame->panelToggles, 4);
}

TEST_F(FrameRealKeysTest, AHeldTabTogglesOnceWhateverElseHappensMeanwhile)
{
    // While Tab is held the frame's key-state handling also sees another
    // key go down and up, and a repeated key-down of Tab itself, each with
    // Tab still down. The server's key map, which comes with the pointer or
    // the focus returning to the window, resets the framework's key state
    // to "nothing held" (the server never held these keys): the frame then
    // rightly takes Tab for released and the next key-down for a new press.
    // A run disturbed that way is made again.
    for (int run = 0; run < 3; ++run)
    {
        ASSERT_TRUE(settlePanels());
        const bool stripWasShown = stripShown();
        const bool panelWasShown = panelShown();
        ASSERT_EQ(stripWasShown, panelWasShown);
        const int toggles = frame->panelToggles;
        const int tabReleases = frame->seen[tabKey.code].ups;

        ASSERT_TRUE(pressKey(tabKey, *frame));
        EXPECT_EQ(frame->panelToggles, toggles + 1);
        ASSERT_TRUE(pressKey(functionKey, *frame));
        ASSERT_TRUE(releaseKey(functionKey, *frame));
        ASSERT_TRUE(pressHeldKeyAgain(tabKey));
        const bool heldThroughout = frame->seen[tabKey.code].ups == tabReleases;
        ASSERT_TRUE(releaseKey(tabKey, *frame));
        ASSERT_TRUE(settlePanels());
        if (! heldThroughout)
            continue;

        EXPECT_EQ(frame->panelToggles, toggles + 1);
        EXPECT_NE(stripShown(), stripWasShown);
        EXPECT_NE(panelShown(), panelWasShown);
        return;
    }
    FAIL() << "the framework's key state was reset in every run";
}

TEST_F(FrameRealKeysTest, TabDoesNothingWithTheControlsDisabled)
{
    frame->disableControls();
    ASSERT_TRUE(tapKey(tabKey));
    ASSERT_TRUE(settlePanels());
    EXPECT_EQ(frame->panelToggles, 0);
    EXPECT_FALSE(stripShown());
    EXPECT_FALSE(panelShown());
}

TEST_F(FrameRealKeysTest, HoldingTheSpaceBarSelectsThePanToolUntilRelease)
{
    auto* pan = frame->getPanButton();
    auto* brush = selectBrush();
    ASSERT_NE(brush, nullptr);

    ASSERT_TRUE(pressKey(spaceKey, *frame));
    EXPECT_EQ(frame->getTools().getCurrentTool(), pan);
    EXPECT_TRUE(pan->isActive());
    EXPECT_FALSE(brush->isActive());
    ASSERT_TRUE(releaseKey(spaceKey, *frame));
    EXPECT_EQ(frame->getTools().getCurrentTool(), brush);
    EXPECT_TRUE(brush->isActive());
    EXPECT_FALSE(pan->isActive());

    // With the pan tool already current, holding and releasing keeps it.
    frame->setCurrentTool(pan);
    ASSERT_TRUE(pressKey(spaceKey, *frame));
    EXPECT_EQ(frame->getTools().getCurrentTool(), pan);
    ASSERT_TRUE(releaseKey(spaceKey, *frame));
    EXPECT_EQ(frame->getTools().getCurrentTool(), pan);
    EXPECT_TRUE(pan->isActive());
}

TEST_F(FrameRealKeysTest, TheSpaceBarInATextEditorTypesABlankAndKeepsTheTool)
{
    auto* brush = selectBrush();
    ASSERT_NE(brush, nullptr);
    juce::TextEditor editor("nameEditor");
    frame->addAndMakeVisible(editor);
    editor.setBounds(300, 300, 200, 24);

    // The editor uses the key-down up; the release travels on to the frame.
    ASSERT_TRUE(pressKey(spaceKey, editor, [&] { return Arrival([&] { return editor.getText().isNotEmpty(); }); }));
    EXPECT_EQ(frame->getTools().getCurrentTool(), brush);
    ASSERT_TRUE(releaseKey(spaceKey, editor, frameIsAsked()));
    EXPECT_EQ(frame->getTools().getCurrentTool(), brush);
    EXPECT_TRUE(brush->isActive());
    EXPECT_EQ(editor.getText(), " ");
    frame->removeChildComponent(&editor);
}

TEST_F(FrameRealKeysTest, AKeyReachesTheEffectBeforeTheToolAndNothingPassesAModalComponent)
{
    auto* brush = selectBrush();
    ASSERT_NE(brush, nullptr);
    const float size = TessarynEffect::brushSize;
    const int snapshot = frame->getUndo().getUndoHistory().getCurrentIndex();

    // ']' is the effect's: the brush grows, as one undo step, and the tool
    // stays.
    ASSERT_TRUE(tapKey(closingBracketKey));
    EXPECT_GT(TessarynEffect::brushSize, size);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), snapshot + 1);
    EXPECT_EQ(frame->getTools().getCurrentTool(), brush);

    // With a modal component up the keys reach the frame through the modal
    // component, and the frame passes none of them on.
    juce::Component modal;
    modal.setWantsKeyboardFocus(true);
    modal.setBounds(10, 100, 50, 50);
    frame->addAndMakeVisible(modal);
    modal.enterModalState(true);
    const float grown = TessarynEffect::brushSize;
    const int toggles = frame->panelToggles;
    for (const auto* key : { &closingBracketKey, &spaceKey, &tabKey })
    {
        ASSERT_TRUE(pressKey(*key, modal)) << key->name;
        ASSERT_TRUE(releaseKey(*key, modal)) << key->name;
    }
    ASSERT_TRUE(settlePanels());
    EXPECT_FLOAT_EQ(TessarynEffect::brushSize, grown);
    EXPECT_EQ(frame->getTools().getCurrentTool(), brush);
    EXPECT_EQ(frame->panelToggles, toggles);
    EXPECT_FALSE(panelShown());
    modal.exitModalState(0);
    frame->removeChildComponent(&modal);
}
