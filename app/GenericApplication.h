#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class KorvMainWindow;

// The application object: starts the program (GPU context, main window,
// command line), routes the command lines of later starts and the quit
// requests to the frame, and tears everything down at the end.
//
// Only one instance runs per user and runtime folder. That is decided before
// the framework starts (runGenericApplication), by the program's own
// channel: the framework's mechanism does not forward anything on Linux and
// locks one file for every user, so the framework is told that several
// instances are allowed and leaves it to us.
class GenericApplication : public juce::JUCEApplication
{
public:
    GenericApplication();
    ~GenericApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    virtual void openFilesRequested(const juce::StringArray& paths);
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override;
    void unhandledException(const std::exception* exception, const juce::String& sourceFilename,
                            int lineNumber) override;
    void setSuspended(bool isSuspended) noexcept { suspendedFlag = isSuspended; }
    bool isSuspended() const noexcept { return suspendedFlag; }
    void memoryWarningReceived() override;
    // Makes the frame; the window owns it. The generic application makes one
    // frame and answers it again on later calls.
    virtual GenericAppComponent* createMainComponent();

    // Whether only one instance may run; the program's channel reads it.
    virtual bool runsAsSingleInstance() const { return true; }

    const juce::String& getKeptCommandLine() const noexcept { return commandLine; }
    KorvMainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    GenericAppComponent* getFrame() const noexcept { return frame; }
    void setFrame(GenericAppComponent* newFrame) noexcept { frame = newFrame; }

private:
    static bool hasDisplay();
    // GL_MAX_TEXTURE_SIZE into maxTextureSize: from the start-up probe when
    // it answered, else from a context made here.
    static void readGlLimits();
    // Checks a "-r" request and runs it on a frame that no window holds, or
    // prints why it cannot run and ends with a non-zero status.
    void startBatch();

    juce::String commandLine;
    std::unique_ptr<KorvMainWindow> mainWindow;
    std::unique_ptr<GenericAppComponent> batchFrame;
    GenericAppComponent* frame = nullptr;
    GenericAppComponent* genericFrame = nullptr;
    bool suspendedFlag = false;
};

// The product's application object.
class Tessaryn : public GenericApplication
{
public:
    const juce::String getApplicationName() override;
    GenericAppComponent* createMainComponent() override;
};

// The running application object; null when none exists.
GenericApplication* getRunningApplication() noexcept;

// Ends the running application's message loop once the current message has
// been handled; does nothing without an application. Unlike a bare quit()
// it also ends the loop when called from a handler that ran a modal loop of
// its own (a full-size render, an alert), as a batch run and a save-back do.
void quitRunningApplication();

// Hands a later start's arguments to the running application: joined as the
// framework joins a command line, they reach anotherInstanceStarted on the
// message thread. Callable from any thread; arguments that arrive before
// the application has started up wait for it, and after shutdown they are
// dropped.
void forwardOtherInstanceArguments(const juce::StringArray& arguments);

// The program entry: decides through the single-instance channel whether
// this start runs or hands its arguments to the running program (then it
// answers 0 at once), and otherwise runs the framework's main loop with the
// application the factory makes. A "-r" batch start and a host plug-in's
// start always run in their own process.
int runGenericApplication(int argc, char* argv[], juce::JUCEApplicationBase* (*factory)(),
                          const juce::String& programName);
