#include "GenericApplication.h"

#include "CommandLine.h"
#include "GenericAppComponent.h"
#include "InitializeCompleteMessage.h"
#include "KorvMainWindow.h"
#include "ProgramArguments.h"
#include "TessarynAppComponent.h"

#include "core/SxUntrustedText.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/SharedContextProbe.h"
#include "layers/effect/TessarynRenderRoad.h"
#include "platform/HostProcess.h"
#include "platform/KnownFolders.h"
#include "platform/LargeBlockAllocation.h"
#include "platform/MissingDisplay.h"
#include "platform/SingleInstanceChannel.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
    std::atomic<GenericApplication*> runningApplication { nullptr };

    // A batch on the CPU road chosen by the environment draws nothing with
    // GL: it needs neither the probe child nor the GL limits, and loading the
    // driver for them costs more than a small photo's render.
    bool batchNeedsNoGl(const juce::String& commandLine)
    {
        if (! isBatchCommandLine(commandLine))
            return false;
        const char* road = std::getenv(tessarynRoadEnvironmentVariable);
        return road != nullptr && environmentPicksCpuRoad(SxUntrustedText::fromBytes(road, std::strlen(road)));
    }

    // Carries the arguments of later starts from the channel's thread to the
    // message thread. Until the application has started they wait here.
    class ForwardedStarts
    {
    public:
        static ForwardedStarts& get()
        {
            static ForwardedStarts instance;
            return instance;
        }

        void add(const juce::StringArray& arguments)
        {
            std::lock_guard<std::mutex> guard(lock);
            if (delivering)
                post(arguments);
            else
                waiting.add(arguments);
        }

        void startDelivering()
        {
            std::lock_guard<std::mutex> guard(lock);
            delivering = true;
            for (const auto& arguments : waiting)
                post(arguments);
            waiting.clear();
        }

        void stopDelivering()
        {
            std::lock_guard<std::mutex> guard(lock);
            delivering = false;
            waiting.clear();
        }

    private:
        static void post(const juce::StringArray& arguments)
        {
            const auto commandLine = joinCommandLineArguments(arguments);
            juce::MessageManager::callAsync([commandLine]
            {
                if (auto* application = getRunningApplication())
                    application->anotherInstanceStarted(commandLine);
            });
        }

        std::mutex lock;
        bool delivering = false;
        juce::Array<juce::StringArray> waiting;
    };
}

GenericApplication* getRunningApplication() noexcept { return runningApplication.load(); }

void forwardOtherInstanceArguments(const juce::StringArray& arguments) { ForwardedStarts::get().add(arguments); }

void quitRunningApplication()
{
    auto* application = juce::JUCEApplicationBase::getInstance();
    if (application == nullptr)
        return;

    // The framework's Linux loop keeps the handlers of its current turn in
    // one list shared by every loop level. A modal loop run inside a handler
    // leaves that list as its own last turn found it; when that turn found
    // nothing, the outer turn reports that nothing was handled and sleeps
    // until the next event, without looking at the quit flag it has just
    // set. Once the quit is posted nothing else may be posted, so that sleep
    // never ends. One more turn over a message of our own, before the quit,
    // leaves the list non-empty.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && messages->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync([] {});
        messages->runDispatchLoopUntil(0);
    }
    application->quit();
}

GenericApplication::GenericApplication() { runningApplication.store(this); }

GenericApplication::~GenericApplication()
{
    mainWindow.reset();
    batchFrame.reset();
    GenericApplication* expected = this;
    runningApplication.compare_exchange_strong(expected, nullptr);
}

const juce::String GenericApplication::getApplicationName() { return "GenericApp"; }

const juce::String GenericApplication::getApplicationVersion() { return "1.1.20"; }

bool GenericApplication::moreThanOneInstanceAllowed()
{
    // Single instance is the program's own channel's business (see above).
    return true;
}

void GenericApplication::readGlLimits()
{
    // The probe child made the context: this process makes its own only when
    // it first draws with GL.
    SharedContextFacts facts;
    if (sharedContextFacts(facts))
    {
        if (facts.contextMade)
            maxTextureSize = lowerTextureLimitByOverride(facts.maxTextureSize);
        else
            juce::Logger::writeToLog("GPU: no OpenGL ES context could be made");
        return;
    }

    if (makeSharedGLContextCurrent())
        releaseSharedGLContext();
    if (makeSharedGLContextCurrent())
    {
        maxTextureSize = queryMaxTextureSize();
        releaseSharedGLContext();
    }
}

void GenericApplication::initialise(const juce::String& newCommandLine)
{
    // The window system looks for its display once; the environment goes
    // back as it was for the programs started later.
    hasDisplay();
    MissingDisplay::giveBackEnvironment();

    useDesktopGL = false;
    commandLine = newCommandLine;
    if (! batchNeedsNoGl(commandLine))
        readGlLimits();

    if (isBatchCommandLine(commandLine))
    {
        startBatch();
        return;
    }

    if (! hasDisplay())
    {
        std::fprintf(stderr, "%s: no display to open the window on (DISPLAY is unset or its X server cannot be "
                             "reached); a batch render runs without one: -r input,output\n",
                     getApplicationName().toRawUTF8());
        std::fflush(stderr);
        setApplicationReturnValue(1);
        quit();
        return;
    }

    mainWindow.reset();
    mainWindow = std::make_unique<KorvMainWindow>(*this);
    if (frame != nullptr)
        mainWindow->setName(frame->getProfile().productName);

    handleCommandLine(mainWindow.get(), commandLine);

    (new InitializeCompleteMessage())->post();
    ForwardedStarts::get().startDelivering();
}

bool GenericApplication::hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void GenericApplication::startBatch()
{
    BatchRequest request;
    juce::String reason;
    if (! checkBatchCommandLine(commandLine, request, reason))
    {
        printBatchFailure(reason);
        setApplicationReturnValue(1);
        quit();
        return;
    }

    // The batch opens no window (the GPU context is surfaceless), so it runs
    // without a display: the frame lives on its own, off the desktop.
    batchFrame.reset(createMainComponent());
    setFrame(batchFrame.get());
    if (frame == nullptr)
    {
        printBatchFailure("the program could not start.");
        setApplicationReturnValue(1);
        quit();
        return;
    }
    // The frame learns of the batch before anything is built; it builds none
    // of the window's interface (the strip's thumbnails, the news list, the
    // tooltips, the toolbars): the batch shows nothing, and its style, render
    // and save go through the frame and its layers alone.
    frame->getPhotoWorkflow().requestBatch(request.input.getFullPathName(), request.output.getFullPathName());
    frame->initialise();
    const auto size = computeInitialContentSize({});
    frame->setSize(size.x, size.y);

    (new InitializeCompleteMessage())->post();
}

void GenericApplication::shutdown()
{
    ForwardedStarts::get().stopDelivering();
    if (frame != nullptr)
        frame->prepareForShutdown();
}

void GenericApplication::anotherInstanceStarted(const juce::String& otherCommandLine)
{
    handleOtherInstanceCommandLine(mainWindow.get(), otherCommandLine);
}

void GenericApplication::openFilesRequested(const juce::StringArray& paths)
{
    if (frame != nullptr)
        frame->openFiles(juce::StringArray(paths));
}

void GenericApplication::systemRequestedQuit()
{
    if (frame != nullptr && ! frame->requestQuit())
        return;
    quit();
}

void GenericApplication::suspended() { setSuspended(true); }

void GenericApplication::resumed()
{
    if (frame != nullptr)
        frame->applicationResumed();
    setSuspended(false);
}

void GenericApplication::unhandledException(const std::exception*, const juce::String&, int) {}

void GenericApplication::memoryWarningReceived()
{
    if (frame != nullptr)
        frame->applicationNotified();
}

GenericAppComponent* GenericApplication::createMainComponent()
{
    if (genericFrame == nullptr)
        genericFrame = new GenericAppComponent();
    return genericFrame;
}

const juce::String Tessaryn::getApplicationName() { return "Tessaryn Art"; }

GenericAppComponent* Tessaryn::createMainComponent() { return new TessarynAppComponent(); }

int runGenericApplication(int argc, char* argv[], juce::JUCEApplicationBase* (*factory)(),
                          const juce::String& programName)
{
    // While this is the only thread.
    KnownFolders::settleHomeVariable();
    LargeBlockAllocation::returnLargeBlocksToTheSystem();
    ProgramArguments program(argc, argv);
    const juce::StringArray& arguments = program.arguments();
    if (! batchNeedsNoGl(joinCommandLineArguments(arguments)))
        startSharedContextProbe();

    // A batch or a host start forwarded to a running program would open
    // nothing there and report success: they always run on their own.
    const bool runsAlone = joinCommandLineArguments(arguments).startsWith("-r")
                           || HostProcess::hasPluginLaunchMarker(arguments);

    std::unique_ptr<SingleInstanceChannel> channel;
    if (! runsAlone)
    {
        channel = std::make_unique<SingleInstanceChannel>(programName);
        channel->setHandler(&forwardOtherInstanceArguments);
        const auto role = channel->becomeFirstOrForward(
            SingleInstanceChannel::withAbsolutePaths(arguments, juce::File::getCurrentWorkingDirectory()));
        if (role == SingleInstanceChannel::Role::forwarded)
            return 0;
        if (role == SingleInstanceChannel::Role::failed)
        {
            std::fprintf(stderr, "%s: no single-instance channel; running on its own\n", programName.toRawUTF8());
            channel.reset();
        }
    }

    MissingDisplay::keepWindowSystemOff();
    juce::JUCEApplicationBase::createInstance = factory;
    const int result = juce::JUCEApplicationBase::main(program.count(), program.values());
    channel.reset();
    return result;
}
