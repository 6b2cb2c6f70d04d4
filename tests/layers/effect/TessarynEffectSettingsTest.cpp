/*
 * Checks an effect layer in three areas: the random values it is created with, the saving and
 * loading of its settings, and the built-in presets embedded in the product. The creation tests
 * predict what the shared random generator will answer, so a prediction has to be taken directly
 * before the call that draws. The preset tests compare one hand-written table with the embedded
 * bytes, with the loaded effect and with the installed files. They use a byte reader of their own
 * beside the product's reader, so an error in one is not hidden by the other. Two parameter orders
 * are in use: the order in which settings are saved and the order of the table columns.
 */
#include "layers/effect/PresetResourceV2.h"
#include "layers/effect/TessarynEffect.h"

#include "../LayerTestSupport.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxRandom.h"
#include "core/SxUtilities.h"
#include "layers/LayerPrototypes.h"
#include "tests/support/TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // The framework's shared generator is a 48-bit linear congruential one
    // (written out here from its definition) and refuses a fixed seed. Three raw
    // outputs pin down its state, so the next values can be predicted.
    constexpr uint64_t multiplier = 0x5DEECE66DULL;
    // The state is kept modulo 2^48, so each step is cut back to its low 48 bits.
    constexpr uint64_t mask48 = (1ULL << 48) - 1;

    // The product can exceed 64 bits. Unsigned arithmetic then wraps modulo 2^64, which leaves the
    // low 48 bits correct, and those are the ones the mask keeps. State 0 steps to 11, so zero is
    // not a dead end.
    uint64_t nextState(uint64_t state) { return (state * multiplier + 11) & mask48; }
    // An output is bits 16 to 47 of the state. The low 16 bits never show in that output, which is
    // why a single output does not identify the state.
    uint32_t outputOf(uint64_t state) { return (uint32_t) (state >> 16); }

    // Maps a 32-bit output to a float from 0 up to but not including 1: 0x80000000 gives 0.5. It
    // has to match the generator's own conversion bit for bit, because the tests compare with
    // exact equality.
    float floatOf(uint64_t state)
    {
        // A float has 24 significant bits, so outputs from 0xFFFFFF80 upwards round to 4294967296
        // and the quotient becomes exactly 1. The next line moves that case below 1, otherwise a
        // draw times 3 could truncate to 3.
        const float f = (float) outputOf(state) / 4294967296.0f;
        return f == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : f;
    }

    // The next n values systemRandomFloat will answer.
    std::vector<float> predictNextRandomFloats(int n)
    {
        // This generator is shared by the whole process. The three draws here advance it for good,
        // and any further draw between this call and the code under test shifts the prediction.
        auto& system = juce::Random::getSystemRandom();
        const auto a = (uint32_t) system.nextInt();
        const auto b = (uint32_t) system.nextInt();
        const auto c = (uint32_t) system.nextInt();

        std::vector<uint64_t> matches;
        // The first output gives the upper 32 bits of the state, so 65536 candidates remain for
        // the lower 16. The second output rules out nearly all of them and the third confirms the
        // survivor.
        for (uint64_t low = 0; low < 65536; ++low)
        {
            // Widened to 64 bits before the shift; shifting the 32-bit value would lose its top 16
            // bits.
            const uint64_t s1 = ((uint64_t) a << 16) | low;
            const uint64_t s2 = nextState(s1);
            if (outputOf(s2) != b)
                continue;
            // The state after the third draw is what gets stored, since the generator itself now
            // stands there.
            const uint64_t s3 = nextState(s2);
            if (outputOf(s3) == c)
                matches.push_back(s3);
        }
        // A non-fatal check, because the fatal ASSERT forms cannot be used in a function that
        // returns a value.
        EXPECT_EQ(matches.size(), 1u);

        std::vector<float> values;
        // Without a match the state falls back to 0, so the result still has n entries and callers
        // can index it; the failure has already been recorded above.
        uint64_t state = matches.empty() ? 0 : matches.front();
        for (int i = 0; i < n; ++i)
        {
            // Step first, then read: the stored state belongs to a value that was already handed
            // out.
            state = nextState(state);
            values.push_back(floatOf(state));
        }
        return values;
    }

    // A detached copy of the eleven parameters, used to compare settings before and after a round
    // trip. The nine floats come first and the two ints last, so a brace initializer follows
    // neither of the two key orders below.
    struct Parameters
    {
        float preSharpen, colorizeEdges, strokeLength, sharpen, brightenLight, smoothing, postSharpen, saturation,
            contrast;
        int preSharpenSize, strokeStyle;
    };

    Parameters parametersOf(const TessarynEffect& e)
    {
        return { e.preSharpen, e.colorizeEdges, e.strokeLength, e.sharpen, e.brightenLight, e.smoothing,
                 e.postSharpen, e.saturation, e.contrast, e.preSharpenSize, e.strokeStyle };
    }

    // Writes the fields directly, so the values do not pass through the range handling of
    // loadSettings.
    void setParameters(TessarynEffect& e, const Parameters& p)
    {
        e.preSharpen = p.preSharpen;
        e.colorizeEdges = p.colorizeEdges;
        e.strokeLength = p.strokeLength;
        e.sharpen = p.sharpen;
        e.brightenLight = p.brightenLight;
        e.smoothing = p.smoothing;
        e.postSharpen = p.postSharpen;
        e.saturation = p.saturation;
        e.contrast = p.contrast;
        e.preSharpenSize = p.preSharpenSize;
        e.strokeStyle = p.strokeStyle;
    }

    // The order in which saveSettings is expected to write the parameters, after the layer's own
    // keys. It differs from tableKeyOrder: preSharpenSize is second in both, but smoothing comes
    // after contrast here and before postSharpen there.
    const char* const parameterKeys[] = { "preSharpen", "preSharpenSize", "colorizeEdges", "strokeLength",
                                          "sharpen",    "brightenLight",  "postSharpen",   "saturation",
                                          "contrast",   "smoothing",      "strokeStyle" };

    // The built-in presets as the product defines them, values as texts, in the
    // order preSharpen, preSharpenSize, colorizeEdges, strokeLength, sharpen,
    // brightenLight, smoothing, postSharpen, saturation, contrast, strokeStyle.
    struct PresetRow
    {
        const char* name;
        // Kept as text so that the stored strings can be compared character for character; as
        // numbers, "0.7" and "0.70" would look the same.
        std::array<const char*, 11> values;
    };

    // The row index matters. Row i belongs to resource entries 2i (thumbnail) and 2i + 1
    // (settings), so row 2, "03 Tessaryn", is checked against entries 4 and 5. Rows cannot be
    // reordered on their own.
    const PresetRow presetTable[27] = {
        { "01 Tessaryn", { "0.7", "0", "0", "0.51", "0.32", "0.54", "0.68", "1", "0.87", "0.66", "0" } },
        { "02 Tessaryn", { "0.33", "0", "0", "0.38", "0.58", "0.91", "0", "0.1", "1", "0", "0" } },
        { "03 Tessaryn", { "0.33", "0", "0", "0.38", "0.58", "0", "0.76", "0.1", "1", "0", "0" } },
        { "04 Tessaryn", { "0.5", "0", "0", "0.34", "0.4", "0.7", "0.68", "0.7", "0.87", "0.4", "0" } },
        { "05 Colorize Medium", { "0.2", "0", "1", "0.4", "0.25", "0.26", "0.25", "0.65", "0.25", "0.25", "0" } },
        { "06 Colorize Abstract", { "0.46", "2", "0.8", "0.8", "0.25", "0.68", "0.76", "0.65", "0.72", "0.25", "0" } },
        { "07 Colorize Glow", { "0.58", "2", "1", "0.49", "0.25", "0.26", "0.25", "0.65", "0.25", "0.25", "0" } },
        { "08 Colorize Sharp", { "0.36", "0", "0.58", "0.4", "0.25", "0.5", "0.25", "0.2", "0.5", "0.5", "0" } },
        { "09 Colorize Soft", { "0.32", "1", "0.34", "0.44", "0.2", "0.4", "0.24", "0.45", "0.68", "0.1", "0" } },
        { "10 Tessaryn", { "0.5", "0", "0", "0.35", "0.2", "0.5", "0.82", "1", "0.68", "0.1", "0" } },
        { "11 Smooth Detail", { "0.33", "0", "0", "0.38", "0.58", "0.1", "0.76", "0.51", "1", "0", "0" } },
        { "12 Bright Detail", { "0.8", "0", "0", "0.25", "0.37", "0.36", "0.23", "0.47", "1", "0.25", "0" } },
        { "13 Long Lines", { "1", "0", "0", "1", "0.13", "0.61", "0", "0.41", "1", "0.5", "0" } },
        { "14 Long Bright", { "1", "0", "0", "0.7", "0.82", "1", "0.32", "0.91", "0.49", "0", "0" } },
        { "15 Dreamy", { "0.25", "0", "0.25", "0.5", "0.25", "0.125", "0.25", "0.25", "0.25", "0.25", "0" } },
        { "16 Ethereal", { "0", "2", "0", "0.77", "0.13", "0", "0", "0.41", "1", "0.1", "0" } },
        { "17 Ethereal Color", { "0", "0", "0.66", "0.77", "0.13", "0.57", "0", "0.41", "1", "0", "0" } },
        { "18 Dark Lines", { "0.2", "0", "0", "0.26", "0.8", "0.5", "0.45", "0.42", "0.9", "0.2", "1" } },
        { "19 Dark Detail", { "0.4", "1", "0", "0.4", "0.5", "0.2", "0.17", "0.6", "0.9", "0.4", "1" } },
        { "20 Dark Colorize", { "0.61", "2", "0.41", "0.25", "0.8", "0.5", "0.45", "0.42", "0.9", "0.2", "1" } },
        { "21 Dark Colorize", { "0.48", "2", "0.9", "0.06", "0.25", "0.53", "0.2", "0.65", "0.6", "0.25", "1" } },
        { "22 Glow Soft", { "0", "2", "0.9", "0.18", "0.25", "0.26", "0.25", "0.65", "0.25", "0.25", "0" } },
        { "23 Glow Detail", { "0", "2", "0.9", "0.06", "0.25", "0.26", "0.2", "0.65", "0.25", "0.25", "0" } },
        { "24 Colorize Detail", { "0", "0", "1", "0.18", "0.25", "0.26", "0.25", "0.65", "0.25", "0.55", "0" } },
        { "25 Light Detail", { "0", "2", "0", "0.18", "0.25", "0.24", "0.25", "0.65", "0.7", "0.4", "0" } },
        { "26 Sharp Detail", { "0", "0", "0", "0.07", "0.25", "0.74", "0.18", "0.65", "0.67", "0.55", "0" } },
        { "27 Very Detailed", { "0.1", "0", "0", "0.14", "0.25", "0.26", "0.25", "0.65", "0.3", "0.54", "0" } },
    };

    // Names the columns of presetTable. This array, the table's values and fieldsInTableOrder
    // share one index and have to change together.
    const char* const tableKeyOrder[11] = { "preSharpen", "preSharpenSize", "colorizeEdges", "strokeLength",
                                            "sharpen",    "brightenLight",  "smoothing",     "postSharpen",
                                            "saturation", "contrast",       "strokeStyle" };

    // Returns the parameters as one vector, so tests can compare whole effects or pick a value by
    // column. The two ints are cast because a brace initializer refuses a narrowing conversion;
    // their small values are exact as floats.
    std::vector<float> fieldsInTableOrder(const TessarynEffect& e)
    {
        return { e.preSharpen, (float) e.preSharpenSize, e.colorizeEdges, e.strokeLength, e.sharpen,
                 e.brightenLight, e.smoothing, e.postSharpen, e.saturation, e.contrast, (float) e.strokeStyle };
    }

    // Keys and values of a "VER2" stream, read byte by byte; false when the
    // stream is not exactly the count and that many pairs.
    bool readPairsExactly(const void* data, int size, std::vector<std::pair<std::string, std::string>>& pairs)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The length is tested first, so the tag comparison and the four count bytes below never
        // reach past a short block.
        if (size < 8 || std::memcmp(bytes, "VER2", 4) != 0)
            return false;
        // The count is little-endian: bytes 2, 0, 0, 0 mean 2. Reading unsigned bytes keeps values
        // above 127 from being sign-extended into the upper bits.
        const uint32_t count = (uint32_t) bytes[4] | (uint32_t) bytes[5] << 8 | (uint32_t) bytes[6] << 16
                               | (uint32_t) bytes[7] << 24;
        int at = 8;
        // Reads one zero-terminated text and leaves the position just after its terminator. A
        // terminator right at the start gives an empty text, which is valid; reaching the end of
        // the data without one is a failure.
        auto readText = [&](std::string& out)
        {
            const int start = at;
            while (at < size && bytes[at] != 0)
                ++at;
            if (at >= size)
                return false;
            out.assign(reinterpret_cast<const char*>(bytes + start), (size_t) (at - start));
            ++at;
            return true;
        };
        // A count that is too large needs no separate limit: the loop ends at the first text that
        // cannot be read.
        for (uint32_t i = 0; i < count; ++i)
        {
            std::pair<std::string, std::string> pair;
            if (! readText(pair.first) || ! readText(pair.second))
                return false;
            pairs.push_back(pair);
        }
        // Bytes left over after the last pair make the stream invalid. The pairs are appended to
        // the caller's vector, so it has to be empty on entry for the count to agree.
        return at == size && pairs.size() == count;
    }

    // Loads a built-in preset by its name without extension through the product's own lookup and
    // reader. Both checks are non-fatal, so a missing resource is reported with its name and the
    // test carries on with whatever the set holds.
    SxPropertySet settingsOfPreset(const juce::String& name)
    {
        const void* data = nullptr;
        int size = 0;
        SxPropertySet set;
        EXPECT_TRUE(getProductResource(name + ".pre", data, size)) << name;
        EXPECT_TRUE(PresetResourceV2::read(data, (size_t) size, set)) << name;
        return set;
    }
}

// Creation ---------------------------------------------------------------------

TEST(TessarynEffectCreation, ConstructorDrawsTenValuesInFieldOrder)
{
    // Eleven values are predicted though ten are expected to be used; the extra one reveals a
    // constructor that draws too many or too few. This has to come before the effect is
    // constructed.
    const auto r = predictNextRandomFloats(11);
    TessarynEffect effect;

    EXPECT_EQ(effect.preSharpen, r[0] * 0.25f + 0.1f);
    // Truncation gives 0, 1 or 2: a draw of 0.5 becomes 1.5 and then 1. Draws stay below 1, so 3
    // is not reached.
    EXPECT_EQ(effect.preSharpenSize, (int) (r[1] * 3.0f));
    EXPECT_EQ(effect.colorizeEdges, r[2] * 0.2f);
    EXPECT_EQ(effect.strokeLength, r[3] * 0.25f + 0.1f);
    EXPECT_EQ(effect.sharpen, r[4] * 0.35f + 0.1f);
    EXPECT_EQ(effect.brightenLight, r[5] * 0.45f + 0.1f);
    EXPECT_EQ(effect.smoothing, r[6] * 0.35f + 0.1f);
    EXPECT_EQ(effect.postSharpen, r[7] * 0.35f + 0.3f);
    EXPECT_EQ(effect.saturation, r[8] * 0.35f + 0.2f);
    EXPECT_EQ(effect.contrast, r[9] * 0.35f + 0.1f);
    EXPECT_EQ(effect.strokeStyle, 0);

    // Exactly ten were drawn: the eleventh is still the generator's next value.
    EXPECT_EQ(systemRandomFloat(), r[10]);
}

// The documented random ranges, in field order: r x factor + offset, the
// detail style truncated; the stroke style is never drawn.
TEST(TessarynEffectCreation, SeededRandomizingDrawsTheDocumentedRangesInFieldOrder)
{
    // One expected draw: the parameter lies in offset up to, but not including, offset + factor.
    // The accessor returns a float for the int parameter too, so one loop can handle every row.
    struct Draw
    {
        const char* name;
        float offset, factor;
        bool truncated;   // a segment index
        std::function<float(const TessarynEffect&)> value;
    };
    // The rows are in drawing order. The loop below takes one value from the expected generator
    // per row, so swapping two rows breaks the comparison even though each range is still right.
    const Draw draws[] = {
        { "preSharpen", 0.1f, 0.25f, false, [](const TessarynEffect& e) { return e.preSharpen; } },
        { "preSharpenSize", 0.0f, 3.0f, true, [](const TessarynEffect& e) { return (float) e.preSharpenSize; } },
        { "colorizeEdges", 0.0f, 0.2f, false, [](const TessarynEffect& e) { return e.colorizeEdges; } },
        { "strokeLength", 0.1f, 0.25f, false, [](const TessarynEffect& e) { return e.strokeLength; } },
        { "sharpen", 0.1f, 0.35f, false, [](const TessarynEffect& e) { return e.sharpen; } },
        { "brightenLight", 0.1f, 0.45f, false, [](const TessarynEffect& e) { return e.brightenLight; } },
        { "smoothing", 0.1f, 0.35f, false, [](const TessarynEffect& e) { return e.smoothing; } },
        { "postSharpen", 0.3f, 0.35f, false, [](const TessarynEffect& e) { return e.postSharpen; } },
        { "saturation", 0.2f, 0.35f, false, [](const TessarynEffect& e) { return e.saturation; } },
        { "contrast", 0.1f, 0.35f, false, [](const TessarynEffect& e) { return e.contrast; } },
    };

    for (const juce::int64 seed : { 1, 42, 20261216, 987654321 })
    {
        // The constructor draws from the shared generator, not from the seeded one created below,
        // so it does not disturb the seeded sequence.
        TessarynEffect effect;
        // Set to the value the constructor does not give, so that a reset to 0 would be noticed.
        effect.strokeStyle = 1;
        // Two generators with the same seed run in step: one feeds the effect, the other
        // recomputes what it should have received.
        juce::Random source(seed), expected(seed);
        effect.randomizeSettings(source);

        for (const auto& draw : draws)
        {
            const float r = expected.nextFloat();
            // The truncated row leaves out the offset, which is 0 there. With a factor of 3, a
            // draw of 0.9 gives 2.7 and is stored as 2.
            const float wanted = draw.truncated ? (float) (int) (r * draw.factor) : r * draw.factor + draw.offset;
            EXPECT_EQ(draw.value(effect), wanted) << draw.name << ", seed " << seed;
            EXPECT_GE(draw.value(effect), draw.offset) << draw.name;
            EXPECT_LT(draw.value(effect), draw.offset + draw.factor) << draw.name;
        }
        EXPECT_EQ(effect.strokeStyle, 1) << "seed " << seed;
        // Exactly ten values were drawn.
        EXPECT_EQ(source.nextInt(), expected.nextInt()) << "seed " << seed;

        // The same seed gives the same settings.
        TessarynEffect again;
        juce::Random repeat(seed);
        again.randomizeSettings(repeat);
        // Randomizing leaves the stroke style alone and the constructor set it to 0, so it is
        // matched by hand before the whole vectors are compared.
        again.strokeStyle = 1;
        EXPECT_EQ(fieldsInTableOrder(again), fieldsInTableOrder(effect));
    }
}

TEST(TessarynEffectCreation, RandomizingKeepsTheStrokeStyle)
{
    TessarynEffect effect;
    effect.strokeStyle = 1;
    // Taken after construction, because the constructor uses up ten values of the same shared
    // generator.
    const auto r = predictNextRandomFloats(1);
    // Without an argument the values come from the shared generator, which the prediction of the
    // first one below confirms.
    effect.randomizeSettings();
    EXPECT_EQ(effect.strokeStyle, 1);
    EXPECT_EQ(effect.preSharpen, r[0] * 0.25f + 0.1f);

    effect.randomize();
    EXPECT_EQ(effect.strokeStyle, 1);
}

TEST(TessarynEffectCreation, ThousandInstancesStayInTheirRanges)
{
    struct Range
    {
        const char* name;
        // A pointer to member lets one loop read each float field by name; the int parameter has
        // another type and is checked separately below.
        float TessarynEffect::*field;
        float offset, factor;
    };
    const Range ranges[] = {
        { "preSharpen", &TessarynEffect::preSharpen, 0.1f, 0.25f },
        { "colorizeEdges", &TessarynEffect::colorizeEdges, 0.0f, 0.2f },
        { "strokeLength", &TessarynEffect::strokeLength, 0.1f, 0.25f },
        { "sharpen", &TessarynEffect::sharpen, 0.1f, 0.35f },
        { "brightenLight", &TessarynEffect::brightenLight, 0.1f, 0.45f },
        { "smoothing", &TessarynEffect::smoothing, 0.1f, 0.35f },
        { "postSharpen", &TessarynEffect::postSharpen, 0.3f, 0.35f },
        { "saturation", &TessarynEffect::saturation, 0.2f, 0.35f },
        { "contrast", &TessarynEffect::contrast, 0.1f, 0.35f },
    };

    int detailStyles[3] = {};
    for (int i = 0; i < 1000; ++i)
    {
        TessarynEffect effect;
        for (const auto& range : ranges)
        {
            const float v = effect.*(range.field);
            EXPECT_GE(v, range.offset) << range.name;
            EXPECT_LT(v, range.offset + range.factor) << range.name;
        }
        // Fatal on purpose: the value is used as an array index two lines further down.
        ASSERT_GE(effect.preSharpenSize, 0);
        ASSERT_LE(effect.preSharpenSize, 2);
        ++detailStyles[effect.preSharpenSize];
        EXPECT_EQ(effect.strokeStyle, 0);
    }
    // About 333 of the 1000 instances are expected for each style, with a standard deviation of
    // about 15. The limit of 250 therefore catches a skewed distribution but practically never
    // fails by chance.
    for (int style = 0; style < 3; ++style)
        EXPECT_GE(detailStyles[style], 250) << "detail style " << style;
}

TEST(TessarynEffectCreation, NameKeyAndNewInstances)
{
    TessarynEffect effect;
    EXPECT_EQ(effect.getEffectName(), "Tessaryn");
    EXPECT_EQ(effect.getPresetFolderName(), "Tessaryn");
    EXPECT_EQ(getLayerClassKey(effect), "TessarynEffect");
    EXPECT_EQ(getRuntimeClassName(effect), "TessarynEffect");
    EXPECT_EQ(effect.getTabCount(), 0);

    // createInstance returns a raw pointer that the caller has to delete, hence the unique_ptr
    // around each result.
    std::unique_ptr<Layer> first(effect.createInstance());
    std::unique_ptr<Layer> second(effect.createInstance());
    ASSERT_NE(dynamic_cast<TessarynEffect*>(first.get()), nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), &effect);
}

TEST(TessarynEffectCreation, BrushStateStartValuesAndCallbackAnswers)
{
    // The brush state is static and shared by all instances. These start values hold only as long
    // as nothing earlier in the same process has changed them.
    EXPECT_EQ(TessarynEffect::brushSize, 120.0f);
    EXPECT_EQ(TessarynEffect::restoreBrushOpacity, 0.75f);
    EXPECT_EQ(TessarynEffect::removeBrushOpacity, 0.5f);
    EXPECT_FALSE(TessarynEffect::restoreBrushWasActive);
    EXPECT_TRUE(TessarynEffect::removeBrushWasActive);

    TessarynEffect effect;
    SxBrushLineToolCallback& callback = effect;
    EXPECT_EQ(callback.getDabSpacing(50.0f), 10.0f);
    EXPECT_EQ(callback.getMaskImage(), TessarynEffect::brushMask.get());
    EXPECT_TRUE(callback.wantsStrokeRender());
    // Three different numbers, so that exchanged coordinates or a lost weight would show up.
    const SxPoint p(3.5f, 7.25f, 0.5f);
    const auto mapped = callback.mapPoint(p);
    EXPECT_EQ(mapped.x, p.x);
    EXPECT_EQ(mapped.y, p.y);
    EXPECT_EQ(mapped.weight, p.weight);
}

TEST(TessarynEffectCreation, TheStackDetachesTheRegisteredPrototype)
{
    // A plain pointer, because the object is registered as a prototype and also appended to a
    // stack. The test expects the stack not to delete it and does so itself at the end.
    auto* prototype = new TessarynEffect();
    registerEffectLayerPrototype(prototype);
    {
        LayerManager stack;
        stack.appendLayer(new TestBaseLayer());
        stack.appendLayer(prototype);
        // Clearing has to let go of the prototype without destroying it. The stack then goes out
        // of scope as well, so the checks below also cover its destructor.
        stack.clearLayers(true, true);
    }
    // Still alive and still the registered prototype.
    EXPECT_TRUE(isRegisteredLayerPrototype(prototype));
    std::unique_ptr<Layer> made(createLayerByClassName("TessarynEffect"));
    ASSERT_NE(dynamic_cast<TessarynEffect*>(made.get()), nullptr);
    EXPECT_NE(made.get(), prototype);

    // Unregistered before it is deleted, so the registry is not left with a dangling pointer.
    unregisterLayerPrototype(prototype);
    delete prototype;
}

// Settings ---------------------------------------------------------------------

TEST(TessarynEffectSettings, SaveAndLoadRoundTripEveryValueAfterTheLayerKeys)
{
    TessarynEffect effect;
    // Every float differs from the others, so two swapped keys cannot cancel out. The last two
    // numbers are preSharpenSize and strokeStyle, each at the top of its range and therefore left
    // unchanged by loading.
    const Parameters stored { 0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f, 0.77f, 0.88f, 0.99f, 2, 1 };
    setParameters(effect, stored);

    SxPropertySet set;
    effect.saveSettings(set, false);

    const auto keys = keysOf(set);
    // Fatal, since the lines below index the first four layer keys and then eleven parameter keys
    // at positions 4 to 14.
    ASSERT_EQ(keys.size(), 4u + 11u);
    EXPECT_EQ(keys[0], "layerName");
    EXPECT_EQ(keys[1], "layerOpacity");
    EXPECT_EQ(keys[2], "visible");
    EXPECT_EQ(keys[3], "compositeMode");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(keys[4 + (size_t) i], parameterKeys[i]);
    EXPECT_EQ(set.getValue("preSharpenSize", {}), "2");
    EXPECT_EQ(set.getValue("strokeStyle", {}), "1");

    TessarynEffect loaded;
    // Cleared first, so the dirty state checked at the end can only come from loadSettings.
    loaded.dirty = false;
    loaded.loadSettings(set, false);
    const auto back = parametersOf(loaded);
    // The floats went through text and back, so they are compared with a tolerance of a few units
    // in the last place instead of exact equality.
    EXPECT_FLOAT_EQ(back.preSharpen, stored.preSharpen);
    EXPECT_FLOAT_EQ(back.colorizeEdges, stored.colorizeEdges);
    EXPECT_FLOAT_EQ(back.strokeLength, stored.strokeLength);
    EXPECT_FLOAT_EQ(back.sharpen, stored.sharpen);
    EXPECT_FLOAT_EQ(back.brightenLight, stored.brightenLight);
    EXPECT_FLOAT_EQ(back.smoothing, stored.smoothing);
    EXPECT_FLOAT_EQ(back.postSharpen, stored.postSharpen);
    EXPECT_FLOAT_EQ(back.saturation, stored.saturation);
    EXPECT_FLOAT_EQ(back.contrast, stored.contrast);
    EXPECT_EQ(back.preSharpenSize, 2);
    EXPECT_EQ(back.strokeStyle, 1);
    EXPECT_TRUE(loaded.isDirty());
}

TEST(TessarynEffectSettings, AMissingKeyLoadsTheStartValue)
{
    // A new effect holds random values, so the reference has to be put on its start values
    // explicitly.
    TessarynEffect start;
    start.setStartValues();

    // No key at all: every parameter starts over.
    TessarynEffect effect;
    effect.strokeStyle = 1;
    effect.loadSettings(SxPropertySet(), false);
    EXPECT_EQ(fieldsInTableOrder(effect), fieldsInTableOrder(start));
    EXPECT_EQ(effect.layerName, "");
    EXPECT_EQ(effect.layerOpacity, 1.0f);
    EXPECT_TRUE(effect.isVisible());

    // One key left out of a full set: that parameter alone takes its start value.
    for (int left = 0; left < 11; ++left)
    {
        // In this preset each of the nine float values differs from its start value, so the two
        // cases can be told apart. With strokeLength left out, the result has to be 0.5 and not
        // the preset's 1.
        SxPropertySet set = settingsOfPreset("13 Long Lines");
        set.removeValue(tableKeyOrder[left]);
        // Constructed anew for each key. Its random values would remain visible if loading skipped
        // a missing key instead of resetting it.
        TessarynEffect loaded;
        loaded.loadSettings(set, false);
        TessarynEffect full;
        full.loadSettings(settingsOfPreset("13 Long Lines"), false);
        const auto fields = fieldsInTableOrder(loaded), fullFields = fieldsInTableOrder(full);
        const auto startFields = fieldsInTableOrder(start);
        for (int v = 0; v < 11; ++v)
            EXPECT_EQ(fields[(size_t) v], v == left ? startFields[(size_t) v] : fullFields[(size_t) v])
                << tableKeyOrder[left] << " left out, " << tableKeyOrder[v];
    }
}

TEST(TessarynEffectSettings, StoredValuesAreBroughtIntoRange)
{
    struct Case
    {
        const char* key;
        const char* text;
        float expected;
    };
    // Three rules are covered. A finite number is clamped to the parameter's range, text that is
    // no number reads as 0, and a value that is not finite as a float gives the start value. So
    // "1e30" for smoothing clamps to 1, while "1e300" for contrast overflows a float and gives
    // 0.25. For the ints, 4294967296 would wrap to 0 in 32 bits but has to end at 2, and
    // -4294967295 would wrap to 1 but has to end at 0.
    const Case cases[] = {
        { "strokeLength", "1000000", 1.0f },
        { "smoothing", "1e30", 1.0f },
        { "smoothing", "-3", 0.0f },
        { "preSharpen", "nan", 0.25f },
        { "colorizeEdges", "inf", 0.25f },
        { "brightenLight", "-inf", 0.125f },
        { "strokeLength", "1e999", 0.5f },       // overflows to infinity
        { "postSharpen", "sharp", 0.0f },        // not a number: 0
        { "saturation", "0.5", 0.5f },           // in range: as stored
        { "contrast", "1", 1.0f },
        { "preSharpenSize", "7", 2.0f },
        { "preSharpenSize", "-1", 0.0f },
        { "preSharpenSize", "soft", 0.0f },
        { "strokeStyle", "5", 1.0f },
        { "strokeStyle", "-2", 0.0f },
        // Exponents and whole numbers past what the framework's readers can
        // add up: they read as infinity or zero, or stop at the int's range,
        // where the framework wraps round.
        { "strokeLength", "1e4294967297", 0.5f },
        { "smoothing", "1e-4294967297", 0.0f },
        { "contrast", "1e300", 0.25f },          // past the float range
        { "saturation", "-1e300", 0.25f },
        { "preSharpenSize", "4294967296", 2.0f },
        { "strokeStyle", "-4294967295", 0.0f },
    };

    // Finds a parameter by its key through the table order. An unknown key is reported and
    // answered with -1, which lies outside every expected range.
    const auto valueOf = [](const TessarynEffect& e, const std::string& key) -> float
    {
        for (int i = 0; i < 11; ++i)
            if (key == tableKeyOrder[i])
                return fieldsInTableOrder(e)[(size_t) i];
        ADD_FAILURE() << key;
        return -1.0f;
    };

    for (const auto& c : cases)
    {
        // The set holds a single key, so the other ten parameters take their start values and the
        // loop below can check all of them.
        SxPropertySet set;
        set.setString(c.key, c.text);
        TessarynEffect effect;
        effect.loadSettings(set, false);
        const float v = valueOf(effect, c.key);
        EXPECT_EQ(v, c.expected) << c.key << " = " << c.text;
        for (float other : fieldsInTableOrder(effect))
        {
            EXPECT_TRUE(std::isfinite(other)) << c.key << " = " << c.text;
            EXPECT_GE(other, 0.0f);
            // 2 is the upper end for preSharpenSize, the parameter with the widest range; the same
            // loose bound serves for the others.
            EXPECT_LE(other, 2.0f);
        }
    }
}

TEST(TessarynEffectSettings, ABuiltInPresetSetsOnlyTheLayerKeysAndTheParameters)
{
    TessarynEffect effect;
    // The three layer values are moved away from what the preset stores, so that loading has to
    // change each of them.
    effect.layerName = "Mine";
    effect.layerOpacity = 0.3f;
    effect.setVisible(false);

    effect.loadSettings(settingsOfPreset("18 Dark Lines"), false);

    EXPECT_EQ(effect.layerName, "");
    EXPECT_EQ(effect.layerOpacity, 1.0f);
    EXPECT_TRUE(effect.isVisible());
    // The presets have no compositeMode key, so this is the value loading gives when the key is
    // absent.
    EXPECT_EQ(effect.compositeMode, 0);
    EXPECT_FLOAT_EQ(effect.sharpen, 0.8f);
    EXPECT_EQ(effect.strokeStyle, 1);

    // What is saved again holds the layer keys and the eleven parameters only.
    SxPropertySet saved;
    effect.saveSettings(saved, false);
    // 15 is four layer keys plus eleven parameters. The preset had 31 pairs, so its seventeen
    // further keys are not carried into a newly saved set.
    EXPECT_EQ(keysOf(saved).size(), 15u);
}

TEST(TessarynEffectSettings, AStackInTextFormStoresTheClassName)
{
    LayerManager stack;
    // The base layer takes index 0, which puts the effect at index 1 and its class name under
    // "ClassName1".
    stack.appendLayer(new TestBaseLayer());
    auto* effect = new TessarynEffect();
    stack.appendLayer(effect);

    SxPropertySet set;
    stack.saveToPropertySet(set, false);
    EXPECT_EQ(set.getValue("ClassName1", {}), "TessarynEffect");

    // And the stack comes back with an effect of the same settings.
    auto* prototype = new TessarynEffect();
    registerEffectLayerPrototype(prototype);
    {
        // The inner block ends the life of the restored stack before the prototype is unregistered
        // and deleted.
        LayerTestFrame frame;
        LayerManager restored;
        restored.appendLayer(new TestBaseLayer());
        RecordingLayerCallback callback;
        ASSERT_TRUE(restored.loadFromPropertySet(set, &callback, false, false));
        ASSERT_EQ(restored.getNumLayers(), 2);
        auto* back = dynamic_cast<TessarynEffect*>(restored.getLayer(1));
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back, prototype);
        // Floats are stored with six significant digits.
        EXPECT_NEAR(back->smoothing, effect->smoothing, 1e-6);
        EXPECT_EQ(back->preSharpenSize, effect->preSharpenSize);
    }
    unregisterLayerPrototype(prototype);
    delete prototype;
}

// Built-in presets ---------------------------------------------------------------

TEST(TessarynBuiltInPresets, EveryResourceHoldsExactlyThirtyOnePairsWithTheTableValues)
{
    // 27 presets with two entries each. Fatal, because the loop indexes the table up to entry 53.
    ASSERT_EQ(productResourceTableSize, 54);
    for (int i = 0; i < 27; ++i)
    {
        const auto& row = presetTable[i];
        const auto& thumbnail = productResourceTable[2 * i];
        const auto& settings = productResourceTable[2 * i + 1];
        EXPECT_EQ(std::string(thumbnail.name), std::string(row.name) + ".jpg");
        ASSERT_EQ(std::string(settings.name), std::string(row.name) + ".pre");

        std::vector<std::pair<std::string, std::string>> pairs;
        ASSERT_TRUE(readPairsExactly(settings.data, settings.numBytes, pairs)) << row.name;
        // 3 layer keys, 17 further keys and 11 parameters. Fatal, because the checks below use
        // fixed positions up to 20 and beyond.
        ASSERT_EQ(pairs.size(), 31u) << row.name;
        EXPECT_EQ(pairs[0], (std::pair<std::string, std::string> { "layerName", "" }));
        EXPECT_EQ(pairs[1], (std::pair<std::string, std::string> { "layerOpacity", "1" }));
        EXPECT_EQ(pairs[2], (std::pair<std::string, std::string> { "visible", "1" }));

        // The seventeen further keys: the same in every preset, none read by anything.
        for (size_t k = 3; k < 20; ++k)
        {
            EXPECT_NE(pairs[k].first, "compositeMode");
            for (const char* key : parameterKeys)
                EXPECT_NE(pairs[k].first, key);
        }

        for (int v = 0; v < 11; ++v)
        {
            // The search starts at position 20, so a parameter key found among the earlier pairs
            // would not count. The order within the last eleven pairs is left open here.
            const auto found = std::find_if(pairs.begin() + 20, pairs.end(),
                                            [&](const auto& p) { return p.first == tableKeyOrder[v]; });
            ASSERT_NE(found, pairs.end()) << row.name << " " << tableKeyOrder[v];
            EXPECT_EQ(found->second, row.values[(size_t) v]) << row.name << " " << tableKeyOrder[v];
        }

        // Loaded, the numbers equal the table's.
        TessarynEffect effect;
        effect.loadSettings(settingsOfPreset(row.name), false);
        const auto fields = fieldsInTableOrder(effect);
        // The text is read as a double and then rounded to float, and the loaded field has to be
        // equal to the last bit.
        for (int v = 0; v < 11; ++v)
            EXPECT_EQ(fields[(size_t) v], (float) std::stod(row.values[(size_t) v])) << row.name << " " << tableKeyOrder[v];
    }

    // The same seventeen keys, in the same order, in every preset.
    std::vector<std::pair<std::string, std::string>> first;
    // Entry 1 holds the settings of the first preset, which serves as the reference for the other
    // 26.
    ASSERT_TRUE(readPairsExactly(productResourceTable[1].data, productResourceTable[1].numBytes, first));
    for (int i = 1; i < 27; ++i)
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        ASSERT_TRUE(readPairsExactly(productResourceTable[2 * i + 1].data, productResourceTable[2 * i + 1].numBytes, pairs));
        // Compares the keys at all 31 positions, so the order of the layer keys and the parameters
        // is covered too. The loop above has already asserted 31 pairs for each preset, which
        // keeps the index in bounds.
        for (size_t k = 0; k < 31; ++k)
            EXPECT_EQ(pairs[k].first, first[k].first) << productResourceTable[2 * i + 1].name;
    }
}

TEST(TessarynBuiltInPresets, FifteenDreamyHoldsTheStartValues)
{
    TessarynEffect loaded;
    // Ties the preset table to setStartValues: changing a start value means this preset has to
    // change as well.
    loaded.loadSettings(settingsOfPreset("15 Dreamy"), false);
    TessarynEffect start;
    start.setStartValues();
    EXPECT_EQ(fieldsInTableOrder(loaded), fieldsInTableOrder(start));
}

TEST(TessarynBuiltInPresets, PresetResourceV2WritesTheTagAndTheStream)
{
    SxPropertySet set;
    set.setString("a", "1");
    set.setString("b", "");
    const auto block = PresetResourceV2::write(set);
    // Tag, little-endian count 2, then each key and value with its terminator. The empty value of
    // "b" is a lone zero byte, giving 4 + 4 + 2 + 2 + 2 + 1 = 15 bytes.
    const unsigned char expected[] = { 'V', 'E', 'R', '2', 2, 0, 0, 0, 'a', 0, '1', 0, 'b', 0, 0 };
    ASSERT_EQ(block.getSize(), sizeof(expected));
    EXPECT_EQ(0, std::memcmp(block.getData(), expected, sizeof(expected)));

    SxPropertySet back;
    EXPECT_TRUE(PresetResourceV2::read(block.getData(), block.getSize(), back));
    EXPECT_EQ(back.getValue("a", {}), "1");

    // Eight bytes are enough for a header, so it is the wrong tag that is refused. The set still
    // holds pairs from the successful read above and has to be empty after the failure.
    EXPECT_FALSE(PresetResourceV2::read("VER1xxxx", 8, back));
    EXPECT_EQ(back.getAllProperties().size(), 0);
    EXPECT_FALSE(PresetResourceV2::read(nullptr, 0, back));
}

namespace
{
    struct TessarynPresetInstall : public ::testing::Test
    {
        // Declared first, so it is constructed before the frame and the effect and destroyed after
        // them.
        TemporaryHome home;
        LayerTestFrame frame;
        TessarynEffect effect;

        // The folder the presets are expected in, derived from the temporary home on each call.
        // Its last part equals the effect's getPresetFolderName.
        juce::File folder() const
        {
            return home.getConfigFolder().getChildFile("Tessaryn Art").getChildFile("EffectPresets").getChildFile("Tessaryn");
        }
    };
}

TEST_F(TessarynPresetInstall, InstallsTheFiftyFourFilesAndReplacesThemAgain)
{
    EXPECT_FALSE(effect.hasUserPresets());
    // The folder is not created by the test, so the installation has to make the whole path
    // itself.
    effect.installBuiltInPresets();

    ASSERT_TRUE(folder().isDirectory());
    EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles), 54);
    EXPECT_TRUE(effect.hasUserPresets());

    for (int i = 0; i < 27; ++i)
    {
        const auto name = juce::String(presetTable[i].name);
        const auto jpg = folder().getChildFile(name + ".jpg");
        const auto pre = folder().getChildFile(name + ".pre");
        ASSERT_TRUE(jpg.existsAsFile()) << name;
        ASSERT_TRUE(pre.existsAsFile()) << name;

        juce::MemoryBlock bytes;
        ASSERT_TRUE(pre.loadFileAsData(bytes));
        std::vector<std::pair<std::string, std::string>> pairs;
        EXPECT_TRUE(readPairsExactly(bytes.getData(), (int) bytes.getSize(), pairs)) << name;
        EXPECT_EQ(pairs.size(), 31u);

        // The format is determined from the file's content and not from its extension. The pointer
        // is checked fatally before it is used.
        juce::FileInputStream stream(jpg);
        auto* format = juce::ImageFileFormat::findImageFormatForStream(stream);
        ASSERT_NE(format, nullptr) << name;
        EXPECT_EQ(format->getFormatName(), "JPEG");
        const auto image = juce::ImageFileFormat::loadFrom(jpg);
        EXPECT_EQ(image.getWidth(), 200);
        EXPECT_EQ(image.getHeight(), 200);
    }

    // A second install replaces the same files and leaves others alone.
    const auto mine = folder().getChildFile("My Own.pre");
    // A name that no built-in preset has, standing for a file of the user's own.
    ASSERT_TRUE(mine.replaceWithText("mine"));
    const auto changed = folder().getChildFile("03 Tessaryn.pre");
    // A built-in file is overwritten with other content, so that a second install which skipped
    // existing files would be noticed.
    ASSERT_TRUE(changed.replaceWithText("changed"));

    effect.installBuiltInPresets();
    // 54 built-in files plus the user's one: nothing was duplicated under another name and nothing
    // was removed.
    EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles), 55);
    EXPECT_EQ(mine.loadFileAsString(), "mine");
    juce::MemoryBlock restored;
    ASSERT_TRUE(changed.loadFileAsData(restored));
    // "03 Tessaryn" is row 2 counted from zero, so its settings are entry 2 * 2 + 1 = 5.
    const auto& resource = productResourceTable[2 * 2 + 1];
    // Fatal, so that the byte comparison below does not read past the shorter of the two blocks.
    ASSERT_EQ(restored.getSize(), (size_t) resource.numBytes);
    EXPECT_EQ(0, std::memcmp(restored.getData(), resource.data, restored.getSize()));
}

// Even entries are thumbnails and odd ones settings. The index arithmetic 2i and 2i + 1 in the
// tests above depends on this alternation.
TEST(TessarynBuiltInPresets, EachThumbnailComesBeforeItsSettings)
{
    for (int i = 0; i < productResourceTableSize; ++i)
        EXPECT_TRUE(juce::String(productResourceTable[i].name).endsWith(i % 2 == 0 ? ".jpg" : ".pre"))
            << productResourceTable[i].name;
}
