// Every imaging operation that has a peer, on one 12 MP photo (4000 x 3000)
// and its mask, beside that peer in the same run: one table of operation,
// ours, peer, their ratio and the thread count, with the load average. A row
// whose ratio is above 1.5 ends with SLOW. The rows without a peer compare
// the operation with itself: eight threads against one, or a large radius
// against a small one.
//
//   bench_imaging_peers
//   IMAGING_PEERS_ROWS=Gaussian bench_imaging_peers   (only the rows whose
//                                                      operation holds the text)
//
// Each side runs three times, taking turns with the other (heavy rows
// once), and keeps its fastest time. "threads"
// is what cv::setNumThreads allows both sides; the peer programs (gmic,
// ImageMagick) are whole processes that take what they like, and their time
// is less a bare read and write of the same file.

#include "bench/support/BenchRasters.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/segmentation/SxSeedsLab.h"
#include "imaging/blend/SxMaskedBlends.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/blur/SxCImgFilters.h"
#include "imaging/blur/SxHistogramMedian.h"
#include "imaging/blur/SxMaskGaussianBlur.h"
#include "imaging/blur/SxMedianFilter.h"
#include "imaging/blur/SxMotionBlur.h"
#include "imaging/blur/SxOilPaint.h"
#include "imaging/blur/SxUnsharpMask.h"
#include "imaging/colour/SxHueRangeAdjustment.h"
#include "imaging/colour/SxLabImages.h"
#include "imaging/mask/SxEdgeOutline.h"
#include "imaging/mask/SxMaskGrow.h"
#include "imaging/mask/SxMaskThresholds.h"
#include "imaging/mask/SxThresholdMaps.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxDropShadows.h"
#include "imaging/segmentation/SEEDSRevisedMeanPixels.h"
#include "imaging/segmentation/SLIC.h"
#include "imaging/segmentation/SxGraphSegmentation.h"
#include "imaging/segmentation/SxPaletteQuantisation.h"
#include "imaging/strokes/SxTensorSmoothing.h"
#include "imaging/strokes/WarpField.h"
#include "imaging/texture/SxFractalNoise.h"
#include "imaging/tone/SxBrightnessContrast.h"
#include "imaging/tone/SxFilterBlocks.h"
#include "imaging/tone/SxLevels.h"
#include "imaging/tone/SxPosterize.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/xphoto/oilpainting.hpp>
#include <opencv2/ximgproc/seeds.hpp>
#include <opencv2/ximgproc/segmentation.hpp>
#include <opencv2/ximgproc/slic.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace imaging_peers
{
    constexpr int photoWidth = 4000;
    constexpr int photoHeight = 3000;
    constexpr double slowRatio = 1.5;

    const SxImageRgbaBytes& photo()
    {
        static const bench::Raster image = bench::makeRingsPhoto(photoWidth, photoHeight);
        return *image;
    }

    // The photo's green channel: soft rings with noise.
    const SxImageAlphaByte& mask()
    {
        static const SxImageAlphaByte made = [] {
            SxImageAlphaByte m(photoWidth, photoHeight);
            for (int y = 0; y < photoHeight; ++y)
                for (int x = 0; x < photoWidth; ++x)
                    m.getRowPointer(y)[x] = photo().getRow(y)[x * 4 + 2];
            return m;
        }();
        return made;
    }

    // A second photo with a varying alpha, the top layer of the blends.
    const SxImageRgbaBytes& topPhoto()
    {
        static const SxImageRgbaBytes made = [] {
            SxImageRgbaBytes t(photoWidth, photoHeight);
            for (int y = 0; y < photoHeight; ++y)
            {
                uint8_t* p = t.getRow(y);
                for (int x = 0; x < photoWidth; ++x, p += 4)
                {
                    p[0] = (uint8_t) (200 + ((x * 7 + y) & 31));
                    p[1] = (uint8_t) ((y / 5) & 255);
                    p[2] = (uint8_t) ((x / 7) & 255);
                    p[3] = (uint8_t) (((x ^ y) / 9) & 255);
                }
            }
            return t;
        }();
        return made;
    }

    cv::Mat matOf(const SxImageRgbaBytes& image) { return cv::Mat(image.height, image.width, CV_8UC4, image.getPixels()); }
    cv::Mat matOf(const SxImageAlphaByte& m) { return cv::Mat(m.height, m.width, CV_8UC1, m.pixels); }

    const cv::Mat& photoBgr()
    {
        static const cv::Mat bgr = [] {
            cv::Mat made(photoHeight, photoWidth, CV_8UC3);
            for (int y = 0; y < photoHeight; ++y)
            {
                const uint8_t* p = photo().getRow(y);
                uint8_t* out = made.ptr<uint8_t>(y);
                for (int x = 0; x < photoWidth; ++x, p += 4, out += 3)
                {
                    out[0] = p[3];
                    out[1] = p[2];
                    out[2] = p[1];
                }
            }
            return made;
        }();
        return bgr;
    }

    int allThreads() { return cv::getNumberOfCPUs(); }

    // One line of the table. prepare runs before each timed run of either
    // side, untimed (fresh copies for the operations that work in place).
    struct Row
    {
        Row(std::string operationName, std::string peerTitle, int threadCount, std::function<void()> oursWork,
            std::function<void()> peerWork, std::function<void()> prepareWork = {}, int repeatCount = 3)
            : operation(std::move(operationName)), peerName(std::move(peerTitle)), threads(threadCount),
              ours(std::move(oursWork)), peer(std::move(peerWork)), prepare(std::move(prepareWork)), repeats(repeatCount)
        {
        }

        std::string operation;
        std::string peerName;
        int threads = 1;
        std::function<void()> ours;
        std::function<void()> peer;
        std::function<void()> prepare;
        int repeats = 3;
        // A peer process: its time is in milliseconds, below 0 when missing.
        std::function<double()> peerProcess;
    };

    double timedOnce(const Row& row, const std::function<void()>& work)
    {
        if (row.prepare)
            row.prepare();
        return bench::millisecondsOf(work);
    }

    // The fastest of the row's repeats of each side, the two sides taking
    // turns so that both meet the same load.
    struct BestTimes
    {
        double ours = 1e300;
        double peer = -1.0;
    };

    BestTimes bestTimes(const Row& row)
    {
        BestTimes best;
        for (int i = 0; i < row.repeats; ++i)
        {
            best.ours = std::min(best.ours, timedOnce(row, row.ours));
            double peer = -1.0;
            if (row.peer)
                peer = timedOnce(row, row.peer);
            else if (row.peerProcess)
                peer = row.peerProcess();
            if (peer > 0.0)
                best.peer = best.peer < 0.0 ? peer : std::min(best.peer, peer);
        }
        return best;
    }

    void printLoad()
    {
        if (FILE* uptime = ::popen("uptime", "r"))
        {
            char line[256];
            while (std::fgets(line, sizeof line, uptime) != nullptr)
                std::printf("uptime: %s", line);
            ::pclose(uptime);
        }
    }

    void printRow(const Row& row)
    {
        cv::setNumThreads(row.threads);
        const BestTimes best = bestTimes(row);
        cv::setNumThreads(-1);
        const double ours = best.ours, peer = best.peer;
        if (peer <= 0.0)
        {
            std::printf("%-44s %10.1f %10s %7s %3d  %s missing\n", row.operation.c_str(), ours, "-", "-", row.threads,
                        row.peerName.c_str());
            return;
        }
        const double ratio = ours / peer;
        std::printf("%-44s %10.1f %10.1f %7.2f %3d  %s%s\n", row.operation.c_str(), ours, peer, ratio, row.threads,
                    row.peerName.c_str(), ratio > slowRatio ? "  SLOW" : "");
        std::fflush(stdout);
    }

    int windowOf(float radius) { return 2 * (int) (radius + 0.5f) + 1; }

    // The real ImageMagick, not a stand-in earlier on the path.
    std::string imageMagickConvert()
    {
        for (const char* candidate : { "/usr/bin/convert-im6.q16", "/usr/bin/convert" })
            if (std::system((std::string("test -x ") + candidate).c_str()) == 0)
                return candidate;
        return {};
    }

    // Milliseconds of a peer process on the photo file, less the same process
    // reading and writing it bare; below 0 when it is missing or fails.
    double processMilliseconds(const std::string& program, const std::string& beforeOutput,
                               const std::string& bareBeforeOutput, const std::string& input, const std::string& output)
    {
        if (program.empty())
            return -1.0;
        const auto run = [&](const std::string& arguments) {
            return bench::commandMilliseconds(program + " \"" + input + "\" " + arguments + " \"" + output
                                              + "\" > /dev/null 2>&1");
        };
        const double bare = run(bareBeforeOutput);
        const double filtered = run(beforeOutput);
        return bare < 0.0 || filtered < 0.0 ? -1.0 : std::max(0.001, filtered - bare);
    }

    const std::string& photoPpm()
    {
        static const std::string path = [] {
            const std::string made = "/tmp/bench-imaging-peers-" + std::to_string(::getpid()) + ".ppm";
            bench::writePpm(photo(), made);
            return made;
        }();
        return path;
    }

    std::string outputPpm() { return "/tmp/bench-imaging-peers-out-" + std::to_string(::getpid()) + ".ppm"; }

    std::string gmicProgram()
    {
        return std::system("command -v gmic > /dev/null 2>&1") == 0 ? std::string("gmic -v -1") : std::string();
    }

    void addBlurRows(std::vector<Row>& rows)
    {
        static SxImageAlphaByte maskOut(photoWidth, photoHeight);
        static SxImageRgbaBytes rgbaOut(photoWidth, photoHeight);
        static cv::Mat peerOut;
        for (const float r : { 2.0f, 10.0f, 50.0f })
        {
            const int w = windowOf(r);
            rows.push_back({ "mask box blur r " + std::to_string((int) r), "cv::blur", allThreads(),
                             [r] { boxBlur(maskOut, mask(), r); },
                             [w] { cv::blur(matOf(mask()), peerOut, cv::Size(w, w), cv::Point(-1, -1), cv::BORDER_REPLICATE); } });
        }
        for (const float r : { 2.0f, 10.0f })
        {
            const int w = windowOf(r);
            rows.push_back({ "RGBA box blur r " + std::to_string((int) r), "cv::blur", 1, [r] { boxBlur(rgbaOut, photo(), r); },
                             [w] { cv::blur(matOf(photo()), peerOut, cv::Size(w, w), cv::Point(-1, -1), cv::BORDER_REPLICATE); } });
        }
        static FloatPlane plane(photoWidth, photoHeight), planeOut(photoWidth, photoHeight);
        for (size_t i = 0; i < (size_t) photoWidth * photoHeight; ++i)
            plane.data[i] = (float) mask().pixels[i] / 255.0f;
        rows.push_back({ "float plane box blur r 10", "cv::blur", allThreads(), [] { boxBlurFloatPlane(planeOut, plane, 10.0f); },
                         [] {
                             const cv::Mat input(photoHeight, photoWidth, CV_32FC1, plane.data);
                             cv::blur(input, peerOut, cv::Size(21, 21), cv::Point(-1, -1), cv::BORDER_REPLICATE);
                         } });

        static SxImageAlphaByte work(photoWidth, photoHeight);
        for (const double amount : { 2.0, 20.0 })
        {
            const double b = std::fabs(amount * (double) 1.35f) + 1.0;
            const double sigma = b / std::sqrt(2.0 * std::log(255.0));
            const int w = 2 * (int) std::ceil(b) + 1;
            Row row { "mask Gaussian amount " + std::to_string((int) amount), "cv::GaussianBlur", allThreads(),
                      [amount] { gaussianBlur(work, amount); },
                      [w, sigma] { cv::GaussianBlur(matOf(mask()), peerOut, cv::Size(w, w), sigma, sigma, cv::BORDER_REPLICATE); } };
            row.prepare = [] { work.copyPixelsFrom(mask()); };
            rows.push_back(row);
        }
        for (const int length : { 5, 40 })
        {
            auto kernel = std::make_shared<cv::Mat>(cv::Mat::zeros(1, 2 * length - 1, CV_32F));
            for (int i = 0; i < length; ++i)
                kernel->at<float>(0, length - 1 + i) = 1.0f / (float) length;
            rows.push_back({ "motion blur length " + std::to_string(length), "cv::filter2D", allThreads(),
                             [length] { motionBlurRgba(rgbaOut, photo(), (float) length, 0.0f, 0); },
                             [kernel] { cv::filter2D(matOf(photo()), peerOut, -1, *kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE); } });
        }
        rows.push_back({ "difference of Gaussians r 3", "2 x cv::GaussianBlur + subtract", allThreads(),
                         [] { differenceOfGaussians(maskOut, mask(), 3.0f); },
                         [] {
                             static cv::Mat wide, narrow;
                             cv::GaussianBlur(matOf(mask()), wide, cv::Size(0, 0), 5.0 / 2.5);
                             cv::GaussianBlur(matOf(mask()), narrow, cv::Size(0, 0), 3.0 / 2.5);
                             cv::subtract(narrow, wide, peerOut);
                         } });
        for (const int r : { 2, 10 })
            rows.push_back({ "median RGBA r " + std::to_string(r), "cv::medianBlur", allThreads(),
                             [r] { medianFilterRgba(rgbaOut, photo(), r); },
                             [r] { cv::medianBlur(matOf(photo()), peerOut, 2 * r + 1); }, [] {}, r == 2 ? 3 : 1 });
        rows.push_back({ "median mask r 2", "cv::medianBlur", allThreads(), [] { medianFilterAlpha(maskOut, mask(), 2); },
                         [] { cv::medianBlur(matOf(mask()), peerOut, 5); } });
        rows.push_back({ "histogram median r 10", "cv::medianBlur (BGR)", allThreads(),
                         [] { medianFilterRgbaKeepAlpha(rgbaOut, photo(), 10.0f); },
                         [] { cv::medianBlur(photoBgr(), peerOut, 21); }, [] {}, 1 });
        rows.push_back({ "unsharp mask r 5", "cv::blur + addWeighted", allThreads(),
                         [] { unsharpMaskRgba(rgbaOut, photo(), 5.0, 1.0); },
                         [] {
                             static cv::Mat blurred;
                             const int side = 2 * (int) (1.75f * 5.0f + 0.5f) + 1;
                             cv::blur(matOf(photo()), blurred, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_REPLICATE);
                             cv::addWeighted(matOf(photo()), 2.0, blurred, -1.0, 0.0, peerOut);
                         } });
        static SxImageRgbaBytes inPlace(photoWidth, photoHeight);
        Row bilateral { "bilateral grid s 5 r 20", "cv::bilateralFilter", allThreads(),
                        [] { bilateralBlurRgba(inPlace, 5.0f, 20.0f, 10.0f, 1); },
                        [] { cv::bilateralFilter(photoBgr(), peerOut, -1, 20.0, 5.0); } };
        bilateral.prepare = [] { inPlace.copyPixelsFrom(photo()); };
        bilateral.repeats = 1;
        rows.push_back(bilateral);
        Row oil { "oil paint size 5", "xphoto::oilPainting", allThreads(), [] { oilPaintRgba(inPlace, 5.0f); },
                  [] { cv::xphoto::oilPainting(photoBgr(), peerOut, 5, 1, cv::COLOR_BGR2GRAY); } };
        oil.prepare = [] { inPlace.copyPixelsFrom(photo()); };
        oil.repeats = 1;
        rows.push_back(oil);
        Row anisotropic { "smoothAnisotropicCImg", "gmic smooth (process)", allThreads(),
                          [] { smoothAnisotropicCImg(inPlace, 0.1f, 0.6f, 1); }, nullptr };
        anisotropic.prepare = [] { inPlace.copyPixelsFrom(photo()); };
        anisotropic.repeats = 1;
        anisotropic.peerProcess = [] {
            return processMilliseconds(gmicProgram(), "smooth 60,0,1,0.6,1.1 -o", "-o", photoPpm(), outputPpm());
        };
        rows.push_back(anisotropic);
    }

    void addColourToneRows(std::vector<Row>& rows)
    {
        static SxImageRgbaBytes rgbaOut(photoWidth, photoHeight);
        static SxImageRgbaBytes destination(photoWidth, photoHeight);
        static cv::Mat peerOut;
        static SxHueRangeAdjustment adjustment = [] {
            SxHueRangeAdjustment made;
            made.hueShift[0] = 20.0;
            made.saturation[1] = 30.0;
            made.lightness[4] = -20.0;
            made.feather = 50.0;
            return made;
        }();
        static const cv::Mat hlsTable = [] {
            cv::Mat table(1, 256, CV_8UC3);
            for (int v = 0; v < 256; ++v)
                table.at<cv::Vec3b>(0, v) = cv::Vec3b((uint8_t) ((v + 14) % 180), (uint8_t) v, (uint8_t) std::min(255, v + 30));
            return table;
        }();
        rows.push_back({ "hue-range adjustment", "cvtColor HLS + LUT + back", allThreads(), [] { adjustment.apply(photo(), rgbaOut); },
                         [] {
                             static cv::Mat hls;
                             cv::cvtColor(photoBgr(), hls, cv::COLOR_BGR2HLS);
                             cv::LUT(hls, hlsTable, hls);
                             cv::cvtColor(hls, peerOut, cv::COLOR_HLS2BGR);
                         } });
        const auto refreshDestination = [] { destination.copyPixelsFrom(photo()); };
        Row multiply { "blendMultiplyMasked", "cv::multiply + addWeighted", allThreads(),
                       [] { blendMultiplyMasked(destination, photo(), topPhoto(), mask(), 0.8f); },
                       [] {
                           static cv::Mat product;
                           cv::multiply(matOf(photo()), matOf(topPhoto()), product, 1.0 / 256.0);
                           cv::addWeighted(matOf(destination), 0.4, product, 0.6, 0.0, peerOut);
                       } };
        multiply.prepare = refreshDestination;
        rows.push_back(multiply);
        Row overlay { "blendOverlayImagesMasked", "cv::multiply + addWeighted", allThreads(),
                      [] { blendOverlayImagesMasked(destination, photo(), topPhoto(), mask()); },
                      [] {
                          static cv::Mat product;
                          cv::multiply(matOf(photo()), matOf(topPhoto()), product, 2.0 / 255.0);
                          cv::addWeighted(matOf(destination), 0.4, product, 0.6, 0.0, peerOut);
                      } };
        overlay.prepare = refreshDestination;
        rows.push_back(overlay);

        static const cv::Mat brightnessTable = [] {
            const auto curve = SxBrightnessContrastCurve::forImages(0.2f, 0.4f);
            cv::Mat table(1, 256, CV_8UC4);
            for (int i = 0; i < 256; ++i)
            {
                const uint8_t v = curve.apply((uint8_t) i);
                table.at<cv::Vec4b>(0, i) = cv::Vec4b((uint8_t) i, v, v, v);
            }
            return table;
        }();
        rows.push_back({ "brightness/contrast image form", "cv::LUT", 1,
                         [] { adjustBrightnessContrast(rgbaOut, photo(), 0.2f, 0.4f); },
                         [] { cv::LUT(matOf(photo()), brightnessTable, peerOut); } });
        rows.push_back({ "brightness/contrast pixel form", "its image form", 1,
                         [] {
                             for (int y = 0; y < photoHeight; ++y)
                             {
                                 const uint8_t* from = photo().getRow(y);
                                 uint8_t* to = rgbaOut.getRow(y);
                                 for (int x = 0; x < photoWidth; ++x)
                                 {
                                     uint32_t pixel;
                                     std::memcpy(&pixel, from + x * 4, 4);
                                     adjustPixelBrightnessContrast(pixel, 0.2f, 0.4f);
                                     std::memcpy(to + x * 4, &pixel, 4);
                                 }
                             }
                         },
                         [] { adjustBrightnessContrast(destination, photo(), 0.2f, 0.4f); } });

        static const auto levelsCurve = buildLevelsCurve(10, 240, 0.4f, 1.0f);
        Row levels { "levels", "cv::LUT", allThreads(), [] { applyLevels(destination, 10, 240, 0.4f, 1.0f); },
                     [] {
                         const cv::Mat table(1, 256, CV_8U, const_cast<uint8_t*>(levelsCurve.data()));
                         cv::LUT(matOf(photo()), table, peerOut);
                     } };
        levels.prepare = refreshDestination;
        rows.push_back(levels);
        static const cv::Mat posterizeTable = [] {
            SxImageRgbaBytes ramp(256, 1);
            for (int v = 0; v < 256; ++v)
            {
                const uint8_t bytes[4] = { 0, (uint8_t) v, 0, 0 };
                ramp.setPixelBytes(bytes, v, 0);
            }
            posterize(ramp, 5);
            cv::Mat table(1, 256, CV_8UC4);
            for (int v = 0; v < 256; ++v)
            {
                uint8_t bytes[4];
                ramp.getPixelBytes(bytes, v, 0);
                table.at<cv::Vec4b>(0, v) = cv::Vec4b((uint8_t) v, bytes[1], bytes[1], bytes[1]);
            }
            return table;
        }();
        Row posterizeRow { "posterize 5 levels", "cv::LUT", allThreads(), [] { posterize(destination, 5); },
                           [] { cv::LUT(matOf(photo()), posterizeTable, peerOut); } };
        posterizeRow.prepare = refreshDestination;
        rows.push_back(posterizeRow);

        static SxImageRgbaFloat lab(photoWidth, photoHeight);
        static const cv::Mat rgbFloat = [] {
            cv::Mat made;
            cv::cvtColor(matOf(photo()), made, cv::COLOR_RGBA2RGB);
            made.convertTo(made, CV_32FC3, 1.0 / 255.0);
            return made;
        }();
        rows.push_back({ "toLabFloat", "cv::cvtColor RGB2Lab (float)", allThreads(), [] { toLabFloat(lab, photo()); },
                         [] { cv::cvtColor(rgbFloat, peerOut, cv::COLOR_RGB2Lab); } });

        static SxImageRgbaBytes quantised(photoWidth, photoHeight);
        Row quantise { "quantizeToPalette 16", "ImageMagick -colors 16 (process)", allThreads(),
                       [] { benchmark::DoNotOptimize(quantizeToPalette(quantised, 16, false)); }, nullptr };
        quantise.prepare = [] { quantised.copyPixelsFrom(photo()); };
        quantise.repeats = 1;
        quantise.peerProcess = [] {
            return processMilliseconds(imageMagickConvert(), "+dither -colors 16", "", photoPpm(), outputPpm());
        };
        rows.push_back(quantise);
    }

    struct SmoothWarp
    {
        SmoothWarp() : cells((size_t) photoWidth * photoHeight * 2), positions(photoHeight, photoWidth, CV_32FC2)
        {
            for (int y = 0; y < photoHeight; ++y)
            {
                float* out = positions.ptr<float>(y);
                for (int x = 0; x < photoWidth; ++x)
                {
                    float* cell = cells.data() + ((size_t) y * photoWidth + x) * 2;
                    cell[0] = 8.0f * std::sin((float) y / 50.0f);
                    cell[1] = 8.0f * std::cos((float) x / 70.0f);
                    out[x * 2] = (float) x + cell[0];
                    out[x * 2 + 1] = (float) y + cell[1];
                }
            }
            field.displacements = cells.data();
            field.width = photoWidth;
            field.height = photoHeight;
        }

        std::vector<float> cells;
        cv::Mat positions;
        WarpField field;
    };

    void addGeometryMaskRows(std::vector<Row>& rows)
    {
        static SxImageAlphaByte maskOut(photoWidth, photoHeight);
        static SxImageRgbaBytes rgbaOut(photoWidth, photoHeight);
        static SxImageRgbaBytes inPlace(photoWidth, photoHeight);
        static cv::Mat peerOut;
        static std::unique_ptr<SxImageRgbaBytes> shrinking;
        Row lanczos { "resizeLanczos to half", "cv::resize LANCZOS4", 1, [] { resizeLanczos(*shrinking, -50.0f, -50.0f); },
                      [] { cv::resize(matOf(photo()), peerOut, cv::Size(photoWidth / 2, photoHeight / 2), 0, 0, cv::INTER_LANCZOS4); } };
        lanczos.prepare = [] { shrinking = std::make_unique<SxImageRgbaBytes>(photo()); };
        lanczos.repeats = 1;
        rows.push_back(lanczos);
        // A shrinking side takes CImg's moving average, the arithmetic of
        // INTER_AREA (which rounds where ours truncates).
        Row area = lanczos;
        area.peerName = "cv::resize INTER_AREA";
        area.peer = [] { cv::resize(matOf(photo()), peerOut, cv::Size(photoWidth / 2, photoHeight / 2), 0, 0, cv::INTER_AREA); };
        area.repeats = 3;
        rows.push_back(area);
        static SmoothWarp warp;
        for (const int threads : { 1, allThreads() })
            rows.push_back({ "applyWarpField", "cv::remap bilinear", threads, [] { applyWarpField(rgbaOut, photo(), warp.field, 1.0f); },
                             [] { cv::remap(matOf(photo()), peerOut, warp.positions, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE); } });
        for (const int threads : { 1, allThreads() })
            rows.push_back({ "local-mean threshold r 7", "cv::adaptiveThreshold mean", threads,
                             [] { thresholdAgainstLocalMean(maskOut, mask(), 7.0f, 0.5f); },
                             [] { cv::adaptiveThreshold(matOf(mask()), peerOut, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, 6.375); } });
        for (const int r : { 5, 20 })
        {
            const auto kernel = std::make_shared<cv::Mat>(cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
            rows.push_back({ "growAlphaSoft r " + std::to_string(r), "cv::dilate ellipse", allThreads(),
                             [r] { growAlphaSoft(maskOut, mask(), r, 1); }, [kernel] { cv::dilate(matOf(mask()), peerOut, *kernel); } });
        }
        rows.push_back({ "sobelEdgesTo", "cv::Sobel x, y + |gx| + |gy|", allThreads(), [] { sobelEdgesTo(maskOut, mask()); },
                         [] {
                             static cv::Mat gx, gy, ax, ay;
                             cv::Sobel(matOf(mask()), gx, CV_16S, 1, 0, 3);
                             cv::Sobel(matOf(mask()), gy, CV_16S, 0, 1, 3);
                             cv::convertScaleAbs(gx, ax);
                             cv::convertScaleAbs(gy, ay);
                             cv::add(ax, ay, peerOut);
                         } });
        Row otsu { "thresholdAlphaOtsu", "cv::threshold OTSU", 1, [] { thresholdAlphaOtsu(maskOut); },
                   [] { cv::threshold(matOf(mask()), peerOut, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU); } };
        otsu.prepare = [] { maskOut.copyPixelsFrom(mask()); };
        rows.push_back(otsu);

        static cv::Mat cutOutAlpha = matOf(mask()).clone();
        Row shadow { "dropShadowFromAlpha blur 10", "2 x cv::blur 11", allThreads(),
                     [] { dropShadowFromAlpha(inPlace, 0x000000c0u, 10.0f, 12.0f, 12.0f); },
                     [] {
                         cv::blur(cutOutAlpha, peerOut, cv::Size(11, 11));
                         cv::blur(peerOut, peerOut, cv::Size(11, 11));
                     } };
        shadow.prepare = [] { inPlace.copyPixelsFrom(photo()); };
        rows.push_back(shadow);
    }

    void addSegmentationRows(std::vector<Row>& rows)
    {
        static SxImageRgbaBytes inPlace(photoWidth, photoHeight);
        static std::vector<int32_t> labels((size_t) photoWidth * photoHeight);
        Row watershed { "watershedSegment", "cv::watershed", allThreads(), [] { watershedSegment(inPlace, 0.02f, 2.0f); }, nullptr };
        // OpenCV floods from the seeds ours finds: local minima of the same
        // gradient under the same threshold.
        static cv::Mat seeds;
        static cv::Mat markers;
        watershed.prepare = [] {
            inPlace.copyPixelsFrom(photo());
            if (seeds.empty())
            {
                cimg_library::CImg<float> gradient(photoWidth, photoHeight, 1, 1);
                for (int y = 0; y < photoHeight; ++y)
                {
                    const uint8_t* p = photo().getRow(y);
                    for (int x = 0; x < photoWidth; ++x, p += 4)
                        gradient(x, y) = (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f;
                }
                gradientMagnitudeCImg(gradient, 2.0f, 1.0f, false);
                seeds = cv::Mat(photoHeight, photoWidth, CV_32S, cv::Scalar(0));
                int label = 0;
                for (int y = 1; y < photoHeight - 1; ++y)
                    for (int x = 1; x < photoWidth - 1; ++x)
                    {
                        const float e = gradient(x, y);
                        if (e < 0.02f && e < gradient(x - 1, y) && e < gradient(x + 1, y) && e < gradient(x, y - 1)
                            && e < gradient(x, y + 1))
                            seeds.at<int>(y, x) = ++label;
                    }
            }
            markers = seeds.clone();
        };
        watershed.peer = [] { cv::watershed(photoBgr(), markers); };
        watershed.repeats = 1;
        rows.push_back(watershed);

        static int superpixels = 0, levels = 0;
        Row seedsRow { "SEEDS 2000 superpixels, 2 iterations", "ximgproc SEEDS", allThreads(),
                       [] {
                           SEEDSRevisedMeanPixels ours(photo(), convertRgbToLabForSeeds, 2000, 5, 1, 0.1f, 0.25f);
                           ours.initialize();
                           ours.iterate(2);
                           superpixels = ours.getNumberOfSuperpixels();
                           levels = ours.getNumberOfLevels();
                           benchmark::DoNotOptimize(ours.getLabels());
                       },
                       [] {
                           auto opencv = cv::ximgproc::createSuperpixelSEEDS(photoWidth, photoHeight, 3, superpixels, levels, 2, 5);
                           opencv->iterate(photoBgr(), 2);
                           cv::Mat out;
                           opencv->getLabels(out);
                           benchmark::DoNotOptimize(out.data);
                       } };
        seedsRow.repeats = 1;
        rows.push_back(seedsRow);

        static const cv::Mat lab = [] {
            cv::Mat converted;
            cv::cvtColor(photoBgr(), converted, cv::COLOR_BGR2Lab);
            return converted;
        }();
        Row slic { "SLIC 2000 superpixels", "ximgproc SLICO", allThreads(),
                   [] {
                       SLIC ours;
                       int count = 0;
                       ours.segmentBySuperpixelCount(photo().pixels, photoWidth, photoHeight, labels.data(), count, 2000);
                   },
                   [] {
                       const int spacing = (int) std::sqrt((double) photoWidth * photoHeight / 2000);
                       auto opencv = cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLICO, spacing);
                       opencv->iterate(5);
                       opencv->enforceLabelConnectivity();
                       cv::Mat out;
                       opencv->getLabels(out);
                       benchmark::DoNotOptimize(out.data);
                   } };
        slic.repeats = 1;
        rows.push_back(slic);

        static const auto graphRgb = graphImageFromRaster(photo());
        Row graph { "graph segmentation", "ximgproc GraphSegmentation", allThreads(),
                    [] {
                        int components = 0;
                        benchmark::DoNotOptimize(segmentRgbImage(*graphRgb, 0.5f, 300.0f, 50, components, false));
                    },
                    [] {
                        auto opencv = cv::ximgproc::segmentation::createGraphSegmentation(0.5, 300.0f, 50);
                        cv::Mat out;
                        opencv->processImage(photoBgr(), out);
                        benchmark::DoNotOptimize(out.data);
                    } };
        graph.repeats = 1;
        rows.push_back(graph);
    }

    // The rows without a peer: the operation against itself.
    void addScalingRows(std::vector<Row>& rows)
    {
        static FractalNoise noise(7);
        noise.setOctaves(4);
        static std::vector<uint8_t> plane((size_t) photoWidth * photoHeight);
        const auto fill = [] {
            cv::parallel_for_(cv::Range(0, photoHeight), [](const cv::Range& band) {
                for (int y = band.start; y < band.end; ++y)
                    for (int x = 0; x < photoWidth; ++x)
                        plane[(size_t) y * photoWidth + (size_t) x] = (uint8_t) (noise.evaluate((float) x, (float) y) * 255.0f);
            });
        };
        // The peer runs on one thread whatever the row's count.
        rows.push_back({ "fractal noise 4 octaves, pool", "itself on 1 thread", allThreads(), fill, [fill] {
                            const int threads = cv::getNumThreads();
                            cv::setNumThreads(1);
                            fill();
                            cv::setNumThreads(threads);
                        } });
        static SxImageAlphaByte maskOut(photoWidth, photoHeight);
        rows.push_back({ "mask box blur r 50", "itself at r 2", allThreads(), [] { boxBlur(maskOut, mask(), 50.0f); },
                         [] { boxBlur(maskOut, mask(), 2.0f); } });
        // How the blur and mask rows grow with their reach.
        static SxImageRgbaBytes rgbaOut(photoWidth, photoHeight), shadowed(photoWidth, photoHeight);
        static SxImageAlphaByte work(photoWidth, photoHeight);
        Row gaussian { "mask Gaussian amount 50", "itself at amount 2", allThreads(), [] { gaussianBlur(work, 50.0); },
                       [] { gaussianBlur(work, 2.0); } };
        gaussian.prepare = [] { work.copyPixelsFrom(mask()); };
        rows.push_back(gaussian);
        rows.push_back({ "motion blur length 50", "itself at length 2", allThreads(),
                         [] { motionBlurRgba(rgbaOut, photo(), 50.0f, 0.0f, 0); },
                         [] { motionBlurRgba(rgbaOut, photo(), 2.0f, 0.0f, 0); } });
        rows.push_back({ "difference of Gaussians r 18", "itself at r 2", allThreads(),
                         [] { differenceOfGaussians(maskOut, mask(), 18.0f); },
                         [] { differenceOfGaussians(maskOut, mask(), 2.0f); } });
        rows.push_back({ "unsharp mask r 50", "itself at r 2", allThreads(), [] { unsharpMaskRgba(rgbaOut, photo(), 50.0, 1.0); },
                         [] { unsharpMaskRgba(rgbaOut, photo(), 2.0, 1.0); } });
        rows.push_back({ "local-mean threshold r 50", "itself at r 2", allThreads(),
                         [] { thresholdAgainstLocalMean(maskOut, mask(), 50.0f, 0.5f); },
                         [] { thresholdAgainstLocalMean(maskOut, mask(), 2.0f, 0.5f); } });
        rows.push_back({ "growAlphaSoft r 50", "itself at r 2", allThreads(), [] { growAlphaSoft(maskOut, mask(), 50, 1); },
                         [] { growAlphaSoft(maskOut, mask(), 2, 1); }, {}, 1 });
        Row shadow { "dropShadowFromAlpha blur 50", "itself at blur 2", allThreads(),
                     [] {
                         shadowed.copyPixelsFrom(photo());
                         dropShadowFromAlpha(shadowed, 0x000000c0u, 50.0f, 12.0f, 12.0f);
                     },
                     [] {
                         shadowed.copyPixelsFrom(photo());
                         dropShadowFromAlpha(shadowed, 0x000000c0u, 2.0f, 12.0f, 12.0f);
                     } };
        rows.push_back(shadow);
    }

    void Table(benchmark::State& state)
    {
        for (auto _ : state)
        {
            std::vector<Row> rows;
            addBlurRows(rows);
            addColourToneRows(rows);
            addGeometryMaskRows(rows);
            addSegmentationRows(rows);
            addScalingRows(rows);
            printLoad();
            std::printf("%-44s %10s %10s %7s %3s  %s\n", "operation (12 MP)", "ours ms", "peer ms", "ratio", "thr", "peer");
            // IMAGING_PEERS_ROWS=text keeps the rows whose operation holds it.
            const char* only = std::getenv("IMAGING_PEERS_ROWS");
            for (const Row& row : rows)
                if (only == nullptr || row.operation.find(only) != std::string::npos)
                    printRow(row);
            printLoad();
            std::remove(photoPpm().c_str());
            std::remove(outputPpm().c_str());
        }
        releaseSharedGLContextFully();
    }
    BENCHMARK(Table)->Iterations(1)->Unit(benchmark::kMillisecond);
}
