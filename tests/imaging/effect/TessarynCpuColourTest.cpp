#include "imaging/effect/detail/SxTessarynCpuColour.h"
#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Named, as the test programs build their sources in batches.
namespace tessarynCpuColourTest
{
    using namespace tessarynCpuColour;

    float floatOfBits(uint32_t bits)
    {
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    // Runs the lanes form over values four at a time (the last group padded
    // with its first value) and the one-at-a-time form over each value:
    // compare(value index, lane answer, scalar answer) for every value.
    template <typename Lanes, typename Scalar, typename Compare>
    void forFoursOf(const std::vector<float>& values, Lanes lanes, Scalar scalar, Compare compare)
    {
        for (size_t i = 0; i < values.size(); i += 4)
        {
            float group[4];
            for (size_t lane = 0; lane < 4; ++lane)
                group[lane] = values[std::min(i + lane, values.size() - 1)];
            const auto answers = lanes(cv::v_load(group));
            for (size_t lane = 0; lane < 4 && i + lane < values.size(); ++lane)
                compare(i + lane, answers[lane], scalar(group[lane]));
        }
    }

    // The values a byte curve meets and the ones at its edges: every float
    // of 0..1 a prime step of bit patterns apart, each start with its
    // neighbours, and the values beyond 0..1.
    std::vector<float> curveProbes(const RisingByteCurve& curve)
    {
        std::vector<float> values;
        for (uint32_t bits = 0; bits <= 0x3f800000u; bits += 509)
            values.push_back(floatOfBits(bits));
        for (int byte = 1; byte < 256; ++byte)
        {
            const float start = curve.startOf(byte);
            values.push_back(start);
            values.push_back(std::nextafter(start, 0.0f));
            values.push_back(std::nextafter(start, 2.0f));
            values.push_back(std::nextafter(std::nextafter(start, 0.0f), 0.0f));
        }
        const float infinity = std::numeric_limits<float>::infinity();
        for (float v : { 0.0f, -0.0f, 1.0f, std::nextafter(1.0f, 2.0f), 1.5f, 1e30f, infinity, -infinity,
                         -1e-30f, -0.5f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::quiet_NaN() })
            values.push_back(v);
        return values;
    }

    int gammaCurveByte(float v, float power)
    {
        return (int) sxStoredByte(v > 0.0f ? rasteriserPow(v, power) : 0.0f);
    }

    // Pixel i of every colour, each once (i of 0 .. 2^24 - 1), alpha varied
    // along them; A, R, G, B in memory.
    uint32_t colourAt(size_t i)
    {
        const uint32_t c = (uint32_t) i & 0xffffffu;
        return ((c * 2654435761u) >> 24) | (c >> 16 & 0xffu) << 8 | (c >> 8 & 0xffu) << 16 | (c & 0xffu) << 24;
    }
    constexpr size_t colourCount = size_t(1) << 24;

    // count pixels, pixelAt(first + i), row after row at the given width,
    // the last row filled with the following ones.
    cv::Mat laidOut(size_t first, size_t count, int width, uint32_t (*pixelAt)(size_t))
    {
        const int height = (int) ((count + (size_t) width - 1) / (size_t) width);
        cv::Mat image(height, width, CV_8UC4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t pixel = pixelAt(first + (size_t) y * (size_t) width + (size_t) x);
                std::memcpy(image.ptr(y) + x * 4, &pixel, 4);
            }
        return image;
    }

    uint32_t sampledColourAt(size_t i) { return colourAt(i * 61); }
    constexpr size_t sampleCount = colourCount / 61;

    // Whether the first count pixels, in row order, are the same in both.
    bool samePixels(const cv::Mat& a, const cv::Mat& b, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* pa = a.ptr((int) (i / (size_t) a.cols)) + (i % (size_t) a.cols) * 4;
            const uint8_t* pb = b.ptr((int) (i / (size_t) b.cols)) + (i % (size_t) b.cols) * 4;
            if (std::memcmp(pa, pb, 4) != 0)
            {
                ADD_FAILURE() << "pixel " << i << " differs";
                return false;
            }
        }
        return true;
    }

    uint64_t hashOf(const cv::Mat& image)
    {
        uint64_t hash = 14695981039346656037ull;
        for (int y = 0; y < image.rows; ++y)
            for (int i = 0; i < image.cols * 4; ++i)
                hash = (hash ^ image.ptr(y)[i]) * 1099511628211ull;
        return hash;
    }

    const float adjustmentWeights[3] = { 0.2126f, 0.7152f, 0.0722f };
    const float overflowingWeights[3] = { 3e38f, 3e38f, 3e38f }; // greys overflow: NaN where the saturation is 0

    struct Conversion
    {
        const char* name;
        std::function<void(const cv::Mat&, cv::Mat&)> run;
    };

    Conversion adjustment(const char* name, float saturation, float contrast, float gamma, const float* weights)
    {
        return { name, [=](const cv::Mat& source, cv::Mat& destination) {
                    source.copyTo(destination);
                    saturateContrastGammaInPlace(destination, saturation, contrast, gamma, weights);
                } };
    }

    const std::vector<Conversion>& conversions()
    {
        static const std::vector<Conversion> all = {
            { "to Lab", convertRgbToStrokeLab },
            { "from Lab", convertStrokeLabToRgb },
            adjustment("adjust, gamma 1", 1.2f, 1.1f, 1.0f, adjustmentWeights),
            adjustment("adjust, gamma 2.2", 1.3f, 1.2f, 2.2f, adjustmentWeights),
            adjustment("adjust, gamma 0.3", 0.0f, 3.0f, 0.3f, adjustmentWeights),
            adjustment("adjust, gamma 0", 2.5f, 0.2f, 0.0f, adjustmentWeights),
            adjustment("adjust, overflowing greys", 0.0f, 0.5f, 1.0f, overflowingWeights),
        };
        return all;
    }
}

// The fused multiply-add of four lanes against std::fma: on the log2's own
// operands for every float of several binades, on random operands, and on
// operands made to land a double exactly halfway between two floats, where
// rounding twice would go wrong.
TEST(TessarynCpuColour, FusedMultiplyAddLanesGiveTheFusedResult)
{
    using namespace tessarynCpuColourTest;
    const auto expectFused = [](const float (&y)[4], const float (&p)[4], const float (&e)[4]) {
        float lanes[4];
        cv::v_store(lanes, fusedMultiplyAddOfWhole(cv::v_load(y), cv::v_load(p), cv::v_load(e)));
        for (int i = 0; i < 4; ++i)
            if (! sameBits(lanes[i], std::fma(y[i], p[i], e[i])))
            {
                ADD_FAILURE() << "fma(" << y[i] << ", " << p[i] << ", " << e[i] << "): " << lanes[i];
                return false;
            }
        return true;
    };

    // Every mantissa once, with the exponents of the subnormals, 2^-100,
    // 0.5, 1, 2, 2^127 and infinity.
    const float exponents[] = { -127.0f, -100.0f, -1.0f, 0.0f, 1.0f, 127.0f, 128.0f };
    for (uint32_t fraction = 0; fraction < (1u << 23); fraction += 4)
    {
        float y[4], p[4];
        for (uint32_t lane = 0; lane < 4; ++lane)
        {
            const float mantissa = floatOfBits(0x3f800000u | (fraction + lane));
            y[lane] = (mantissa - 1.0f) / (mantissa + 1.0f);
            p[lane] = rasteriserPolynomial(y[lane] * y[lane], log2Coefficients);
        }
        for (float exponent : exponents)
        {
            const float e[4] = { exponent, exponent, exponent, exponent };
            ASSERT_TRUE(expectFused(y, p, e)) << "fraction " << fraction;
        }
    }

    std::mt19937 random(65);
    std::uniform_real_distribution<float> anyY(0.0f, 0.34f), anyP(2.8f, 3.3f);
    std::uniform_int_distribution<int> anyE(-127, 128);
    for (int group = 0; group < 1 << 20; ++group)
    {
        float y[4], p[4], e[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            y[lane] = anyY(random);
            p[lane] = anyP(random);
            e[lane] = (float) anyE(random);
        }
        ASSERT_TRUE(expectFused(y, p, e));
    }

    // y x p close to (2j + 1) half steps of the floats beside e, so that the
    // sum in double lands on the halfway point.
    int halfway = 0, roundedTwiceWrongly = 0;
    std::uniform_real_distribution<float> anyMultiplier(0.0625f, 0.25f);
    std::uniform_int_distribution<int> anyOdd(0, 7);
    for (float exponent : { 1.0f, 2.0f, 3.0f, 100.0f, -1.0f, -2.0f, -100.0f })
    {
        const double halfStep = ((double) std::nextafter(exponent, 1e9f) - (double) exponent) / 2.0;
        for (int group = 0; group < 1 << 16; ++group)
        {
            float y[4], p[4];
            const float e[4] = { exponent, exponent, exponent, exponent };
            for (int lane = 0; lane < 4; ++lane)
            {
                const double target = (2.0 * anyOdd(random) + 1.0) * halfStep;
                y[lane] = anyMultiplier(random);
                p[lane] = (float) (target / y[lane]);
                const double sum = (double) y[lane] * (double) p[lane] + (double) exponent;
                halfway += sum == (double) exponent + target ? 1 : 0;
                roundedTwiceWrongly += sameBits((float) sum, std::fma(y[lane], p[lane], exponent)) ? 0 : 1;
            }
            ASSERT_TRUE(expectFused(y, p, e)) << "exponent " << exponent;
        }
    }
    EXPECT_GT(halfway, 1000);
    EXPECT_GT(roundedTwiceWrongly, 100);
}

// The powers of four lanes give the one-at-a-time floats for every float of
// a few binades of the base, and the exponent's range of clamps.
TEST(TessarynCpuColour, PowerLanesGiveTheScalarFloats)
{
    using namespace tessarynCpuColourTest;
    std::vector<float> bases, exponents;
    for (uint32_t bits : { 0x00000000u, 0x3f000000u, 0x3f800000u, 0x40000000u })
        for (uint32_t fraction = 0; fraction < (1u << 23); fraction += 3)
            bases.push_back(floatOfBits(bits | fraction));
    for (float x = -140.0f; x <= 140.0f; x += 0.0078125f)
        exponents.push_back(x);
    for (float x : { -126.99999f, std::nextafter(-126.99999f, 0.0f), 127.99999f, 128.0f, 129.0f, -1e30f, 1e30f })
        exponents.push_back(x);

    const auto expectSame = [](const char* what, const std::vector<float>& values) {
        return [what, &values](size_t i, float lanes, float scalar) {
            if (! sameBits(lanes, scalar))
                ADD_FAILURE() << what << " of " << values[i] << ": " << lanes << " against " << scalar;
        };
    };
    const auto lanesAnswers = [](auto lanesForm) {
        return [lanesForm](const Floats& v) {
            std::array<float, 4> answers {};
            cv::v_store(answers.data(), lanesForm(v));
            return answers;
        };
    };
    forFoursOf(bases, lanesAnswers([](const Floats& v) { return rasteriserLog2(v); }),
               [](float v) { return rasteriserLog2(v); }, expectSame("log2", bases));
    forFoursOf(exponents, lanesAnswers([](const Floats& v) { return rasteriserExp2(v); }),
               [](float v) { return rasteriserExp2(v); }, expectSame("exp2", exponents));
    forFoursOf(bases, lanesAnswers([](const Floats& v) { return labF(v); }), [](float v) { return labF(v); },
               expectSame("labF", bases));
    std::vector<float> lightness;
    for (float f = -0.5f; f <= 1.5f; f += 1.0f / 65536.0f)
        lightness.push_back(f);
    forFoursOf(lightness, lanesAnswers([](const Floats& v) { return labInverseF(v); }),
               [](float v) { return labInverseF(v); }, expectSame("inverse labF", lightness));
}

// A byte curve's lookup of four lanes gives the one-at-a-time byte for every
// float probed: the sRGB curve, powers from steep to flat, a curve that
// jumps over bytes, and one that starts above 0.
TEST(TessarynCpuColour, ByteCurveLanesGiveTheScalarBytes)
{
    using namespace tessarynCpuColourTest;
    struct Curve
    {
        const char* name;
        RisingByteCurve curve;
    };
    const Curve curves[] = {
        { "power 100", RisingByteCurve([](float v) { return gammaCurveByte(v, 100.0f); }) },
        { "power 1 / 2.2", RisingByteCurve([](float v) { return gammaCurveByte(v, 1.0f / 2.2f); }) },
        { "power 1 / 0.3", RisingByteCurve([](float v) { return gammaCurveByte(v, 1.0f / 0.3f); }) },
        { "power 1", RisingByteCurve([](float v) { return gammaCurveByte(v, 1.0f); }) },
        { "power 1 / 41", RisingByteCurve([](float v) { return gammaCurveByte(v, 1.0f / 41.0f); }) },
        { "jumps", RisingByteCurve([](float v) { return v < 0.5f ? (int) (v * 100.0f) : 200 + (int) (v * 55.0f); }) },
        { "starts above 0", RisingByteCurve([](float v) { return 7 + (int) (v * 248.0f); }) },
    };
    const auto check = [](const char* name, const RisingByteCurve& curve) {
        const std::vector<float> values = curveProbes(curve);
        int mismatches = 0;
        forFoursOf(
            values,
            [&curve](const Floats& v) {
                std::array<int, 4> bytes {};
                cv::v_store(bytes.data(), curve(v));
                return bytes;
            },
            [&curve](float v) { return (int) curve(v); },
            [&](size_t i, int lanes, int scalar) {
                if (lanes != scalar && ++mismatches <= 5)
                    ADD_FAILURE() << name << " at " << values[i] << ": " << lanes << " against " << scalar;
            });
        EXPECT_EQ(mismatches, 0) << name;
    };
    check("sRGB", tables().srgbByte);
    for (const Curve& c : curves)
        check(c.name, c.curve);
}

// Each conversion of every colour gives the same bytes four pixels at a time
// (rows of 4096) as one at a time (rows of 3, all of them a row's end), and on
// a dense sample, in place, on rows of odd widths that mix both, and on rows
// that start at odd addresses inside a larger image.
TEST(TessarynCpuColour, ConversionsGiveTheSameBytesAtEveryRowWidth)
{
    using namespace tessarynCpuColourTest;
    constexpr size_t slab = colourCount / 4;
    for (const Conversion& conversion : conversions())
    {
        SCOPED_TRACE(conversion.name);
        for (size_t first = 0; first < colourCount; first += slab)
        {
            cv::Mat oneAtATime, fourAtATime;
            conversion.run(laidOut(first, slab, 3, colourAt), oneAtATime);
            conversion.run(laidOut(first, slab, 4096, colourAt), fourAtATime);
            ASSERT_TRUE(samePixels(fourAtATime, oneAtATime, slab)) << "colours from " << first;
        }

        cv::Mat expected;
        conversion.run(laidOut(0, sampleCount, 3, sampledColourAt), expected);
        cv::Mat inPlace = laidOut(0, sampleCount, 4096, sampledColourAt);
        conversion.run(inPlace, inPlace);
        EXPECT_TRUE(samePixels(inPlace, expected, sampleCount)) << "in place";
        for (int width : { 1, 2, 5, 7, 13, 1001 })
        {
            cv::Mat converted;
            conversion.run(laidOut(0, sampleCount, width, sampledColourAt), converted);
            EXPECT_TRUE(samePixels(converted, expected, sampleCount)) << "width " << width;
        }
        const cv::Mat framed = laidOut(0, sampleCount, 1003, sampledColourAt);
        const cv::Rect inside(1, 0, 1001, framed.rows);
        cv::Mat insideConverted, framedConverted;
        conversion.run(framed(inside), insideConverted);
        conversion.run(framed, framedConverted);
        EXPECT_EQ(cv::norm(insideConverted, framedConverted(inside), cv::NORM_INF), 0.0) << "inside a larger image";
    }
}

// The conversions of every colour keep their bytes, those of the
// one-at-a-time code that matches the rasteriser: a change here changes the
// look the reference images pin, on every photo.
TEST(TessarynCpuColour, ConversionsOfEveryColourKeepTheirBytes)
{
    using namespace tessarynCpuColourTest;
    // FNV-1a of the bytes, in the order of conversions().
    const uint64_t expected[] = { 0xe2a877c719a45ffbull, 0xe0d6177c8a40ea42ull, 0x2d5cf3cf112b778eull,
                                  0xcd7096166522ee16ull, 0x20fda2cd0a76a6a2ull, 0x36e1a990bfc6eac5ull,
                                  0x7a2970eb29eb75d6ull };
    const cv::Mat colours = laidOut(0, colourCount, 4096, colourAt);
    ASSERT_EQ(conversions().size(), std::size(expected));
    for (size_t i = 0; i < conversions().size(); ++i)
    {
        cv::Mat converted;
        conversions()[i].run(colours, converted);
        EXPECT_EQ(hashOf(converted), expected[i]) << conversions()[i].name << ": 0x" << std::hex << hashOf(converted);
    }
}
