#include "KorvMainWindow.h"

#include "GenericAppComponent.h"
#include "GenericApplication.h"

#include "ui/kit/SxMainWindowLookAndFeel.h"

juce::Point<int> computeInitialContentSize(const juce::Array<juce::Rectangle<int>>& userAreas)
{
    juce::Rectangle<int> box;
    bool any = false;
    for (const auto& area : userAreas)
    {
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;
        box = any ? box.getUnion(area) : area;
        any = true;
    }

    const int unclamped = (int) (0.3 * box.getWidth());
    const int width = juce::jmax(1024, juce::jmin(1920, unclamped));
    const int height = juce::jmax(601, (int) (0.65 * unclamped));
    return { width, height };
}

namespace
{
    juce::Array<juce::Rectangle<int>> displayUserAreas()
    {
        juce::Array<juce::Rectangle<int>> areas;
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            areas.add(display.userArea);
        return areas;
    }
}

KorvMainWindow::KorvMainWindow(GenericApplication& application)
    : juce::DocumentWindow("KorvMainWindow", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false)
{
    setResizable(true, false);
    setResizeLimits(1024, 660, 15000, 15000);
    setTitleBarHeight(22);

    // The window's own look and the native title bar come first, so that
    // the content keeps the size given below. Off the desktop, switching the
    // title bar creates no native window yet: on the desktop it would show
    // one at once, before the frame's start-up has decided whether the
    // program goes on (a host's start without its exchange files ends there).
    windowLook = std::make_unique<SxMainWindowLookAndFeel>();
    setLookAndFeel(windowLook.get());
    setUsingNativeTitleBar(true);

    frame = application.createMainComponent();
    application.setFrame(frame);
    if (frame != nullptr)
    {
        frame->initialise();
        frame->buildUserInterface();
        frame->setupTooltips();

        // The menu bar first, so that the window grows by its height and the
        // frame keeps the size given here.
        setMenuBar(&frame->getCommands());

        const auto size = computeInitialContentSize(displayUserAreas());
        frame->setSize(size.x, size.y);
        setContentOwned(frame, true);
        centreWithSize(getWidth(), getHeight());
    }

    // Hidden until the end: the saved state below is restored on the
    // desktop, where the native frame's size is known.
    addToDesktop();

    if (frame != nullptr)
        if (auto* settings = frame->getMainSettings())
        {
            const auto saved = settings->getValue("windowSavedState", {});
            if (saved.isNotEmpty())
                restoreWindowStateFromString(saved);
            settings->setValue("freshProject", true);
        }

    setVisible(true);
    // Only changes after the start are recorded: neither the restore nor
    // the window's appearance on screen.
    trackingState = true;
}

KorvMainWindow::~KorvMainWindow()
{
    stopTimer();
    setMenuBar(nullptr);
    clearContentComponent();
    setLookAndFeel(nullptr);
}

void KorvMainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (frame != nullptr)
        recordState();
}

void KorvMainWindow::moved()
{
    juce::DocumentWindow::moved();
    if (frame != nullptr && frame->getMainSettings() != nullptr)
        recordState();
}

void KorvMainWindow::recordState()
{
    if (! trackingState)
        return;
    pendingState = getWindowStateAsString();
    stateDirty = true;
    startTimer(stateSaveDelayMs);
}

void KorvMainWindow::timerCallback()
{
    if (stateDirty && frame != nullptr)
        if (auto* settings = frame->getMainSettings())
        {
            settings->setValue("windowSavedState", pendingState);
            settings->saveIfNeeded();
        }
    stateDirty = false;
    stopTimer();
}

void KorvMainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void KorvMainWindow::focusGained(juce::Component::FocusChangeType)
{
    // When the system's focus reaches the window after the frame asked for it
    // (a slow start, a click on the title bar), the framework focuses the
    // window itself. Keys sent there never pass the frame, so its shortcuts
    // would stay dead until a click inside it: the frame takes the focus.
    // The content, not the frame pointer: it lets go as the frame is deleted.
    if (auto* content = getContentComponent();
        content != nullptr && content->isShowing() && content->getWantsKeyboardFocus())
        content->grabKeyboardFocus();
}
