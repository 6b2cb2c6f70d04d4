/*
 * Runs the preset strip inside a complete frame and checks the buttons, highlight, saved presets
 * and cached previews it ends up with. MainRoadFrame builds the interface and waits for renders,
 * while the free helpers read a preset's parameters, compare pictures and find a button by name.
 * Each test declares its TemporaryHome before the frame, so the home outlives the frame. Clicks
 * and saves take effect later through the message loop, so the tests wait for a condition before
 * checking their results.
 */
#include "PhotoTestSupport.h"

#include "app/PresetContainerFile.h"
#include "core/SxImageFormatRegistry.h"
#include "layers/effect/TessarynEffect.h"
#include "ui/kit/ColorComponent.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetImageListButton.h"
#include "ui/panels/PresetManager.h"

#include <gtest/gtest.h>

#include <vector>

// The preset strip on the product frame, from a first start through picking
// a built-in style, saving one's own and opening the next photo.

namespace
{
    // The product frame with its whole interface, over a small preview box.
    class MainRoadFrame : public phototest::PhotoFrame
    {
    public:
        MainRoadFrame() : phototest::PhotoFrame(64)
        {
            buildUserInterface();
            setSize(1280, 800);
        }

        // Finishes a render still under way before the base class is torn down, which also covers
        // a test that leaves early through a failed ASSERT.
        ~MainRoadFrame() override { photoWorkflow.finishRunningRender(); }

        // A photo that fails to open returns false at once, without waiting for a render.
        bool openAndRender(const juce::File& photo)
        {
            return openImageFile(photo, false) && waitForRender();
        }

        bool waitForRender()
        {
            return phototest::runUntil([this] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! isPreviewRendering(); },
                                       20000);
        }

        // Null without a layer stack, or when the first effect layer is of another type. Looked up
        // afresh on each call, so no test holds the pointer across the opening of a photo.
        TessarynEffect* effect() const
        {
            return getLayerStack() != nullptr ? dynamic_cast<TessarynEffect*>(getLayerStack()->firstEffectLayer())
                                              : nullptr;
        }
    };

    // The order matters: the first test reads contrast as element 9, counting from 0. Integer and
    // enum-like values are widened to double so that one vector comparison covers everything.
    std::vector<double> effectParameters(const TessarynEffect& e)
    {
        return { e.preSharpen, (double) e.preSharpenSize, e.colorizeEdges, e.strokeLength, e.sharpen, e.brightenLight,
                 e.smoothing, e.postSharpen, e.saturation, e.contrast, (double) e.strokeStyle };
    }

    // The parameters a fresh effect takes from the preset file.
    std::vector<double> parametersIn(const juce::File& preset)
    {
        // If the file yields no settings, the result is the defaults of a new effect, not an
        // error.
        SxPropertySet set;
        juce::String text;
        TessarynEffect fresh;
        if (readContainerSettings(preset, set, text) == ContainerContents::settings)
            fresh.loadSettings(set, false);
        return effectParameters(fresh);
    }

    juce::Image decode(const juce::File& file) { return SxImageFormatRegistry::getInstance().loadFrom(file); }

    bool samePixels(const juce::Image& a, const juce::Image& b)
    {
        // An invalid picture never matches, not even another invalid one, so two failed decodes
        // can't pass as equal.
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;
        // Samples every seventh pixel in both directions: an 80 x 60 picture is compared at 12 x 9
        // = 108 points.
        for (int y = 0; y < a.getHeight(); y += 7)
            for (int x = 0; x < a.getWidth(); x += 7)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }

    // Null when no preset has that name. The pointer is good only until the strip rebuilds its
    // buttons, so look it up again after a reload.
    PresetImageListButton* buttonNamed(PresetImageList& list, const juce::String& presetName)
    {
        for (auto* button : list.getButtons())
            if (button->presetFile.getFileNameWithoutExtension() == presetName)
                return button;
        return nullptr;
    }
}

TEST(PresetStripMainRoadTest, BuiltInsPickAStyleSaveOneAndOpenTheNextPhoto)
{
    TemporaryHome home;
    const auto photos = home.getHome().getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    const auto firstPhoto = photos.getChildFile("first.jpg"), secondPhoto = photos.getChildFile("second.jpg");
    ASSERT_TRUE(phototest::writeJpeg(firstPhoto, 80, 60));
    ASSERT_TRUE(phototest::writeJpeg(secondPhoto, 60, 80));

    MainRoadFrame frame;
    auto* strip = frame.getPresets().getPresetManager();
    ASSERT_NE(strip, nullptr);
    auto* list = strip->getPresetImageList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(frame.openAndRender(firstPhoto));
    ASSERT_NE(frame.effect(), nullptr);

    // The 27 built-ins of the first start, each with the ".jpg" beside it
    // and labelled with its name.
    const auto folder = strip->getEffectPresetFolder();
    EXPECT_EQ(folder, list->getPresetFolder({}));
    ASSERT_EQ(list->getButtons().size(), 27);
    for (auto* button : list->getButtons())
    {
        const auto name = button->presetFile.getFileNameWithoutExtension();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(button->presetFile.getParentDirectory(), folder);
        ASSERT_NE(button->nameLabel, nullptr);
        EXPECT_EQ(button->nameLabel->getText(), name);
        const auto beside = folder.getChildFile(name + ".jpg");
        ASSERT_TRUE(beside.existsAsFile());
        EXPECT_TRUE(samePixels(button->getNormalImage(), decode(beside)));
    }

    // Picking "01 Tessaryn" gives the effect that file's parameters and
    // moves the highlight onto its thumbnail.
    auto* first = buttonNamed(*list, "01 Tessaryn");
    ASSERT_NE(first, nullptr);
    // Copied out of the button, because the file is needed again at the end, after the buttons
    // have been rebuilt.
    const auto firstPreset = first->presetFile;
    const auto expected = parametersIn(firstPreset);
    // Moves the contrast away from the file's value, say from 0.5 to 0.75. Otherwise the wait
    // below could succeed without the click having done anything.
    frame.effect()->contrast = (float) expected[9] + 0.25f;
    ASSERT_NE(effectParameters(*frame.effect()), expected);
    // triggerClick only posts the click, so its effect has to be waited for.
    first->triggerClick();
    ASSERT_TRUE(phototest::runUntil([&] { return effectParameters(*frame.effect()) == expected; }, 20000));
    ASSERT_TRUE(frame.waitForRender());
    auto* highlight = list->getHighlight();
    ASSERT_NE(highlight, nullptr);
    // The highlight has to be fully opaque before its state and place are checked.
    ASSERT_TRUE(phototest::runUntil([&] { return highlight->getAlpha() >= 1.0f; }, 20000));
    EXPECT_TRUE(list->isHighlightShown());
    EXPECT_EQ(highlight->getBounds(), first->getBounds());
    const auto drawn = highlight->createComponentSnapshot(highlight->getLocalBounds(), false, 1.0f);
    // Read at half height, away from the corners: the outermost column is white, and the column
    // two pixels in has the highlight colour.
    EXPECT_EQ(drawn.getPixelAt(0, highlight->getHeight() / 2), juce::Colours::white);
    EXPECT_EQ(drawn.getPixelAt(2, highlight->getHeight() / 2), juce::Colour(78, 191, 208));

    // A preset saved as "Mine" appears once the strip reloads, 400 ms later,
    // with the picture embedded in it.
    ASSERT_TRUE(frame.savePreset("Mine", PresetKind::effect));
    const auto mine = folder.getChildFile("Mine.pre");
    ASSERT_TRUE(mine.existsAsFile());
    // Must stay directly after the save: a wait in between could let the delayed reload run and
    // add the button.
    EXPECT_EQ(buttonNamed(*list, "Mine"), nullptr);
    ASSERT_TRUE(phototest::runUntil([&] { return buttonNamed(*list, "Mine") != nullptr; }, 20000));
    EXPECT_EQ(list->getButtons().size(), 28);
    const auto embedded = readContainerThumbnail(mine);
    ASSERT_TRUE(embedded.isValid());
    EXPECT_TRUE(samePixels(buttonNamed(*list, "Mine")->getNormalImage(), embedded));

    // A rendered preview of "Mine", kept and listed by the frame; saving it
    // again forgets it.
    auto* rendered = new SxImageRgbaBytes(16, 16);
    frame.setPresetThumbnail(mine, rendered);
    EXPECT_EQ(frame.listRenderedPreviewFiles(), juce::Array<juce::File>({ mine }));
    ASSERT_TRUE(frame.savePreset("Mine", PresetKind::effect));
    EXPECT_TRUE(frame.listRenderedPreviewFiles().isEmpty());

    // Opening the next photo drops the rendered previews and leaves delete
    // mode.
    // (The strip has been rebuilt since: its buttons are new.)
    frame.setPresetThumbnail(firstPreset, new SxImageRgbaBytes(16, 16));
    // One and not two, since the second save has already dropped the preview of "Mine".
    ASSERT_EQ(list->getRenderedCacheSize(), 1);
    list->toggleDeleteMode();
    ASSERT_TRUE(list->isDeleteModeOn());
    ASSERT_TRUE(frame.openAndRender(secondPhoto));
    EXPECT_FALSE(list->isDeleteModeOn());
    EXPECT_EQ(list->getRenderedCacheSize(), 0);
    // With false, JUCE looks through all modal components and not just the foremost, so the list
    // must have left the modal state entirely.
    EXPECT_FALSE(list->isCurrentlyModal(false));
}

TEST(PresetStripMainRoadTest, RebuildingTheDefaultsBringsBackADeletedBuiltIn)
{
    TemporaryHome home;
    MainRoadFrame frame;
    auto* strip = frame.getPresets().getPresetManager();
    ASSERT_NE(strip, nullptr);
    auto* list = strip->getPresetImageList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getButtons().size(), 27);

    auto* first = buttonNamed(*list, "01 Tessaryn");
    ASSERT_NE(first, nullptr);
    const auto preset = first->presetFile;
    // Both the preset and the picture beside it go, so the rebuild starts with nothing left of
    // this built-in.
    ASSERT_TRUE(preset.deleteFile());
    ASSERT_TRUE(preset.withFileExtension("jpg").deleteFile());
    strip->refresh();
    // 27 - 1 = 26 shows that the deletion reached the strip, so the 27 below can only come from
    // the rebuild.
    ASSERT_EQ(list->getButtons().size(), 26);

    // Checked without a wait, so the rebuild has to update the list before it returns.
    frame.rebuildDefaultPresets();
    EXPECT_EQ(list->getButtons().size(), 27);
    EXPECT_NE(buttonNamed(*list, "01 Tessaryn"), nullptr);
}
