// The imaging library's blurs and Lab conversions on a generated 12 MP image
// and mask (4000 x 3000), each beside its OpenCV peer on the same data, on one
// thread and on all.
//
//   bench_imaging_blurs
//
// Every comparison times both sides in one run and prints the ratios
// ("ratio_one_thread": ours over the peer on one thread, "ratio_threads" the
// same on all threads, "speedup": our one-thread time over our all-threads
// time), so the figures compare like with like on a busy machine. The radius
// benchmarks also print their time per pixel, which should not grow with the
// radius.

#include "bench/support/PeerTiming.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/blur/SxMaskGaussianBlur.h"
#include "imaging/blur/SxMotionBlur.h"
#include "imaging/blur/SxStackBlur.h"
#include "imaging/colour/SxLabImages.h"
#include "imaging/raster/FloatPlane.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

namespace imagingBlursBench
{

namespace
{
    // Every raster, mask, plane and OpenCV header here is built from these two sizes, and 4000 x
    // 3000 = 12,000,000 is also the pixel count handed to the timer. Sources, outputs and loop
    // bounds follow them together, so no benchmark needs a size check of its own.
    constexpr int blurImageWidth = 4000;
    constexpr int blurImageHeight = 3000;

    // Passes the pixel count along with the two callables. A benchmark without a counterpart gives
    // nullptr, which becomes an empty std::function, so test the peer before any call added here.
    void compareWithPeer(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer)
    {
        bench::timeAgainstPeer(state, ours, peer, (double) blurImageWidth * blurImageHeight);
    }

    // A photograph-like image: smooth gradients with noise on top, so that
    // masks have runs as well as changes.
    SxImageRgbaBytes& blurPhoto()
    {
        // Built on the first call and then shared by the benchmarks, so nobody may write to it.
        // The reference is still non-const because cv::Mat's constructor wants a mutable data
        // pointer.
        static SxImageRgbaBytes image = [] {
            SxImageRgbaBytes made(blurImageWidth, blurImageHeight);
            // The fixed seed gives the same pixels on every run, which keeps the timings
            // comparable. The generator relies on unsigned 32-bit wrap-around.
            uint32_t state = 7;
            for (int y = 0; y < blurImageHeight; ++y)
            {
                uint8_t* row = made.getRow(y);
                for (int x = 0; x < blurImageWidth; ++x)
                {
                    state = state * 1664525u + 1013904223u;
                    // The top four bits give noise of 0 to 15. The low bits of a generator modulo
                    // a power of two repeat after short periods and would show as a pattern.
                    const int noise = (int) (state >> 28);
                    row[x * 4] = 255;
                    // Each of the three ramps climbs from 0 to 249 across the image: 3999 / 16,
                    // 2999 / 12 and 6998 / 28 all come to 249. Noise can therefore pass 255 near
                    // the far end, where the mask wraps it: 249 + 7 = 256 becomes 0.
                    row[x * 4 + 1] = (uint8_t) ((x / 16 + noise) & 255);
                    row[x * 4 + 2] = (uint8_t) ((y / 12 + noise) & 255);
                    row[x * 4 + 3] = (uint8_t) (((x + y) / 28 + noise) & 255);
                }
            }
            return made;
        }();
        return image;
    }

    SxImageAlphaByte& blurMask()
    {
        // Thresholding byte 1 gives solid and broken areas. Left of x = 1824 the sum is at most
        // 113 + 15 = 128, so the mask is 0; from 2064 to 3855 it is 255. Between 1824 and 2063 the
        // noise decides, and from 3856 on wrapped values put zeros among the 255s.
        static SxImageAlphaByte mask = [] {
            SxImageAlphaByte made(blurImageWidth, blurImageHeight);
            const SxImageRgbaBytes& photo = blurPhoto();
            for (int y = 0; y < blurImageHeight; ++y)
                for (int x = 0; x < blurImageWidth; ++x)
                    made.pixels[(size_t) y * blurImageWidth + x] = (uint8_t) (photo.getRow(y)[x * 4 + 1] > 128 ? 255 : 0);
            return made;
        }();
        return mask;
    }

    // Both helpers wrap the static pixels without copying, so making a header per call costs next
    // to nothing. No step is given, so OpenCV takes the rows as tightly packed: 16000 bytes for
    // the photo, 4000 for the mask.
    cv::Mat photoMat() { return cv::Mat(blurImageHeight, blurImageWidth, CV_8UC4, blurPhoto().getRow(0)); }
    cv::Mat maskMat() { return cv::Mat(blurImageHeight, blurImageWidth, CV_8UC1, blurMask().pixels); }

    void RgbaBoxBlur(benchmark::State& state)
    {
        const float radius = (float) state.range(0);
        SxImageRgbaBytes out(blurImageWidth, blurImageHeight);
        cv::Mat peer;
        // Rounds the radius to whole pixels and adds the centre: 2, 10 and 50 give windows of 5,
        // 21 and 101. The width is always odd, so the default anchor lies on the centre pixel.
        const int window = 2 * (int) (radius + 0.5f) + 1;
        compareWithPeer(state, [&] { boxBlur(out, blurPhoto(), radius); },
                        [&] { cv::blur(photoMat(), peer, cv::Size(window, window), cv::Point(-1, -1), cv::BORDER_REPLICATE); });
    }
    BENCHMARK(RgbaBoxBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

    void MaskBoxBlur(benchmark::State& state)
    {
        const float radius = (float) state.range(0);
        SxImageAlphaByte out(blurImageWidth, blurImageHeight);
        cv::Mat peer;
        const int window = 2 * (int) (radius + 0.5f) + 1;
        compareWithPeer(state, [&] { boxBlur(out, blurMask(), radius); },
                        [&] { cv::blur(maskMat(), peer, cv::Size(window, window), cv::Point(-1, -1), cv::BORDER_REPLICATE); });
    }
    BENCHMARK(MaskBoxBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

    void FloatPlaneBoxBlur(benchmark::State& state)
    {
        const float radius = (float) state.range(0);
        static FloatPlane source(blurImageWidth, blurImageHeight);
        // Turns the mask into 0.0 or 1.0 before timing starts. The plane is static but refilled on
        // each run with the same values.
        for (size_t i = 0; i < (size_t) blurImageWidth * blurImageHeight; ++i)
            source.data[i] = (float) blurMask().pixels[i] / 255.0f;
        FloatPlane out(blurImageWidth, blurImageHeight);
        const cv::Mat input(blurImageHeight, blurImageWidth, CV_32FC1, source.data);
        cv::Mat peer;
        const int window = 2 * (int) (radius + 0.5f) + 1;
        compareWithPeer(state, [&] { boxBlurFloatPlane(out, source, radius); },
                        [&] { cv::blur(input, peer, cv::Size(window, window), cv::Point(-1, -1), cv::BORDER_REPLICATE); });
    }
    BENCHMARK(FloatPlaneBoxBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

    void StackBlur(benchmark::State& state)
    {
        const float radius = (float) state.range(0);
        SxImageRgbaBytes out(blurImageWidth, blurImageHeight);
        compareWithPeer(state, [&] { stackBlurRgba(out, blurPhoto(), radius); }, nullptr);
    }
    BENCHMARK(StackBlur)->Arg(2)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

    // The integer Gaussian beside cv::GaussianBlur with the same reach.
    void MaskGaussian(benchmark::State& state)
    {
        const double amount = (double) state.range(0);
        SxImageAlphaByte work(blurImageWidth, blurImageHeight);
        cv::Mat peer;
        // The float constant is slightly above 1.35, which matters in the ceil below: amount 20
        // gives b just over 28, hence a window of 59, not 57. Amount 2 gives b of about 3.7, sigma
        // of about 1.11 and a window of 9.
        const double b = std::fabs(amount * (double) 1.35f) + 1.0;
        // Weights fall to 1/255 at b: sigma = b / sqrt(2 ln 255).
        const double sigma = b / std::sqrt(2.0 * std::log(255.0));
        const int window = 2 * (int) std::ceil(b) + 1;
        compareWithPeer(state,
                        [&] {
                            // The blur works in place, so the mask is copied afresh each time;
                            // otherwise each round would blur the last result again. Our time
                            // includes this copy.
                            std::memcpy(work.pixels, blurMask().pixels, (size_t) blurImageWidth * blurImageHeight);
                            gaussianBlur(work, amount);
                        },
                        [&] { cv::GaussianBlur(maskMat(), peer, cv::Size(window, window), sigma, sigma, cv::BORDER_REPLICATE); });
    }
    BENCHMARK(MaskGaussian)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

    void MaskSmoothBlur(benchmark::State& state)
    {
        SxImageAlphaByte out(blurImageWidth, blurImageHeight);
        compareWithPeer(state, [&] { blurAlphaSmooth(out, blurMask(), 2.25f); }, nullptr);
    }
    BENCHMARK(MaskSmoothBlur)->Unit(benchmark::kMillisecond)->Iterations(2);

    // A horizontal motion blur beside cv::filter2D with a one-row kernel of
    // the same length (forward samples only).
    void MotionBlur(benchmark::State& state)
    {
        const int length = (int) state.range(0);
        SxImageRgbaBytes out(blurImageWidth, blurImageHeight);
        // The centre of the odd-width kernel is index length - 1, and only it and the taps to its
        // right are set. Length 5 gives nine taps, four zeros and then five of 0.2, so the weights
        // sum to 1. filter2D does not flip the kernel, so these read pixels x to x + 4.
        cv::Mat kernel = cv::Mat::zeros(1, 2 * length - 1, CV_32F);
        for (int i = 0; i < length; ++i)
            kernel.at<float>(0, length - 1 + i) = 1.0f / (float) length;
        cv::Mat peer;
        compareWithPeer(state, [&] { motionBlurRgba(out, blurPhoto(), (float) length, 0.0f, 0); },
                        [&] { cv::filter2D(photoMat(), peer, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE); });
    }
    BENCHMARK(MotionBlur)->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(2);

    void ToLabFloat(benchmark::State& state)
    {
        SxImageRgbaFloat lab(blurImageWidth, blurImageHeight);
        static const cv::Mat rgb = [] {
            cv::Mat made;
            cv::cvtColor(photoMat(), made, cv::COLOR_RGBA2RGB);
            // OpenCV's float Lab conversion expects channels from 0 to 1, hence the scaling. It
            // happens once, outside the timed calls.
            made.convertTo(made, CV_32FC3, 1.0 / 255.0);
            return made;
        }();
        cv::Mat peer;
        compareWithPeer(state, [&] { toLabFloat(lab, blurPhoto()); }, [&] { cv::cvtColor(rgb, peer, cv::COLOR_RGB2Lab); });
    }
    BENCHMARK(ToLabFloat)->Unit(benchmark::kMillisecond)->Iterations(2);

    void LabFloatToRgba(benchmark::State& state)
    {
        static SxImageRgbaFloat lab(blurImageWidth, blurImageHeight);
        // Prepares real Lab input before the timing, so that only the way back to bytes is
        // measured.
        toLabFloat(lab, blurPhoto());
        SxImageRgbaBytes out(blurImageWidth, blurImageHeight);
        compareWithPeer(state, [&] { labFloatToRgba(out, lab); }, nullptr);
    }
    BENCHMARK(LabFloatToRgba)->Unit(benchmark::kMillisecond)->Iterations(2);
}

} // namespace imagingBlursBench
