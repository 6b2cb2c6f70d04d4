/*
 * Drives saving, choosing, rebuilding and previewing of presets through the application frame,
 * with its real dialogs and alerts. PresetSaveLoadTest points the home and configuration folders
 * at a temporary place before a PresetFrame is built; the frame then works on real files there
 * while its undo, render and strip calls are merely counted. Clicks, delayed calls and animations
 * advance only while the message loop runs, so tests act, run the loop until a condition holds,
 * and then compare files, settings and counters. A check placed directly after a call therefore
 * shows what happened inside that call.
 */
#include "AppTestSupport.h"

#include "app/PresetContainerFile.h"
#include "app/RenderPresetImagePreviewsThread.h"
#include "app/StaticImageLayer.h"
#include "app/TessarynAppComponent.h"
#include "core/SxEmbeddedResources.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/LayerManager.h"
#include "layers/effect/PresetResourceV2.h"
#include "layers/effect/TessarynEffect.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxMainLookAndFeel.h"
#include "ui/kit/SxNamingDialog.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    void runLoopFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // Runs the loop until the condition holds or the time is up.
    bool runLoopUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // Tests the condition before waiting, so one that already holds returns at once. The 10 ms
        // slices keep messages flowing between the tests.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            runLoopFor(10);
        }
        return true;
    }

    // Looks at desktop windows, matching the component name, which an AlertWindow takes from its
    // title. Hidden alerts are passed over; null means none is showing.
    juce::AlertWindow* findAlert(const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                if (alert->getName() == title && alert->isVisible())
                    return alert;
        return nullptr;
    }

    // Clicks the alert's button with that text, as a user would.
    bool answerAlert(const juce::String& title, const juce::String& buttonText)
    {
        // Waits for the alert first, since many are raised by a delayed call. False means that it
        // did not appear, has no button with that text, or did not close.
        if (! runLoopUntil([&] { return findAlert(title) != nullptr; }))
            return false;
        auto* alert = findAlert(title);
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child))
                if (button->getButtonText() == buttonText)
                {
                    // triggerClick posts a message instead of acting on the spot, so the loop has
                    // to run before the alert can close.
                    button->triggerClick();
                    return runLoopUntil([&] { return findAlert(title) == nullptr; });
                }
        return false;
    }

    // The effect's eleven parameters, in field order.
    std::vector<double> parametersOf(const TessarynEffect& e)
    {
        // The casts are needed because a braced list refuses to narrow an integer to double, while
        // a float widens freely. As one vector, two states compare with a single ==.
        return { e.preSharpen, (double) e.preSharpenSize, e.colorizeEdges, e.strokeLength, e.sharpen, e.brightenLight,
                 e.smoothing, e.postSharpen, e.saturation, e.contrast, (double) e.strokeStyle };
    }

    // The product frame over a small photo, with the neighbours that later
    // work builds (the strip, the undo history, the render thread) recorded
    // instead of run, and the layers-mode and thumbnail hooks switchable.
    class PresetFrame : public TessarynAppComponent
    {
    public:
        PresetFrame()
        {
            setSize(1200, 800);
            initialise();
        }

        ~PresetFrame() override
        {
            // The order matters: the renderer has to stop before the layers, thumbnails and photo
            // go, and while this class's overrides can still be called. The base destructor would
            // be too late, as the members here are gone by then.
            presets.stopPresetThumbnailThread();
            if (layerStack != nullptr)
                layerStack->clearLayers(true, true);
            // The frame took over one reference with each thumbnail handed to it, and gives them
            // back here.
            for (auto& entry : thumbnails)
                entry.second->release();
            if (photo != nullptr)
                photo->release();
        }

        // Puts a photo into the stack: the base layer over it and a fresh
        // instance of the product effect above.
        TessarynEffect* openTestPhoto(int width = 96, int height = 64)
        {
            // Meant to be called once per frame, because the photo pointer is simply overwritten.
            photo = new SxImageRgbaBytes(width, height);
            // The masks keep each channel inside its own byte. With x = 37, red is 259, which
            // wraps to 3 instead of carrying into green.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    photo->setPixel(0xff | (uint32_t) ((x * 7) & 255) << 8 | (uint32_t) ((y * 5) & 255) << 16
                                        | (uint32_t) (((x + y) * 3) & 255) << 24,
                                    x, y);
            // The order fixes the indexes that later tests use: the base is layer 0, the effect
            // layer 1.
            auto* base = new StaticImageLayer();
            base->setImage(photo);
            base->layerCallback = this;
            layerStack->appendLayer(base);
            auto* effect = new TessarynEffect();
            effect->layerCallback = this;
            layerStack->appendLayer(effect);
            return effect;
        }

        // Looked up afresh on each call, since a preset that replaces the stack can leave an
        // earlier pointer dangling.
        TessarynEffect* effect() const { return dynamic_cast<TessarynEffect*>(layerStack->firstEffectLayer()); }
        // Pretends that a preview render is running, so a test can decide exactly when it ends.
        void setPreviewRendering(bool rendering) { photoWorkflow.previewRendering = rendering; }
        void enableTheControls() { frameLayout.controlsEnabled = true; }

        // An indicator object may exist without being on screen; having a parent is what counts as
        // shown.
        bool overlayShown() const
        {
            auto* overlay = getCanvas().getActivityIndicator();
            return overlay != nullptr && overlay->getParentComponent() != nullptr;
        }
        juce::String overlayTitle() const
        {
            auto* overlay = getCanvas().getActivityIndicator();
            return overlay != nullptr ? overlay->getTitleText() : juce::String();
        }

        // Hooks
        void setLayersMode(bool on) noexcept
        {
            profile.usesLayersPanel = on;
            profile.offersDefaultSettingsCommands = on;
        }
        void setRendersThumbnails(bool on) noexcept { profile.rendersPresetThumbnails = on; }
        // hasPhoto hides the photo without freeing it, so a test can take it away and bring it
        // back.
        SxImageRgbaBytes* getWorkingImage() override { return hasPhoto ? photo : nullptr; }

        // Recorded neighbours
        void pushUndoState() override { ++undoSnapshots; }
        void requestStackRender(bool, const SxRect*) override { ++renderRequests; }
        void refreshPresetStrip() override { ++stripRefreshes; }
        void forgetRenderedPreview(const juce::File& file) override { forgotten.add(file); }
        juce::Array<juce::File> listAllPresetFiles() override { return presetFiles; }
        juce::Array<juce::File> listRenderedPreviewFiles() override { return previewedFiles; }
        // Counts by file name, so that a preset previewed twice shows up, and keeps the image
        // until the frame is destroyed.
        void setPresetThumbnail(const juce::File& file, SxImageRgbaBytes* image) override
        {
            ++thumbnailHandOvers[file.getFileName()];
            thumbnails.push_back({ file, image });
        }

        // Notes which thread the save came in on, then runs the real one. getCurrentThread returns
        // null on a thread that JUCE did not start, such as the message thread here.
        bool savePreset(const juce::String& name, PresetKind kind) override
        {
            auto* thread = juce::Thread::getCurrentThread();
            saveThreads.add(thread != nullptr ? thread->getThreadName() : juce::String("message"));
            return TessarynAppComponent::savePreset(name, kind);
        }

        bool hasPhoto = true;
        SxImageRgbaBytes* photo = nullptr;
        int undoSnapshots = 0, renderRequests = 0, stripRefreshes = 0;
        juce::Array<juce::File> forgotten, presetFiles, previewedFiles;
        std::map<juce::String, int> thumbnailHandOvers;
        std::vector<std::pair<juce::File, SxImageRgbaBytes*>> thumbnails;
        juce::StringArray saveThreads;
    };

    class PresetSaveLoadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            home = juce::File::createTempFile("preset-home");
            ASSERT_TRUE(home.createDirectory());
            // Set before the test body builds its frame, so presets and settings land in the
            // temporary folder and not in the user's own.
            environment.set("HOME", home.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", home.getChildFile("cfg").getFullPathName().toStdString());
        }

        void TearDown() override
        {
            // The desktop is shared by the whole process, so an alert left open would be found by
            // the next test.
            while (auto* alert = findAnyAlert())
                alert->exitModalState(0);
            // Lets messages that closing posted be handled before the folder disappears.
            runLoopFor(20);
            home.deleteRecursively();
        }

        // Unlike findAlert this takes hidden alerts and any title, because it serves the clean-up.
        static juce::AlertWindow* findAnyAlert()
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                    return alert;
            return nullptr;
        }

        juce::File productFolder() const { return home.getChildFile("cfg").getChildFile("Tessaryn Art"); }
        juce::File presetFolder() const { return productFolder().getChildFile("EffectPresets").getChildFile("Tessaryn"); }

        // Types the name into the real dialog and presses Ok once it has dropped in.
        static void typeIntoDialog(SxNamingDialog* dialog, const juce::String& name)
        {
            // A failed assertion leaves this helper alone; the calling test carries on.
            ASSERT_NE(nullptr, dialog);
            runLoopUntil([&] { return ! dialog->getAnimator().isAnimating(dialog); });
            dialog->getNameBox()->setText(name);
            // The click is handled later: on return the name has not been acted on yet, so callers
            // have to run the loop.
            dialog->getOkButton()->triggerClick();
        }

        void saveThroughDialog(PresetFrame& frame, const juce::String& name)
        {
            frame.showSavePresetDialog();
            // The safe pointer turns null when the dialog is deleted, which is the sign that the
            // whole exchange is over.
            juce::Component::SafePointer<SxNamingDialog> dialog(frame.getPresets().getCurrentNamingDialog());
            typeIntoDialog(dialog, name);
            runLoopUntil([&] { return dialog == nullptr; });
        }

        // A file that cannot be read gives an empty block, not a failure.
        juce::MemoryBlock bytesOf(const juce::String& fileName) const
        {
            juce::MemoryBlock bytes;
            presetFolder().getChildFile(fileName).loadFileAsData(bytes);
            return bytes;
        }

        // A "VER2" preset of the effect's settings padded to exactly size bytes.
        juce::File writePaddedPreset(const juce::String& fileName, TessarynEffect& effect, size_t size)
        {
            // Measures the preset with one padding character, then swaps in size - base + 1 of
            // them, each adding one byte. With a base of 300 and a size of 2000 that is 1701
            // characters: 1700 more than before. The size must not be below the base.
            SxPropertySet set;
            effect.saveSettings(set, false);
            set.setString("padding", "x");
            const auto base = PresetResourceV2::write(set).getSize();
            set.setString("padding", juce::String::repeatedString("x", (int) (size - base + 1)));
            const auto bytes = PresetResourceV2::write(set);
            EXPECT_EQ(size, bytes.getSize());
            auto file = presetFolder().getChildFile(fileName);
            EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
            return file;
        }

        AppTestEnvironment environment;
        juce::File home;
    };
}

TEST_F(PresetSaveLoadTest, SavingWritesTheContainerAndReplacesTheOtherKindOnlyWhenAsked)
{
    PresetFrame frame;
    frame.openTestPhoto();
    // Leftovers of an earlier preset with the same name: a thumbnail and the layered kind, both of
    // which the save has to clear away.
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.jpg").replaceWithText("old thumbnail"));
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.prel").replaceWithText("old layers"));

    // Only as ".prel": the question comes first, and OK leaves the ".pre" alone.
    frame.showSavePresetDialog();
    typeIntoDialog(frame.getPresets().getCurrentNamingDialog(), "Sketch");
    ASSERT_TRUE(runLoopUntil([] { return findAlert("Replace Preset?") != nullptr; }));
    // Nothing may be written while the question is still open.
    EXPECT_FALSE(presetFolder().getChildFile("Sketch.pre").exists());
    ASSERT_TRUE(answerAlert("Replace Preset?", "OK"));

    const auto written = bytesOf("Sketch.pre");
    ASSERT_GT(written.getSize(), 16u);
    EXPECT_EQ(0, std::memcmp(written.getData(), "VER3", 4));
    EXPECT_FALSE(presetFolder().getChildFile("Sketch.prel").exists());
    EXPECT_FALSE(presetFolder().getChildFile("Sketch.jpg").exists());
    ASSERT_EQ(1, frame.forgotten.size());
    EXPECT_EQ(presetFolder().getChildFile("Sketch.pre"), frame.forgotten[0]);

    // The strip reloads 400 ms later.
    EXPECT_EQ(0, frame.stripRefreshes);
    EXPECT_TRUE(runLoopUntil([&] { return frame.stripRefreshes > 0; }, 30000));
    EXPECT_EQ(1, frame.stripRefreshes);

    // Again: Cancel keeps the file byte for byte, OK replaces it.
    frame.effect()->contrast = 0.875f;
    // Cancel has to come first: it is compared with the bytes of the first save, which OK then
    // overwrites.
    for (const auto* answer : { "Cancel", "OK" })
    {
        frame.showSavePresetDialog();
        typeIntoDialog(frame.getPresets().getCurrentNamingDialog(), "Sketch");
        ASSERT_TRUE(runLoopUntil([] { return findAlert("Replace Preset?") != nullptr; }));
        ASSERT_TRUE(answerAlert("Replace Preset?", answer));
        if (juce::String(answer) == "Cancel")
            EXPECT_EQ(written, bytesOf("Sketch.pre"));
        else
            EXPECT_NE(written, bytesOf("Sketch.pre"));
    }
    SxPropertySet set;
    juce::String text;
    ASSERT_EQ(ContainerContents::settings, readContainerSettings(presetFolder().getChildFile("Sketch.pre"), set, text));
    EXPECT_EQ(juce::String("0.875"), set.getValue("contrast"));
    // One match means that the thumbnail, the layered kind and any temporary file with that name
    // are gone.
    EXPECT_EQ(1, presetFolder().getNumberOfChildFiles(juce::File::findFiles, "Sketch*"));
}

TEST_F(PresetSaveLoadTest, TheReplaceQuestionIsDrawnInTheProgramsLook)
{
    PresetFrame frame;
    frame.openTestPhoto();
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.prel").replaceWithText("old layers"));
    frame.showSavePresetDialog();
    typeIntoDialog(frame.getPresets().getCurrentNamingDialog(), "Sketch");
    ASSERT_TRUE(runLoopUntil([] { return findAlert("Replace Preset?") != nullptr; }));
    auto* alert = findAlert("Replace Preset?");
    // Gives the alert time to be laid out and painted before the snapshot.
    runLoopFor(20);
    // At scale 1 a snapshot pixel has the same coordinates as the component, which the scan below
    // relies on.
    const auto pixels = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);

    // Ends up as the highest button's top edge, so the scan stops above the buttons and their
    // colours do not count.
    int buttonsTop = alert->getHeight();
    for (auto* child : alert->getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            buttonsTop = std::min(buttonsTop, child->getY());

    // The dialog panels' grey, and white text.
    EXPECT_EQ(pixels.getPixelAt(alert->getWidth() - 12, 6), juce::Colour(65, 65, 65));
    EXPECT_EQ(alert->findColour(juce::AlertWindow::textColourId), juce::Colour(250, 250, 250));

    // Everything coloured (the icon) stays in the column left of the text:
    // the text, the panel and its frame are all shades of grey.
    const int textLeft = 10 + SxMainLookAndFeel::alertIconColumn;
    // Measures how far the strongest and weakest channels lie apart. The panel's 65, 65, 65 gives
    // 0, while 200, 170, 160 would give 40 and count as tinted; up to 24 still passes for grey.
    auto tinted = [&](int x, int y)
    {
        const auto c = pixels.getPixelAt(x, y);
        return std::max({ c.getRed(), c.getGreen(), c.getBlue() }) - std::min({ c.getRed(), c.getGreen(), c.getBlue() })
               > 24;
    };
    int tintedInColumn = 0, tintedBesideIt = 0;
    for (int y = 0; y < buttonsTop; ++y)
        for (int x = 0; x < alert->getWidth(); ++x)
            if (tinted(x, y))
                ++(x < textLeft ? tintedInColumn : tintedBesideIt);
    // A minimum as well as the zero beside it: without this, an alert with no icon would pass.
    EXPECT_GT(tintedInColumn, 200) << "no icon drawn";
    EXPECT_EQ(tintedBesideIt, 0) << "the icon spills over the text";

    ASSERT_TRUE(answerAlert("Replace Preset?", "Cancel"));
}

TEST_F(PresetSaveLoadTest, EmptyNamesAndOlderDialogsWriteNothing)
{
    PresetFrame frame;
    frame.openTestPhoto();
    // Compared with a count taken beforehand, since the folder need not start out empty.
    const int before = presetFolder().getNumberOfChildFiles(juce::File::findFiles);

    frame.showSavePresetDialog();
    juce::Component::SafePointer<SxNamingDialog> older(frame.getPresets().getCurrentNamingDialog());
    // Opening a second dialog makes the first one outdated, even if it still exists.
    frame.showSavePresetDialog();
    auto* newer = frame.getPresets().getCurrentNamingDialog();
    ASSERT_NE(older.getComponent(), newer);

    // Two different refusals: a good name from a dialog that is no longer the current one, then an
    // empty name from the one that is.
    frame.getPresets().nameChosen("FromOlder", older);
    frame.getPresets().nameChosen("", newer);
    // Time for a delayed save to show itself, if one had been started by mistake.
    runLoopFor(100);
    EXPECT_EQ(before, presetFolder().getNumberOfChildFiles(juce::File::findFiles));

    // The layers dialog's name is never acted on here.
    frame.openSaveLayerPresetDialog();
    EXPECT_EQ(juce::String("PresetLayersSaveDialog"), frame.getPresets().getCurrentNamingDialog()->getName());
    frame.getPresets().nameChosen("Layers", frame.getPresets().getCurrentNamingDialog());
    EXPECT_FALSE(presetFolder().getChildFile("Layers.pre").exists());
}

TEST_F(PresetSaveLoadTest, RefusedNamesWriteNothingAnywhereAndOthersAreKept)
{
    PresetFrame frame;
    frame.openTestPhoto();
    // Counts through the whole home folder, because a refused name could otherwise write outside
    // the preset folder without being noticed.
    const auto everything = [this] { return home.findChildFiles(juce::File::findFiles, true).size(); };

    // Covers path separators of both kinds, leading dots and control characters. Each could move,
    // hide or garble the file that the name turns into.
    const char* refused[] = { "../../x", "a/b", "a\\b", ".hidden", "..", "x\x01y", "tab\tname" };
    for (const auto* name : refused)
    {
        SCOPED_TRACE(name);
        const auto files = everything();
        EXPECT_FALSE(frame.savePreset(juce::String::fromUTF8(name), PresetKind::effect));
        // Checked before the alert is answered, so the name must have been refused before anything
        // was written.
        EXPECT_EQ(files, everything());
        ASSERT_TRUE(answerAlert("Preset Not Saved", "OK"));
    }
    EXPECT_FALSE(home.getChildFile("x.pre").exists());
    // This is where "../../x" would lead: from EffectPresets/Tessaryn, two steps up is the product
    // folder.
    EXPECT_FALSE(productFolder().getChildFile("x.pre").exists());

    for (const auto& name : { juce::String("my-style_2"), juce::String("a b"), juce::String::fromUTF8(u8"Ärger") })
    {
        EXPECT_TRUE(frame.savePreset(name, PresetKind::effect)) << name;
        EXPECT_TRUE(presetFolder().getChildFile(name + ".pre").existsAsFile()) << name;
    }
    // A value that matches neither the effect nor the layer kind is refused without a file, even
    // though the name is fine.
    EXPECT_FALSE(frame.savePreset("Sketch", (PresetKind) 2));
    EXPECT_FALSE(presetFolder().getChildFile("Sketch.pre").exists());
}

TEST_F(PresetSaveLoadTest, AFailedWriteKeepsEveryOldFileAndTellsTheUser)
{
    PresetFrame frame;
    frame.openTestPhoto();
    // A folder with content at the target: not even root can replace it.
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.pre").createDirectory());
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.pre").getChildFile("inside").replaceWithText("keep"));
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.prel").replaceWithText("layers"));
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.jpg").replaceWithText("thumbnail"));

    // With the write failing, the steps that normally follow it must not run: the layered file and
    // the thumbnail keep their text, and no preview is forgotten.
    EXPECT_FALSE(frame.savePreset("Sketch", PresetKind::effect));
    ASSERT_TRUE(answerAlert("Preset Not Saved", "OK"));
    EXPECT_TRUE(presetFolder().getChildFile("Sketch.pre").getChildFile("inside").existsAsFile());
    EXPECT_EQ(juce::String("layers"), presetFolder().getChildFile("Sketch.prel").loadFileAsString());
    EXPECT_EQ(juce::String("thumbnail"), presetFolder().getChildFile("Sketch.jpg").loadFileAsString());
    EXPECT_TRUE(frame.forgotten.isEmpty());
}

TEST_F(PresetSaveLoadTest, ASavedPresetAppliesWithOneSnapshotAndOneRender)
{
    PresetFrame frame;
    auto* effect = frame.openTestPhoto();
    const auto chosen = parametersOf(*effect);
    saveThroughDialog(frame, "A");
    ASSERT_TRUE(presetFolder().getChildFile("A.pre").existsAsFile());

    effect->randomizeSettings();
    // Random settings might happen to repeat a value; flipping the style between 0 and 1
    // guarantees a difference to load back.
    effect->strokeStyle = 1 - effect->strokeStyle;
    ASSERT_NE(chosen, parametersOf(*effect));

    // The file is small, so it loads inside this call and the checks below need no message loop.
    frame.presetChosen(presetFolder().getChildFile("A.pre"));
    const auto loaded = parametersOf(*effect);
    ASSERT_EQ(chosen.size(), loaded.size());
    // Values pass through text on their way to the file and back, so they are compared with a
    // small tolerance.
    for (size_t i = 0; i < chosen.size(); ++i)
        EXPECT_NEAR(chosen[i], loaded[i], 1e-5) << "parameter " << i;
    EXPECT_EQ(1, frame.undoSnapshots);
    EXPECT_EQ(1, frame.renderRequests);
    EXPECT_TRUE(effect->isDirty());
    EXPECT_FALSE(frame.overlayShown());
}

TEST_F(PresetSaveLoadTest, LargePresetsLoadBehindTheOverlay)
{
    PresetFrame frame;
    auto* effect = frame.openTestPhoto();
    effect->contrast = 0.75f;
    // The two files sit one byte apart around the limit of 5120000, which itself counts as large.
    // Both hold a contrast of 0.75, so resetting it to 0.125 before each choice shows whether a
    // load took place.
    const auto small = writePaddedPreset("small.pre", *effect, 5119999);
    const auto large = writePaddedPreset("large.pre", *effect, 5120000);

    // Below the limit: inside the call, no overlay.
    effect->contrast = 0.125f;
    frame.presetChosen(small);
    EXPECT_FLOAT_EQ(0.75f, effect->contrast);
    EXPECT_EQ(1, frame.undoSnapshots);
    EXPECT_FALSE(frame.overlayShown());

    // At the limit: "Loading Preset" first, the load 100 ms later.
    effect->contrast = 0.125f;
    frame.presetChosen(large);
    // Still the old value: the overlay is up, but the file has not been applied yet.
    EXPECT_FLOAT_EQ(0.125f, effect->contrast);
    EXPECT_TRUE(frame.overlayShown());
    EXPECT_EQ(juce::String("Loading Preset"), frame.overlayTitle());
    ASSERT_TRUE(runLoopUntil([&] { return frame.undoSnapshots == 2; }, 30000));
    EXPECT_FLOAT_EQ(0.75f, effect->contrast);
    EXPECT_EQ(2, frame.renderRequests);
    // Taken down by hand, so that the next step's check for no overlay starts from a bare canvas.
    frame.hideActivityIndicator();

    // Suppressed once: no overlay, the flag is used up.
    frame.suppressNextBusyOverlay();
    frame.presetChosen(large);
    EXPECT_FALSE(frame.overlayShown());
    // The suppression serves one choice. The load itself still runs later, as the third snapshot
    // shows.
    EXPECT_FALSE(frame.isOverlaySuppressedOnce());
    ASSERT_TRUE(runLoopUntil([&] { return frame.undoSnapshots == 3; }, 30000));

    // A large file that has gone by the time it loads: the overlay goes too.
    const auto vanishing = writePaddedPreset("vanishing.pre", *effect, 5200000);
    frame.presetChosen(vanishing);
    EXPECT_TRUE(frame.overlayShown());
    // Falls between the choice and the delayed load, so the loader meets a file that was there a
    // moment ago.
    ASSERT_TRUE(vanishing.deleteFile());
    ASSERT_TRUE(runLoopUntil([&] { return ! frame.overlayShown(); }, 30000));
    // Still 3: a load that fails takes no undo snapshot and requests no render.
    EXPECT_EQ(3, frame.undoSnapshots);
    EXPECT_EQ(3, frame.renderRequests);
}

TEST_F(PresetSaveLoadTest, ChoicesWithoutAPhotoOrDuringARender)
{
    PresetFrame frame;
    auto* effect = frame.openTestPhoto();
    effect->smoothing = 0.5f;
    const auto first = writePaddedPreset("first.pre", *effect, 2000);
    effect->smoothing = 0.625f;
    const auto second = writePaddedPreset("second.pre", *effect, 2000);
    // Differs from both files, so the value alone tells which preset was applied, or that none
    // was.
    effect->smoothing = 0.125f;

    // Remembered, nothing loads.
    frame.hasPhoto = false;
    frame.presetChosen(first);
    runLoopFor(250);
    // The choice is kept as pending even though there is no photo to apply it to.
    EXPECT_EQ(first, frame.getPresets().getPendingPresetFile());
    EXPECT_FLOAT_EQ(0.125f, effect->smoothing);
    EXPECT_EQ(0, frame.undoSnapshots);
    frame.hasPhoto = true;

    // During a render the newest choice waits and applies once after it.
    frame.setPreviewRendering(true);
    frame.presetChosen(first);
    // Replaces the first choice rather than queuing behind it.
    frame.presetChosen(second);
    runLoopFor(300);
    EXPECT_FLOAT_EQ(0.125f, effect->smoothing);
    EXPECT_EQ(0, frame.undoSnapshots);
    frame.setPreviewRendering(false);
    ASSERT_TRUE(runLoopUntil([&] { return frame.undoSnapshots > 0; }, 30000));
    // More time after the first application, to show that the overtaken choice does not follow.
    // 0.625 is the value from the second file.
    runLoopFor(250);
    EXPECT_FLOAT_EQ(0.625f, effect->smoothing);
    EXPECT_EQ(1, frame.undoSnapshots);
    EXPECT_EQ(1, frame.renderRequests);
}

TEST_F(PresetSaveLoadTest, EmptyMissingAndTextFiles)
{
    PresetFrame frame;
    frame.openTestPhoto();
    // Neither a zero-length file nor a missing one may cost the user an undo step or a render.
    ASSERT_TRUE(presetFolder().getChildFile("empty.pre").replaceWithText({}));
    frame.presetChosen(presetFolder().getChildFile("empty.pre"));
    frame.presetChosen(presetFolder().getChildFile("missing.pre"));
    EXPECT_EQ(0, frame.undoSnapshots);
    EXPECT_EQ(0, frame.renderRequests);

    // Text that is no container and no XML goes to the effect's text form.
    ASSERT_TRUE(presetFolder().getChildFile("text.pre").replaceWithText("strokes: long\n"));
    // Cleared so that the flag found below must come from this preset.
    frame.effect()->setDirty(false);
    frame.presetChosen(presetFolder().getChildFile("text.pre"));
    EXPECT_TRUE(frame.effect()->isDirty());
    EXPECT_EQ(1, frame.undoSnapshots);
    EXPECT_EQ(1, frame.renderRequests);
}

TEST_F(PresetSaveLoadTest, RebuildingWritesEveryBuiltInAndLeavesOtherPresets)
{
    PresetFrame frame;
    // Done after the frame is built, so that whatever it sets up at start cannot undo these two
    // edits. The first carries a built-in name, the second does not.
    ASSERT_TRUE(presetFolder().getChildFile("01 Tessaryn.pre").replaceWithText("changed"));
    ASSERT_TRUE(presetFolder().getChildFile("Sketch.pre").replaceWithText("mine"));

    frame.rebuildDefaultPresets();
    int pairs = 0;
    for (int i = 0; i < productResourceTableSize; ++i)
    {
        // Goes by the embedded table, so each built-in is compared byte for byte, entries other
        // than ".pre" files included; those are just left out of the count.
        const auto& entry = productResourceTable[i];
        juce::MemoryBlock onDisk;
        ASSERT_TRUE(presetFolder().getChildFile(juce::String::fromUTF8(entry.name)).loadFileAsData(onDisk)) << entry.name;
        EXPECT_EQ(juce::MemoryBlock(entry.data, (size_t) entry.numBytes), onDisk) << entry.name;
        pairs += juce::String(entry.name).endsWith(".pre") ? 1 : 0;
    }
    EXPECT_EQ(27, pairs);
    EXPECT_EQ(juce::String("mine"), presetFolder().getChildFile("Sketch.pre").loadFileAsString());
    EXPECT_EQ(1, frame.stripRefreshes);
}

TEST_F(PresetSaveLoadTest, DefaultSettingsGoToTheDefaultsFileOnly)
{
    PresetFrame frame;
    auto* effect = frame.openTestPhoto();
    ASSERT_NE(nullptr, frame.getMainSettings());
    // Plants an older copy in the main settings, which defining defaults has to remove.
    frame.getMainSettings()->setValue("startupLayerSettings", "old copy");

    // Two rounds show that a second definition replaces the first: one entry remains, holding
    // 0.625.
    for (int round = 0; round < 2; ++round)
    {
        effect->contrast = round == 0 ? 0.375f : 0.625f;
        frame.defineCurrentSettingsAsDefaults();
        EXPECT_FALSE(frame.getMainSettings()->containsKey("startupLayerSettings"));
        // Answered in each round, so the second round cannot be satisfied by the first one's
        // notice.
        ASSERT_TRUE(answerAlert("Default Settings", "OK"));
    }

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    // A separate object reads the file from disk, so the check does not rest on what the frame
    // holds in memory.
    juce::PropertiesFile stored(frame.getSettings().getDefaultLayerSettingsFile(), options);
    EXPECT_EQ(1, stored.getAllProperties().size());
    const auto xml = stored.getXmlValue("startupLayerSettings");
    ASSERT_NE(nullptr, xml);
    SxPropertySet set;
    set.fromPlistXml(*xml);
    EXPECT_EQ(juce::String("0.625"), set.getValue("contrast"));

    juce::PropertiesFile main(frame.getSettings().getMainSettingsFile(), juce::PropertiesFile::Options());
    EXPECT_FALSE(main.containsKey("startupLayerSettings"));
}

TEST_F(PresetSaveLoadTest, DefaultSettingsNoticeComesTwoHundredMillisecondsLater)
{
    PresetFrame frame;
    frame.openTestPhoto();
    frame.defineCurrentSettingsAsDefaults();
    // Nothing may show before the loop has run, since the notice hangs on a timer.
    EXPECT_EQ(nullptr, findAlert("Default Settings"));
    ASSERT_TRUE(runLoopUntil([] { return findAlert("Default Settings") != nullptr; }, 30000));
    ASSERT_TRUE(answerAlert("Default Settings", "OK"));
}

TEST_F(PresetSaveLoadTest, LayersModeAppendsReplacesAndRefusesTooManyLayers)
{
    PresetFrame frame;
    frame.setLayersMode(true);
    frame.openTestPhoto();
    auto* stack = frame.getLayerStack();

    // A save in layers mode runs on the activity window's worker.
    frame.showSavePresetDialog();
    typeIntoDialog(frame.getPresets().getCurrentNamingDialog(), "Stack");
    ASSERT_TRUE(runLoopUntil([&] { return presetFolder().getChildFile("Stack.pre").existsAsFile(); }));
    runLoopFor(50);
    // Read before the direct savePreset call further down, which adds a second entry from the
    // message thread.
    ASSERT_EQ(1, frame.saveThreads.size());
    EXPECT_EQ(juce::String("Activity Window"), frame.saveThreads[0]);

    // A layer preset of the one effect layer, appended.
    stack->selectLayer(stack->getLayer(1), true);
    ASSERT_TRUE(frame.savePreset("One", PresetKind::layer));
    ASSERT_TRUE(presetFolder().getChildFile("One.prel").existsAsFile());
    frame.presetChosen(presetFolder().getChildFile("One.prel"));
    ASSERT_TRUE(runLoopUntil([&] { return frame.undoSnapshots > 0; }, 30000));
    // The base and the effect from openTestPhoto, plus the one appended layer.
    EXPECT_EQ(3, stack->getNumLayers());

    // Past the limit of 10 layers above the base: refused, stack unchanged.
    while (stack->getNumLayers() < 11)
        stack->appendLayer(new TessarynEffect());
    // Taken after the successful append, so an equal count later proves that the refused preset
    // left no undo step.
    const int snapshots = frame.undoSnapshots;
    frame.presetChosen(presetFolder().getChildFile("One.prel"));
    ASSERT_TRUE(runLoopUntil(
        [&] {
            for (auto* child : frame.getChildren())
                if (child->getName() == "ExceededLayers")
                    return true;
            return false;
        },
        30000));
    EXPECT_EQ(11, stack->getNumLayers());
    EXPECT_EQ(snapshots, frame.undoSnapshots);
    EXPECT_FALSE(frame.overlayShown());

    // Answered, the alert slides out and deletes itself.
    const auto findExceeded = [&frame]() -> SxAlertComponent* {
        for (auto* child : frame.getChildren())
            if (child->getName() == "ExceededLayers")
                return dynamic_cast<SxAlertComponent*>(child);
        return nullptr;
    };
    ASSERT_NE(nullptr, findExceeded());
    runLoopUntil([&] { return ! findExceeded()->getAnimator().isAnimating(findExceeded()); }, 30000);
    findExceeded()->getOkButton()->triggerClick();
    EXPECT_TRUE(runLoopUntil([&] { return findExceeded() == nullptr; }, 30000));
    runLoopFor(800);

    // Any other preset replaces the stack.
    frame.presetChosen(presetFolder().getChildFile("Stack.pre"));
    ASSERT_TRUE(runLoopUntil([&] { return frame.undoSnapshots > snapshots; }, 30000));
    // From 11 layers down to the two that were saved: here a ".pre" replaces the stack, where the
    // ".prel" added to it.
    EXPECT_EQ(2, stack->getNumLayers());
}

TEST_F(PresetSaveLoadTest, ThumbnailRendererPreviewsEachUncachedPresetOnce)
{
    PresetFrame frame;
    frame.setRendersThumbnails(true);
    frame.openTestPhoto(120, 80);
    frame.enableTheControls();

    SxPropertySet settings;
    frame.effect()->saveSettings(settings, false);
    for (const auto* name : { "a.pre", "b.pre", "cached.pre" })
        ASSERT_TRUE(writeContainerFile(presetFolder().getChildFile(name), settings, nullptr));
    ASSERT_TRUE(presetFolder().getChildFile("layers.prel").replaceWithText("x"));
    // The list mixes presets to preview with two to leave out: the layered kind, and one that
    // already counts as previewed.
    for (const auto* name : { "a.pre", "layers.prel", "b.pre", "cached.pre" })
        frame.presetFiles.add(presetFolder().getChildFile(name));
    frame.previewedFiles.add(presetFolder().getChildFile("cached.pre"));

    // The save holds the renderer back for two seconds, measured from here
    // (before the save) so that a stalled loop cannot make it look early.
    const auto saveStarted = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(frame.savePreset("c", PresetKind::effect));
    // The recorded list does not follow the folder, so the new preset is entered by hand, before
    // the held-back renderer starts.
    frame.presetFiles.add(presetFolder().getChildFile("c.pre"));
    EXPECT_EQ(nullptr, frame.getPresets().getPresetThumbnailThread());
    runLoopFor(1500);
    // A stalled loop may take longer than the 1500 ms asked for. The renderer is only required to
    // be absent while clearly less than its two seconds have passed, with 50 ms to spare.
    if (juce::Time::getMillisecondCounter() - saveStarted < 1950)
    {
        EXPECT_EQ(nullptr, frame.getPresets().getPresetThumbnailThread());
    }
    // Each preview is a full effect render: seconds apiece on a loaded machine.
    ASSERT_TRUE(runLoopUntil([&] { return frame.thumbnails.size() >= 3; }, 180000));
    // Waits a little past the third preview, so that a surplus fourth would be caught by the exact
    // count.
    runLoopFor(200);

    EXPECT_EQ(3u, frame.thumbnails.size());
    for (const auto* name : { "a.pre", "b.pre", "c.pre" })
        EXPECT_EQ(1, frame.thumbnailHandOvers[name]) << name;
    // Indexing the map creates a zero for a name that was not handed over, so absence reads as 0.
    EXPECT_EQ(0, frame.thumbnailHandOvers["cached.pre"]);
    EXPECT_EQ(0, frame.thumbnailHandOvers["layers.prel"]);
    for (const auto& entry : frame.thumbnails)
    {
        // The longer side is brought to 300, enlarging where needed: a 120 x 80 photo grows 2.5
        // times, to 300 x 200.
        EXPECT_EQ(300, juce::jmax(entry.second->width, entry.second->height));
    }

    // A write stops the renderer first.
    frame.getPresets().getCalls().presetThumbnails.start(1);
    // The result is ignored on purpose. If no renderer shows up within two seconds, the checks
    // after the save still hold.
    runLoopUntil([&] { return frame.getPresets().getPresetThumbnailThread() != nullptr; }, 2000);
    ASSERT_TRUE(frame.savePreset("d", PresetKind::effect));
    EXPECT_EQ(nullptr, frame.getPresets().getPresetThumbnailThread());
    frame.defineCurrentSettingsAsDefaults();
    EXPECT_EQ(nullptr, frame.getPresets().getPresetThumbnailThread());
}

TEST_F(PresetSaveLoadTest, RandomArchivePresetDoesNothingWithoutGroups)
{
    PresetFrame frame;
    frame.openTestPhoto();
    // The fresh home folder holds no archive groups to pick from, so the pending choice has to
    // stay as it was, without an undo step or a render.
    const auto before = frame.getPresets().getPendingPresetFile();
    frame.pickRandomArchivePreset();
    EXPECT_EQ(before, frame.getPresets().getPendingPresetFile());
    EXPECT_EQ(0, frame.undoSnapshots);
    EXPECT_EQ(0, frame.renderRequests);
}
