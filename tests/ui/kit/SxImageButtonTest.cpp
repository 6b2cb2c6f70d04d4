/*
 * Builds image buttons, a keyed image component, a reporting button and a tool strip, and reads
 * back their bounds, pixels, file drops and reports. Drawing is checked off screen: a striped
 * source image is painted through the button into a second image, so the colour at a pixel tells
 * which part of the source landed there. The keyed image test first writes PNG files into the
 * development image folder, because the keys name files in it. The press and release test works in
 * a window with a simulated mouse and counts the names that the frame has collected.
 */
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxToolHoldingComponent.h"

#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
    // Four vertical stripes of a quarter of the width each.
    juce::Image stripedImage(int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        const juce::Colour stripes[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue,
                                         juce::Colours::yellow };
        for (int i = 0; i < 4; ++i)
        {
            g.setColour(stripes[i]);
            // Stripe edges are whole numbers: at width 200 the stripes start at 0, 50, 100 and
            // 150. Keep widths divisible by 4, as width / 4 rounds down and would leave
            // transparent gaps.
            g.fillRect(i * width / 4, 0, width / 4, height);
        }
        return image;
    }

    juce::Image snapshot(juce::Component& c)
    {
        // The image starts transparent, so a pixel with alpha 0 afterwards was not painted. The
        // component needs a size before this is called.
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
        return image;
    }

    struct RecordingDropListener : SxFileDropListener
    {
        void fileDropped(const juce::String& path) override { paths.add(path); }
        juce::StringArray paths;
    };

    bool writePng(const juce::File& file, const juce::Image& image)
    {
        // A juce::FileOutputStream continues at the end of an existing file, so a PNG left by an
        // earlier run has to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream(image, out);
    }
}

TEST(SxScaleToFillImageButtonTest, ImageCoversStretchesOrKeepsItsSize)
{
    struct Case
    {
        int buttonWidth, buttonHeight, imageWidth, imageHeight;
        bool scaleToFit, keepProportions;
        juce::Rectangle<int> expected;
    };
    // Covering takes the larger of the two scales and centres the result: 200 x 100 on a 300 x 300
    // button scales by 300 / 100 = 3 to 600 x 300, at x = (300 - 600) / 2 = -150. Without scaling
    // the image keeps its size and is still centred, here at 50, 100 when smaller than the button
    // and at -50, 0 when wider.
    const Case cases[] = {
        { 100, 100, 200, 100, true, true, { -50, 0, 200, 100 } },
        { 100, 100, 100, 200, true, true, { 0, -50, 100, 200 } },
        { 300, 300, 200, 100, true, true, { -150, 0, 600, 300 } },
        { 100, 100, 200, 100, true, false, { 0, 0, 100, 100 } },
        { 300, 300, 200, 100, false, true, { 50, 100, 200, 100 } },
        { 100, 100, 200, 100, false, false, { -50, 0, 200, 100 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected.toString());
        SxScaleToFillImageButton button("thumb");
        button.setImages(false, c.scaleToFit, c.keepProportions, stripedImage(c.imageWidth, c.imageHeight), 1.0f, {},
                         {}, 1.0f, {}, {}, 1.0f, {});
        button.setSize(c.buttonWidth, c.buttonHeight);
        // The snapshot is thrown away. It is there to make the button paint before its image
        // bounds are read.
        snapshot(button);
        EXPECT_EQ(button.getImageBounds(), c.expected);
    }

    // The pixels: kept proportions show the two middle stripes, stretching
    // all four.
    SxScaleToFillImageButton button("thumb");
    button.setSize(100, 100);
    button.setImages(false, true, true, stripedImage(200, 100), 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
    auto image = snapshot(button);
    // The image is 200 wide at scale 1 and starts at x = -50, so button x 25 shows source x 75,
    // inside the lime stripe from 50 to 100, and button x 75 shows source x 125, inside the blue
    // one.
    EXPECT_EQ(image.getPixelAt(25, 50), juce::Colours::lime);
    EXPECT_EQ(image.getPixelAt(75, 50), juce::Colours::blue);
    button.setImages(false, true, false, stripedImage(200, 100), 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
    image = snapshot(button);
    // Squeezed into 100 pixels a stripe is 25 wide, so x 10 lies in the first and x 90 in the
    // last.
    EXPECT_EQ(image.getPixelAt(10, 50), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(90, 50), juce::Colours::yellow);
}

TEST(SxScaleToFillImageButtonTest, NoImageDrawsNothing)
{
    SxScaleToFillImageButton button("thumb");
    button.setSize(40, 40);
    const auto image = snapshot(button);
    EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0);
    EXPECT_TRUE(button.getImageBounds().isEmpty());
}

TEST(SxScaleToFillImageButtonTest, TakesImageDropsOnlyWhenAllowedAndHandsOverTheImage)
{
    SxScaleToFillImageButton button("thumb");
    RecordingDropListener listener;
    button.setFileDropListener(&listener);

    const juce::StringArray tiff { "/photos/photo.TIFF" };
    const juce::StringArray text { "/notes/notes.txt" };
    // The text file comes first on purpose: a button that looked at the first path alone would
    // refuse this list.
    const juce::StringArray mixed { "/notes/notes.txt", "/photos/a.png" };
    EXPECT_FALSE(button.getAcceptsFileDrops());
    EXPECT_FALSE(button.isInterestedInFileDrag(tiff));
    EXPECT_FALSE(button.isInterestedInFileDrag(text));

    button.setAcceptsFileDrops(true);
    EXPECT_TRUE(button.isInterestedInFileDrag(tiff));
    EXPECT_FALSE(button.isInterestedInFileDrag(text));
    EXPECT_TRUE(button.isInterestedInFileDrag(mixed));
    for (const char* path : { "a.jpg", "b.JPEG", "c.Png", "d.tif" })
        EXPECT_TRUE(button.isInterestedInFileDrag(juce::StringArray(path))) << path;

    // The listener gets the image path even though it is second in the list, and the text file is
    // left out.
    button.filesDropped(mixed, 5, 5);
    EXPECT_EQ(listener.paths, juce::StringArray("/photos/a.png"));

    // With no listener a drop must reach nobody, so the count stays at the one path recorded
    // above.
    button.setFileDropListener(nullptr);
    button.filesDropped(tiff, 5, 5);
    EXPECT_EQ(listener.paths.size(), 1);
}

TEST(SxImageButtonTest, KeyedImagesLoadOnlyWhenBothKeysAreSet)
{
    const auto folder = sxGetDevelopmentImageFolder();
    ASSERT_TRUE(folder.isAbsolutePath(folder.getFullPathName()));
    ASSERT_TRUE(folder.createDirectory());
    // The widths 40 and 20 differ so that the width of a loaded image tells which file it came
    // from.
    ASSERT_TRUE(writePng(folder.getChildFile("test-normal.png"), stripedImage(40, 20)));
    ASSERT_TRUE(writePng(folder.getChildFile("test-over.png"), stripedImage(20, 20)));

    SxImageButton button("keyed");
    EXPECT_TRUE(button.getButtonText().isEmpty());
    button.setNormalImageKey("test-normal.png");
    EXPECT_TRUE(button.getNormalImage().isNull());
    // An explicit reload makes no difference while the over key is still unset.
    button.reloadKeyedImages();
    EXPECT_TRUE(button.getNormalImage().isNull());

    button.setOverImageKey("test-over.png");
    EXPECT_EQ(button.getNormalImage().getWidth(), 40);
    EXPECT_EQ(button.getOverImage().getWidth(), 20);
    // No key was given for the down state; its image has the width of the over image.
    EXPECT_EQ(button.getDownImage().getWidth(), 20);

    // A key that names no file leaves the images as they are.
    button.setOverImageKey("missing.png");
    EXPECT_EQ(button.getOverImage().getWidth(), 20);

    // Unlike the button, this component loads with a single key. A key without a file changes
    // nothing here either, so the width stays 40.
    SxImageComponent component("keyedImage");
    component.setImageKey("test-normal.png");
    EXPECT_EQ(component.getImageKey(), juce::String("test-normal.png"));
    EXPECT_EQ(component.getImage().getWidth(), 40);
    component.setImageKey("missing.png");
    EXPECT_EQ(component.getImage().getWidth(), 40);
}

namespace
{
    // The members depend on their order: the window is built from the frame and the mouse from the
    // window, and destruction runs the other way round. The button is declared last, so it goes
    // first, after the destructor body has taken it out of the frame.
    struct OriginalButtonWindowTest : ::testing::Test
    {
        OriginalButtonWindowTest()
        {
            frame.addAndMakeVisible(button);
            button.setBounds(100, 300, 60, 40);
        }
        ~OriginalButtonWindowTest() override { frame.removeChildComponent(&button); }

        int reports() const { return frame.getControlChangedNames().size(); }

        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        SxOriginalButton button { "originalButton" };
    };
}

TEST_F(OriginalButtonWindowTest, ReportsPressReleaseAndLeavingWhilePressed)
{
    mouse.moveTo(button, { 30.0f, 20.0f });
    mouse.press(button, { 30.0f, 20.0f });
    EXPECT_TRUE(button.isPressedDown());
    EXPECT_TRUE(button.isDown());
    ASSERT_EQ(reports(), 1);
    EXPECT_EQ(frame.getControlChangedNames()[0], juce::String("originalButton"));

    // Leaving while pressed reports again and keeps the pressed flag.
    button.mouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &button,
                                      &button, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1,
                                      false));
    EXPECT_EQ(reports(), 2);
    EXPECT_TRUE(button.isPressedDown());

    mouse.release(button, { 30.0f, 20.0f });
    EXPECT_FALSE(button.isPressedDown());
    EXPECT_EQ(reports(), 3);

    // Disabled, it tells nobody.
    button.setEnabled(false);
    // Enabled, a click would add two reports, one for the press and one for the release.
    mouse.click(button, { 30.0f, 20.0f });
    EXPECT_EQ(reports(), 3);
    EXPECT_FALSE(button.isPressedDown());
}

TEST(SxToolHoldingComponentTest, OneOrTwoToolsOnTheirDividerStrip)
{
    juce::Component parent;
    parent.setSize(256, 300);

    SxToolHoldingComponent empty("emptyTools", "Tools", nullptr, nullptr);
    EXPECT_EQ(empty.getNumChildComponents(), 0);
    EXPECT_TRUE(empty.getBounds().isEmpty());

    auto* only = new juce::TextButton("brush");
    SxToolHoldingComponent one("oneTool", "Brush", only, nullptr);
    parent.addAndMakeVisible(one);
    // The test sets no bounds on the row; the 256 is the width of the parent.
    EXPECT_EQ(one.getBounds(), juce::Rectangle<int>(0, 0, 256, 50));
    ASSERT_NE(one.getCaptionLabel(), nullptr);
    EXPECT_EQ(one.getCaptionLabel()->getName(), juce::String("SxLabelSliderLabel"));
    EXPECT_EQ(one.getCaptionLabel()->getBounds(), juce::Rectangle<int>(0, 0, 190, 23));
    ASSERT_NE(one.getDivider(), nullptr);
    // The strip starts at x = 5 and is 251 wide, which ends it at the right edge of the 256 wide
    // row.
    EXPECT_EQ(one.getDivider()->getBounds(), juce::Rectangle<int>(5, 15, 251, 47));
    EXPECT_EQ(one.getDivider()->getImage().getWidth(), 508);
    EXPECT_EQ(only->getParentComponent(), one.getDivider());
    // A single tool sits in the middle of the strip: 251 / 2 - 25 = 100.5, cut to 100.
    EXPECT_EQ(only->getBounds(), juce::Rectangle<int>(100, 0, 50, 30));

    auto* first = new juce::TextButton("restore");
    auto* second = new juce::TextButton("remove");
    SxToolHoldingComponent two("twoTools", "Brushes", first, second);
    parent.addAndMakeVisible(two);
    EXPECT_EQ(two.getTools().size(), 2);
    // Two tools are centred at fractions of the strip width: 251 * 0.385 - 25 = 71.635 gives x =
    // 71, and 251 * 0.61 - 25 = 128.11 gives x = 128.
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>((int) (251 * 0.385 - 25), 0, 50, 30));
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>((int) (251 * 0.61 - 25), 0, 50, 30));
    EXPECT_EQ(second->getParentComponent(), two.getDivider());
    parent.removeAllChildren();
}
