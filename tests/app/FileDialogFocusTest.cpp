// The frame's save and open dialogs (the program's own, as on a desktop
// without a native one) take what the user types into their file name box:
// a name typed through the X server and Return save or open under that name.
#include "PhotoTestSupport.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/SharedKeyboardFocusLock.h"
#include "tests/support/XKeyEventSender.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>

using namespace phototest;

namespace
{
    juce::FileChooserDialogBox* shownDialog()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i)); box != nullptr && box->isShowing())
                return box;
        return nullptr;
    }

    // Types into the dialog once it shows, as a user would: the system's focus
    // to its window, then the keys of the text and Return. Whatever stays
    // open past the wait (a question, the dialog) is closed unanswered, so
    // that the dialog's run ends.
    class DialogTypist : private juce::Timer
    {
    public:
        DialogTypist(XKeyEventSender& keys, juce::String typedText) : sender(keys), text(std::move(typedText))
        {
            startTimer(50);
        }

        juce::String focusedWhenTyping;

    private:
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (started == 0)
                started = now;
            auto* box = shownDialog();
            if (now - started > (juce::uint32) testloop::defaultTimeoutMs)
            {
                giveUp(box);
                return;
            }
            if (box == nullptr || typed)
                return;
            auto* peer = box->getPeer();
            if (peer == nullptr)
                return;
            const auto window = (std::uintptr_t) peer->getNativeHandle();
            if (! peer->isFocused())
            {
                if (now - lastFocusRequest > 300)
                {
                    lastFocusRequest = now;
                    sender.requestFocus(window);
                }
                return;
            }
            // The keys follow the server's focus change, so the dialog has
            // handled that before it reads them.
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            focusedWhenTyping = focused == nullptr ? juce::String("nothing")
                                                   : juce::String(typeid(*focused).name()) + " \"" + focused->getName() + "\"";
            for (auto character : text)
                pressKey(window, (unsigned long) character);
            pressKey(window, XK_Return);
            typed = true;
        }

        void pressKey(std::uintptr_t window, unsigned long keySymbol)
        {
            sender.sendKey(window, keySymbol, true);
            sender.sendKey(window, keySymbol, false);
        }

        void giveUp(juce::FileChooserDialogBox* box)
        {
            stopTimer();
            auto& desktop = juce::Desktop::getInstance();
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                    alert->exitModalState(0);
            if (box != nullptr)
                box->exitModalState(0);
        }

        XKeyEventSender& sender;
        juce::String text;
        juce::uint32 started = 0, lastFocusRequest = 0;
        bool typed = false;
    };

    class FileDialogFocusTest : public ::testing::Test, protected PhotoDesk
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            if (juce::FileChooser::isPlatformDialogAvailable())
                GTEST_SKIP() << "the desktop's own dialogs are used here";
            ASSERT_TRUE(sender.isConnected());
            setUpFrame(200, false);
            original = jpeg("photo.jpg", 64, 48);
            other = jpeg("other.jpg", 48, 64);
            ASSERT_NE(original, juce::File());
            ASSERT_NE(other, juce::File());
            workingFolder = juce::File::getCurrentWorkingDirectory();
            photos.setAsCurrentWorkingDirectory();
        }

        void TearDown() override
        {
            if (workingFolder != juce::File())
                workingFolder.setAsCurrentWorkingDirectory();
            tearDownFrame();
        }

        SharedKeyboardFocusLock focusLock;
        XKeyEventSender sender;
        juce::File original, other, workingFolder;
    };
}

TEST_F(FileDialogFocusTest, ANameTypedIntoTheSaveDialogAndReturnSaveUnderThatName)
{
    DialogTypist typist(sender, "typed.png");
    const auto chosen = frame->getPhotoWorkflow().chooseImageFileToSave(original);
    EXPECT_EQ(chosen.getFullPathName(), photos.getChildFile("typed.png").getFullPathName())
        << "the focus was in " << typist.focusedWhenTyping;
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(FileDialogFocusTest, ANameTypedIntoTheOpenDialogAndReturnOpenThatFile)
{
    DialogTypist typist(sender, "other.jpg");
    const auto chosen = frame->getPhotoWorkflow().chooseImageFileToOpen();
    EXPECT_EQ(chosen.getFullPathName(), other.getFullPathName()) << "the focus was in " << typist.focusedWhenTyping;
    EXPECT_EQ(shownDialog(), nullptr);
}
