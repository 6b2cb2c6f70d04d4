#include "GenericAppComponent.h"
#include "FrameNews.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "GenericAppDocument.h"
#include "GenericApplication.h"

#include "StartupReport.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageStorage.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "online/SxAdvertisementClass.h"
#include "platform/DesktopOpener.h"
#include "platform/KnownFolders.h"
#include "tools/SxBrushToolMaker.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxMainLookAndFeel.h"
#include "ui/kit/SxMainMenuButton.h"
#include "ui/panels/LayerPanelFrame.h"
#include "ui/panels/PresetManager.h"

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    std::atomic<GenericAppComponent*> theFrame { nullptr };

}

GenericAppComponent* getGenericAppComponent() noexcept { return theFrame.load(); }

bool openWebAddressInBrowser(const juce::String& address)
{
    const auto text = address.trim();
    if (text.isEmpty() || text.length() > 4096 || text.containsAnyOf(" \t\r\n\"'<>\\`"))
        return false;
    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return false;

    const juce::URL url(text);
    const auto scheme = url.getScheme().toLowerCase();
    if ((scheme != "http" && scheme != "https") || url.getDomain().isEmpty()
        || ! text.startsWithIgnoreCase(scheme + "://"))
        return false;
    // The framework's launcher hands the address to a shell.
    return DesktopOpener::open(text);
}

GenericAppComponent::GenericAppComponent()
{
    theFrame.store(this);
    registerFrame(this);
    registerLayerFrame(this);
    registerLayerBrushMaker(&sxBrushToolMaker());
    setProductNameSource([this] { return getProductName(); });

    addKeyListener(frameCommands.getManager().getKeyMappings());
    frameCommands.registerCommands();

    mainLook = &getSharedMainLookAndFeel();
    setLookAndFeel(mainLook);
    juce::LookAndFeel::setDefaultLookAndFeel(mainLook);

    addMouseListener(this, true);
}

GenericAppComponent::~GenericAppComponent()
{
    // A frame deleted without prepareForShutdown still leaves no render
    // running on its stack.
    photoWorkflow.discardRunningRender();
    hideActivityIndicator();
    // Its thread and call-out go while the frame is whole.
    noticesHolder.reset();
    // An alert owns itself until it is dismissed: one still showing goes with the frame.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* child = getChildComponent(i); dynamic_cast<SxAlertComponent*>(child) != nullptr
                                                || dynamic_cast<SxPluginAlertComponent*>(child) != nullptr)
            delete child;
    removeMouseListener(this);
    removeKeyListener(frameCommands.getManager().getKeyMappings());

    // The stack first: it may still hold the registered effect prototypes,
    // which it lets go of instead of deleting.
    layerStack.reset();
    if (canvas != nullptr)
        removeChildComponent(canvas);
    ownedCanvas.reset();
    news.reset();
    if (newsButton != nullptr)
        removeChildComponent(newsButton);
    ownedNewsButton.reset();
    newsButton = nullptr;

    if (mainSettings != nullptr)
        mainSettings->saveIfNeeded();
    if (defaultLayerSettings != nullptr)
        defaultLayerSettings->saveIfNeeded();

    setLookAndFeel(nullptr);
    unregisterLayerFrame(this);
    unregisterFrame(this);
    GenericAppComponent* expected = this;
    if (theFrame.compare_exchange_strong(expected, nullptr))
        setProductNameSource(nullptr);
}

// --- Frame hooks ---

void GenericAppComponent::prepareForShutdown()
{
    // No completion message of a preview render may reach a deleted frame.
    photoWorkflow.discardRunningRender();
    // The preset-thumbnail worker stops before the stack it renders goes.
    presets.stopPresetThumbnailThread();
    // Settings are written now, while the frame still exists.
    if (mainSettings != nullptr)
        mainSettings->saveIfNeeded();
    if (defaultLayerSettings != nullptr)
        defaultLayerSettings->saveIfNeeded();
}

juce::String GenericAppComponent::getArchiveName() const { return getProductName(); }

SxPropertySet GenericAppComponent::loadPropertySetFile(const juce::File& file)
{
    SxPropertySet set;
    if (auto document = juce::XmlDocument::parse(file))
        set.fromPlistXml(*document);
    return set;
}

juce::StringArray GenericAppComponent::loadTextFileLines(const juce::File& file)
{
    if (! file.existsAsFile() || juce::XmlDocument::parse(file) != nullptr)
        return {};

    const auto text = file.loadFileAsString();
    if (text.isEmpty())
        return {};
    return juce::StringArray::fromLines(text);
}

int GenericAppComponent::randomEffectIndex()
{
    if (! juce::isPositiveAndBelow(currentGroup, effectGroups.size()))
        return 0;
    const int count = effectGroups[currentGroup]->effects.size();
    if (count <= 1)
        return 0;
    juce::Random random;
    return random.nextInt(count);
}

void GenericAppComponent::randomStyle()
{
    if (usesLayersPanel())
    {
        pickRandomArchivePreset();
        return;
    }

    switchEffect(randomEffectIndex(), false);
    if (layerStack != nullptr)
    {
        layerStack->randomizeAll();
        layerStack->markAllDirty();
    }
    requestRender();
    pushUndoState();
    presets.getCalls().presetThumbnails.start(2000);
}


void GenericAppComponent::initialise()
{
    if (detectsHost())
        handOff.detectHost();

    mainSettings = openSettingsFile(getMainSettingsFile(), true);
    if (mainSettings != nullptr)
    {
        useImageLocation = mainSettings->getBoolValue("useImageLocation", true);
        storedVersion = mainSettings->getIntValue("lastVersionNumber", 0);
    }
    currentVersion = programVersionNumber;
    if (mainSettings != nullptr)
        mainSettings->setValue("lastVersionNumber", currentVersion);

    defaultLayerSettings = openSettingsFile(getDefaultLayerSettingsFile(), false);

    layerStack = std::make_unique<LayerManager>();
    layerStack->setCallback(this);

    createEffects();
    createCanvas();
    colourHistory.loadColours();

    if (getDataResetVersion() != -1 && storedVersion < getDataResetVersion())
        clearApplicationData();

    if (usesLayersPanel())
    {
        const int reinstall = getPresetReinstallVersion();
        installDefaultLayerPresets(reinstall != -1 && storedVersion < reinstall && storedVersion < currentVersion);
    }
    else
        presets.installBuiltInPresetsWhereMissing();

    buildHandOffPaths();
    readHandOffHeader();
}

void GenericAppComponent::applicationNotified() {}
void GenericAppComponent::applicationResumed() {}


void GenericAppComponent::postInitialise()
{
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this && window->isOnDesktop())
        window->toFront(true);

    ready = true;
    reportStartupMark("ready");
    presets.restorePresetStripState();

    if (batchRequested)
    {
        runRandomRender();
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->setApplicationReturnValue(photoWorkflow.batchFailed ? 1 : 0);
        quitRunningApplication();
        return;
    }

    handOff.startAfterInitialise();
}


bool GenericAppComponent::requestQuit()
{
    quitRequested = true;
    if (! isHost(HostKind::anyHost))
    {
        deleteRawFile("origBeforeEdit.tmp");
        return true;
    }

    quitRequested = false;
    return handOff.askQuitOrApply();
}

void GenericAppComponent::createEffects() {}
void GenericAppComponent::installDefaultLayerPresets(bool) {}
void GenericAppComponent::beforeSave() {}
bool GenericAppComponent::isReady() const { return ready; }
bool GenericAppComponent::usesLayersPanelForTools() const { return usesLayersPanel(); }

bool GenericAppComponent::consumeFirstRenderFlag()
{
    if (! suppressOverlayOnce)
        return true;
    suppressOverlayOnce = false;
    return false;
}

void GenericAppComponent::requestRender() { requestStackRender(true, nullptr); }
int GenericAppComponent::getLargestImageSide() const { return maxTextureSize > 0 ? 2 * maxTextureSize : 0; }

void GenericAppComponent::resetEffect()
{
    switchEffect(0, false);
    requestRender();
}

void GenericAppComponent::startNoticesCheck()
{
    if (noticesHolder != nullptr)
        noticesHolder->startNotices();
}
void GenericAppComponent::startNews()
{
    if (news != nullptr)
        news->start();
}

void GenericAppComponent::quitApplication()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void GenericAppComponent::setupTooltips() {}

void GenericAppComponent::openProductInfoPage() {}
void GenericAppComponent::showProductTips() {}
void GenericAppComponent::showSecondProductTips() {}


// --- Operations the widget kit uses ---
juce::Component* GenericAppComponent::getCanvasComponent() { return canvas; }

juce::Component* GenericAppComponent::getEffectControlComponent()
{
    for (auto* child : getChildren())
        if (child->getName() == "effectControlComponent")
            return child;
    return nullptr;
}

juce::Component* GenericAppComponent::getDialogHostComponent() { return this; }

SxSettingsFile* GenericAppComponent::getMainSettings() { return mainSettings.get(); }

// --- Callback operations ---

void GenericAppComponent::stackChanged(bool showBusy, const SxRect* region)
{
    if (! supportsManualRedraw() || mainSettings == nullptr || ! mainSettings->getBoolValue("manualRedraw", false))
        requestStackRender(showBusy, region);
}


void GenericAppComponent::buttonClicked(juce::Button* button) { controlChanged(button); }

void GenericAppComponent::segmentChanged(int, SegmentController*) {}

void GenericAppComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(120, 120, 120)); }

bool GenericAppComponent::openNoticePage(const juce::String& address) { return openWebAddressInBrowser(address); }

bool GenericAppComponent::openNewsPage(const juce::String& address) { return openWebAddressInBrowser(address); }

void GenericAppComponent::newsCountChanged(int total, int unread)
{
    if (newsButton == nullptr)
        return;
    newsButton->setVisible(total != 0);
    newsButton->setCount(unread);
}

void GenericAppComponent::showActivityIndicator(const juce::String& text, bool spin, bool show)
{
    if (activityOverlay == nullptr)
        activityOverlay = std::make_unique<SxActivityContainer>();
    if (! show)
        return;

    if (canvas != nullptr)
    {
        if (activityOverlay->getParentComponent() != canvas)
            canvas->addAndMakeVisible(activityOverlay.get());
        activityOverlay->toFront(false);
        activityOverlay->setCentrePosition(canvas->getLocalBounds().getCentre());
    }
    activityOverlay->setTitleText(text);
    activityOverlay->showSpinner();
    if (spin)
    {
        activityOverlay->setSpinnerStyle(0);
        activityOverlay->startSpinner();
    }
    else
        activityOverlay->setSpinnerStyle(1);
}

void GenericAppComponent::hideActivityIndicator()
{
    if (activityOverlay == nullptr)
        return;
    activityOverlay->stopSpinner();
    if (auto* parent = activityOverlay->getParentComponent())
        parent->removeChildComponent(activityOverlay.get());
    activityOverlay.reset();
}

// --- Start-up state ---

juce::File GenericAppComponent::getMainSettingsFile() const
{
    const auto name = getProductName();
    if (! isPlainFileName(name))
        return {};
    return KnownFolders::applicationData().getChildFile(name).getChildFile(name + ".plist");
}

juce::File GenericAppComponent::getDefaultLayerSettingsFile() const
{
    const auto name = getProductName();
    if (! isPlainFileName(name))
        return {};
    return KnownFolders::applicationData().getChildFile(name).getChildFile(name + "_DefaultLayerSettings.plist");
}

std::unique_ptr<SxSettingsFile> GenericAppComponent::openSettingsFile(const juce::File& file, bool asXml) const
{
    if (file == juce::File())
        return nullptr;

    // Explicit paths: the framework's own Linux default ignores
    // XDG_CONFIG_HOME. A missing, empty or corrupt file reads as empty.
    juce::PropertiesFile::Options options;
    options.applicationName = file.getFileNameWithoutExtension();
    options.filenameSuffix = "plist";
    options.folderName = getProductName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = asXml ? juce::PropertiesFile::storeAsXML : juce::PropertiesFile::storeAsBinary;
    return std::make_unique<SxSettingsFile>(file, options);
}

void GenericAppComponent::requestBatch(const juce::String& inputPath, const juce::String& outputPath)
{
    batchRequested = true;
    batchInputPath = inputPath;
    batchOutputPath = outputPath;
}

void GenericAppComponent::createCanvas()
{
    if (canvas != nullptr)
        return;

    ownedCanvas = std::make_unique<GenericAppDocument>();
    ownedCanvas->setComponentID("canvas");
    canvas = ownedCanvas.get();
    addAndMakeVisible(canvas);
    setBoundsFromExpression(canvas, "30, 34, left+parent.width - 300, top+parent.height - 150");
}
