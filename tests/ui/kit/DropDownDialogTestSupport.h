#pragma once

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/kit/SxTextEditSimpleDialog.h"

#include <gtest/gtest.h>

// What the drop-down dialog tests share: a frame in a shown window under a
// private HOME, an owner that records what either dialog hands over, and the
// animator and loop driving.
struct DropDownDialogRecorder : SxNamingDialogCallback
{
    void nameChosen(const juce::String& name, SxNamingDialog*) override { texts.add(name); }
    void nameChosen(const juce::String& text, SxTextEditSimpleDialog* dialog) override
    {
        texts.add(text);
        fromTextDialog = dialog;
    }

    juce::StringArray texts;
    SxTextEditSimpleDialog* fromTextDialog = nullptr;
};

struct DropDownDialogTest : ::testing::Test
{
    // Runs the animator's frames on a clock of our own until nothing moves.
    static void finishAnimations(EaseComponentAnimator& animator)
    {
        juce::uint32 now = juce::Time::getMillisecondCounter() + 1;
        animator.setClock([&now] { return now; });
        for (int step = 0; step < 200 && animator.isAnimating(); ++step)
        {
            now += EaseComponentAnimator::frameIntervalMs;
            animator.timerCallback();
        }
        animator.setClock({});
    }

    static void runLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
    static bool runUntil(const std::function<bool()>& condition) { return testloop::runUntil(condition); }

    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    DropDownDialogRecorder recorder;
};
