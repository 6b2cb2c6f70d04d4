#include "core/SxImageFileLoader.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    // Presses Cancel on the chooser once it is on screen.
    class CancelWhenShown : public juce::Timer
    {
    public:
        CancelWhenShown() { startTimer(50); }

        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal == nullptr)
                return;

            title = modal->getName();
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(modal))
                pressCancel(*box);
            modal->exitModalState(0);
            stopTimer();
        }

        juce::String title;

    private:
        static void pressCancel(juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*>(child))
                    if (button->getButtonText() == "Cancel")
                    {
                        button->triggerClick();
                        return;
                    }
        }
    };
}

TEST(ImageChooser, CancelGivesAnEmptyFile)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under Xvfb)";

    CancelWhenShown canceller;
    const auto chosen = chooseImageFile(false);
    EXPECT_EQ(chosen, juce::File());
    EXPECT_EQ(canceller.title, "Image Selection");
}
