/*
 * Holds the row routines of each supported SIMD target to byte equality with the baseline's, and
 * checks how a target is named and chosen. A row case maps a routine table, a count and a seed to
 * bytes, so a test can run it on two tables and compare the results whole. The image cases call
 * whole stages, which take no table, so the target is forced around each run. Random input comes
 * from generators with repeatable seeds, which makes two runs comparable. The last tests cover the
 * words for targets and the single reading of the environment.
 */
#include "imaging/detail/SxSimdTarget.h"
#include "imaging/effect/detail/SxTessarynCpuBlurs.h"
#include "imaging/effect/detail/SxTessarynCpuColour.h"
#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/effect/detail/SxTessarynCpuStrokes.h"
#include "tests/imaging/detail/SimdTargets.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Byte counts that are no multiple of any lane count, alone and as rows
    // of four-byte pixels of those widths.
    const int counts[] = { 1, 7, 33, 1501, 4 * 7, 4 * 33, 4 * 1501 };

    // Weights at the ends of 0..256, where 16-bit lanes would overflow first,
    // and between.
    const int mixWeights[] = { 0, 1, 127, 128, 255, 256 };

    // Bytes at the extremes and between.
    std::vector<uint8_t> bytesOf(std::mt19937& random, int count)
    {
        std::vector<uint8_t> bytes((size_t) count);
        for (auto& byte : bytes)
        {
            // Draws 0 and 1 give the two extremes and draws 2 and 3 a second random byte, so about
            // half the bytes are 0 or 255. The number of draws depends on the values, but the same
            // seed still gives the same sequence.
            const auto draw = random() % 4;
            byte = draw == 0 ? 0 : draw == 1 ? 255 : (uint8_t) (random() % 256);
        }
        return bytes;
    }

    // What a row routine writes, as bytes, for a count and a seed: the same
    // inputs on every target.
    using RowRun = std::function<std::vector<uint8_t>(const SxTessarynCpuRowKernels&, int count, unsigned seed)>;

    // Copies the object representation, so floats are compared bit for bit: a difference in the
    // last place, or 0.0 against -0.0, counts as a mismatch.
    template <typename Value>
    std::vector<uint8_t> asBytes(const std::vector<Value>& values)
    {
        const auto* first = reinterpret_cast<const uint8_t*>(values.data());
        return std::vector<uint8_t>(first, first + values.size() * sizeof(Value));
    }

    // The texels of count mixed reads, as the blur rows take them.
    std::vector<float> mixedTexels(const SxTessarynCpuRowKernels& rows, std::mt19937& random, int count)
    {
        // Declarators are evaluated left to right, so first always takes its draws before second
        // and the inputs do not depend on the compiler.
        const auto first = bytesOf(random, count), second = bytesOf(random, count);
        std::vector<float> texels((size_t) count);
        // The modulus is 257 because the weight range includes 256. The texels come from the table
        // under test, so a target whose mixTexelRow differs also fails the blur cases built on
        // them.
        rows.mixTexelRow(texels.data(), first.data(), second.data(), (int) (random() % 257), count);
        return texels;
    }

    struct RowCase
    {
        const char* name;
        RowRun run;
    };

    // Each case seeds its own generator from its argument, so cases can be added, removed or
    // reordered without changing the inputs of the others.
    const RowCase rowCases[] = {
        { "mixBytesRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              const auto first = bytesOf(random, count), second = bytesOf(random, count);
              std::vector<uint8_t> out;
              // Results for all six weights are joined in order, so a count of 7 returns 42 bytes
              // and a mismatch at any weight fails the case.
              for (int weight : mixWeights)
              {
                  std::vector<uint8_t> mixed((size_t) count);
                  rows.mixBytesRow(mixed.data(), first.data(), second.data(), weight, count);
                  out.insert(out.end(), mixed.begin(), mixed.end());
              }
              return out;
          } },
        { "mixTexelRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              const auto first = bytesOf(random, count), second = bytesOf(random, count);
              std::vector<uint8_t> out;
              for (int weight : mixWeights)
              {
                  std::vector<float> texels((size_t) count);
                  rows.mixTexelRow(texels.data(), first.data(), second.data(), weight, count);
                  const auto bytes = asBytes(texels);
                  out.insert(out.end(), bytes.begin(), bytes.end());
              }
              return out;
          } },
        { "setHalfCentreRow, addHalfTexelPairRow, storeDividedRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              const auto centre = bytesOf(random, count);
              std::vector<float> sums((size_t) count);
              // The three routines share sums and must run in this order: the centre starts the
              // row, each pair adds to it, and the division reads the finished total.
              rows.setHalfCentreRow(sums.data(), centre.data(), 0.2f, count);
              // 1 skips the product and its rounding.
              for (float pairWeight : { 1.0f, 0.875f, 1.0f / 64.0f })
              {
                  const auto before = mixedTexels(rows, random, count), after = mixedTexels(rows, random, count);
                  rows.addHalfTexelPairRow(sums.data(), before.data(), after.data(), pairWeight, count);
              }
              std::vector<uint8_t> out((size_t) count);
              // The divisor is the centre weight plus twice each pair weight, as a pair brings two
              // rows: 0.2 + 2 * 1.890625 = 3.98125.
              rows.storeDividedRow(out.data(), sums.data(), 0.2f + 2.0f * (1.0f + 0.875f + 1.0f / 64.0f), count);
              // The float sums are returned ahead of the stored bytes, because rounding to a byte
              // could hide a small difference between targets.
              auto bytes = asBytes(sums);
              bytes.insert(bytes.end(), out.begin(), out.end());
              return bytes;
          } },
        { "storeHalfTapSumsRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              const float pairWeights[] = { 1.0f, 0.875f, 1.0f / 64.0f, 0.4f };
              std::vector<uint8_t> out;
              // Starts at 0 pairs, where the pointer lists are empty and their data() may be null,
              // so the routine must then work from the centre alone. The upper end, 4, is the
              // length of pairWeights; a larger one needs more weights.
              for (int pairCount = 0; pairCount <= 4; ++pairCount)
              {
                  const auto centre = bytesOf(random, count);
                  std::vector<std::vector<float>> texels;
                  std::vector<const float*> before, after;
                  for (int r = 0; r < 2 * pairCount; ++r)
                      texels.push_back(mixedTexels(rows, random, count));
                  // Even rows go to before and odd ones to after, so 2 pairs give before rows 0
                  // and 2 and after rows 1 and 3. Both lists hold bare pointers into texels, which
                  // has to live until the routine returns.
                  for (int r = 0; r < 2 * pairCount; ++r)
                      (r % 2 == 0 ? before : after).push_back(texels[(size_t) r].data());
                  std::vector<uint8_t> stored((size_t) count);
                  rows.storeHalfTapSumsRow(stored.data(), centre.data(), 0.5f, before.data(), after.data(),
                                           pairWeights, pairCount, 0.5f + 2.0f * (float) pairCount, count);
                  out.insert(out.end(), stored.begin(), stored.end());
              }
              return out;
          } },
        { "storeBilinearMeansRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              std::vector<uint8_t> out;
              for (int pairCount = 0; pairCount <= 3; ++pairCount)
              {
                  const auto centre = bytesOf(random, count);
                  std::vector<std::vector<uint8_t>> uppers, lowers;
                  std::vector<const uint8_t*> upper, lower;
                  std::vector<int> weights;
                  for (int r = 0; r < 2 * pairCount; ++r)
                  {
                      uppers.push_back(bytesOf(random, count));
                      lowers.push_back(bytesOf(random, count));
                      // The index wraps at six weights. Three pairs take r from 0 to 5 and so use
                      // each weight once, including 0 and 256, where one of the two mixed rows
                      // should count for nothing.
                      weights.push_back(mixWeights[(size_t) r % std::size(mixWeights)]);
                  }
                  for (int r = 0; r < 2 * pairCount; ++r)
                  {
                      upper.push_back(uppers[(size_t) r].data());
                      lower.push_back(lowers[(size_t) r].data());
                  }
                  std::vector<uint8_t> stored((size_t) count);
                  // upper, lower and weights each hold two entries per pair, while the routine is
                  // passed the number of pairs. The divisor counts the centre and both members of
                  // each pair once: 7 for 3 pairs.
                  rows.storeBilinearMeansRow(stored.data(), centre.data(), upper.data(), lower.data(), weights.data(),
                                             pairCount, 1.0f + 2.0f * (float) pairCount, count);
                  out.insert(out.end(), stored.begin(), stored.end());
              }
              return out;
          } },
        { "combineUnsharpRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              // One amount is negative and one is well above 1, so results can leave 0..255 at
              // both ends and the targets must agree on clamping too.
              const float amounts[3] = { 0.8f, -0.35f, 2.5f };
              const auto sharp = bytesOf(random, 4 * count);
              std::vector<uint8_t> out;
              for (int channels : { 1, 3 })
              {
                  // count is in pixels here: sharp and result have four bytes for each, but
                  // blurred has only one or three, so its rows are shorter and a routine must step
                  // through them at a different rate.
                  const auto blurred = bytesOf(random, channels * count);
                  std::vector<uint8_t> result((size_t) 4 * count);
                  rows.combineUnsharpRow(result.data(), sharp.data(), blurred.data(), channels, amounts, count);
                  out.insert(out.end(), result.begin(), result.end());
              }
              return out;
          } },
        { "lightenRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              // Opaque tops at strength 1 take the larger byte.
              std::vector<uint8_t> out;
              for (float strength : { 1.0f, 0.7f, 1.4f })
              {
                  // lightenRow writes its result over base, so each strength needs a fresh one;
                  // reusing it would feed one strength's output into the next.
                  auto base = bytesOf(random, 4 * count);
                  const auto top = bytesOf(random, 4 * count);
                  rows.lightenRow(base.data(), top.data(), strength, count);
                  out.insert(out.end(), base.begin(), base.end());
              }
              return out;
          } },
        { "rgbToStrokeLabRow, strokeLabToRgbRow",
          [](const SxTessarynCpuRowKernels& rows, int count, unsigned seed) {
              std::mt19937 random(seed);
              const auto pixels = bytesOf(random, 4 * count);
              std::vector<uint8_t> lab((size_t) 4 * count), back((size_t) 4 * count), labOfAny((size_t) 4 * count);
              rows.rgbToStrokeLabRow(lab.data(), pixels.data(), count);
              rows.strokeLabToRgbRow(back.data(), lab.data(), count);
              // Bytes that no conversion made, read as Lab.
              rows.strokeLabToRgbRow(labOfAny.data(), pixels.data(), count);
              // The other two results are appended only after both conversions back, since lab is
              // an input to the first of them and inserting may move its storage.
              lab.insert(lab.end(), back.begin(), back.end());
              lab.insert(lab.end(), labOfAny.begin(), labOfAny.end());
              return lab;
          } },
    };

    // Four-byte rasters of the sizes, of bytes at the extremes and between.
    cv::Mat rasterOf(cv::Size size, unsigned seed)
    {
        std::mt19937 random(seed);
        const auto bytes = bytesOf(random, size.area() * 4);
        // The Mat constructor wraps the vector's memory without copying it. clone() gives the
        // raster its own pixels before bytes is destroyed; without it the returned Mat would
        // dangle. The cast only satisfies the constructor's void pointer, as nothing writes
        // through it.
        return cv::Mat(size, CV_8UC4, const_cast<uint8_t*>(bytes.data())).clone();
    }

    std::vector<uint8_t> bytesOfRaster(const cv::Mat& raster)
    {
        std::vector<uint8_t> bytes;
        // Goes row by row because a Mat may pad its rows; copying one block could take in padding
        // bytes, which are not part of the image.
        for (int y = 0; y < raster.rows; ++y)
            bytes.insert(bytes.end(), raster.ptr<uint8_t>(y), raster.ptr<uint8_t>(y) + raster.cols * raster.elemSize());
        return bytes;
    }

    // The lighten merge of a raster with another of its size, in place.
    void lightenWithOther(cv::Mat& image)
    {
        // The seed is fixed, so each target merges the same top raster and only the row code can
        // differ.
        const cv::Mat top = rasterOf(image.size(), 17u);
        lightenRows(image, 0, top, 0, image.rows, 0.9f);
    }

    // The stages whose rows are dispatched, on a whole raster.
    struct ImageCase
    {
        const char* name;
        std::function<void(cv::Mat&)> run;
    };

    const ImageCase imageCases[] = {
        { "Gaussian passes",
          [](cv::Mat& image) {
              // The scratch rasters are local to the run, so no target starts with buffers left by
              // another.
              cv::Mat scratch, channel;
              blurByPasses(image, gaussianBlurPasses(3.5f, 2), false, scratch, channel);
          } },
        { "Gaussian passes of the first colour byte",
          [](cv::Mat& image) {
              cv::Mat scratch, channel;
              blurByPasses(image, gaussianBlurPasses(2.0f, 1), true, scratch, channel);
          } },
        { "motion blur",
          [](cv::Mat& image) {
              cv::Mat scratch, grown;
              blurAlongDirection(image, 0.7f, 4.5f, 2, scratch, grown);
          } },
        { "unsharp mask",
          [](cv::Mat& image) {
              const float amounts[3] = { 0.8f, 0.3f, 0.3f };
              SxUnsharpScratch scratch;
              unsharpMaskInPlace(image, 2.5f, amounts, false, scratch);
          } },
        { "lighten merge", [](cv::Mat& image) { lightenWithOther(image); } },
        { "Lab conversions",
          [](cv::Mat& image) {
              cv::Mat lab;
              convertRgbToStrokeLab(image, lab);
              convertStrokeLabToRgb(lab, image);
          } },
    };

    // One-pixel and one-row images are smaller than a blur's reach, so edge handling is exercised
    // along with the odd widths.
    const cv::Size imageSizes[] = { { 1, 1 }, { 2, 1 }, { 7, 3 }, { 33, 2 }, { 1501, 2 } };
}

TEST(TessarynCpuRowKernels, EveryTargetWritesTheBaselinesBytes)
{
    const SxTessarynCpuRowKernels& baseline = sxTessarynCpuRowKernelsOf(SxSimdTarget::baseline);
    for (SxSimdTarget target : supportedSimdTargets())
        for (const RowCase& row : rowCases)
            for (int count : counts)
            {
                // Depends on the count alone, so both sides of the comparison see the same input:
                // a count of 7 gives seed 224.
                const unsigned seed = (unsigned) count * 31u + 7u;
                EXPECT_EQ(row.run(sxTessarynCpuRowKernelsOf(target), count, seed), row.run(baseline, count, seed))
                    << row.name << " on " << simdTargetName(target) << ", " << count << " bytes";
            }
}

TEST(TessarynCpuRowKernels, EveryTargetBlursImagesToTheBaselinesBytes)
{
    for (const ImageCase& image : imageCases)
        for (cv::Size size : imageSizes)
        {
            const cv::Mat source = rasterOf(size, (unsigned) size.area());
            std::vector<uint8_t> expected;
            for (SxSimdTarget target : supportedSimdTargets())
            {
                // Lives until the end of the loop body, so the force covers both the assertion and
                // the run.
                const ForcedSimdTarget forced(target);
                // Confirms that the force took effect. Otherwise the stages could run one table
                // under each target's name and the comparison would pass without testing anything.
                ASSERT_EQ(&sxTessarynCpuRowKernels(), &sxTessarynCpuRowKernelsOf(target));
                // The cases write in place, so each target needs its own copy of source.
                cv::Mat blurred = source.clone();
                image.run(blurred);
                // expected is filled by the baseline's run, so the supported targets must list the
                // baseline first; a target ahead of it would be compared with an empty vector and
                // fail.
                if (target == SxSimdTarget::baseline)
                    expected = bytesOfRaster(blurred);
                else
                    EXPECT_EQ(bytesOfRaster(blurred), expected)
                        << image.name << " on " << simdTargetName(target) << ", " << size.width << " x " << size.height;
            }
        }
}

// The wider targets' tables are their own code, not the baseline's again.
TEST(TessarynCpuRowKernels, EachSupportedTargetHasItsOwnRows)
{
    const auto targets = supportedSimdTargets();
    // Visits each unordered pair once: three targets give (0,1), (0,2) and (1,2), and a single one
    // gives no comparison. The mixBytesRow pointer stands for the whole table.
    for (size_t a = 0; a < targets.size(); ++a)
        for (size_t b = a + 1; b < targets.size(); ++b)
            EXPECT_NE(sxTessarynCpuRowKernelsOf(targets[a]).mixBytesRow, sxTessarynCpuRowKernelsOf(targets[b]).mixBytesRow);
}

TEST(SimdTarget, NamesAreTheEnvironmentsWords)
{
    struct Case
    {
        const char* name;
        bool known;
        SxSimdTarget target;
    };
    // The unknown words differ from known ones by case, by a missing number or by one extra
    // character, so matching must be exact and on the whole word.
    const Case cases[] = { { "baseline", true, SxSimdTarget::baseline }, { "avx2", true, SxSimdTarget::avx2 },
                           { "avx512", true, SxSimdTarget::avx512 },     { "AVX2", false, SxSimdTarget::baseline },
                           { "", false, SxSimdTarget::baseline },        { "avx", false, SxSimdTarget::baseline },
                           { "avx5120", false, SxSimdTarget::baseline } };
    for (const Case& c : cases)
    {
        // Reset for each case. Unknown words expect baseline afterwards, so a failed lookup that
        // still wrote a wider target would be caught.
        SxSimdTarget target = SxSimdTarget::baseline;
        EXPECT_EQ(sxSimdTargetNamed(c.name, target), c.known) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
    }
}

// The process reads TESSARYN_SIMD on first use: each case runs in a fresh
// process. A target the processor lacks, or an unknown word, leaves the
// widest it has.
TEST(SimdTargetDeathTest, TheEnvironmentChoosesTheTargetOnce)
{
    // The threadsafe style runs the test binary anew for each child. A plain fork would inherit a
    // target already read by an earlier test, and the variable set in the child would come too
    // late.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SxSimdTarget widest = sxWidestSupportedSimdTarget();
    struct Case
    {
        const char* value;
        SxSimdTarget expected;
    };
    // Expectations follow the processor: with AVX2 but no AVX-512, the avx512 case expects widest
    // rather than a failure.
    const Case cases[] = {
        { "baseline", SxSimdTarget::baseline },
        { "avx2", sxSimdTargetSupported(SxSimdTarget::avx2) ? SxSimdTarget::avx2 : widest },
        { "avx512", sxSimdTargetSupported(SxSimdTarget::avx512) ? SxSimdTarget::avx512 : widest },
        { "fastest", widest },
    };
    // The child sets the variable before its first query, then changes it to baseline and queries
    // again; it exits with 0 only if both answers are the expected target. The second query proves
    // something only where the expected target is not baseline. _Exit ends the child at once,
    // without running exit handlers or static destructors.
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                setenv("TESSARYN_SIMD", c.value, 1);
                const bool chosen = sxActiveSimdTarget() == c.expected;
                setenv("TESSARYN_SIMD", "baseline", 1);
                std::_Exit(chosen && sxActiveSimdTarget() == c.expected ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.value;
}
