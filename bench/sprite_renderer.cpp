// The sprite renderer on llvmpipe: the per-dab latency of a stroke drawn one
// sprite at a time (dirty-rectangle read-back) on 12 MP and on 1500 x 1500
// beside a bare glReadPixels of the same rectangle and beside a bare quad
// draw followed by that read (what the driver's flush costs any dab), one finishing draw of 1000
// sprites beside the same dabs composited on the CPU with OpenCV, the tiled
// draw beside the untiled one, and the upload and read-back passes of 12 MP
// beside a plain glTexImage2D and glReadPixels.
#include "bench/support/BenchRasters.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/sprites/FramebufferTransfer.h"
#include "gpu/sprites/SpriteRenderer.h"
#include "gpu/sprites/SpriteSheet.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace spriteRendererBench
{

namespace
{
    using bench::Raster;

    // Side of the stamp and of each sprite, so the CPU peer can turn the stamp without scaling it.
    constexpr int dabSide = 60;
    // Dabs timed in the middle of a stroke. drawStroke needs two more sprites, one to begin and
    // one to finish.
    constexpr int dabsPerStroke = 200;
    constexpr int largeWidth = 4000, largeHeight = 3000;
    constexpr int mediumSide = 1500;

    // A soft white disc of the dab's side with straight alpha, A, R, G, B.
    Raster makeDiscStamp()
    {
        Raster stamp(new SxImageRgbaBytes(dabSide, dabSide));
        // 30, both the disc's radius and its centre. The half added to x and y below measures from
        // pixel centres and keeps the disc symmetrical.
        const float r = dabSide * 0.5f;
        for (int y = 0; y < dabSide; ++y)
            for (int x = 0; x < dabSide; ++x)
            {
                const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
                // Opaque up to 21 pixels from the centre, then a linear fall to 0 at 30. At d =
                // 25.5 it gives 4.5 / 9 = 0.5, stored as 127. The clamp covers the middle, above
                // 1, and the corners, below 0.
                const float a = std::clamp((r - d) / (r * 0.3f), 0.0f, 1.0f);
                // The alpha goes into the low byte and the colour stays white even where the disc
                // is transparent.
                stamp->setPixel(0xffffff00u | (uint32_t) (a * 255.0f), x, y);
            }
        return stamp;
    }

    // One sheet holding the disc, owned by the sheet.
    std::unique_ptr<SpriteSheet> makeDiscSheet()
    {
        auto sheet = std::make_unique<SpriteSheet>();
        // release() gives up the stamp's pointer, and the true makes the sheet its owner. Keeping
        // the Raster's hold as well would free it twice.
        sheet->setImage(makeDiscStamp().release(), true);
        SpriteFrame frame;
        frame.name = "disc";
        // The edges are inclusive, so a 60-pixel frame ends at 59.
        frame.right = frame.bottom = (float) (dabSide - 1);
        sheet->addFrame(frame, 0);
        return sheet;
    }

    // The renderer wants raw pointers, and owned keeps their sprites alive. Each sprite has its
    // own heap allocation, so moving the set or growing the vector leaves the pointers valid.
    struct SpriteSet
    {
        std::vector<std::unique_ptr<Sprite>> owned;
        SpritePointers pointers;
    };

    // count dabs at seeded places and angles inside width x height.
    SpriteSet makeDabs(const SpriteSheet& sheet, int count, int width, int height, uint32_t seed)
    {
        SpriteSet set;
        std::mt19937 random(seed);
        // The ranges keep an unturned dab within the image, with x below 3940 on a width of 4000.
        // The corners of a turned dab may still reach over the edge.
        std::uniform_real_distribution<float> x(0.0f, (float) (width - dabSide)), y(0.0f, (float) (height - dabSide)),
            angle(0.0f, 6.2831853f);
        for (int i = 0; i < count; ++i)
        {
            auto sprite = std::make_unique<Sprite>();
            // Whole-pixel positions, drawn before the angle for each dab. The caller's seed fixes
            // the entire sequence, so a set is the same in every run.
            sprite->setPosition(std::floor(x(random)), std::floor(y(random)));
            sprite->setSize((float) dabSide, (float) dabSide);
            sprite->setRotation(angle(random));
            sprite->colour1 = 0xc08040ffu; // red 0x40, green 0x80, blue 0xc0, opaque
            // compositeDabsWithOpenCv repeats this as 204 / 255 and the colour above as blue,
            // green, red. A change here has to be made there too.
            sprite->setOpacity(0.8f);
            sprite->setFrame(sheet, 0);
            set.pointers.push_back(sprite.get());
            set.owned.push_back(std::move(sprite));
        }
        return set;
    }

    // The list is given the sheet's address, so the sheet must stay alive while a renderer uses
    // the list. The benchmarks declare it before the renderer for that reason.
    SpriteSheetList listOf(SpriteSheet& sheet)
    {
        SpriteSheetList list;
        list.addSheet(&sheet);
        return list;
    }

    // Three separate times, so that the work of starting and finishing a stroke on the whole image
    // does not hide in the figure for one dab.
    struct StrokeTimes
    {
        double beginSeconds = 0, dabSeconds = 0, finishSeconds = 0;
    };

    // A begin draw, dabsPerStroke unfinished one-sprite draws and a finish.
    StrokeTimes drawStroke(SpriteRenderer& renderer, SxImageRgbaBytes& image, const SpriteSet& dabs)
    {
        // The dabs need at least dabsPerStroke + 2 entries: the first begins, entries 1 to 200 are
        // timed, and the last finishes. The two flags after dirty mark the stages: true, false to
        // begin, then false, false, then false, true.
        StrokeTimes t;
        SxRect dirty;
        const SpritePointers first { dabs.pointers[0] };
        t.beginSeconds = bench::secondsOf(
            [&] { renderer.renderSprites(&image, first, 1, nullptr, dirty, true, false, false, SxPoint()); });
        t.dabSeconds = bench::secondsOf([&] {
            for (int i = 1; i <= dabsPerStroke; ++i)
            {
                // A list of one sprite per call imitates a stroke that grows dab by dab. Building
                // it lies within the timed part.
                const SpritePointers one { dabs.pointers[(size_t) i] };
                renderer.renderSprites(&image, one, 1, nullptr, dirty, false, false, false, SxPoint());
            }
        });
        const SpritePointers last { dabs.pointers.back() };
        t.finishSeconds = bench::secondsOf(
            [&] { renderer.renderSprites(&image, last, 1, nullptr, dirty, false, true, false, SxPoint()); });
        return t;
    }

    // glReadPixels of a dab's dirty rectangle from a framebuffer of the size.
    double bareDabReadSeconds(int width, int height, int reads)
    {
        // Needs a current GL context, which the benchmark holds. The function leaves the new
        // framebuffer bound, and glReadPixels below reads from the bound one.
        GLuint framebuffer = 0, texture = 0;
        createBoundTextureFramebuffer(width, height, framebuffer, texture);
        // 62 x 62 pixels of 4 bytes, 15376 in all: the dab's side plus one pixel of border on
        // either side.
        std::vector<uint8_t> buffer((size_t) (dabSide + 2) * (dabSide + 2) * 4);
        // The steps of 37 and 53 move the rectangle around the image from read to read. Nothing is
        // drawn in between, so the time is that of the transfer itself.
        const double seconds = bench::secondsOf([&] {
            for (int i = 0; i < reads; ++i)
                glReadPixels((i * 37) % (width - dabSide), (i * 53) % (height - dabSide), dabSide + 2, dabSide + 2,
                             GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
        });
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return seconds;
    }

    // The least any dab costs on the driver: one quad drawn into the
    // framebuffer with a constant colour, then the same glReadPixels.
    double bareDabDrawAndReadSeconds(GLProgram& program, int width, int height, int dabs)
    {
        GLuint framebuffer = 0, texture = 0;
        createBoundTextureFramebuffer(width, height, framebuffer, texture);
        std::vector<uint8_t> buffer((size_t) (dabSide + 2) * (dabSide + 2) * 4);
        // The program has to be in use and the viewport has to cover the framebuffer before the
        // clock starts, so that the loop holds per-dab work alone.
        program.use();
        glViewport(0, 0, width, height);
        // Attribute 0 feeds the quad's corners. The caller adds "position" as the first and sole
        // attribute of its program.
        glEnableVertexAttribArray(0);
        const double seconds = bench::secondsOf([&] {
            for (int i = 0; i < dabs; ++i)
            {
                const int x = (i * 37) % (width - dabSide), y = (i * 53) % (height - dabSide);
                // Pixels to clip space, where 0 becomes -1 and the full width 1. On a width of
                // 4000 a quad at x = 0 spans -1 to -0.97.
                const float l = 2.0f * x / width - 1.0f, r = 2.0f * (x + dabSide) / width - 1.0f;
                const float b = 2.0f * y / height - 1.0f, t = 2.0f * (y + dabSide) / height - 1.0f;
                // Bottom left, bottom right, top left, top right: the order in which a strip of
                // four corners covers the rectangle with two triangles.
                const GLfloat quad[8] = { l, b, r, b, l, t, r, t };
                // The corners come straight from client memory. The array must live until
                // glDrawArrays has read it, and here it does, within the same pass of the loop.
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                // A read into client memory returns only after the quad is drawn, so each pass
                // pays for a flush, just as a real dab does.
                glReadPixels(x, y, dabSide + 2, dabSide + 2, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
            }
        });
        glDisableVertexAttribArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return seconds;
    }

    void BM_StrokeDabLatency(benchmark::State& state)
    {
        // The lock is taken before the context and, as locals end in reverse order, given back
        // after it.
        const juce::ScopedLock lock(gpuRenderLock);
        const SharedContextHold context;
        auto sheet = makeDiscSheet();
        SpriteRenderer renderer(listOf(*sheet));
        const int compiledBefore = GLProgram::getCompiledProgramCount();
        Raster large(new SxImageRgbaBytes(largeWidth, largeHeight)), medium(new SxImageRgbaBytes(mediumSide, mediumSide));
        // The same seed for both sizes puts the dabs at the same relative places and angles, so
        // the ratio between the sizes reflects the image and not a different stroke.
        const SpriteSet largeDabs = makeDabs(*sheet, dabsPerStroke + 2, largeWidth, largeHeight, 11);
        const SpriteSet mediumDabs = makeDabs(*sheet, dabsPerStroke + 2, mediumSide, mediumSide, 11);
        drawStroke(renderer, *medium, mediumDabs); // the program and the passes are built once
        // Counted after a complete stroke and before bareProgram exists, so it holds what the
        // renderer alone compiled.
        const int compiledForTheStroke = GLProgram::getCompiledProgramCount() - compiledBefore;
        // A constant white without any texture: the fragment work is as small as it can be, which
        // leaves the driver's cost per draw.
        GLProgram bareProgram(defaultVertexShaderText, "precision highp float;\n"
                                                       "void main() { gl_FragColor = vec4(1.0); }\n");
        // Named before link(), since attribute locations are settled when a program is linked.
        bareProgram.addAttribute("position");
        bareProgram.link();

        StrokeTimes onLarge, onMedium;
        double bare = 0, bareDraw = 0, bareDrawMedium = 0;
        for (auto _ : state)
        {
            // The large and the medium stroke alternate within one iteration, so a drift in the
            // machine's speed touches both.
            const StrokeTimes l = drawStroke(renderer, *large, largeDabs);
            const StrokeTimes m = drawStroke(renderer, *medium, mediumDabs);
            onLarge.beginSeconds += l.beginSeconds, onLarge.dabSeconds += l.dabSeconds, onLarge.finishSeconds += l.finishSeconds;
            // Just the dab time is kept for the medium image, as its begin and finish are not
            // reported.
            onMedium.dabSeconds += m.dabSeconds;
            bare += bareDabReadSeconds(largeWidth, largeHeight, dabsPerStroke);
            bareDraw += bareDabDrawAndReadSeconds(bareProgram, largeWidth, largeHeight, dabsPerStroke);
            bareDrawMedium += bareDabDrawAndReadSeconds(bareProgram, mediumSide, mediumSide, dabsPerStroke);
        }
        const double n = (double) state.iterations();
        // A sum over all iterations, divided by them and by the 200 dabs, gives the seconds of one
        // dab. A dab time of 0.6 s over three iterations is 1 ms each.
        const double dabLarge = onLarge.dabSeconds / n / dabsPerStroke, dabMedium = onMedium.dabSeconds / n / dabsPerStroke;
        const double bareRead = bare / n / dabsPerStroke;
        state.counters["dab_12mp_ms"] = dabLarge * 1e3;
        state.counters["dab_1500_ms"] = dabMedium * 1e3;
        state.counters["ratio_12mp_to_1500"] = dabLarge / dabMedium;
        state.counters["bare_read_ms"] = bareRead * 1e3;
        state.counters["ratio_to_bare_read"] = dabLarge / bareRead;
        const double bareDrawRead = bareDraw / n / dabsPerStroke;
        state.counters["bare_draw_read_ms"] = bareDrawRead * 1e3;
        state.counters["ratio_to_bare_draw_read"] = dabLarge / bareDrawRead;
        // The driver's own growth from 1500 x 1500 to 12 MP, for the ratio above it.
        state.counters["bare_draw_read_ratio_12mp_to_1500"] = bareDraw / bareDrawMedium;
        state.counters["begin_12mp_ms"] = onLarge.beginSeconds / n * 1e3;
        state.counters["finish_12mp_ms"] = onLarge.finishSeconds / n * 1e3;
        // The renderer's own program and the read pass the first finish builds.
        state.counters["programs_compiled"] = compiledForTheStroke;
        // The 1 taken off is bareProgram, linked after compiledForTheStroke was read. What remains
        // is 0 when the timed strokes compile nothing new.
        state.counters["programs_compiled_after"] = GLProgram::getCompiledProgramCount() - compiledBefore - 1
                                                    - compiledForTheStroke;
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_StrokeDabLatency)->Iterations(3)->Unit(benchmark::kMillisecond);

    // The peer: each dab's stamp turned and placed by cv::warpAffine, then
    // composited over the image with straight alpha.
    void compositeDabsWithOpenCv(cv::Mat& bgra, const cv::Mat& stamp, const SpriteSet& dabs)
    {
        // Side of a square that holds the stamp at any angle: 60 times the square root of 2 is
        // 84.85, rounded up to 85, plus 2 = 87.
        const int reach = (int) std::ceil(dabSide * std::sqrt(2.0)) + 2;
        cv::Mat warped;
        for (const Sprite* s : dabs.pointers)
        {
            // A sprite's position is the top left corner of its unturned box, so half a side leads
            // to the centre it turns about.
            const float cx = s->position.x + dabSide * 0.5f, cy = s->position.y + dabSide * 0.5f;
            // Cut to the image, since the matrix below is built for the clipped rectangle.
            // makeDabs keeps the centres at least 30 pixels inside, so the rectangle is never
            // empty.
            const cv::Rect roi = cv::Rect((int) cx - reach / 2, (int) cy - reach / 2, reach, reach)
                                 & cv::Rect(0, 0, bgra.cols, bgra.rows);
            // The rotation is in radians and OpenCV expects degrees, positive for
            // counter-clockwise, hence the factor and the sign. The scale stays 1 as the stamp
            // already has the dab's side.
            cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(dabSide * 0.5f, dabSide * 0.5f),
                                                -s->rotation * 180.0 / CV_PI, 1.0);
            // Moves the stamp's centre from (30, 30) to the dab's centre within the rectangle.
            // With cx = 530, roi.x is 530 - 43 = 487 and the shift 13, so the centre lands at 43.
            // Using the clipped roi.x keeps a dab at the left edge in place.
            m.at<double>(0, 2) += cx - dabSide * 0.5f - roi.x;
            m.at<double>(1, 2) += cy - dabSide * 0.5f - roi.y;
            // Pixels beyond the stamp become fully transparent, and the loop skips them.
            cv::warpAffine(stamp, warped, m, roi.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
            // A view on the image's pixels, so the loop writes into bgra directly.
            cv::Mat target = bgra(roi);
            const cv::Vec4b colour(0xc0, 0x80, 0x40, 0xff);
            for (int y = 0; y < roi.height; ++y)
            {
                const cv::Vec4b* w = warped.ptr<cv::Vec4b>(y);
                cv::Vec4b* d = target.ptr<cv::Vec4b>(y);
                for (int x = 0; x < roi.width; ++x)
                {
                    // The stamp's alpha times the sprites' opacity of 0.8, which is 204 of 255: a
                    // full 255 becomes 204, and 127 becomes 101.
                    const int a = w[x][3] * 204 / 255;
                    // Nothing to blend, and the skip also keeps outA from being 0 in the division
                    // below when the destination is transparent as well.
                    if (a == 0)
                        continue;
                    // The part of the old pixel that shows through. Over an opaque pixel with a =
                    // 204, da is 51 and outA 255. Over an empty one da is 0 and outA 204.
                    const int da = d[x][3] * (255 - a) / 255, outA = a + da;
                    // Straight alpha: each colour is weighted by its share and divided by the new
                    // alpha. Blue 192 over an opaque black pixel gives 192 * 204 / 255 = 153, over
                    // an empty one it stays 192. The products are ints, so they don't overflow a
                    // byte.
                    for (int c = 0; c < 3; ++c)
                        d[x][c] = (uint8_t) ((colour[c] * a + d[x][c] * da) / outA);
                    d[x][3] = (uint8_t) outA;
                }
            }
        }
    }

    void BM_ThousandSpritesAgainstOpenCv(benchmark::State& state)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        const SharedContextHold context;
        auto sheet = makeDiscSheet();
        SpriteRenderer renderer(listOf(*sheet));
        Raster image(new SxImageRgbaBytes(largeWidth, largeHeight));
        const SpriteSet dabs = makeDabs(*sheet, 1000, largeWidth, largeHeight, 5);

        const Raster stampArgb = makeDiscStamp();
        cv::Mat stamp(dabSide, dabSide, CV_8UC4);
        for (int y = 0; y < dabSide; ++y)
            for (int x = 0; x < dabSide; ++x)
            {
                const uint8_t* p = stampArgb->getRow(y) + x * 4;
                // Turns the raster's byte order A, R, G, B into the B, G, R, A that the
                // compositing loop expects, with the alpha at index 3.
                stamp.at<cv::Vec4b>(y, x) = cv::Vec4b(p[3], p[2], p[1], p[0]);
            }
        // Its pixels are not initialised here. The peer's lambda clears them before each run.
        cv::Mat canvas(largeHeight, largeWidth, CV_8UC4);

        SxRect dirty;
        // One untimed draw first, so that building the programs and passes is not charged to the
        // comparison.
        renderer.renderSprites(image.get(), dabs.pointers, 1, nullptr, dirty, true, true, false, SxPoint());
        // Each draw carries both the begin and the finish flag, so one call takes all 1000 sprites
        // from upload to read-back. The peer does its clear and all of its dabs in one run as
        // well.
        bench::timeAgainstPeer(
            state,
            [&] { renderer.renderSprites(image.get(), dabs.pointers, 1, nullptr, dirty, true, true, false, SxPoint()); },
            [&] {
                canvas.setTo(cv::Scalar::all(0));
                compositeDabsWithOpenCv(canvas, stamp, dabs);
            },
            (double) largeWidth * largeHeight);
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_ThousandSpritesAgainstOpenCv)->Iterations(3)->Unit(benchmark::kMillisecond);

    void BM_TiledAgainstUntiled(benchmark::State& state)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        const SharedContextHold context;
        auto sheet = makeDiscSheet();
        SpriteRenderer renderer(listOf(*sheet));
        Raster image(new SxImageRgbaBytes(largeWidth, largeHeight));
        const SpriteSet dabs = makeDabs(*sheet, 1000, largeWidth, largeHeight, 9);
        // A limit of 2000 cuts 12 MP into 2 x 2 tiles.
        const int tiledOverride = 2000 + SpriteRenderer::tileMargin;

        // Untimed, and without the override, so the renderer's one-time set-up is done before
        // either variant is measured.
        renderer.render(image.get(), dabs.pointers, 1, nullptr, true, true, false);
        double tiled = 0, untiled = 0;
        for (auto _ : state)
        {
            // The override includes the margin, so 2000 pixels of each tile remain for the image:
            // 4000 needs two tiles across and 3000 two down.
            GPUImageOpenGLESContext::setMaxTextureSizeOverride(tiledOverride);
            tiled += bench::secondsOf([&] { renderer.render(image.get(), dabs.pointers, 1, nullptr, true, true, false); });
            // Back to 0 for the untiled draw. As the loop ends on this setting, no limit is
            // carried over into benchmarks that run later.
            GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
            untiled += bench::secondsOf([&] { renderer.render(image.get(), dabs.pointers, 1, nullptr, true, true, false); });
        }
        // With 12 million pixels, 12 ms is 1 ns per pixel.
        const double n = (double) state.iterations(), pixels = (double) largeWidth * largeHeight;
        state.counters["tiled_ms"] = tiled / n * 1e3;
        state.counters["untiled_ms"] = untiled / n * 1e3;
        state.counters["tiled_ns_per_pixel"] = tiled / n / pixels * 1e9;
        state.counters["untiled_ns_per_pixel"] = untiled / n / pixels * 1e9;
        state.counters["ratio_tiled_to_untiled"] = tiled / untiled;
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_TiledAgainstUntiled)->Iterations(3)->Unit(benchmark::kMillisecond);

    void BM_UploadAndReadBack12MpAgainstPlainTransfer(benchmark::State& state)
    {
        const juce::ScopedLock lock(gpuRenderLock);
        const SharedContextHold context;
        Raster image(bench::makePatternPhoto(largeWidth, largeHeight));
        Raster out(new SxImageRgbaBytes(largeWidth, largeHeight));
        GLuint framebuffer = 0, texture = 0;
        createBoundTextureFramebuffer(largeWidth, largeHeight, framebuffer, texture);
        // One untimed pass of upload and read-back, in the order of the loop, takes the one-time
        // set-up of both out of the timing.
        uploadImageToFramebuffer(framebuffer, *image);
        readTextureUnpremultiplied(framebuffer, texture, *out);

        double upload = 0, read = 0, plain = 0;
        for (auto _ : state)
        {
            upload += bench::secondsOf([&] { uploadImageToFramebuffer(framebuffer, *image); });
            // Reads what the upload just placed in the framebuffer. The read goes through the
            // texture with a pass that undoes the premultiplied alpha, whereas the plain transfer
            // below moves the bytes as they are.
            read += bench::secondsOf([&] { readTextureUnpremultiplied(framebuffer, texture, *out); });
            plain += bench::secondsOf([&] {
                glBindTexture(GL_TEXTURE_2D, texture);
                // Same size and format as the texture already has, so it still fits the
                // framebuffer it is attached to.
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, largeWidth, largeHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             image->getPixels());
                // glReadPixels takes the bound framebuffer, and binding it here makes the plain
                // path independent of what the calls above left bound.
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glReadPixels(0, 0, largeWidth, largeHeight, GL_RGBA, GL_UNSIGNED_BYTE, out->getPixels());
            });
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        const double n = (double) state.iterations();
        state.counters["upload_ms"] = upload / n * 1e3;
        state.counters["read_ms"] = read / n * 1e3;
        state.counters["plain_ms"] = plain / n * 1e3;
        // Upload plus read against a lambda that also does both directions, so like stands against
        // like. The iterations cancel out.
        state.counters["ratio_to_plain"] = (upload + read) / plain;
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_UploadAndReadBack12MpAgainstPlainTransfer)->Iterations(5)->Unit(benchmark::kMillisecond);
}

} // namespace spriteRendererBench
