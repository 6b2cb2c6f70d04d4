// The crop pane on its own: its children, the photo's layout, the aspect
// modes, the handles and drags (mouse events through the window's peer), its
// painting, and Escape.
#include "ui/panels/CropController.h"
#include "ui/panels/CropInsideComponent.h"

#include "core/SxImageRgbaBytes.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScrollingSegmentController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
    // Three clearly different values, so that swapped colour channels would show up in the
    // painting test.
    constexpr juce::uint8 photoRed = 200, photoGreen = 120, photoBlue = 40;

    // Holds a crop pane over a photo of one flat colour. A test calls build() first, and
    // showInWindow() after it only when it needs real mouse events; the others work on the pane
    // without any window.
    class CropPaneTest : public ::testing::Test
    {
    protected:
        // The default photo is 4:3 in a square pane, so width and height scale to different
        // lengths and mixing up the axes would be noticed. Calling it again replaces both photo
        // and pane.
        void build(int width = 800, int height = 600, int side = 600)
        {
            photo.reset(new SxImageRgbaBytes(width, height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    // The bytes go in the order alpha, red, green, blue, with the photo fully
                    // opaque.
                    const uint8_t argb[4] = { 255, photoRed, photoGreen, photoBlue };
                    photo->setPixelBytes(argb, x, y);
                }
            pane = std::make_unique<CropController>();
            // The photo and the size must be set before buildUI, because the crop area lays the
            // photo out only once and a later call keeps that layout.
            pane->setImage(photo.get());
            pane->setBounds(0, 0, side, side);
            pane->buildUI();
            area = pane->getCropArea();
            ASSERT_NE(area, nullptr);
        }

        // Shows the pane as a window's content, for the mouse tests.
        void showInWindow()
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            window = std::make_unique<juce::DocumentWindow>("crop", juce::Colours::black, 0);
            window->setUsingNativeTitleBar(true);
            // The window only borrows the pane, which stays the fixture's. The second argument
            // fits the window to the pane, so the pane keeps the size given in build().
            window->setContentNonOwned(pane.get(), true);
            window->setVisible(true);
            mouse = std::make_unique<TestPeerMouse>(*window);
        }

        void TearDown() override
        {
            // Takes the pane out before the window is destroyed, so the window doesn't go while it
            // still shows content that belongs to the fixture.
            if (window != nullptr)
                window->clearContentComponent();
            window.reset();
        }

        // The crop rectangle at those fractions, in area coordinates.
        SxRect placeCrop(float l, float t, float r, float b)
        {
            // Tests start from the rectangle the area really holds instead of working out their
            // own from the fractions.
            area->setNormalisedCropRect(l, t, r, b);
            return area->getCropRect();
        }

        // Gives the points in a braced list a type; a range-for over bare pairs of numbers
        // couldn't deduce one.
        juce::Point<float> at(float x, float y) const { return { x, y }; }

        // Declared before the pane and therefore destroyed after it, since the pane was given a
        // plain pointer to the photo.
        SxOwned<SxImageRgbaBytes> photo;
        std::unique_ptr<CropController> pane;
        // Belongs to the pane and dangles once the pane is reset or rebuilt; build() fetches it
        // anew.
        CropInsideComponent* area = nullptr;
        std::unique_ptr<juce::DocumentWindow> window;
        std::unique_ptr<TestPeerMouse> mouse;
    };

    // With the default tolerance of 0 the sides must match exactly.
    void expectRect(const SxRect& r, float l, float t, float rt, float b, float tolerance = 0.0f)
    {
        EXPECT_NEAR(r.left, l, tolerance);
        EXPECT_NEAR(r.top, t, tolerance);
        EXPECT_NEAR(r.right, rt, tolerance);
        EXPECT_NEAR(r.bottom, b, tolerance);
    }
}

TEST_F(CropPaneTest, BuildsTitleApplyButtonAspectRowAndCropArea)
{
    build();
    auto* title = dynamic_cast<juce::Label*>(FrameCommands::findChildByName(*pane, "presetEffectTitleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Crop");
    EXPECT_EQ(title->getWidth(), 190);
    EXPECT_EQ(title->getBounds().getCentreX(), 300);

    auto* apply = pane->getApplyButton();
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->getName(), "applyButton");
    // Centred like the title: 254 + 92 / 2 = 300, half of the pane's 600.
    EXPECT_EQ(apply->getBounds(), juce::Rectangle<int>(254, 560, 92, 31));
    auto* caption = dynamic_cast<juce::Label*>(FrameCommands::findChildByName(*apply, "cancelImageListLabel"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getText(), "Apply");
    // Both start as true, so a false can only come from the call.
    bool clicks = true, childClicks = true;
    caption->getInterceptsMouseClicks(clicks, childClicks);
    // The caption lies over the button, so it must let clicks through for the button to receive
    // them.
    EXPECT_FALSE(clicks);
    EXPECT_EQ(caption->getBounds().getCentre(), apply->getLocalBounds().getCentre());

    auto* row = pane->getAspectSegments();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getCaptions(), juce::StringArray({ "Custom", "Square" }));
    EXPECT_EQ(row->segmentWidth, 100);
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(0, 524, 600, 27));
    EXPECT_EQ(row->getSelectedSegment(), 0);

    // The area ends at 27 + 494 = 521, the aspect row takes 524 to 551 and the button starts at
    // 560, so the three don't overlap.
    EXPECT_EQ(area->getBounds(), juce::Rectangle<int>(4, 27, 592, 494));
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(CropPaneTest, LaysThePhotoOutWithItsMarginsAndStartsWithTheWholePhoto)
{
    build();
    // The right and bottom sides belong to the rectangle, so its size is the difference plus one:
    // 571 - 20 + 1 = 552 and 452.5 - 39.5 + 1 = 414, which is the photo's 4:3.
    expectRect(area->getDisplayRect(), 20.0f, 39.5f, 571.0f, 452.5f);
    EXPECT_EQ(CropInsideComponent::widthOf(area->getDisplayRect()), 552);
    EXPECT_EQ(CropInsideComponent::heightOf(area->getDisplayRect()), 414);
    // The preview has one and a half times the display's size: 552 * 1.5 = 828 and 414 * 1.5 =
    // 621.
    EXPECT_EQ(area->getPreviewImage().getWidth(), 828);
    EXPECT_EQ(area->getPreviewImage().getHeight(), 621);
    EXPECT_EQ(area->getCropRect(), area->getDisplayRect());
    expectRect(area->getNormalisedCropRect(), 0.0f, 0.0f, 1.0f, 1.0f);

    // The layout is done once: a second call keeps it.
    area->setNormalisedCropRect(0.25f, 0.25f, 0.75f, 0.75f);
    area->layoutImage();
    expectRect(area->getNormalisedCropRect(), 0.25f, 0.25f, 0.75f, 0.75f);
}

TEST_F(CropPaneTest, ThinPhotosTakeTheShrunkFallbackAndMapTheirThinAxisToTheWholePhoto)
{
    struct Case
    {
        int width, height;
        bool pinned;
        SxRect display;
    };
    // In the pinned cases equal sides mean one pixel, not an empty rectangle. For 10000 x 50 the
    // width is 382 - 209 + 1 = 174; at 200:1 the height would be 0.87 and is held at one pixel.
    // The other two cases check only the rules in the loop, not exact places.
    const Case cases[] = {
        { 1, 1, true, { 295.0f, 246.0f, 295.0f, 246.0f } },
        { 10000, 50, true, { 209.0f, 246.0f, 382.0f, 246.0f } },
        { 1, 600, false, {} },
        { 3, 2000, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        build(c.width, c.height);
        if (c.pinned)
            expectRect(area->getDisplayRect(), c.display.left, c.display.top, c.display.right, c.display.bottom);
        EXPECT_TRUE(area->getPreviewImage().isValid());
        // A display one pixel across gives no fractions that are not numbers.
        area->setNormalisedCropRect(0.25f, 0.25f, 0.75f, 0.75f);
        // On an axis one pixel long, right minus left is 0, so a fraction of that span would be 0
        // / 0. The finite and range checks catch that.
        const auto n = area->getNormalisedCropRect();
        for (float v : { n.left, n.top, n.right, n.bottom })
        {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
        // The thin axis can't be divided, so it reads back as 0 to 1 although 0.25 to 0.75 was
        // set.
        if (CropInsideComponent::widthOf(area->getDisplayRect()) == 1)
        {
            EXPECT_TRUE(n.left == 0.0f && n.right == 1.0f);
        }
        if (CropInsideComponent::heightOf(area->getDisplayRect()) == 1)
        {
            EXPECT_TRUE(n.top == 0.0f && n.bottom == 1.0f);
        }
    }
}

TEST_F(CropPaneTest, SquareCentresASquareAndCustomKeepsItAndFreesTheRatio)
{
    build();
    area->setAspectMode(CropInsideComponent::AspectMode::square);
    const auto square = area->getCropRect();
    EXPECT_NEAR(CropInsideComponent::widthOf(square), 331, 1);
    EXPECT_NEAR(CropInsideComponent::heightOf(square), 331, 1);
    // The square takes 0.8 of the shorter side, about 331 of 414 pixels. The same length is 0.6 of
    // the 552 pixel width, which leaves margins of 0.1 above and below and 0.2 at the sides.
    expectRect(area->getNormalisedCropRect(), 0.2f, 0.1f, 0.8f, 0.9f, 1.0e-4f);
    EXPECT_FLOAT_EQ(area->getAspectRatio(), 1.0f);

    area->setAspectMode(CropInsideComponent::AspectMode::custom);
    EXPECT_EQ(area->getCropRect(), square);
    // Custom mode reports the display's ratio, yet constrainSize, which works on its arguments in
    // place, leaves 300 x 100 alone.
    EXPECT_FLOAT_EQ(area->getAspectRatio(), 552.0f / 414.0f);
    float w = 300.0f, h = 100.0f;
    area->constrainSize(w, h);
    EXPECT_FLOAT_EQ(w, 300.0f);
    EXPECT_FLOAT_EQ(h, 100.0f);

    // The square shrinks its longer side; the normalised height of a square
    // follows the display's ratio.
    area->setAspectMode(CropInsideComponent::AspectMode::square);
    struct Case { float w, h, expectedW, expectedH; };
    for (const auto c : { Case { 300.0f, 100.0f, 100.0f, 100.0f }, Case { 80.0f, 200.0f, 80.0f, 80.0f } })
    {
        float cw = c.w, ch = c.h;
        area->constrainSize(cw, ch);
        EXPECT_FLOAT_EQ(cw, c.expectedW);
        EXPECT_FLOAT_EQ(ch, c.expectedH);
    }
    // Equal pixel lengths are different fractions on the two axes: 0.6 * 552 / 414 = 0.8.
    EXPECT_NEAR(area->normalisedHeightForWidth(0.6f).y, 0.8f, 1.0e-5f);
}

TEST_F(CropPaneTest, SetCropRectSelectsTheSegmentAndGetCropRectGivesTheRectangleBackExactly)
{
    build();
    // Half of each axis is about 276 x 207 pixels and so not square. Setting a stored crop must
    // keep it as it is and not reshape it to the mode.
    pane->setCropRect(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::square);
    EXPECT_EQ(pane->getAspectSegments()->getSelectedSegment(), 1);
    SxRect back;
    // A value that is neither mode, so the check passes only if getCropRect really writes its
    // second argument.
    auto mode = (CropInsideComponent::AspectMode) -1;
    pane->getCropRect(back, mode);
    EXPECT_EQ(mode, CropInsideComponent::AspectMode::square);
    EXPECT_EQ(back, SxRect(0.25f, 0.25f, 0.75f, 0.75f));

    // A click on a segment reaches the crop area.
    pane->segmentChanged((int) CropInsideComponent::AspectMode::custom, nullptr);
    EXPECT_EQ(area->getAspectMode(), CropInsideComponent::AspectMode::custom);
}

TEST_F(CropPaneTest, PressesGrabCornersWithinTwentyPixelsTheInsideOrNothing)
{
    build();
    showInWindow();
    const auto crop = placeCrop(0.25f, 0.25f, 0.75f, 0.75f);
    // The last pixel inside the crop, counted from its whole-pixel size; it can lie a fraction
    // away from crop.right.
    const float right = crop.left + (float) CropInsideComponent::widthOf(crop) - 1.0f;
    const float bottom = crop.top + (float) CropInsideComponent::heightOf(crop) - 1.0f;
    struct Case
    {
        const char* what;
        juce::Point<float> press;
        int handle;
    };
    // The reach is measured in a straight line: 12 across and 16 down is exactly 20 and still
    // grabs the corner, while 21 along the edge doesn't and counts as inside. Corners also win
    // outside the crop, as 5 and 5 beyond the bottom-right shows.
    const Case cases[] = {
        { "20 px from the top-left", { crop.left + 12.0f, crop.top + 16.0f }, CropInsideComponent::topLeftHandle },
        { "21 px right of it on the top edge", { crop.left + 21.0f, crop.top }, CropInsideComponent::insideHandle },
        { "at the top-right", { right - 3.0f, crop.top + 2.0f }, CropInsideComponent::topRightHandle },
        { "at the bottom-left", { crop.left + 1.0f, bottom - 5.0f }, CropInsideComponent::bottomLeftHandle },
        { "at the bottom-right", { right + 5.0f, bottom + 5.0f }, CropInsideComponent::bottomRightHandle },
        { "in the middle", { (crop.left + right) / 2, (crop.top + bottom) / 2 }, CropInsideComponent::insideHandle },
        { "outside, away from the corners", { crop.left - 30.0f, (crop.top + bottom) / 2 }, CropInsideComponent::noHandle },
    };
    for (const auto& c : cases)
    {
        mouse->press(*area, c.press);
        EXPECT_EQ(area->getGrabbedHandle(), c.handle) << c.what;
        // Released where it was pressed, so the crop doesn't move and the next case meets the same
        // corners.
        mouse->release(*area, c.press);
    }

    // Drags after a press that grabbed nothing change nothing.
    const juce::Point<float> outside(crop.left - 30.0f, (crop.top + bottom) / 2);
    mouse->press(*area, outside);
    mouse->dragTo(*area, outside.translated(-40.0f, 25.0f));
    // This point lies inside the crop, yet nothing moves, because the handle is chosen at the
    // press and not again during the drag.
    mouse->dragTo(*area, { 300.0f, 300.0f });
    mouse->release(*area, { 300.0f, 300.0f });
    EXPECT_EQ(area->getCropRect(), crop);
}

TEST_F(CropPaneTest, CornerDragsStopShortOfTheOppositeCornerAndMovesSlideAlongTheEdges)
{
    build();
    showInWindow();
    const auto display = area->getDisplayRect();
    // The sides themselves count as inside, so a crop that touches the display's edge passes.
    auto insideDisplay = [&display](const SxRect& r)
    {
        return r.left >= display.left && r.top >= display.top && r.right <= display.right && r.bottom <= display.bottom;
    };

    // The top-left corner dragged past the bottom-right one.
    auto crop = placeCrop(0.25f, 0.25f, 0.75f, 0.75f);
    mouse->press(*area, { crop.left, crop.top });
    mouse->dragTo(*area, { crop.right + 60.0f, crop.bottom + 70.0f });
    auto after = area->getCropRect();
    // The dragged corner is held 20 pixels before the opposite one on each axis, so the crop can't
    // turn inside out, and the opposite corner stays where it was.
    EXPECT_FLOAT_EQ(after.left, crop.right - 20.0f);
    EXPECT_FLOAT_EQ(after.top, crop.bottom - 20.0f);
    EXPECT_EQ(after.right, crop.right);
    EXPECT_EQ(after.bottom, crop.bottom);
    // Turns the crop's inclusive sides into a juce rectangle of full width and height, rounded
    // outwards to whole pixels.
    auto areaOf = [](const SxRect& r)
    {
        return juce::Rectangle<float>(r.left, r.top, (float) CropInsideComponent::widthOf(r),
                                      (float) CropInsideComponent::heightOf(r))
            .getSmallestIntegerContainer();
    };
    // The repaint covers the old and the new crop together, or the old outline would stay on
    // screen. The extra border takes in what is painted outside the crop, such as the corner
    // images, which reach 10 pixels beyond it.
    const auto expectedRepaint = areaOf(crop).getUnion(areaOf(after)).expanded(45);
    EXPECT_EQ(area->getLastDragRepaintArea(), expectedRepaint);
    mouse->release(*area, { crop.right + 60.0f, crop.bottom + 70.0f });

    // Moving far to the left slides against the display's left edge, size kept.
    crop = placeCrop(0.25f, 0.25f, 0.75f, 0.75f);
    const juce::Point<float> middle((crop.left + crop.right) / 2, (crop.top + crop.bottom) / 2);
    mouse->press(*area, middle);
    // The axes are limited separately: 500 to the left is cut off at the display's edge, while the
    // 10 pixels down are carried out in full.
    mouse->dragTo(*area, middle.translated(-500.0f, 10.0f));
    after = area->getCropRect();
    EXPECT_FLOAT_EQ(after.left, display.left);
    EXPECT_FLOAT_EQ(after.right - after.left, crop.right - crop.left);
    EXPECT_FLOAT_EQ(after.top, crop.top + 10.0f);
    EXPECT_TRUE(insideDisplay(after));
    mouse->release(*area, middle.translated(-500.0f, 10.0f));

    // No drag of any handle leaves the display.
    crop = placeCrop(0.25f, 0.25f, 0.75f, 0.75f);
    // The four corners and the middle, so each handle gets its turn. middle still fits, because
    // the crop is put back to the same fractions.
    const juce::Point<float> starts[] = { { crop.left, crop.top }, { crop.right, crop.top }, { crop.left, crop.bottom },
                                          { crop.right, crop.bottom }, middle };
    for (const auto start : starts)
    {
        crop = placeCrop(0.25f, 0.25f, 0.75f, 0.75f);
        mouse->press(*area, start);
        // Four points beyond the display's corners, visited in one drag without a release, so the
        // crop is pulled from one extreme to the other.
        for (const auto to : { at(-300.0f, -300.0f), at(900.0f, 900.0f), at(-300.0f, 900.0f), at(900.0f, -300.0f) })
        {
            mouse->dragTo(*area, to);
            EXPECT_TRUE(insideDisplay(area->getCropRect()));
        }
        mouse->release(*area, { 0.0f, 0.0f });
    }
}

TEST_F(CropPaneTest, SquareCornerDragsKeepTheSidesEqual)
{
    build();
    showInWindow();
    pane->setCropRect(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::square);
    const auto start = area->getCropRect();
    struct Case { juce::Point<float> corner, to; };
    const float r = start.right, b = start.bottom;
    // Each corner is pulled by unequal amounts across and down, so equal sides can't come from the
    // mouse path itself.
    const Case cases[] = { { { start.left, start.top }, { start.left + 40.0f, start.top + 5.0f } },
                           { { r, start.top }, { r + 30.0f, start.top - 80.0f } },
                           { { start.left, b }, { start.left - 10.0f, b - 60.0f } },
                           { { r, b }, { r - 90.0f, b + 20.0f } } };
    for (const auto& c : cases)
    {
        // Puts the same crop back for each corner, since a finished drag changes it. Its sides are
        // unequal at the start, so the drag itself has to make them equal.
        pane->setCropRect(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::square);
        const auto before = area->getCropRect();
        mouse->press(*area, c.corner);
        mouse->dragTo(*area, c.to);
        const auto after = area->getCropRect();
        EXPECT_NEAR(after.right - after.left, after.bottom - after.top, 1.0e-3f);
        // Makes sure the drag did something at all.
        EXPECT_NE(after, before);
        mouse->release(*area, c.to);
    }
}

TEST_F(CropPaneTest, PaintsThePhotoPlainInsideDimmedOutsideWithWhiteEdgesAndCornerImages)
{
    build();
    const auto crop = placeCrop(0.25f, 0.25f, 0.75f, 0.75f);
    const auto display = area->getDisplayRect();
    // Painted into an image at scale 1, so a pixel has the same coordinates as in the area, and no
    // window is needed.
    const auto picture = area->createComponentSnapshot(area->getLocalBounds(), false, 1.0f);

    // Casting cuts the fraction off, so the callers that need the nearest pixel round first.
    auto colourAt = [&picture](float x, float y) { return picture.getPixelAt((int) x, (int) y); };
    const auto inside = colourAt((crop.left + crop.right) / 2, (crop.top + crop.bottom) / 2);
    EXPECT_NEAR(inside.getRed(), photoRed, 1);
    EXPECT_NEAR(inside.getGreen(), photoGreen, 1);
    EXPECT_NEAR(inside.getBlue(), photoBlue, 1);

    // Halfway between the display's left side and the crop's: still on the photo, but outside the
    // crop.
    const auto dimmed = colourAt((display.left + crop.left) / 2, (crop.top + crop.bottom) / 2);
    EXPECT_LT(dimmed.getRed(), photoRed - 40);
    EXPECT_LT(dimmed.getGreen(), photoGreen - 20);
    EXPECT_LT(dimmed.getBrightness(), inside.getBrightness());

    // Each edge's line: white on the edge and a pixel either side of it,
    // the photo again two pixels in.
    const float midX = (crop.left + crop.right) / 2, midY = (crop.top + crop.bottom) / 2;
    const float right = crop.left + (float) CropInsideComponent::widthOf(crop) - 1.0f;
    const float bottom = crop.top + (float) CropInsideComponent::heightOf(crop) - 1.0f;
    // A point in the middle of an edge, away from the corner images, with the direction that leads
    // into the crop.
    struct Edge { float x, y, inwardX, inwardY; };
    for (const auto e : { Edge { midX, crop.top, 0, 1 }, Edge { right, midY, -1, 0 }, Edge { midX, bottom, 0, -1 },
                          Edge { crop.left, midY, 1, 0 } })
    {
        const auto onLine = colourAt(std::round(e.x), std::round(e.y));
        EXPECT_EQ(onLine.getARGB(), juce::Colours::white.getARGB()) << e.x << ", " << e.y;
        // Three pixels in is clear of the line even after rounding, so the photo's own colour must
        // show.
        const auto beyond = colourAt(std::round(e.x) + 3 * e.inwardX, std::round(e.y) + 3 * e.inwardY);
        EXPECT_NEAR(beyond.getRed(), photoRed, 2) << e.x << ", " << e.y;
    }

    // The corner images, 20 x 20 and centred on the corners: the picture
    // there, inside the crop and outside it, is the art's.
    const char* names[] = { "crop-circle-l.r", "crop-circle-l.l", "crop-circle-u.r", "crop-circle-u.l" };
    // The order is top-left, top-right, bottom-left, bottom-right, and names must follow it. The
    // loop relies on it too: even indices are on the left, and the first two are at the top.
    const juce::Point<float> corners[] = { { crop.left, crop.top }, { right, crop.top }, { crop.left, bottom }, { right, bottom } };
    for (int i = 0; i < 4; ++i)
    {
        // Scaled to the painted size of 20 x 20, so that pixels can be compared one to one.
        const auto art = sxGetInterfaceArt(names[i]).rescaled(20, 20, juce::Graphics::highResamplingQuality);
        ASSERT_TRUE(art.isValid()) << names[i];
        // Four pixels diagonally away from the crop: -4, -4 for the top-left corner and 4, 4 for
        // the bottom-right.
        const float outX = i % 2 == 0 ? -4.0f : 4.0f, outY = i < 2 ? -4.0f : 4.0f;
        for (const auto offset : { at(0.0f, 0.0f), at(outX, outY), at(-outX, -outY) })
        {
            const auto expected = art.getPixelAt(10 + (int) offset.x, 10 + (int) offset.y);
            // The sampled spots must be nearly opaque, or the photo behind would mix into the
            // colour and the comparison would mean little.
            ASSERT_GT(expected.getAlpha(), 240) << names[i];
            const auto shown = colourAt(std::round(corners[i].x) + offset.x, std::round(corners[i].y) + offset.y);
            // The wide tolerance allows for resampling and for corners that lie between whole
            // pixels.
            EXPECT_NEAR(shown.getRed(), expected.getRed(), 40) << names[i] << " " << offset.x << ", " << offset.y;
            EXPECT_NEAR(shown.getGreen(), expected.getGreen(), 40) << names[i] << " " << offset.x << ", " << offset.y;
            EXPECT_NEAR(shown.getBlue(), expected.getBlue(), 40) << names[i] << " " << offset.x << ", " << offset.y;
        }
    }
}

TEST_F(CropPaneTest, EscapeLeavesTheParentAndReportsTheRenamedApplyButtonOnALaterTurn)
{
    TestFrame owner;
    build();
    pane->owner = &owner;
    juce::Component parent;
    parent.addAndMakeVisible(pane.get());

    // Any key the pane doesn't use must be reported as unhandled.
    EXPECT_FALSE(pane->keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(pane->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(pane->getParentComponent(), nullptr);
    // Escape removes the pane from its parent at once, but the owner hears of it only through a
    // posted message, after keyPressed has returned.
    EXPECT_TRUE(owner.getControlChangedNames().isEmpty());
    ASSERT_TRUE(testloop::runPostedMessages());
    // The owner learns of the cancel from the button's name, so the rename must come before the
    // report.
    EXPECT_EQ(owner.getControlChangedNames(), juce::StringArray({ "cropCancel" }));
    EXPECT_EQ(pane->getApplyButton()->getName(), "cropCancel");

    // A pane gone before its message arrives: nobody is told.
    pane->getApplyButton()->setName("applyButton");
    EXPECT_TRUE(pane->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Deletes the pane while its message is still queued. The message must notice this and tell
    // nobody, so the count below stays at one.
    pane.reset();
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(owner.getControlChangedNames().size(), 1);
}

TEST_F(CropPaneTest, ApplyIsPassedToTheOwner)
{
    TestFrame owner;
    build();
    pane->owner = &owner;
    // Unlike Escape, Apply reaches the owner within the call, so no messages have to be run first.
    pane->buttonClicked(pane->getApplyButton());
    EXPECT_EQ(owner.getControlChangedNames(), juce::StringArray({ "applyButton" }));
}
