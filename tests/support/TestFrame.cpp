/*
 * Builds a frame of plain components and a window to show it in. The frame's constructor creates
 * and names the children before it sizes itself, which lays them out, and then enables the
 * controls. The tests on enabled state and the enabling methods share getMainControls, so they
 * always speak of the same set. The window only borrows the frame and lets go of it on
 * destruction.
 */
#include "TestFrame.h"

#include "core/SxApplicationFolder.h"
#include "ui/kit/SxMainWindowLookAndFeel.h"

namespace
{
    const char* const topBarButtonNames[] = { "getPhotoButton", "savePhotoButton", "zoomInButton",
                                              "undoButton",     "cropButton",      "zoomOutButton",
                                              "redoButton",     "originalButton",  "randomizeButton" };

    constexpr int topBarHeight = 34;
    constexpr int effectPanelWidth = 256;
    constexpr int presetStripHeight = 150;

    SxMainWindowLookAndFeel& testWindowLook()
    {
        // Like the program's window look: one, never deleted.
        static auto* look = new SxMainWindowLookAndFeel();
        return *look;
    }
}

TestFrame::TestFrame()
{
    profile.productName = "Tessaryn Art";
    profile.usesToolTabBar = true;
    // The order decides what lies in front: dialogHost comes after canvas and toolTabStrip after
    // effectControlComponent, and resized() places each over the one it follows.
    for (auto* child : { &canvas, &effectControlComponent, &dialogHost, &presetStrip, &toolTabStrip })
    {
        child->setComponentID(child->getName());
        addAndMakeVisible(child);
    }
    for (const char* name : topBarButtonNames)
    {
        auto* button = topBarButtons.add(new juce::TextButton(name));
        button->setComponentID(name);
        addAndMakeVisible(button);
    }

    // Comes after the buttons exist, because the size change runs resized(), which divides by
    // their number.
    setSize(1024, 768);
    enableControls();
}

// Detaches the children while they still exist, before the members that hold them are destroyed.
TestFrame::~TestFrame() { removeAllChildren(); }

// Without an application folder this returns null and tries again on the next call. Once opened,
// the file is kept, so a later change of HOME has no effect on it.
SxSettingsFile* TestFrame::getMainSettings()
{
    if (mainSettings == nullptr)
    {
        const auto folder = getApplicationFolder();
        if (folder == juce::File())
            return nullptr;

        juce::PropertiesFile::Options options;
        options.applicationName = profile.productName;
        options.filenameSuffix = "plist";
        options.folderName = profile.productName;
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        mainSettings = std::make_unique<SxSettingsFile>(
            folder.getChildFile(profile.productName).withFileExtension("plist"), options);
    }
    return mainSettings.get();
}

void TestFrame::enableControls()
{
    GenericAppComponent::enableControls();
    for (auto* control : getMainControls())
        control->setEnabled(true);
}

void TestFrame::disableControls()
{
    GenericAppComponent::disableControls();
    for (auto* control : getMainControls())
        control->setEnabled(false);
}

void TestFrame::controlChanged(juce::Component* control)
{
    // One entry is added per call, repeats included; a null control is recorded as an empty name.
    controlChangedNames.add(control != nullptr ? control->getName() : juce::String());
}

// Gives ten controls: eight of the nine top-bar buttons and the two strips.
juce::Array<juce::Component*> TestFrame::getMainControls()
{
    juce::Array<juce::Component*> controls;
    for (auto* button : topBarButtons)
        if (button->getName() != "getPhotoButton")
            controls.add(button);
    controls.add(&presetStrip);
    controls.add(&toolTabStrip);
    return controls;
}

// Not the opposite of areMainControlsDisabled(): when some controls are on and others off, both
// return false. A JUCE component also counts as disabled while a parent is.
bool TestFrame::areMainControlsEnabled()
{
    for (auto* control : getMainControls())
        if (! control->isEnabled())
            return false;
    return true;
}

bool TestFrame::areMainControlsDisabled()
{
    for (auto* control : getMainControls())
        if (control->isEnabled())
            return false;
    return true;
}

juce::Button* TestFrame::getTopBarButton(const juce::String& name)
{
    for (auto* button : topBarButtons)
        if (button->getName() == name)
            return button;
    return nullptr;
}

// At 1024 x 768 each of the nine buttons gets 1024 / 9 = 113 pixels, with 7 left over at the
// right. Under the 34-pixel bar, the preset strip takes the bottom 150 and the effect panel the
// right 256, which leaves the canvas 768 x 584.
void TestFrame::resized()
{
    auto area = getLocalBounds();
    auto topBar = area.removeFromTop(topBarHeight);
    const int buttonWidth = juce::jmax(1, topBar.getWidth() / topBarButtons.size());
    for (auto* button : topBarButtons)
        button->setBounds(topBar.removeFromLeft(buttonWidth).reduced(2));

    presetStrip.setBounds(area.removeFromBottom(presetStripHeight));
    auto effectArea = area.removeFromRight(effectPanelWidth);
    effectControlComponent.setBounds(effectArea);
    // The panel's bounds are set before this cut, so it keeps its full height and the tab strip
    // covers its top 40 pixels. The dialog host covers the top of the canvas in the same way.
    toolTabStrip.setBounds(effectArea.removeFromTop(40));
    canvas.setBounds(area);
    dialogHost.setBounds(area.removeFromTop(40));
}


//==============================================================================
TestMainWindow::TestMainWindow(TestFrame& frame)
    : juce::DocumentWindow("Tessaryn Art", juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar(true);
    setLookAndFeel(&testWindowLook());
    setMenuBar(&frame.getCommands());
    // The frame stays the caller's property and has to outlive this window; the window takes its
    // size from it.
    setContentNonOwned(&frame, true);
    setTopLeftPosition(40, 40);
    setVisible(true);
}

TestMainWindow::~TestMainWindow()
{
    // The menu model and the content belong to the frame and the look is shared, so the window
    // drops its pointers to them without deleting anything.
    setMenuBar(nullptr);
    clearContentComponent();
    setLookAndFeel(nullptr);
}
