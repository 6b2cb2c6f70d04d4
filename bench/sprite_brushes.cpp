// The sprite brush looks and the GPU brush mask generator on llvmpipe.
//
// - AddDab: the time of one dab (lock, context, one quad, read-back of its
//   rectangle) on a 1500 x 1500 and a 12 MP mask, their ratio, and the ratio
//   to a bare glReadPixels of the same rectangle in the same run; a faint dab
//   beside them.
// - RenderMask: 1000 recorded dabs (20 strokes) rebuilt on a 12 MP mask, against the same
//   dabs stamped on the CPU with OpenCV (warpAffine of the stamp per dab,
//   blended "over" into the mask).
// - Looks: one draw of 500 sprites on 12 MP by each of the nine looks, as a
//   ratio to the plain SpriteRenderer's draw of the same sprites, with the
//   programs each compiled.

#include "support/BenchRasters.h"
#include "support/PeerTiming.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxPropertySet.h"
#include "core/SxSmartPtr.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TiledFilterChain.h"
#include "gpu/sprites/BrushMaskGenerator.h"
#include "gpu/sprites/SpriteRenderer2ColorBrush.h"
#include "gpu/sprites/SpriteRenderer2NormalBrush.h"
#include "gpu/sprites/SpriteRendererCharcoal.h"
#include "gpu/sprites/SpriteRendererColorBrush.h"
#include "gpu/sprites/SpriteRendererDepthOnlyGrayNormalBrush.h"
#include "gpu/sprites/SpriteRendererDepthOnlyNormalBrush.h"
#include "gpu/sprites/SpriteRendererTextured.h"
#include "gpu/sprites/SpriteRendererTextured_Depth.h"
#include "gpu/sprites/SpriteRendererTextured_Spill.h"
#include "gpu/sprites/SpriteSheet.h"
#include "imaging/raster/FloatPlane.h"

#include <opencv2/imgproc.hpp>

#include <functional>
#include <random>

namespace spriteBrushesBench
{

namespace
{
    // Side in pixels of one brush frame. newBrushSheet sets three such frames in a row, so its
    // image is 192 x 64, and RenderMask builds the CPU frames at the same side so that both stamps
    // start from equal discs.
    constexpr int brushSide = 64;
    // Size handed to addDab. RenderMask records its points with 0.75 of it, 60, since it fills the
    // point records itself instead of going through addDab.
    constexpr float dabSize = 80.0f;

    // Three soft discs of different strength side by side.
    SpriteSheet* newBrushSheet()
    {
        // Returned as a raw pointer and not freed here: LookInputs wraps it in a unique_ptr, the
        // other callers pass it straight on.
        auto* sheet = new SpriteSheet();
        auto* image = new SxImageRgbaBytes(brushSide * 3, brushSide);
        for (int y = 0; y < brushSide; ++y)
            for (int x = 0; x < brushSide * 3; ++x)
            {
                // The modulo restarts the distance in each 64-pixel cell, so every disc has its
                // own centre at (32, 32) of its cell.
                const float d = std::hypot((float) (x % brushSide) - brushSide / 2.0f, (float) y - brushSide / 2.0f);
                // Integer division gives the cell number 0, 1 or 2, hence strengths of 1.0, 0.7
                // and about 0.4.
                const float strength = 1.0f - 0.3f * (float) (x / brushSide);
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                // Byte 0 carries the disc and the other three stay white. The clamp matters in the
                // cell's corners, where d exceeds 32 and the cast of a negative value to a byte
                // would be undefined. At d = 16 the first disc gives 255 * 0.5, cut to 127.
                p[0] = (uint8_t) (255.0f * strength * std::clamp(1.0f - d / (brushSide / 2.0f), 0.0f, 1.0f));
                p[1] = p[2] = p[3] = 255;
            }
        sheet->setImage(image, true);
        for (int i = 0; i < 3; ++i)
        {
            SpriteFrame frame;
            // Frame edges are inclusive: frame 1 runs from 64 to 127. Without the - 1 a frame
            // would take in the first column of its neighbour.
            frame.left = (float) (i * brushSide);
            frame.right = frame.left + brushSide - 1;
            frame.bottom = brushSide - 1;
            sheet->addFrame(frame, i);
        }
        return sheet;
    }

    // A ramp for the generator's angles: the value grows by 0.05 from 0 to 4.95 over a run of 100
    // and then starts again, so dabs at different places can meet different angles.
    std::unique_ptr<FloatPlane> newAngleField()
    {
        auto field = std::make_unique<FloatPlane>(100, 100);
        for (int i = 0; i < 100 * 100; ++i)
            field->data[i] = (float) (i % 100) * 0.05f;
        return field;
    }

    // Whole-pixel positions from 0 to width - 1 and height - 1. The fixed seed repeats the same
    // places in every run, which keeps timings comparable. A point may lie right at an edge, so
    // part of its dab can fall outside the mask.
    std::vector<SxPoint> dabPositions(int count, int width, int height)
    {
        std::mt19937 random(5);
        std::vector<SxPoint> points;
        for (int i = 0; i < count; ++i)
            points.emplace_back((float) (random() % (unsigned) width), (float) (random() % (unsigned) height));
        return points;
    }

    // Stores the driver's texture limit in maxTextureSize. The three benchmarks call it before
    // they build anything else. The query needs a current context, so when none is acquired the
    // old value stays.
    void noteStartUpLimit()
    {
        const SharedContextHold context;
        if (context.acquired)
            maxTextureSize = queryMaxTextureSize();
    }

    struct MaskRig
    {
        // Declared before the generator, which gets the raw pointer in its initialiser. Members
        // are destroyed in reverse order, so the field also outlives the generator.
        std::unique_ptr<FloatPlane> field = newAngleField();
        BrushMaskGenerator generator { field.get() };
        SxImageAlphaByte mask;

        MaskRig(int width, int height) : mask(width, height)
        {
            // The sheet has to be in place before the first render. That render happens here,
            // outside the clock, so the first timed dab doesn't pay for it.
            generator.setBrushSheet(newBrushSheet());
            generator.renderMask(mask, false);
        }

        // Draws the points as one stroke and returns the mean seconds of a dab. The points must
        // not be empty, since their count is the divisor. The mask isn't reset between calls, so
        // later strokes land on earlier ones.
        double secondsPerDab(const std::vector<SxPoint>& points, float opacity)
        {
            SxRect dirty;
            const double seconds = bench::secondsOf([&]
            {
                for (const auto& p : points)
                    generator.addDab(p, 1.0f, mask, dabSize, opacity, false, dirty);
            });
            // Ends the stroke after the clock has stopped, so its cost is not spread over the dabs
            // and the next call begins a new stroke.
            generator.endStroke();
            return seconds / (double) points.size();
        }
    };

    // A bare read-back of one dab's rectangle from a framebuffer of that side,
    // each after a clear of it so that the read waits for drawn pixels.
    double secondsPerBareReadBack(int side, int count)
    {
        // The scope is tested first, and the short circuit keeps the framebuffer from being
        // created without it. On either failure the result is 0 and no GL object is left to
        // delete.
        const GpuRenderScope scope;
        GLuint framebuffer = 0, texture = 0;
        if (!scope.isActive() || !createTextureFramebuffer(side, side, framebuffer, texture))
            return 0.0;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        std::vector<uint8_t> buffer((size_t) side * (size_t) side * 4);
        const double seconds = bench::secondsOf([&]
        {
            for (int i = 0; i < count; ++i)
            {
                // The cleared alpha alternates between 0 and 1, so each clear writes a value
                // different from the one before it.
                glClearColor(0.0f, 0.0f, 0.0f, (float) (i & 1));
                glClear(GL_COLOR_BUFFER_BIT);
                glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
            }
        });
        // Unbound before deletion so that the default framebuffer is current again when the scope
        // ends.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteTextures(1, &texture);
        glDeleteFramebuffers(1, &framebuffer);
        return seconds / count;
    }

    void AddDab(benchmark::State& state)
    {
        noteStartUpLimit();
        constexpr int dabs = 100;
        // Two rigs with their own generator and mask: only the mask size differs, so a dab that
        // costs the same on both shows that its work follows the dab's rectangle and not the
        // mask's area.
        MaskRig small(1500, 1500);
        MaskRig large(4000, 3000);
        const auto smallPoints = dabPositions(dabs, 1500, 1500);
        const auto largePoints = dabPositions(dabs, 4000, 3000);
        // The dab's rectangle: the fitted frame, up to 20 % larger, turned, + 1.
        const int side = (int) (0.75f * 0.75f * dabSize * 1.2f * 1.42f) + 2;

        double smallSeconds = 0, largeSeconds = 0, bareSeconds = 0, faintSeconds = 0;
        // The four measures run inside each iteration, so slow drift of the machine touches them
        // alike. The sums are divided by the iterations afterwards.
        for (auto _ : state)
        {
            smallSeconds += small.secondsPerDab(smallPoints, 1.0f);
            largeSeconds += large.secondsPerDab(largePoints, 1.0f);
            // side is 78 here: 0.75 * 0.75 * 80 = 45, times 1.2 = 54, times 1.42 = 76.68, cut to
            // 76, plus 2.
            bareSeconds += secondsPerBareReadBack(side, dabs);
            // An opacity of 0.005 is little more than one step of 255, on the same rig and at the
            // same points as the full dabs.
            faintSeconds += large.secondsPerDab(largePoints, 0.005f);
        }
        const double n = (double) state.iterations();
        state.counters["dab_1500_ms"] = smallSeconds * 1000.0 / n;
        state.counters["dab_12mp_ms"] = largeSeconds * 1000.0 / n;
        // Both sums cover the same iterations and the same number of dabs, so the ratio needs no
        // division by n.
        state.counters["ratio_12mp_to_1500"] = largeSeconds / smallSeconds;
        state.counters["bare_readback_ms"] = bareSeconds * 1000.0 / n;
        state.counters["ratio_12mp_to_readback"] = largeSeconds / bareSeconds;
        state.counters["faint_dab_ms"] = faintSeconds * 1000.0 / n;
    }
    // The time that the library itself reports covers the whole loop body, 400 dabs and reads. The
    // per-dab figures are in the counters.
    BENCHMARK(AddDab)->Iterations(3)->Unit(benchmark::kMillisecond);

    // The same dabs stamped on the CPU: the frame's alpha turned and scaled
    // into the dab's box, blended "over" into the mask.
    void stampOnCpu(cv::Mat& mask, const std::vector<cv::Mat>& frames, const std::vector<SxMaskPoint>& points)
    {
        // Seeded anew on each call, so repeated timings stamp the same frames at the same sizes.
        // Each point takes two draws, frame then size, before the clipping test, so a skipped dab
        // doesn't shift the choices of those after it.
        std::mt19937 random(0);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        cv::Mat stamp;
        for (const auto& p : points)
        {
            // The cast cuts down to an index: a draw of 0.5 with three frames gives 1.5, so frame
            // 1.
            const auto& frame = frames[(size_t) (unit(random) * (float) frames.size())];
            const float side = 0.75f * p.size * (1.0f + 0.2f * unit(random));
            // 1.42 is just above the square root of 2, so a square of that side fits the box at
            // any angle. A side of 45 gives 63.9, rounded up to 64, plus 1 = 65.
            const int box = (int) std::ceil(side * 1.42f) + 1;
            const cv::Point2f centre((float) frame.cols / 2.0f, (float) frame.rows / 2.0f);
            // OpenCV takes degrees and turns counter-clockwise for positive values, hence the
            // conversion and the sign. The scale brings the 64-pixel frame to side: 45 / 64 is
            // about 0.70.
            cv::Mat turn = cv::getRotationMatrix2D(centre, -(p.angle + CV_PI / 2.0) * 180.0 / CV_PI,
                                                   side / (float) frame.cols);
            // The matrix so far keeps the frame's centre (32, 32) in place. The shift moves it to
            // the middle of the box, by 0.5 for a box of 65, as the stamp would otherwise sit
            // off-centre and lose an edge in larger boxes.
            turn.at<double>(0, 2) += box / 2.0 - centre.x;
            turn.at<double>(1, 2) += box / 2.0 - centre.y;
            // Pixels outside the turned frame are filled with 0, the default border, and so leave
            // the mask unchanged when blended.
            cv::warpAffine(frame, stamp, turn, cv::Size(box, box));
            const cv::Rect target((int) p.x - box / 2, (int) p.y - box / 2, box, box);
            // A target starting at x = -10 with a width of 65 becomes x = 0 with a width of 55,
            // and the source below then starts at column 10 of the stamp, so both views keep equal
            // sizes.
            const cv::Rect clipped = target & cv::Rect(0, 0, mask.cols, mask.rows);
            if (clipped.empty())
                continue;
            // A view on the mask's own pixels, not a copy: the multiply and add below write into
            // the mask.
            cv::Mat destination = mask(clipped);
            const cv::Mat source = stamp(clipped - target.tl());
            cv::Mat inverse;
            cv::subtract(cv::Scalar(255), source, inverse);
            // The old value has to be dimmed before the stamp is added. With 100 in the mask and
            // 51 in the stamp: 100 * 204 / 255 = 80, plus 51 = 131. The sum can't pass 255.
            cv::multiply(destination, inverse, destination, 1.0 / 255.0);
            cv::add(destination, source, destination);
        }
    }

    void RenderMask(benchmark::State& state)
    {
        noteStartUpLimit();
        constexpr int width = 4000, height = 3000, dabs = 1000;
        auto field = newAngleField();
        BrushMaskGenerator generator(field.get());
        generator.setBrushSheet(newBrushSheet());

        // 20 strokes of 50 dabs, each a walk of 15-pixel steps from a random start.
        SxPropertySet set;
        std::vector<SxMaskPoint> points;
        // With the 500 added below, strokes start at x from 500 to 3499 and y from 500 to 2499.
        const auto starts = dabPositions(20, width - 1000, height - 1000);
        std::mt19937 walk(11);
        // Must equal the number of Stroke_ entries written below, Stroke_0 to Stroke_19.
        set.setInt("StrokeCount", 20);
        for (int s = 0; s < 20; ++s)
        {
            SxMaskStroke stroke;
            float x = starts[(size_t) s].x + 500.0f, y = starts[(size_t) s].y + 500.0f;
            for (int i = 0; i < dabs / 20; ++i)
            {
                // From 0 to 1.5675 radians, just under a quarter turn, so cosine and sine are not
                // negative and a stroke drifts towards larger x and y. Its 50 steps add at most
                // 750 pixels, so it can leave the mask, where stampOnCpu clips or skips its dabs.
                const float heading = (float) (walk() % 628) / 400.0f;
                x += 15.0f * std::cos(heading);
                y += 15.0f * std::sin(heading);
                stroke.points.push_back({ std::floor(x), std::floor(y), 0.75f * dabSize, heading, 1.0f });
            }
            // The same points in the same order for the CPU side.
            points.insert(points.end(), stroke.points.begin(), stroke.points.end());
            set.setString("Stroke_" + juce::String(s), stroke.toBlockText());
        }
        // The dabs enter the generator as recorded strokes, so renderMask has to rebuild them
        // without any addDab before it.
        generator.loadFromPropertySet(set, {});

        std::vector<cv::Mat> frames;
        for (int i = 0; i < 3; ++i)
        {
            // The same discs and strengths as in newBrushSheet, one single-channel image per
            // frame.
            cv::Mat frame(brushSide, brushSide, CV_8UC1);
            for (int y = 0; y < brushSide; ++y)
                for (int x = 0; x < brushSide; ++x)
                {
                    const float d = std::hypot((float) x - brushSide / 2.0f, (float) y - brushSide / 2.0f);
                    frame.at<uint8_t>(y, x) = (uint8_t) (255.0f * (1.0f - 0.3f * (float) i)
                                                         * std::clamp(1.0f - d / (brushSide / 2.0f), 0.0f, 1.0f));
                }
            frames.push_back(frame);
        }

        SxImageAlphaByte mask(width, height);
        cv::Mat cpuMask(height, width, CV_8UC1);
        bench::timeAgainstPeer(
            state, [&] { generator.renderMask(mask, false); },
            [&]
            {
                // Cleared on each run because stampOnCpu blends into what is there. The clear
                // counts in the peer's time.
                cpuMask.setTo(0);
                stampOnCpu(cpuMask, frames, points);
            },
            (double) width * height);

        // What a rebuild costs before any dab: fill, upload, whole read-back.
        BrushMaskGenerator empty(field.get());
        empty.setBrushSheet(newBrushSheet());
        // A first untimed render, so that the timed one below holds no one-time set-up of this
        // generator.
        empty.renderMask(mask, false);
        state.counters["rebuild_without_dabs_ms"] = bench::secondsOf([&] { empty.renderMask(mask, false); }) * 1000.0;
    }
    BENCHMARK(RenderMask)->Iterations(2)->Unit(benchmark::kMillisecond);

    struct LookInputs
    {
        // Owned here while the list below and the renderers work with raw pointers, so a
        // LookInputs has to outlive the renderers made from it.
        std::unique_ptr<SpriteSheet> sheet { newBrushSheet() };
        SpriteSheetList sheets;
        SxOwned<SxImageAlphaByte> canvas { new SxImageAlphaByte(128, 128) };
        bench::Raster photo = bench::makeRingsPhoto(1000, 750);

        LookInputs()
        {
            sheets.addSheet(sheet.get());
            // A repeatable pattern: 0, 37, 74 and so on, wrapping from 222 to 3. As 37 is odd, all
            // 256 values appear within 256 pixels.
            for (int i = 0; i < 128 * 128; ++i)
                canvas->pixels[i] = (uint8_t) ((i * 37) & 255);
        }
    };

    using LookFactory = std::function<std::unique_ptr<SpriteRenderer>(LookInputs&)>;

    // The position in the table is the benchmark's argument, so a new look also needs the
    // DenseRange at the end extended. The table is built once, but a renderer is made only when
    // Looks calls its entry.
    const std::vector<std::pair<const char*, LookFactory>>& looks()
    {
        static const std::vector<std::pair<const char*, LookFactory>> all {
            { "Textured", [](LookInputs& in) { return std::make_unique<SpriteRendererTextured>(in.sheets, in.canvas.get(), 1.0f); } },
            { "Textured_Spill", [](LookInputs& in)
              {
                  return std::make_unique<SpriteRendererTextured_Spill>(in.sheets, in.canvas.get(), 1.0f, in.photo.get(), 0.5f,
                                                                        0.1f, 0.2f, 10.0f, 0xffffffffu);
              } },
            { "2ColorBrush", [](LookInputs& in)
              {
                  // The second brush sheet is made anew for the renderer and not kept in
                  // LookInputs.
                  return std::make_unique<SpriteRenderer2ColorBrush>(in.sheets, in.canvas.get(), 1.0f, in.photo.get(),
                                                                     newBrushSheet(), 0.5f, 0.1f, 0.2f, 10.0f, 0xffffffffu);
              } },
            { "2NormalBrush", [](LookInputs& in)
              {
                  return std::make_unique<SpriteRenderer2NormalBrush>(in.sheets, in.canvas.get(), 1.0f, in.photo.get(),
                                                                      newBrushSheet(), 0.5f, 0.1f, 0.2f, 10.0f, 0xffffffffu);
              } },
            { "DepthOnlyNormalBrush", [](LookInputs& in)
              {
                  return std::make_unique<SpriteRendererDepthOnlyNormalBrush>(in.photo.get(), in.sheets, 0.1f, 0.2f, 10.0f,
                                                                              0xffffffffu);
              } },
            { "DepthOnlyGrayNormalBrush", [](LookInputs& in)
              { return std::make_unique<SpriteRendererDepthOnlyGrayNormalBrush>(in.sheets, 0.1f, 0.2f, 10.0f, 0xffffffffu); } },
            { "Textured_Depth", [](LookInputs& in)
              {
                  return std::make_unique<SpriteRendererTextured_Depth>(in.sheets, in.canvas.get(), 1.0f, 0.1f, 0.2f, 10.0f,
                                                                        0xffffffffu);
              } },
            { "Charcoal", [](LookInputs& in)
              {
                  return std::make_unique<SpriteRendererCharcoal>(in.sheets, in.canvas.get(), 1.0f, SxPoint(3.0f, 4.0f),
                                                                  in.photo.get(), 0.5f);
              } },
            { "ColorBrush", [](LookInputs& in) { return std::make_unique<SpriteRendererColorBrush>(in.sheets, 0.5f); } },
        };
        return all;
    }

    void Looks(benchmark::State& state)
    {
        noteStartUpLimit();
        constexpr int width = 4000, height = 3000, count = 500;
        LookInputs inputs;
        // The names refer into the static table, so they stay valid for the whole benchmark.
        const auto& [name, make] = looks()[(size_t) state.range(0)];
        state.SetLabel(name);

        std::vector<std::unique_ptr<Sprite>> owned;
        SpritePointers sprites;
        std::mt19937 random(9);
        for (int i = 0; i < count; ++i)
        {
            // One sprite type serves all nine looks and the plain renderer, so both timings draw
            // the very same objects.
            auto sprite = std::make_unique<Sprite3Color>();
            sprite->setFrame(*inputs.sheet, i % 3);
            sprite->setSize(60.0f, 60.0f);
            sprite->setPosition((float) (random() % (width - 60)), (float) (random() % (height - 60)));
            sprite->setRotation((float) (random() % 628) / 100.0f);
            // The low byte is the alpha: 0x40 | 0xff sets it to 0xff, opaque.
            sprite->colour1 = 0x80c0ff40u | 0xffu;
            sprite->setCanvasStrength(0.5f);
            sprite->setOptions(0.0f, 0.5f, 0.0f);
            // The two fade frames differ in each sprite: sprite 2 gets frames 2 and 0.
            sprite->setFadeFrame1(i % 3);
            sprite->setFadeFrame2((i + 1) % 3);
            sprites.push_back(sprite.get());
            owned.push_back(std::move(sprite));
        }

        SpriteRenderer plain(inputs.sheets);
        auto look = make(inputs);
        bench::Raster target(new SxImageRgbaBytes(width, height));
        // Read after both renderers are constructed, so the counter holds just the programs
        // compiled during the draws.
        const int compiledBefore = GLProgram::getCompiledProgramCount();
        double lookSeconds = 0, plainSeconds = 0;
        for (auto _ : state)
        {
            const SharedContextHold context;
            // Cleared before each of the two draws, outside the clock, so both start from the same
            // image.
            target->clear();
            lookSeconds += bench::secondsOf([&] { look->render(target.get(), sprites, 1, nullptr, true, true, false); });
            target->clear();
            plainSeconds += bench::secondsOf([&] { plain.render(target.get(), sprites, 1, nullptr, true, true, false); });
        }
        const double n = (double) state.iterations();
        state.counters["look_ms"] = lookSeconds * 1000.0 / n;
        state.counters["plain_ms"] = plainSeconds * 1000.0 / n;
        state.counters["ratio_to_plain"] = lookSeconds / plainSeconds;
        // The look's and the plain renderer's: one each, whatever the draws.
        state.counters["programs_compiled"] = GLProgram::getCompiledProgramCount() - compiledBefore;
    }
    BENCHMARK(Looks)->DenseRange(0, 8)->Iterations(3)->Unit(benchmark::kMillisecond);
}

} // namespace spriteBrushesBench
