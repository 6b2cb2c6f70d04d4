/*
 * Builds a running product frame for command tests and records what the commands ask of it. A test
 * picks its switches and calls open(), which creates the opener, the application and the main
 * window in that order, and finds the CommandsFrame inside the window. Keys then go in through
 * press() and command states come out through infoOf() and isEnabled(), while the frame's
 * overrides write their names into calls. The helpers that use frame need open() first, because
 * the pointer is null until then.
 */
#pragma once

#include "AppTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/RecordingOpener.h"

#include "app/GenericApplication.h"
#include "app/KorvMainWindow.h"
#include "app/TessarynAppComponent.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace commands_test
{
    using testloop::runUntil;

    inline void runLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // Delivers everything already posted, however slow the machine: two
    // rounds, as a delivered message may post one more.
    inline void runPosted()
    {
        testloop::runPostedMessages();
        testloop::runPostedMessages();
    }

    using ::RecordingOpener;

    // A layer that counts the pen gestures it is given.
    class GestureLayer : public Layer
    {
    public:
        void penGesture() override { ++gestures; }
        juce::String getClassKey() const override { return "GestureLayer"; }
        int gestures = 0;
    };

    // The product frame with the switches the tests turn, and a record of
    // the operations of other areas that the commands call.
    class CommandsFrame : public TessarynAppComponent
    {
    public:
        struct Switches
        {
            bool projects = false;
            bool layersPanel = false;
        };

        explicit CommandsFrame(Switches s) : switches(s)
        {
            // Both flags are in the profile before open() reaches postInitialise(), so start-up
            // already sees the chosen product kind.
            profile.supportsProjects = switches.projects;
            profile.usesLayersPanel = switches.layersPanel;
        }
        ~CommandsFrame() override
        {
            // The image is given back with release(), not delete; it is null when the test never
            // called pretendPhotoShown().
            if (photo != nullptr)
                photo->release();
        }


        void toggleHidePanels() override
        {
            ++hidePanelToggles;
            TessarynAppComponent::toggleHidePanels();
        }

        SxImageRgbaBytes* getWorkingImage() override { return photo; }

        // Shows a photo as far as the command rules are concerned, with the
        // controls on.
        void pretendPhotoShown()
        {
            // A second call keeps the first image, so pointers already handed out by
            // getWorkingImage() stay valid. The controls flag is set each time, which also undoes
            // an earlier setControlsFlag(false).
            if (photo == nullptr)
                photo = new SxImageRgbaBytes(16, 16);
            frameLayout.controlsEnabled = true;
        }
        void setControlsFlag(bool enabled) noexcept { frameLayout.controlsEnabled = enabled; }
        void setPreviewRenderingFlag(bool rendering) noexcept { photoWorkflow.previewRendering = rendering; }
        // Set after start-up: the post-initialise of a plug-in host kind ends
        // a process that has no exchange files.
        void setHostKind(int kind) noexcept { handOff.hostKind = hostKindFromNumber(kind); }

        void choosePhoto() override { calls.add("choosePhoto"); }
        void saveImage() override { calls.add("saveImage"); }
        void showSavePresetDialog() override { calls.add("showSavePresetDialog"); }
        void undo() override { calls.add("undo"); }
        void redo() override { calls.add("redo"); }
        void saveProject() override { calls.add("saveProject"); }
        void chooseProjectToOpen() override { calls.add("chooseProjectToOpen"); }
        void rebuildDefaultPresets() override { calls.add("rebuildDefaultPresets"); }
        bool writeProjectFile(const juce::File& file) override
        {
            // The path and the counter change under one lock, so writes may come from several
            // threads. Two entries in projectWrites with a counter of 1 mean that one write ran
            // off the message thread.
            const juce::ScopedLock lock(projectWriteLock);
            projectWrites.add(file.getFullPathName());
            projectWritesOnMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0;
            return true;
        }
        juce::StringArray getProjectWrites()
        {
            // Returns a copy made under the lock, so the caller can walk it while another write is
            // being added.
            const juce::ScopedLock lock(projectWriteLock);
            return projectWrites;
        }
        bool openProjectFile(const juce::File& file) override
        {
            calls.add("openProjectFile " + file.getFileName());
            return true;
        }
        bool isInterestedInImageDrop(const juce::StringArray& paths) override
        {
            // The first path with a listed ending decides, and the answer then depends on the host
            // kind alone. With "notes.txt" and "A.JPG" the second path matches, as case is
            // ignored; an empty list gives false.
            for (const auto& path : paths)
                for (const char* ending : { "kvh", "jpg", "png", "jpeg", "tif", "tiff" })
                    if (path.endsWithIgnoreCase(ending))
                        return ! isHost(HostKind::anyHost);
            return false;
        }
        void imageFilesDropped(const juce::StringArray& paths) override
        {
            calls.add("imageFilesDropped " + paths.joinIntoString(","));
        }
        bool openNoticePage(const juce::String& address) override
        {
            // Unlike the overrides that only record, this one goes on to the base version and
            // returns its result.
            calls.add("openNoticePage " + address);
            return TessarynAppComponent::openNoticePage(address);
        }
        bool openMailLink(const juce::String& link) override
        {
            calls.add("openMailLink");
            return TessarynAppComponent::openMailLink(link);
        }

        juce::StringArray calls;
        int hidePanelToggles = 0;
        int projectWritesOnMessageThread = 0;

    private:
        Switches switches;
        SxImageRgbaBytes* photo = nullptr;
        juce::CriticalSection projectWriteLock;
        juce::StringArray projectWrites;
    };

    class CommandsApplication : public Tessaryn
    {
    public:
        explicit CommandsApplication(CommandsFrame::Switches s) : switches(s) {}
        // open() casts the window's frame back to CommandsFrame, so creating another type here
        // makes its null assertion fail.
        GenericAppComponent* createMainComponent() override { return new CommandsFrame(switches); }

    private:
        CommandsFrame::Switches switches;
    };

    // A private HOME and config folder, the recording opener, and the
    // product frame in its main window (with the menu bar), started up.
    class CommandsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile() only picks an unused name, so the folder has to be created before
            // HOME points to it.
            home = juce::File::createTempFile("commands-home");
            ASSERT_TRUE(home.createDirectory());
            setHome(home);
        }

        void TearDown() override
        {
            // The window was built on a reference to the application and therefore goes first. The
            // short loop delivers what closing has posted before the folder is deleted.
            window.reset();
            application.reset();
            runLoop(20);
            home.deleteRecursively();
        }

        void setHome(const juce::File& folder)
        {
            environment.set("HOME", folder.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", folder.getChildFile("cfg").getFullPathName().toStdString());
        }

        void open(CommandsFrame::Switches switches = {})
        {
            opener = std::make_unique<RecordingOpener>(environment, home);
            application = std::make_unique<CommandsApplication>(switches);
            window = std::make_unique<KorvMainWindow>(*application);
            frame = dynamic_cast<CommandsFrame*>(window->getFrame());
            ASSERT_NE(frame, nullptr);
            // What the application's start-up message does once the loop runs.
            frame->postInitialise();
            // Start-up ends in posted work, so the loop runs until that is no longer pending, for
            // at most 20 seconds; the extra 50 ms lets follow-up messages through.
            runUntil([this] { return ! frame->getShareCalls().postInitialise.isPending(); }, 20000);
            runLoop(50);
        }

        juce::ApplicationCommandManager& commands() { return *frame->getCommandManager(); }

        juce::ApplicationCommandInfo infoOf(juce::CommandID id)
        {
            juce::ApplicationCommandInfo info(id);
            frame->getCommands().getCommandInfo(id, info);
            return info;
        }

        bool isEnabled(juce::CommandID id) { return (infoOf(id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }

        // Delivers the key through the command manager's key mappings.
        bool press(const juce::KeyPress& key) { return commands().getKeyMappings()->keyPressed(key, frame); }

        juce::Component* find(const juce::String& name)
        {
            return FrameCommands::findChildByName(*frame, name);
        }

        // Declared first and so destroyed last, after the opener, the application and the window
        // that were created under its settings.
        AppTestEnvironment environment;
        juce::File home;
        std::unique_ptr<RecordingOpener> opener;
        std::unique_ptr<CommandsApplication> application;
        std::unique_ptr<KorvMainWindow> window;
        CommandsFrame* frame = nullptr;
    };

    // JUCE maps commandModifier to Ctrl on Linux and Windows and to Cmd on macOS.
    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;
}
