/*
 * Drives the real image chooser without a user. chooseImageFile blocks until the dialog closes, so
 * a timer object is created before the call and acts from inside the dialog's message loop. Each
 * timer waits until a modal component appears, records what the test wants to know, and closes the
 * dialog if it is still open. Without a display the tests are skipped.
 */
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
        // Starts polling before the dialog exists; the callback does nothing until something is
        // modal.
        CancelWhenShown() { startTimer(50); }

        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal == nullptr)
                return;

            // Taken before closing, because the component may be gone once the modal loop ends.
            title = modal->getName();
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(modal))
                pressCancel(*box);
            // Ends the modal loop whether or not a Cancel button was found, so the test cannot
            // hang on an open dialog. Result 0 stands for a cancelled dialog.
            modal->exitModalState(0);
            stopTimer();
        }

        juce::String title;

    private:
        static void pressCancel(juce::Component& parent)
        {
            // Looks at direct children only, and recognises the button by its label.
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
    // Blocks here while the canceller's timer runs.
    const auto chosen = chooseImageFile(false);
    EXPECT_EQ(chosen, juce::File());
    EXPECT_EQ(canceller.title, "Image Selection");
}

namespace
{
    // Searches depth first, testing a child before its descendants, and returns null if there is
    // no editor. The first one found counts, so the caller passes the browser rather than the
    // whole dialog.
    juce::TextEditor* fileNameBoxOf(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
                return editor;
            if (auto* inner = fileNameBoxOf(*child))
                return inner;
        }
        return nullptr;
    }

    // The same depth-first search, for the browser inside the dialog.
    juce::FileBrowserComponent* browserOf(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*>(child))
                return browser;
            if (auto* inner = browserOf(*child))
                return inner;
        }
        return nullptr;
    }

    // Once the chooser is on screen, types a path into its file name box and
    // presses Return. A chooser still open when the wanted folder is shown (or
    // long after, when the dialog failed to close) is cancelled.
    class TypePathWhenShown : public juce::Timer
    {
    public:
        // An empty folder means that the dialog is expected to close by itself.
        TypePathWhenShown(juce::String pathToType, juce::File folderThatStaysOpen)
            : path(std::move(pathToType)), stayOpenFolder(std::move(folderThatStaysOpen))
        {
            startTimer(20);
        }

        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
                return;
            auto* browser = browserOf(*box);
            auto* nameBox = browser != nullptr ? fileNameBoxOf(*browser) : nullptr;
            if (browser == nullptr || nameBox == nullptr)
                return;

            if (! typed)
            {
                // Set before the key press, so that no later callback types a second time. Further
                // ticks only watch the dialog.
                typed = true;
                // Twenty seconds from the typing, after which the dialog is closed in any case.
                deadline = juce::Time::getMillisecondCounter() + 20000;
                nameBox->setText(path);
                nameBox->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                return;
            }
            // The first test keeps an empty folder, used by the cases that open a file, from ever
            // counting as reached.
            const bool waitedForFolder = stayOpenFolder != juce::File() && browser->getRoot() == stayOpenFolder;
            if (waitedForFolder || juce::Time::getMillisecondCounter() > deadline)
            {
                // Read while the browser still exists. After a timeout this holds whatever folder
                // was showing, so the comparison fails instead of the test hanging.
                shownFolder = browser->getRoot();
                box->exitModalState(0);
                stopTimer();
            }
        }

        juce::File shownFolder;

    private:
        juce::String path;
        juce::File stayOpenFolder;
        bool typed = false;
        juce::uint32 deadline = 0;
    };
}

TEST(ImageChooser, ATypedPathToAFileOpensItAndOneToAFolderOnlyMovesThere)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under Xvfb)";

    const auto folder = juce::File::createTempFile("typed-path");
    // createTempFile only picks an unused name; createDirectory also makes the missing parent
    // folder.
    ASSERT_TRUE(folder.getChildFile("inner").createDirectory());
    const auto photo = folder.getChildFile("inner/photo.jpg");
    ASSERT_TRUE(photo.replaceWithText("not decoded by the dialog"));
    const auto elsewhere = folder.getChildFile("notes.txt");
    ASSERT_TRUE(elsewhere.replaceWithText("any readable file"));

    struct Case
    {
        juce::String typed;
        juce::File opened;      // File(): the dialog stays open
        juce::File shownFolder; // where it stays open
    };
    // The text file shows that a typed path may name a file that is not an image. In the last row
    // the file is missing, so the dialog moves to its parent folder.
    const Case cases[] = {
        { photo.getFullPathName(), photo, {} },
        { elsewhere.getFullPathName(), elsewhere, {} },
        { folder.getChildFile("inner").getFullPathName(), {}, folder.getChildFile("inner") },
        { folder.getChildFile("inner/missing.jpg").getFullPathName(), {}, folder.getChildFile("inner") },
    };
    for (const auto& c : cases)
    {
        // A new object for each case starts with fresh flags and deadline, and must exist before
        // the blocking call below.
        TypePathWhenShown typist(c.typed, c.shownFolder);
        EXPECT_EQ(chooseImageFile(false), c.opened) << c.typed;
        if (c.opened == juce::File())
        {
            // The folder is recorded only when the timer had to close the dialog, so it means
            // nothing for cases that open a file.
            EXPECT_EQ(typist.shownFolder, c.shownFolder) << c.typed;
        }
    }
    folder.deleteRecursively();
}
