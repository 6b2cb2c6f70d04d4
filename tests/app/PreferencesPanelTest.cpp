// The preferences panel on a real frame and canvas with a private settings
// file: defaults, the location choice, tooltips, the background colour, the
// buttons, bad stored values and a settings file that cannot be saved.
#include "tests/support/CanvasTestSupport.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxColorPicker.h"
#include "ui/kit/SxColorSelector.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxLabelColorPicker.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxPreferenceComponent.h"
#include "ui/kit/SxThreeImageButton.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The test frame; its tooltip and preset operations are the frame's own,
// observed on the way through.
class PreferencesFrame : public CanvasTestFrame
{
public:
    // Notes the call before passing it on, so tooltipCalls holds the order in which the panel
    // asked for showing and hiding, while the real tooltip window still comes and goes.
    void showTooltips() override
    {
        tooltipCalls.add("show");
        CanvasTestFrame::showTooltips();
    }
    void hideTooltips() override
    {
        tooltipCalls.add("hide");
        CanvasTestFrame::hideTooltips();
    }
    void rebuildDefaultPresets() override
    {
        // Counted and then really run, so a test can tell one click from two.
        ++rebuilds;
        CanvasTestFrame::rebuildDefaultPresets();
    }
    juce::StringArray tooltipCalls;
    int rebuilds = 0;
};

// Makes a folder read-only for everybody while it lives: no write bits and,
// where the file system allows it, the immutable flag (root ignores the bits).
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder(const juce::File& folderToLock) : folder(folderToLock)
    {
        ::chmod(path(), 0555);
        // The flag goes on last and comes off first: once a folder is immutable, its mode can't be
        // changed either, so chmod has to run while the flag is clear.
        setImmutable(true);
    }
    ~ScopedReadOnlyFolder()
    {
        // The reverse of the constructor. A folder left immutable could not be emptied or removed
        // afterwards, not even by root.
        setImmutable(false);
        ::chmod(path(), 0755);
    }

    // Whether a new file can still be made in it.
    bool isStillWritable() const
    {
        // Tries it for real instead of reading the mode, because root passes the mode bits and
        // setting the flag can fail without notice. The probe file is removed again, so the
        // folder's contents stay as they were.
        const auto probe = folder.getChildFile("probe.tmp");
        const int fd = ::open(probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        probe.deleteFile();
        return true;
    }

private:
    const char* path() const { return folder.getFullPathName().toRawUTF8(); }
    void setImmutable(bool on) const
    {
        // Flags are read and set through a descriptor of the folder itself. If it can't be opened,
        // or the file system has no such flags, nothing changes, and isStillWritable() is how the
        // caller finds out.
        const int fd = ::open(path(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        int attributes = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0)
        {
            // Only the immutable bit is changed; the other attributes just read are written back
            // as they were.
            attributes = on ? (attributes | FS_IMMUTABLE_FL) : (attributes & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &attributes);
        }
        ::close(fd);
    }

    juce::File folder;
};

// Counts the canvas paints. The document is given a raw pointer to it, so it must be unhooked
// before it goes out of scope.
struct PaintCounter : GenericAppDocumentPaintCallback
{
    void paintOnDocument(GenericAppDocument*, juce::Graphics&) override { ++paints; }
    int paints = 0;
};

class PreferencesPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp at once and the test body doesn't run, but TearDown still does.
        // It then resets pointers that are still null, which does nothing.
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display";
        GenericAppDocument::forgetPreviousSize();
        frame = std::make_unique<PreferencesFrame>();
        window = std::make_unique<TestMainWindow>(*frame);
        mouse = std::make_unique<TestPeerMouse>(*window);
        // A transparent photo, so the canvas shows its background colour.
        photo = makeRaster(200, 100, 0);
        frame->getDocument().setImage(photo.get());
        // At zoom 1 with offsets of 100 the 200 by 100 photo covers x 100 to 299 and y 100 to 199
        // of the canvas, which is where canvasBackground() takes its pixel.
        frame->getDocument().setZoomAndOffsets(1.0f, 100.0f, 100.0f);
        runMessageLoopFor(20);
    }

    void TearDown() override
    {
        // Taken down from the inside out: the panel is a child of the frame, the mouse was built
        // on the window and the window on the frame, so each goes before what it refers to.
        panel.reset();
        mouse.reset();
        window.reset();
        frame.reset();
    }

    // Opens a fresh panel and drops the one before it. A reference from an earlier call is
    // dangling after this, so tests that reopen the panel go through the panel member from then
    // on.
    SxPreferenceComponent& openPanel()
    {
        panel = std::make_unique<SxPreferenceComponent>();
        panel->setName("preferenceDialog");
        // The frame only shows the panel as a child; the fixture's pointer owns it.
        frame->addAndMakeVisible(*panel);
        // The 450 by 235 size is what the expected button positions in the defaults test are
        // worked out from.
        panel->setBounds(287, 0, 450, 235);
        runMessageLoopFor(10);
        return *panel;
    }

    void click(juce::Component& target) { mouse->click(target, target.getLocalBounds().getCentre().toFloat()); }

    SxSettingsFile& settings() { return *frame->getMainSettings(); }

    // The value stored on disk for a key, read from the file itself; "<none>" when absent.
    juce::String valueOnDisk(const juce::String& key)
    {
        auto xml = juce::XmlDocument::parse(settings().getFile());
        if (xml == nullptr)
            return "<no file>";
        for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == key)
                return value->getStringAttribute("val");
        return "<none>";
    }

    juce::Colour canvasBackground()
    {
        // The photo is at (100, 100) of the canvas and wholly transparent.
        return paintCanvas(frame->getDocument()).getPixelAt(150, 150);
    }

    TemporaryHome home;
    std::unique_ptr<PreferencesFrame> frame;
    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<TestPeerMouse> mouse;
    std::unique_ptr<SxPreferenceComponent> panel;
    RasterPtr photo;
};
}

TEST_F(PreferencesPanel, WithoutASettingsFileShowsTheDefaults)
{
    // Without a file, everything the panel shows below has to come from the defaults in code.
    ASSERT_FALSE(settings().getFile().existsAsFile());
    auto& prefs = openPanel();
    EXPECT_EQ(prefs.getName(), juce::String("preferenceDialog"));
    EXPECT_TRUE(prefs.getImageLocationCheckbox()->isChecked());
    EXPECT_FALSE(prefs.getSaveLocationCheckbox()->isChecked());
    EXPECT_TRUE(prefs.getTooltipsCheckbox()->isChecked());
    // The packed colour takes alpha first, so this is white with alpha 0, wholly transparent.
    EXPECT_EQ(prefs.getBackgroundColour(), sxPackColour(0, 255, 255, 255));

    auto* row = prefs.getColourRow();
    EXPECT_EQ(row->getName(), juce::String("backgroundColorChip"));
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(170, 52, 120, 35));
    EXPECT_TRUE(row->getPicker()->isAlphaShown());
    EXPECT_FALSE(row->getPicker()->isInWindow());
    EXPECT_EQ(row->getPicker()->getCurrentColour(), sxPackColour(0, 255, 255, 255));

    EXPECT_EQ(prefs.getImageLocationCheckbox()->getBounds(), juce::Rectangle<int>(25, 55, 180, 15));
    EXPECT_EQ(prefs.getSaveLocationCheckbox()->getBounds(), juce::Rectangle<int>(25, 73, 180, 15));
    EXPECT_EQ(prefs.getTooltipsCheckbox()->getBounds(), juce::Rectangle<int>(25, 100, 180, 15));
    // Centred with whole-number division: (450 - 193) / 2 is 128, and the top is 235 - 72 = 163.
    // The done button below comes to 179 and 202 in the same way.
    EXPECT_EQ(prefs.getRebuildButton()->getBounds(), juce::Rectangle<int>((450 - 193) / 2, 235 - 72, 193, 31));
    EXPECT_EQ(prefs.getDoneButton()->getBounds(), juce::Rectangle<int>((450 - 92) / 2, 235 - 33, 92, 23));
    EXPECT_EQ(prefs.getRebuildButton()->getTooltip(),
              juce::String("Click to rebuild the default presets, will not overwrite custom ones."));
    // Nothing is written just by opening.
    EXPECT_FALSE(settings().getFile().existsAsFile());
}

TEST_F(PreferencesPanel, TheBackgroundColourCaptionIsDrawnWhole)
{
    // The row keeps its narrow bounds and the caption its place left of the
    // chip; the caption's text must still fit inside the row.
    auto& prefs = openPanel();
    auto* row = prefs.getColourRow();
    ASSERT_EQ(row->getBounds(), juce::Rectangle<int>(170, 52, 120, 35));
    // The label starts left of the row, and a child is clipped to its parent's bounds, so whatever
    // it drew at a negative x would be lost. That is what makes the pixel check below worthwhile.
    ASSERT_LT(row->getCaptionLabel()->getX(), 0);
    runMessageLoopFor(10);

    // The picture is taken from the window over the row's area, so it shows the caption as clipped
    // by the parents, and x = 0 in it is the row's left edge.
    const auto area = window->getLocalArea(row, row->getLocalBounds());
    const auto snapshot = window->createComponentSnapshot(area, true, 1.0f);
    const int chipLeft = row->getPicker()->getX();
    // Counts the bright pixels in the top 23 rows of one column; above half brightness counts as
    // caption text against the darker panel.
    auto captionColumns = [&](int x)
    {
        int lit = 0;
        for (int y = 0; y < 23; ++y)
            lit += snapshot.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
        return lit;
    };
    // The first lit column is kept once found and the last one moves on with each hit: lit columns
    // 4, 5 and 80 would give 4 and 80, gaps between letters included.
    int firstLit = -1, lastLit = -1;
    for (int x = 0; x < chipLeft; ++x)
        if (captionColumns(x) > 0)
        {
            firstLit = firstLit < 0 ? x : firstLit;
            lastLit = x;
        }
    ASSERT_GE(firstLit, 0) << "no caption drawn";
    // A clear column at the row's left edge: the first letter is not cut.
    EXPECT_GT(firstLit, 0);
    // The column right before the chip must be clear as well, so the text doesn't run into it.
    EXPECT_LT(lastLit, chipLeft - 1);
    // Most of the row's width left of the chip carries the text.
    EXPECT_GT(lastLit - firstLit, 70);
}

TEST_F(PreferencesPanel, TheLocationBoxesActAsOneChoiceSavedAtOnce)
{
    auto& prefs = openPanel();
    // Starts from the opposite choice, so the false read from the frame below can only come from
    // the click.
    frame->setUsesImageLocation(true);
    click(*prefs.getSaveLocationCheckbox());

    EXPECT_TRUE(prefs.getSaveLocationCheckbox()->isChecked());
    EXPECT_FALSE(prefs.getImageLocationCheckbox()->isChecked());
    EXPECT_FALSE(frame->getSettings().usesImageLocation());
    // Choosing the save location is stored as an empty value under a key that is present, so the
    // key is checked on its own besides the value.
    EXPECT_TRUE(settings().containsKey("useImageLocation"));
    EXPECT_EQ(settings().getValue("useImageLocation"), juce::String());
    EXPECT_EQ(valueOnDisk("useImageLocation"), juce::String());

    // Reopened, the panel shows the stored choice.
    openPanel();
    EXPECT_TRUE(panel->getSaveLocationCheckbox()->isChecked());
    EXPECT_FALSE(panel->getImageLocationCheckbox()->isChecked());

    // A click on the box that is already checked keeps it checked.
    click(*panel->getSaveLocationCheckbox());
    EXPECT_TRUE(panel->getSaveLocationCheckbox()->isChecked());
    EXPECT_FALSE(panel->getImageLocationCheckbox()->isChecked());

    click(*panel->getImageLocationCheckbox());
    EXPECT_TRUE(panel->getImageLocationCheckbox()->isChecked());
    EXPECT_FALSE(panel->getSaveLocationCheckbox()->isChecked());
    EXPECT_TRUE(frame->getSettings().usesImageLocation());
    // The fallback is the opposite of what is expected, so a missing key would fail here instead
    // of passing by its default.
    EXPECT_TRUE(settings().getBoolValue("useImageLocation", false));
    EXPECT_TRUE(juce::String(valueOnDisk("useImageLocation")).getIntValue() == 1);
}

TEST_F(PreferencesPanel, TooltipsBoxTurnsTheFramesTooltipsOffAndOn)
{
    auto& prefs = openPanel();
    // Brings the tooltip window up first, so that hiding has something to remove, then forgets
    // that call so the list holds only what the clicks cause.
    frame->showTooltips();
    frame->tooltipCalls.clear();
    ASSERT_NE(frame->getLayout().getTooltipWindow(), nullptr);
    click(*prefs.getTooltipsCheckbox());
    EXPECT_FALSE(prefs.getTooltipsCheckbox()->isChecked());
    EXPECT_EQ(frame->tooltipCalls, juce::StringArray("hide"));
    EXPECT_EQ(frame->getLayout().getTooltipWindow(), nullptr);
    EXPECT_FALSE(settings().getBoolValue("showToolTips", true));
    EXPECT_EQ(valueOnDisk("showToolTips").getIntValue(), 0);

    click(*prefs.getTooltipsCheckbox());
    EXPECT_TRUE(prefs.getTooltipsCheckbox()->isChecked());
    // The list isn't cleared between the clicks, so this also shows that neither click made a
    // second call.
    EXPECT_EQ(frame->tooltipCalls, juce::StringArray("hide", "show"));
    EXPECT_NE(frame->getLayout().getTooltipWindow(), nullptr);
    EXPECT_EQ(valueOnDisk("showToolTips").getIntValue(), 1);

    openPanel();
    EXPECT_TRUE(panel->getTooltipsCheckbox()->isChecked());
}

TEST_F(PreferencesPanel, AColourChangeIsStoredSavedAndPaintedOnTheCanvas)
{
    auto& prefs = openPanel();
    PaintCounter counter;
    frame->getDocument().setPaintCallback(&counter);
    // Lets paints that are already due run before the count is taken, so they aren't mistaken for
    // the one caused by the colour.
    runMessageLoopFor(30);
    const int paintsBefore = counter.paints;

    // Set at the innermost selector with a notification, so the change travels through the picker
    // and the row to the panel as a user's choice would. The three-value colour is opaque, hence
    // the alpha of 255 below.
    prefs.getColourRow()->getPicker()->getSelector()->setCurrentColour(juce::Colour(10, 200, 30),
                                                                       juce::sendNotification);
    runMessageLoopFor(50);
    // The repaint reaches the canvas when the window's next paint runs.
    for (int i = 0; i < 100 && counter.paints <= paintsBefore; ++i)
        runMessageLoopFor(20);

    EXPECT_EQ(prefs.getBackgroundColour(), sxPackColour(255, 10, 200, 30));
    EXPECT_EQ(valueOnDisk("backgroundColor.red"), juce::String("10"));
    EXPECT_EQ(valueOnDisk("backgroundColor.green"), juce::String("200"));
    EXPECT_EQ(valueOnDisk("backgroundColor.blue"), juce::String("30"));
    EXPECT_EQ(valueOnDisk("backgroundColor.alpha"), juce::String("255"));
    EXPECT_GT(counter.paints, paintsBefore);
    EXPECT_EQ(canvasBackground(), juce::Colour(10, 200, 30));

    // The same colour again writes nothing more.
    const auto modified = settings().getFile().getLastModificationTime();
    // Moves the file's time ten seconds back. Any write would bring it to the present, which shows
    // even where file times are coarse.
    settings().getFile().setLastModificationTime(modified - juce::RelativeTime::seconds(10));
    prefs.getColourRow()->colourChanged(prefs.getColourRow()->getPicker(), sxPackColour(255, 10, 200, 30));
    EXPECT_EQ(settings().getFile().getLastModificationTime(), modified - juce::RelativeTime::seconds(10));
    // The counter is a local and ends before TearDown destroys the frame, so the document must let
    // go of it here.
    frame->getDocument().setPaintCallback(nullptr);
}

TEST_F(PreferencesPanel, RebuildLeavesThePanelOpenAndDoneTellsTheFrame)
{
    auto& prefs = openPanel();
    click(*prefs.getRebuildButton());
    EXPECT_EQ(frame->rebuilds, 1);
    EXPECT_EQ(prefs.getParentComponent(), frame.get());
    // Rebuilding goes straight to the frame's own method; only the done button reports itself by
    // name as a changed control.
    EXPECT_TRUE(frame->getControlChangedNames().isEmpty());

    click(*prefs.getDoneButton());
    EXPECT_EQ(frame->getControlChangedNames(), juce::StringArray("savePreferenceDoneButton"));
    EXPECT_EQ(frame->rebuilds, 1);
}

TEST_F(PreferencesPanel, StoredColourBytesAreClampedLikeTheCanvasReadsThem)
{
    // Set before the panel opens, since it takes its colour from the settings then. 999 stops at
    // 255, text without a number counts as 0, and -5 stops at 0. The canvas pixel is checked too,
    // so the panel and the canvas must agree.
    settings().setValue("backgroundColor.red", "999");
    settings().setValue("backgroundColor.green", "abc");
    settings().setValue("backgroundColor.blue", "-5");
    settings().setValue("backgroundColor.alpha", "255");
    auto& prefs = openPanel();
    EXPECT_EQ(prefs.getBackgroundColour(), sxPackColour(255, 255, 0, 0));
    EXPECT_EQ(canvasBackground(), juce::Colour(255, 0, 0));
}

// Past the int's range a stored byte stops at the end of the range: the
// framework's reader would wrap 4294967296 round to 0 and 4294967306 to 10.
TEST_F(PreferencesPanel, StoredColourBytesPastTheIntRangeAreClampedToo)
{
    settings().setValue("backgroundColor.red", "4294967296");
    settings().setValue("backgroundColor.green", "4294967306");
    // Far below the int range, so it ends at 0 like any other negative value.
    settings().setValue("backgroundColor.blue", "-99999999999");
    settings().setValue("backgroundColor.alpha", "255");
    auto& prefs = openPanel();
    EXPECT_EQ(prefs.getBackgroundColour(), sxPackColour(255, 255, 255, 0));
    EXPECT_EQ(canvasBackground(), juce::Colour(255, 255, 0));
}

TEST_F(PreferencesPanel, ASettingsFileThatCannotBeSavedChangesNothingOnDisk)
{
    // Puts a good file on disk first, holding the opposite of the choice clicked below, so a write
    // that got through would alter its bytes.
    settings().setValue("useImageLocation", true);
    ASSERT_TRUE(settings().save());
    juce::MemoryBlock before;
    ASSERT_TRUE(settings().getFile().loadFileAsData(before));

    auto& prefs = openPanel();
    {
        // The folder is locked, not the file: it then takes no new file and no rename over an old
        // one. The block's end unlocks it, also when the skip below returns early.
        const ScopedReadOnlyFolder readOnly(settings().getFile().getParentDirectory());
        if (readOnly.isStillWritable())
            GTEST_SKIP() << "this file system cannot make a folder read-only";
        click(*prefs.getSaveLocationCheckbox());
        click(*prefs.getTooltipsCheckbox());
        prefs.getColourRow()->colourChanged(prefs.getColourRow()->getPicker(), sxPackColour(255, 1, 2, 3));
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(settings().getFile().loadFileAsData(after));
    EXPECT_EQ(after, before);

    // The panel and the frame go on with the values in memory.
    EXPECT_TRUE(prefs.getSaveLocationCheckbox()->isChecked());
    EXPECT_FALSE(frame->getSettings().usesImageLocation());
    EXPECT_EQ(settings().getValue("useImageLocation"), juce::String());
    // The last part of the packed colour is blue, so 3 is expected; -1 would mean that the failed
    // save had dropped the value from memory too.
    EXPECT_EQ(settings().getIntValue("backgroundColor.blue", -1), 3);
}
