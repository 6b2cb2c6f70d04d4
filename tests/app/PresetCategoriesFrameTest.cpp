#include "FrameLayoutTestSupport.h"

#include "app/PresetContainerFile.h"
#include "core/SxApplicationFolder.h"
#include "core/SxResourceArchive.h"
#include "resources/archive/SxArchiveWriter.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManagerCategory.h"

#include <gtest/gtest.h>

namespace
{
    // The product frame as a product that browses its presets by category
    // would set it up.
    class CategoriesFrame : public frametest::LayoutFrame
    {
    public:
        CategoriesFrame(bool categories, bool projects)
        {
            profile.usesPresetCategories = categories;
            profile.showsProjectsCategory = projects;
        }

        void setArchivePresetGroups(const juce::StringArray& groups) { profile.archivePresetGroups = groups; }
    };

    class PresetCategoriesFrameTest : public ::testing::Test
    {
    protected:
        void makeFrame(bool categories, bool projects)
        {
            frame.reset();
            frame = std::make_unique<CategoriesFrame>(categories, projects);
        }

        juce::File category(const juce::String& name) const
        {
            return getApplicationFolder().getChildFile("EffectPresets").getChildFile(name);
        }

        PresetManagerCategory* categoryStrip() const
        {
            return dynamic_cast<PresetManagerCategory*>(frame->getPresetManager());
        }

        TemporaryHome home;
        std::unique_ptr<CategoriesFrame> frame;
    };
}

TEST_F(PresetCategoriesFrameTest, TheHooksChooseTheStripAndItsProjectsTab)
{
    struct Case
    {
        bool categories, projects;
        bool categoryStrip;
        juce::StringArray tabs;
    };
    // The product effect's own preset folder is a category as well.
    const Case cases[] = {
        { false, false, false, { "Tessaryn" } },
        { false, true, false, { "Tessaryn" } },
        { true, false, true, { "Tessaryn", "a" } },
        { true, true, true, { "Projects", "Tessaryn", "a" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String((int) c.categories) + juce::String((int) c.projects));
        makeFrame(c.categories, c.projects);
        ASSERT_TRUE(category("a").createDirectory());
        frame->buildInterface();

        auto* strip = frame->getPresetManager();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getComponentID(), "presetControlComponent");
        EXPECT_EQ(categoryStrip() != nullptr, c.categoryStrip);
        if (auto* categories = categoryStrip())
        {
            EXPECT_EQ(categories->areProjectsEnabled(), c.projects);
        }
        ASSERT_NE(strip->getTabRow(), nullptr);
        EXPECT_EQ(strip->getTabRow()->getCaptions(), c.tabs);
        frame.reset();
        category("Projects").deleteRecursively();
    }
}

TEST_F(PresetCategoriesFrameTest, PresetsAreSavedIntoTheCategoryShown)
{
    makeFrame(true, true);
    ASSERT_TRUE(category("a").createDirectory());
    ASSERT_TRUE(category("b").createDirectory());
    frame->buildInterface();
    auto folder = home.getHome().getChildFile("photos");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(frame->openTestPhoto(folder));

    auto* strip = categoryStrip();
    ASSERT_NE(strip, nullptr);
    strip->selectCategoryByName("b");
    ASSERT_TRUE(frame->savePreset("Mine", 0));
    EXPECT_TRUE(category("b").getChildFile("Mine.pre").existsAsFile());
    EXPECT_FALSE(category("a").getChildFile("Mine.pre").exists());
    EXPECT_FALSE(category("Projects").getChildFile("Mine.pre").exists());
    // The strip shows it.
    ASSERT_TRUE(phototest::runUntil([&] { return strip->getPresetImageList()->getButtons().size() == 1; }, 20000));
}

TEST_F(PresetCategoriesFrameTest, RandomArchivePresetShowsTheCategoryItCameFrom)
{
    makeFrame(true, false);
    ASSERT_TRUE(category("a").createDirectory());
    ASSERT_TRUE(category("b").createDirectory());
    frame->buildInterface();
    auto folder = home.getHome().getChildFile("photos");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(frame->openTestPhoto(folder));
    auto* strip = categoryStrip();
    ASSERT_NE(strip, nullptr);
    strip->selectCategoryByName("a");
    const int tabOfB = strip->getTabRow()->getCaptions().indexOf("b");
    ASSERT_GT(tabOfB, strip->getTabRow()->getSelectedIndex());

    // An archive whose one group, "b", holds one preset of the current look.
    ASSERT_TRUE(frame->savePreset("Look", 0));
    juce::MemoryBlock preset;
    ASSERT_TRUE(category("a").getChildFile("Look.pre").loadFileAsData(preset));
    SxArchiveGroupSource group;
    group.name = "b";
    auto* bytes = static_cast<const uint8_t*>(preset.getData());
    group.items.push_back({ "presets\\Look.pre", { bytes, bytes + preset.getSize() } });
    const auto archive = home.getHome().getChildFile("presets.bin");
    ASSERT_TRUE(SxArchiveWriter::writeFile(archive.getFullPathName().toStdString(), SxArchiveWriter::build({ group })));
    loadResourceArchiveIndexFrom(archive);
    frame->setArchivePresetGroups({ "b" });

    frame->pickRandomArchivePreset();
    EXPECT_EQ(strip->getTabRow()->getSelectedIndex(), tabOfB);
    EXPECT_EQ(strip->getPresetImageList()->getFolderName(), "b");
    EXPECT_EQ(frame->getMainSettings()->getIntValue("LastPresetCategory", -1), tabOfB);
    frame->waitForRender();

    loadResourceArchiveIndexFrom({});
}
