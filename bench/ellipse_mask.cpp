// The detail-ellipse add-on's mask before a render, and the hand-tint
// add-on's finished strokes drawn into a mask, beside OpenCV drawing the same
// shapes (anti-aliased, filled, 8-bit).
//
// EllipseMaskBuild: a mask built anew (the ellipses move a little every
// iteration), peer cv::ellipse; speedup is one thread over all.
// EllipseMaskKept: a render whose ellipses did not change, peer the build
// anew: ratio_threads is what the kept mask costs of a build.
// HandTintStrokes: renderStrokes mode 0 with 200 strokes, peer cv::circle at
// the same dab centres.
#include "bench/support/PeerTiming.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPointList.h"
#include "core/SxSmartPtr.h"
#include "layers/Layer.h"
#include "tools/addons/EllipseAddon.h"
#include "tools/addons/HandTintBrushPointListAddon.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace ellipseMaskBench
{

namespace
{
    // Turns the radians in orientation into the degrees cv::ellipse expects: 0.2 becomes about
    // 11.46.
    constexpr double ellipseBenchPi = 3.14159265358979323846;

    // Both sides read the ellipse list held by the add-on, so a nudge moves the peer's shapes too.
    struct MaskScene
    {
        MaskScene(int width, int height, int ellipseCount)
            : image(new SxImageRgbaBytes(width, height)), addon(new EllipseAddon(layer, 0)), peer(height, width, CV_8UC1)
        {
            SxEllipseList list;
            for (int i = 0; i < ellipseCount; ++i)
            {
                SxEllipseShape e;
                // At 1500 x 1000 the first centre is (450, 400) and the fourth (1035, 610), so
                // with up to four ellipses the centres stay inside the image.
                e.centre = { (float) width * (0.3f + 0.13f * (float) i), (float) height * (0.4f + 0.07f * (float) i) };
                e.radii = { (float) width * 0.18f, (float) height * 0.15f };
                e.orientation = 0.2 * i;
                e.inner = 0.4;
                e.updateCache();
                list.push_back(e);
            }
            addon->getEllipses() = list;
            context.imageBelow = image.get();
            // Right and bottom are the last pixel's indices, 1499 and 999 for a 1500 x 1000 image.
            context.region = SxRect(0, 0, (float) width - 1, (float) height - 1);
        }

        // Moves the first ellipse one pixel right on even steps and back on odd ones, so the
        // shapes change without drifting over a long run. The list must not be empty.
        void nudge() { addon->getEllipses().front().centre.x += (step++ % 2 == 0) ? 1.0f : -1.0f; }
        void render() { layer.render(context); }
        void drawPeer()
        {
            peer.setTo(255);
            // cv::ellipse takes half-axes in whole pixels, so radii of 270 x 150 grown by 1.2 give
            // about 324 x 180, with any fraction cut off.
            for (const auto& e : addon->getEllipses())
                cv::ellipse(peer, cv::Point2f(e.centre.x, e.centre.y) * 1.0f,
                            cv::Size((int) (e.radii.x * 1.2f), (int) (e.radii.y * 1.2f)),
                            e.orientation * 180.0 / ellipseBenchPi, 0, 360, cv::Scalar(0), cv::FILLED, cv::LINE_AA);
        }

        // The context keeps a raw pointer to this image, so it has to live as long as the scene
        // renders.
        SxOwned<SxImageRgbaBytes> image;
        // Declared before the add-on because members are built in declaration order and the
        // add-on's initialiser uses the layer.
        Layer layer;
        EllipseAddon* addon; // owned by the layer
        LayerRenderContext context;
        cv::Mat peer;
        int step = 0;
    };

    void EllipseMaskBuild(benchmark::State& state)
    {
        MaskScene scene((int) state.range(0), (int) state.range(1), (int) state.range(2));
        bench::timeAgainstPeer(
            state,
            [&scene] {
                // The nudge is part of the timed work. Without it the ellipses would match the
                // last render and the kept mask would be measured instead of a build.
                scene.nudge();
                scene.render();
            },
            [&scene] { scene.drawPeer(); }, (double) state.range(0) * (double) state.range(1));
    }

    void EllipseMaskKept(benchmark::State& state)
    {
        MaskScene scene((int) state.range(0), (int) state.range(1), (int) state.range(2));
        // Builds the mask untimed, so the first timed render already finds it. The peer ends with
        // a render of its nudged ellipses, which leaves a matching mask for the next timed call.
        scene.render();
        bench::timeAgainstPeer(state, [&scene] { scene.render(); },
                               [&scene] {
                                   scene.nudge();
                                   scene.render();
                               });
    }

    //==========================================================================
    struct StrokeScene
    {
        StrokeScene(int width, int height)
            : addon(new HandTintBrushPointListAddon(layer, 0)), mask(new SxImageAlphaByte(width, height)),
              peer(height, width, CV_8UC1)
        {
            // 200 strokes of five points, the brush sized to the image as 120 is to 1500.
            const float diameter = 120.0f * (float) width / 1500.0f;
            // The fixed seed gives the same strokes on each run, so timings can be compared.
            cv::RNG rng(86);
            SxHandTintStrokeList strokes;
            for (int s = 0; s < 200; ++s)
            {
                SxHandTintStroke stroke;
                stroke.diameter = diameter;
                // Strokes 9, 19 and so on up to 199 get style 1, which makes 20 of the 200; the
                // peer draws their dabs as erasing.
                stroke.strokeStyle = s % 10 == 9 ? 1 : 0;
                SxPoint p(rng.uniform(0.0f, (float) width), rng.uniform(0.0f, (float) height), 1.0f);
                for (int i = 0; i < 5; ++i)
                {
                    stroke.points.push_back(p);
                    stroke.pointDiameters.push_back(diameter);
                    // Both offsets scale with the width: up to 150 pixels either way at 1500 wide
                    // and 400 at 4000. Clamping keeps the points within the image bounds.
                    p.x = std::clamp(p.x + rng.uniform(-150.0f, 150.0f) * (float) width / 1500.0f, 0.0f, (float) width);
                    p.y = std::clamp(p.y + rng.uniform(-150.0f, 150.0f) * (float) width / 1500.0f, 0.0f, (float) height);
                }
                // Resampling works on a copy so the stroke keeps its five points. The spacing is a
                // fifth of the diameter: 24 pixels at 1500 wide, 64 at 4000.
                SxPointList copy = stroke.points;
                for (const auto& d : resamplePointsBySpacing(copy, diameter / 5.0f))
                    dabs.push_back({ cv::Point2f(d.x, d.y), stroke.strokeStyle == 1 });
                // The move comes after the dabs are taken, since it may leave the stroke empty.
                strokes.push_back(std::move(stroke));
            }
            addon->setStrokes(std::move(strokes));
            radius = (int) (diameter * 0.5f);
        }

        void render()
        {
            // Clears the last run's strokes in one call, which relies on the rows lying end to end
            // at one byte per pixel.
            std::memset(mask->getRowPointer(0), 0, (size_t) mask->width * (size_t) mask->height);
            addon->renderStrokes(*mask, StrokeRenderMode::finishedStrokes);
        }
        void drawPeer()
        {
            peer.setTo(0);
            // The dabs are drawn in stroke order, because an erasing dab must wipe what earlier
            // strokes left and be covered by later ones.
            for (const auto& [centre, erases] : dabs)
                cv::circle(peer, centre, radius, cv::Scalar(erases ? 0 : 191), cv::FILLED, cv::LINE_AA);
        }

        Layer layer;
        HandTintBrushPointListAddon* addon; // owned by the layer
        SxOwned<SxImageAlphaByte> mask;
        cv::Mat peer;
        std::vector<std::pair<cv::Point2f, bool>> dabs;
        int radius = 1;
    };

    void HandTintStrokes(benchmark::State& state)
    {
        StrokeScene scene((int) state.range(0), (int) state.range(1));
        bench::timeAgainstPeer(state, [&scene] { scene.render(); }, [&scene] { scene.drawPeer(); });
        // The dab count lets the time be read per dab, as it depends on the random stroke lengths.
        state.counters["dabs"] = (double) scene.dabs.size();
    }
}

// The arguments are width, height and number of ellipses.
BENCHMARK(EllipseMaskBuild)
    ->Args({ 1500, 1000, 1 })->Args({ 1500, 1000, 4 })->Args({ 4000, 3000, 1 })->Args({ 4000, 3000, 4 })
    ->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EllipseMaskKept)
    ->Args({ 1500, 1000, 1 })->Args({ 1500, 1000, 4 })->Args({ 4000, 3000, 1 })->Args({ 4000, 3000, 4 })
    ->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(HandTintStrokes)->Args({ 1500, 1000 })->Args({ 4000, 3000 })->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace ellipseMaskBench
