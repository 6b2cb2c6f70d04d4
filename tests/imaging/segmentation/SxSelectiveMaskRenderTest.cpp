/*
 * Drives the selective mask from strokes or dabs to seeds, through GrabCut at half size, to a full
 * size mask, outlines and a tinted overlay. Session owns a picture with a known white square and
 * hands it to the renderer; renderStrokes then replaces the strokes, asks for the seeds to be
 * rebuilt and renders. Tests that paint dabs call renderMask directly, so that the dabs stay in
 * the seed mask. Because the square is known, a result is judged by its overlap with it, and the
 * GrabCut models are followed through starting, refining, failing and being reset.
 */
#include "imaging/segmentation/SxSelectiveMaskRender.h"
#include "imaging/segmentation/detail/SxMaskMatrices.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SelectMaskData.h"
#include "imaging/strokes/SxBrush.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

namespace selectiveMaskRenderTest
{
    // Alpha is the lowest byte of a pixel, so black with full alpha is 0x000000ff.
    constexpr uint32_t opaqueBlack = 0x000000ffu;
    constexpr uint32_t opaqueWhite = 0xffffffffu;

    // The test picture: black, with a white square of 200 x 150 in the middle
    // of a 400 x 300 frame.
    struct Square
    {
        int left = 100, top = 75, width = 200, height = 150;
        // The right and bottom edges are excluded: with the defaults x runs from 100 to 299 and y
        // from 75 to 224.
        bool contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
    };

    // The square keeps its position when the frame size changes. A frame of 401 x 300 still holds
    // all of it, while frames of 100 x 80 or 1 x 300 end before x = 100 and are black throughout.
    SxImageRgbaBytes squarePicture(int width = 400, int height = 300, Square square = {})
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(square.contains(x, y) ? opaqueWhite : opaqueBlack, x, y);
        return image;
    }

    SxStroke strokeThrough(std::initializer_list<SxPoint> points, bool remove, float diameter = 30.0f)
    {
        SxStroke stroke(SxPointList(points), SxStroke::opaqueWhite, 1.0f);
        stroke.diameter = diameter;
        // This style is what makes a stroke mark its pixels as remove rather than keep.
        stroke.strokeStyle = remove ? SxStroke::erasingStyle : 0;
        return stroke;
    }

    SxStroke keepInsideSquare() { return strokeThrough({ { 160, 150 }, { 200, 150 }, { 240, 150 } }, false); }
    SxStroke removeOutsideSquare()
    {
        // A diameter of 30 reaches 15 pixels to each side, so the stroke covers y up to about 45
        // and x from about 355, well clear of the square at 75 and 299.
        return strokeThrough({ { 30, 30 }, { 200, 30 }, { 370, 30 }, { 370, 270 } }, true);
    }

    // Intersection over union of the mask's pixels of 128 or more with the square.
    double squareOverlap(const SxImageAlphaByte& mask, Square square = {})
    {
        // The square has 30000 pixels. A mask covering it with 3000 more around it scores 30000 /
        // 33000 = 0.91, while selecting the whole 400 x 300 frame scores only 0.25, so a limit of
        // 0.9 rejects both too much and too little.
        int both = 0, either = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
            {
                const bool selected = mask.getValue(x, y) >= 128, inside = square.contains(x, y);
                both += selected && inside;
                either += selected || inside;
            }
        // With nothing selected and no square in the frame there is nothing to divide by, and the
        // overlap counts as 0.
        return either == 0 ? 0.0 : (double) both / either;
    }

    bool isAllZero(const SxImageAlphaByte& mask)
    {
        const uint8_t* end = mask.pixels + (size_t) mask.width * mask.height;
        // The cast gives both iterators the same type, which std::all_of needs to deduce its
        // template argument.
        return std::all_of((const uint8_t*) mask.pixels, end, [](uint8_t v) { return v == 0; });
    }

    struct Session
    {
        explicit Session(int width = 400, int height = 300) : picture(squarePicture(width, height))
        {
            render.setSource(&picture);
        }

        void renderStrokes(std::initializer_list<SxStroke> strokes)
        {
            record.strokes = strokes;
            // Must come before renderMask, so that this render draws the seeds anew from the
            // strokes just stored.
            render.requestSeedRebuild();
            render.renderMask(record);
        }

        // Declared before render, so the renderer is destroyed first and the pointer given to
        // setSource stays valid throughout its life.
        SxImageRgbaBytes picture;
        SxSelectiveMaskRender render;
        SelectMaskData record;
    };

    // Byte rules, dab marking and channel order in one table: each case
    // answers the value it reads back.
    TEST(SelectiveMaskRender, SeedsAndConversions)
    {
        // Stamps the dabs one after another on the same spot and reads its centre, so the result
        // shows whether a later dab replaces an earlier one.
        const auto seedAfterDabs = [](std::initializer_list<uint8_t> values) {
            SxImageAlphaByte seeds(64, 64);
            SxBrush brush(30.0f, SxSelectiveMaskRender::seedSoftness, 1.0f);
            for (uint8_t value : values)
                stampSeedDab(seeds, { 32, 32 }, value, brush);
            return (int) seeds.getValue(32, 32);
        };
        // The rectangle includes its right and bottom edges, so (2, 1) is the last pixel of the 3
        // x 2 mask. OpenCV addresses it as row 1, column 2. A matrix of the wrong size answers -1,
        // which no case expects.
        const auto byteThroughMask = [](void (*toMat)(const SxImageAlphaByte&, cv::Mat&), uint8_t value) {
            SxImageAlphaByte mask(3, 2);
            mask.fillRect({ 0, 0, 2, 1 }, value);
            cv::Mat matrix;
            toMat(mask, matrix);
            return matrix.size() == cv::Size(3, 2) ? (int) matrix.at<uint8_t>(1, 2) : -1;
        };
        // The opposite direction: cv::Mat takes rows before columns, so (2, 3) matches a mask 3
        // wide and 2 high.
        const auto byteIntoMask = [](void (*toMask)(const cv::Mat&, SxImageAlphaByte&), uint8_t value) {
            cv::Mat matrix(2, 3, CV_8UC1, cv::Scalar(value));
            SxImageAlphaByte mask(3, 2);
            toMask(matrix, mask);
            return (int) mask.getValue(2, 1);
        };
        // OpenCV keeps colours blue first, so channel 0 must read 0x30 and channel 2 must read
        // 0x10. Alpha has no place in a matrix of three channels.
        const auto rgbaChannel = [](int channel) {
            SxImageRgbaBytes image(2, 2);
            image.fill(0x30201080u); // alpha 0x80, red 0x10, green 0x20, blue 0x30
            cv::Mat matrix;
            rgbaToMat(image, matrix);
            return matrix.type() == CV_8UC3 ? (int) matrix.at<cv::Vec3b>(1, 1)[channel] : -1;
        };
        // shift picks the byte of the packed pixel: 0 alpha, 8 red, 24 blue. The matrix carries no
        // alpha, so matToRgba has to supply 255.
        const auto backToRgba = [](int shift) {
            cv::Mat matrix(2, 2, CV_8UC3, cv::Scalar(0x30, 0x20, 0x10));
            SxImageRgbaBytes image(2, 2);
            matToRgba(matrix, image);
            return (int) ((image.getPixel(1, 1) >> shift) & 0xffu);
        };

        struct Case
        {
            std::string what;
            std::function<int()> actual;
            int expected;
        };
        // The label cases use GrabCut's numbers: 0 sure background, 1 sure foreground, 2 probable
        // background, 3 probable foreground. A remove seed of 128 becomes 0 and a keep seed of 255
        // becomes 1, while other bytes such as 127 become 2 and leave the decision to GrabCut. On
        // the way back both foreground labels, 1 and 3, select the pixel with 255.
        const std::vector<Case> cases = {
            { "keep dab", [&] { return seedAfterDabs({ 255 }); }, 255 },
            { "remove over keep", [&] { return seedAfterDabs({ 255, 128 }); }, 128 },
            { "keep again", [&] { return seedAfterDabs({ 255, 128, 255 }); }, 255 },
            { "pixels written exactly where the stamp is above 24",
              [] {
                  SxImageAlphaByte seeds(40, 40);
                  // Full softness gives the stamp a faint rim, which the threshold of 24 needs in
                  // order to be tested.
                  SxBrush soft(31.0f, 1.0f, 1.0f);
                  stampSeedDab(seeds, { 20, 20 }, 200, soft);
                  const SxImageAlphaByte& stamp = *soft.getStamp(1.0f);
                  // The corner has to be cut to an int just as stampSeedDab does it, or the
                  // comparison is shifted by a pixel. A stamp 31 wide would start at 20 - 15.5 =
                  // 4.5, cut to 4.
                  const int left = (int) (20 - stamp.width * 0.5f), top = (int) (20 - stamp.height * 0.5f);
                  int wrong = 0, faint = 0;
                  for (int i = 0; i < stamp.height; ++i)
                      for (int j = 0; j < stamp.width; ++j)
                      {
                          const uint8_t s = stamp.getValue(j, i);
                          faint += s > 0 && s <= 24;
                          // Above 24 the seed takes the full value of 200 rather than a blend with
                          // the stamp; at 24 or below it stays 0.
                          wrong += seeds.getValue(left + j, top + i) != (s > 24 ? 200 : 0);
                      }
                  // Without pixels between 1 and 24 the threshold would not have been exercised,
                  // so that counts as a failure.
                  return faint > 0 ? wrong : -1;
              },
              0 },
            { "dab at (0, 0) marks the corner",
              [] {
                  SxImageAlphaByte seeds(20, 20);
                  SxBrush brush(30.0f, SxSelectiveMaskRender::seedSoftness, 1.0f);
                  stampSeedDab(seeds, { 0, 0 }, 255, brush);
                  return (int) seeds.getValue(0, 0);
              },
              255 },
            { "dab wholly outside changes nothing",
              [] {
                  SxImageAlphaByte seeds(20, 20);
                  SxBrush brush(30.0f, SxSelectiveMaskRender::seedSoftness, 1.0f);
                  // 1e30 does not fit in an int, so the list also covers a position that cannot be
                  // converted to a pixel. All 400 pixels have to remain 0.
                  for (SxPoint p : { SxPoint(-100, 5), SxPoint(5, 500), SxPoint(1e30f, 1e30f) })
                      stampSeedDab(seeds, p, 255, brush);
                  return (int) std::count(seeds.pixels, seeds.pixels + 400, 0);
              },
              400 },
            { "seedMaskToLabels 128", [&] { return byteThroughMask(seedMaskToLabels, 128); }, 0 },
            { "seedMaskToLabels 255", [&] { return byteThroughMask(seedMaskToLabels, 255); }, 1 },
            { "seedMaskToLabels 0", [&] { return byteThroughMask(seedMaskToLabels, 0); }, 2 },
            { "seedMaskToLabels 127", [&] { return byteThroughMask(seedMaskToLabels, 127); }, 2 },
            { "maskToMat copies", [&] { return byteThroughMask(maskToMat, 77); }, 77 },
            { "labelsToMask 0", [&] { return byteIntoMask(labelsToMask, 0); }, 0 },
            { "labelsToMask 1", [&] { return byteIntoMask(labelsToMask, 1); }, 255 },
            { "labelsToMask 2", [&] { return byteIntoMask(labelsToMask, 2); }, 0 },
            { "labelsToMask 3", [&] { return byteIntoMask(labelsToMask, 3); }, 255 },
            { "matToSeedMask 1", [&] { return byteIntoMask(matToSeedMask, 1); }, 255 },
            { "matToSeedMask 0", [&] { return byteIntoMask(matToSeedMask, 0); }, 128 },
            { "matToMask copies", [&] { return byteIntoMask(matToMask, 77); }, 77 },
            { "rgbaToMat blue first", [&] { return rgbaChannel(0); }, 0x30 },
            { "rgbaToMat green", [&] { return rgbaChannel(1); }, 0x20 },
            { "rgbaToMat red last", [&] { return rgbaChannel(2); }, 0x10 },
            { "matToRgba alpha", [&] { return backToRgba(0); }, 255 },
            { "matToRgba red", [&] { return backToRgba(8); }, 0x10 },
            { "matToRgba blue", [&] { return backToRgba(24); }, 0x30 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.actual(), c.expected) << c.what;
    }

    TEST(SelectiveMaskRender, RemoveStrokesAloneSelectNothing)
    {
        Session s;
        // Old outlines are put in first, so the check below shows that a render which selects
        // nothing also removes them.
        s.record.curves.resize(3);
        s.renderStrokes({ removeOutsideSquare(), strokeThrough({ { 200, 150 } }, true) });

        // Remove marks are in the seed mask, yet they do not count as seeds being present. The
        // result is then a mask of zeros rather than null, and the overlay equals the picture.
        EXPECT_FALSE(s.render.areSeedsPresent());
        EXPECT_FALSE(s.render.isSeedRebuildPending());
        ASSERT_NE(s.render.getResultMask(), nullptr);
        EXPECT_TRUE(isAllZero(*s.render.getResultMask()));
        EXPECT_TRUE(s.record.curves.empty());
        ASSERT_NE(s.render.getOverlay(), nullptr);
        EXPECT_TRUE(s.render.getOverlay()->isEqualTo(s.picture));
        EXPECT_FALSE(s.render.getOverlayImage().isNull());
        // The remove strokes show in the preview.
        EXPECT_EQ(s.render.getSeedMask()->getValue(200, 30), SxSeedValue::remove);
        // The lowest byte is alpha, so a marked pixel is half transparent in the preview.
        EXPECT_EQ(s.render.getSeedPreview()->getPixel(200, 30) & 0xffu, 127u);
    }

    TEST(SelectiveMaskRender, KeepAndRemoveStrokesSelectTheSquare)
    {
        Session s;
        s.renderStrokes({ keepInsideSquare(), removeOutsideSquare() });

        EXPECT_TRUE(s.render.isGrabCutInitialised());
        // GrabCut works at half the size, 400 / 2 by 300 / 2, and the mask is brought back to the
        // size of the source.
        EXPECT_EQ(s.render.getWorkingSize(), juce::Point<int>(200, 150));
        const SxImageAlphaByte& result = *s.render.getResultMask();
        ASSERT_EQ(result.width, 400);
        ASSERT_EQ(result.height, 300);
        EXPECT_GE(squareOverlap(result), 0.9);

        // The outlines trace the square's edge.
        ASSERT_FALSE(s.record.curves.empty());
        // Grown over the anchors alone, without the curves' handles.
        SxRect bounds = SxRect::emptyStart;
        for (const SxBezierCurve& curve : s.record.curves)
            for (const SxBezierControlPoint& c : curve.controlPoints)
            {
                bounds.left = std::min(bounds.left, c.anchor.x);
                bounds.top = std::min(bounds.top, c.anchor.y);
                bounds.right = std::max(bounds.right, c.anchor.x);
                bounds.bottom = std::max(bounds.bottom, c.anchor.y);
            }
        // Four pixels of tolerance are two at the half working size. The right edge is expected at
        // 300, one past the last white column.
        EXPECT_NEAR(bounds.left, 100.0f, 4.0f);
        EXPECT_NEAR(bounds.top, 75.0f, 4.0f);
        EXPECT_NEAR(bounds.right, 300.0f, 4.0f);
        EXPECT_NEAR(bounds.bottom, 225.0f, 4.0f);

        // Tinted blue inside, black outside, in the raster and its framework copy.
        const SxImageRgbaBytes& overlay = *s.render.getOverlay();
        uint8_t inside[4], outside[4];
        overlay.getPixelBytes(inside, 200, 150);
        overlay.getPixelBytes(outside, 20, 280);
        // Index 0 is alpha, so 1 to 3 are red, green and blue. The white of the square keeps its
        // full blue and loses red and green, while black outside the selection stays untouched.
        EXPECT_NEAR(inside[1], 90, 1);
        EXPECT_NEAR(inside[2], 90, 1);
        EXPECT_NEAR(inside[3], 255, 1);
        EXPECT_EQ(outside[1] + outside[2] + outside[3], 0);
        const juce::Colour shown = s.render.getOverlayImage().getPixelAt(200, 150);
        EXPECT_NEAR(shown.getRed(), 90, 1);
        EXPECT_NEAR(shown.getBlue(), 255, 1);
        EXPECT_EQ(s.render.getOverlayImage().getPixelAt(20, 280).getBrightness(), 0.0f);
    }

    TEST(SelectiveMaskRender, OddAndTinySourcesKeepTheirSize)
    {
        {
            Session s(401, 300);
            s.renderStrokes({ keepInsideSquare(), removeOutsideSquare() });
            // The odd width is rounded down, 401 / 2 = 200, but the mask must still come back 401
            // wide.
            EXPECT_EQ(s.render.getWorkingSize(), juce::Point<int>(200, 150));
            ASSERT_NE(s.render.getResultMask(), nullptr);
            EXPECT_EQ(s.render.getResultMask()->width, 401);
            EXPECT_EQ(s.render.getResultMask()->height, 300);
            EXPECT_EQ(s.render.getOverlay()->width, 401);
            EXPECT_GE(squareOverlap(*s.render.getResultMask()), 0.9);
        }
        // Half of 3 is 1 and half of 1 is 0, so these sources leave GrabCut one pixel or none.
        // What it prints on failure is captured and dropped; only the sizes matter here.
        for (int side : { 3, 1 })
        {
            SCOPED_TRACE(side);
            Session s(side, side);
            testing::internal::CaptureStdout();
            s.renderStrokes({ strokeThrough({ { 0, 0 } }, false) });
            s.render.paintDab({ 1, 1 }, false, 30.0f);
            s.render.renderMask(s.record);
            testing::internal::GetCapturedStdout();
            ASSERT_NE(s.render.getResultMask(), nullptr);
            EXPECT_EQ(s.render.getResultMask()->width, side);
            EXPECT_EQ(s.render.getOverlay()->height, side);
        }
        // One pixel across has no half size: GrabCut is skipped.
        Session line(1, 300);
        // The width of 1 halves to 0. The keep stroke is real, but the mask stays zero and no
        // outline is made.
        line.renderStrokes({ strokeThrough({ { 0, 150 } }, false) });
        EXPECT_TRUE(isAllZero(*line.render.getResultMask()));
        EXPECT_TRUE(line.record.curves.empty());
        EXPECT_FALSE(line.render.isGrabCutInitialised());
    }

    TEST(SelectiveMaskRender, LaterRendersRefineTheKeptModels)
    {
        Session s;
        s.renderStrokes({ keepInsideSquare(), removeOutsideSquare() });
        ASSERT_TRUE(s.render.isGrabCutInitialised());

        // The returned area runs from 250 - 15 = 235 to 265 with both ends included, which makes
        // it 31 wide; vertically it runs from 185 to 215.
        const auto dirty = s.render.paintDab({ 250, 200 }, false, 30.0f);
        EXPECT_EQ(dirty, juce::Rectangle<int>(235, 185, 31, 31));
        EXPECT_EQ(s.render.getSeedMask()->getValue(250, 200), SxSeedValue::keep);
        // No seed rebuild is requested, so the dab stays on top of the seeds drawn from the
        // strokes and the models from the first render are refined.
        s.render.renderMask(s.record);
        EXPECT_TRUE(s.render.isGrabCutInitialised());
        EXPECT_GE(squareOverlap(*s.render.getResultMask()), 0.9);

        // Reset forgets the models; the next run starts them from the seeds.
        s.render.reset();
        EXPECT_FALSE(s.render.isGrabCutInitialised());
        EXPECT_FALSE(s.render.areSeedsPresent());
        EXPECT_TRUE(isAllZero(*s.render.getSeedMask()));
        EXPECT_TRUE(isAllZero(*s.render.getResultMask()));
        EXPECT_TRUE(s.render.getOverlay()->isEqualTo(s.picture));
        // Without strokes the seeds can only come from the dabs painted next, which repeat the
        // keep line and the top remove line.
        s.record.strokes.clear();
        for (float x : { 170.0f, 200.0f, 230.0f })
            s.render.paintDab({ x, 150 }, false, 30.0f);
        for (float x : { 30.0f, 200.0f, 370.0f })
            s.render.paintDab({ x, 30 }, true, 30.0f);
        // reset has left this flag false, so it is set by hand before the render.
        s.render.setSeedsPresent(true);
        s.render.renderMask(s.record);
        EXPECT_TRUE(s.render.isGrabCutInitialised());
        EXPECT_GE(squareOverlap(*s.render.getResultMask()), 0.9);

        // So does randomise.
        s.render.randomiseSeeds(0.5f);
        // The seeds have been replaced, so models learnt from the former ones are dropped and the
        // next render starts new ones.
        EXPECT_FALSE(s.render.isGrabCutInitialised());
        EXPECT_TRUE(s.render.areSeedsPresent());
        s.render.renderMask(s.record);
        EXPECT_TRUE(s.render.isGrabCutInitialised());
    }

    TEST(SelectiveMaskRender, GrabCutFailureFallsBackToTheLabelsAndStartsAgain)
    {
        Session s;
        SxStroke everywhere = strokeThrough({}, false, 200.0f);
        // Keep points every 50 pixels with a brush 200 wide cover the whole frame. GrabCut then
        // has no background pixel to learn from, and OpenCV throws.
        for (int y = 0; y <= 300; y += 50)
            for (int x = 0; x <= 400; x += 50)
                everywhere.points.emplace_back((float) x, (float) y);

        testing::internal::CaptureStdout();
        s.renderStrokes({ everywhere });
        const std::string output = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with the prefix. The length check after it asks for a message behind the
        // prefix.
        EXPECT_EQ(output.rfind("exception caught: ", 0), 0u) << output;
        EXPECT_GT(output.size(), std::string("exception caught: \n").size());
        EXPECT_FALSE(s.render.isGrabCutInitialised());
        const SxImageAlphaByte& result = *s.render.getResultMask();
        // With GrabCut failed, the mask comes straight from the seed labels, and those are
        // foreground everywhere.
        EXPECT_EQ(std::count(result.pixels, result.pixels + 400 * 300, 255), 400 * 300);

        // Background seeds now: the next run initialises instead of failing again.
        s.render.paintDab({ 30, 30 }, true, 40.0f);
        s.render.paintDab({ 370, 270 }, true, 40.0f);
        testing::internal::CaptureStdout();
        s.render.renderMask(s.record);
        // An empty capture shows that no exception was caught this time.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(s.render.isGrabCutInitialised());
    }

    TEST(SelectiveMaskRender, RandomiseMarksTheDarkestPixelsKeep)
    {
        Session s;
        // In a picture of two tones the value makes no difference: the black pixels become keep
        // seeds and the white square stays unmarked at all three values.
        for (float value : { 0.0f, 0.5f, 0.999f })
        {
            s.render.randomiseSeeds(value);
            const SxImageAlphaByte& seeds = *s.render.getSeedMask();
            int wrong = 0;
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 400; ++x)
                    wrong += seeds.getValue(x, y) != (Square().contains(x, y) ? 0 : 255);
            EXPECT_EQ(wrong, 0) << value;
        }
        s.render.randomiseSeeds();
        EXPECT_TRUE(s.render.areSeedsPresent());
        // The corner is black, so it must be a keep seed whatever value the default call uses.
        EXPECT_EQ(s.render.getSeedMask()->getValue(0, 0), SxSeedValue::keep);
    }

    TEST(SelectiveMaskRender, MissingSourcesAndOutsideDabsAreHarmless)
    {
        SxSelectiveMaskRender render;
        SelectMaskData record;
        record.strokes = { keepInsideSquare() };
        record.curves.resize(2);
        SxImageRgbaBytes empty;
        const SxImageRgbaBytes* const sources[] = { nullptr, &empty };
        // The same renderer goes through both sources. Without pixels there are no masks, dabs
        // report an empty area, and renderMask leaves the record alone, so its two curves are
        // still there.
        for (const SxImageRgbaBytes* source : sources)
        {
            render.setSource(source);
            render.requestSeedRebuild();
            render.renderMask(record);
            EXPECT_EQ(render.getResultMask(), nullptr);
            EXPECT_EQ(render.paintDab({ 5, 5 }, false, 30.0f), juce::Rectangle<int>());
            EXPECT_EQ(render.getSeedMask(), nullptr);
            render.reset();
            render.randomiseSeeds(0.3f);
            EXPECT_TRUE(render.getOverlayImage().isNull());
            EXPECT_EQ(record.curves.size(), 2u);
        }

        Session s(100, 80);
        EXPECT_EQ(s.render.paintDab({ -200, 40 }, false, 30.0f), juce::Rectangle<int>());
        // The dab would span -15 to 15 and is cut at the frame to 0 to 15, which is 16 pixels. At
        // (99, 79) the other side is cut: 84 to 99 and 64 to 79.
        EXPECT_EQ(s.render.paintDab({ 0, 0 }, false, 30.0f), juce::Rectangle<int>(0, 0, 16, 16));
        EXPECT_EQ(s.render.paintDab({ 99, 79 }, true, 30.0f), juce::Rectangle<int>(84, 64, 16, 16));
        EXPECT_EQ(s.render.getSeedMask()->getValue(0, 0), SxSeedValue::keep);
        EXPECT_EQ(s.render.getSeedMask()->getValue(99, 79), SxSeedValue::remove);
        EXPECT_FALSE(s.render.getSeedPreviewImage().isNull());
        // Both kinds of seed are shown half transparent, and remove seeds are the ones drawn in
        // red.
        EXPECT_EQ(s.render.getSeedPreviewImage().getPixelAt(0, 0).getAlpha(), 127);
        EXPECT_EQ(s.render.getSeedPreviewImage().getPixelAt(99, 79).getRed(), 255);

        // Stroke points that are not numbers or lie far outside mark nothing.
        const float notANumber = std::numeric_limits<float>::quiet_NaN();
        Session far(100, 80);
        testing::internal::CaptureStdout();
        // The diameter is not a number either, so the brush has to fall back on a usable size.
        // (-60, -60) is about 85 pixels from the nearest corner, and that size must not reach it.
        far.renderStrokes({ strokeThrough({ { notANumber, 5 }, { 1e30f, 1e30f }, { -60, -60 } }, false, notANumber) });
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(isAllZero(*far.render.getSeedMask()));
        EXPECT_TRUE(isAllZero(*far.render.getResultMask()));

        // Brush sizes are held to 10..200.
        s.render.rebuildBrushes(500.0f);
        // One call rebuilds both brushes, so the upper limit is read from one and the lower from
        // the other. Limiting the diameter leaves each brush its own softness.
        EXPECT_EQ(s.render.getSeedBrush()->diameter, 200.0f);
        s.render.rebuildBrushes(2.0f);
        EXPECT_EQ(s.render.getDisplayBrush()->diameter, 10.0f);
        EXPECT_EQ(s.render.getDisplayBrush()->softness, SxSelectiveMaskRender::displaySoftness);
        EXPECT_EQ(s.render.getSeedBrush()->softness, SxSelectiveMaskRender::seedSoftness);
    }
}
