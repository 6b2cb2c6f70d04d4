/*
 * Checks the parameter table, the start values and the conversion from slider settings to the
 * numbers the render steps use. The table tests loop over tessarynParameters and reach each
 * setting through its member pointer, so a new row is checked without new code, apart from the
 * fixed counts and the documented values. The start values are compared across four sources, one
 * of them a separate generator process. The conversion tests call tessarynProcessingValues with
 * hand-written settings and compare the result with literal numbers.
 */
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynParameters.h"
#include "layers/effect/TessarynProcessingValues.h"

#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

// The table ------------------------------------------------------------------------

TEST(TessarynParameterTable, EveryRowNamesItsOwnFieldAndDistinctPlaces)
{
    // insert().second is false when the value is already in the set, so each duplicate is reported
    // with the key of the later row.
    std::set<std::string> keys;
    std::set<int> savePositions, panelPositions;
    TessarynSettings probe;
    std::set<const void*> fields;
    for (const auto& parameter : tessarynParameters)
    {
        EXPECT_TRUE(keys.insert(parameter.key).second) << parameter.key;
        EXPECT_TRUE(savePositions.insert(parameter.savePosition).second) << parameter.key;
        EXPECT_TRUE(panelPositions.insert(parameter.panelPosition).second) << parameter.key;
        const bool unit = parameter.kind == TessarynParameterKind::unitFloat;
        // Exactly one of the two member pointers may be set, and the kind says which. Code that
        // picks the pointer by kind, as the next lines do, depends on this.
        EXPECT_EQ(unit, parameter.unitField != nullptr) << parameter.key;
        EXPECT_EQ(unit, parameter.indexField == nullptr) << parameter.key;
        // The address inside one shared probe identifies the member. Two rows that point at the
        // same setting give the same address, and void pointers let float and index members share
        // one set.
        const void* field = unit ? (const void*) &(probe.*(parameter.unitField))
                                 : (const void*) &(probe.*(parameter.indexField));
        EXPECT_TRUE(fields.insert(field).second) << parameter.key;
        EXPECT_EQ(unit, parameter.placement != TessarynPanelPlacement::segmentRow) << parameter.key;
        // Index values start at 0, so a maximum of 2 needs three segments. Unit values have no
        // segments and must say 0.
        EXPECT_EQ(unit ? 0 : (int) parameter.maximum + 1, parameter.segmentCount) << parameter.key;
        EXPECT_GE(parameter.startValue, parameter.minimum) << parameter.key;
        EXPECT_LE(parameter.startValue, parameter.maximum) << parameter.key;
    }
    EXPECT_EQ(tessarynParameterCount, 11);
    // Eleven distinct positions with 10 as the highest fill 0 to 10 without a gap, provided none
    // is negative. A new parameter has to move these numbers, the size of byPanel and the loop
    // below together.
    EXPECT_EQ(*savePositions.rbegin(), 10);
    EXPECT_EQ(*panelPositions.rbegin(), 10);

    // A pair's halves follow each other on the page.
    const TessarynParameter* byPanel[11] {};
    for (const auto& parameter : tessarynParameters)
        byPanel[parameter.panelPosition] = &parameter;
    // Both directions are checked, so a left half without its right half fails, and so does a
    // right half without its left.
    for (int i = 0; i < 11; ++i)
    {
        if (byPanel[i]->placement == TessarynPanelPlacement::pairLeft)
        {
            EXPECT_EQ(byPanel[i + 1]->placement, TessarynPanelPlacement::pairRight) << byPanel[i]->key;
        }
        if (byPanel[i]->placement == TessarynPanelPlacement::pairRight)
        {
            EXPECT_EQ(byPanel[i - 1]->placement, TessarynPanelPlacement::pairLeft) << byPanel[i]->key;
        }
    }

    EXPECT_EQ(findTessarynParameter("smoothing")->unitField, &TessarynSettings::smoothing);
    // An unknown key answers null instead of some default row.
    EXPECT_EQ(findTessarynParameter("layerName"), nullptr);
}

// Start values, the clamp's fallback for values that are not finite, a load
// without keys and the build-time thumbnail generator give the same numbers.
TEST(TessarynParameterTable, StartValuesClampFallbacksAndTheGeneratorAgree)
{
    TessarynEffect started;
    started.setStartValues();

    TessarynEffect loaded;
    loaded.loadSettings(SxPropertySet(), false);

    TessarynEffect clamped;
    // Index fields are left out because an integer cannot hold NaN, which is also why the
    // comparison with clamped further down covers unit values alone.
    for (const auto& parameter : tessarynParameters)
        if (parameter.kind == TessarynParameterKind::unitFloat)
            clamped.*(parameter.unitField) = std::numeric_limits<float>::quiet_NaN();
    clamped.clampParameters();

    juce::ChildProcess generator;
    ASSERT_TRUE(generator.start(juce::StringArray { SX_RESOURCE_GENERATOR, "--thumbnail-start-values" }));
    // The output is read to its end before the wait, so the child cannot stall on a full pipe. The
    // wait then allows 30 seconds for the exit.
    const auto text = generator.readAllProcessOutput();
    ASSERT_TRUE(generator.waitForProcessToFinish(30000));
    EXPECT_EQ(generator.getExitCode(), 0u);
    std::map<std::string, float> fromGenerator;
    // Each line is a key, a space and a number: "preSharpen 0.25" is split at the first space.
    // Trimming first keeps a final newline from adding an empty key.
    for (const auto& line : juce::StringArray::fromLines(text.trim()))
        fromGenerator[line.upToFirstOccurrenceOf(" ", false, false).toStdString()]
            = line.fromFirstOccurrenceOf(" ", false, false).getFloatValue();
    // A repeated key collapses into one map entry and leaves the count short. The test stops here,
    // as the lookups with at() below would throw on a missing key.
    ASSERT_EQ(fromGenerator.size(), 11u) << text;

    // Written out as the product defines them.
    const std::map<std::string, float> documented = {
        { "preSharpen", 0.25f }, { "preSharpenSize", 0.0f }, { "colorizeEdges", 0.25f }, { "strokeLength", 0.5f },
        { "sharpen", 0.25f },    { "brightenLight", 0.125f }, { "smoothing", 0.25f },    { "postSharpen", 0.25f },
        { "saturation", 0.25f }, { "contrast", 0.25f },       { "strokeStyle", 0.0f },
    };
    for (const auto& parameter : tessarynParameters)
    {
        const float start = tessarynValueOf(started, parameter);
        // Exact comparison works because 0, 0.125, 0.25 and 0.5 have exact float forms.
        EXPECT_EQ(start, documented.at(parameter.key)) << parameter.key;
        EXPECT_EQ(tessarynValueOf(loaded, parameter), start) << parameter.key;
        if (parameter.kind == TessarynParameterKind::unitFloat)
        {
            EXPECT_EQ(tessarynValueOf(clamped, parameter), start) << parameter.key;
        }
        EXPECT_EQ(fromGenerator.at(parameter.key), start) << parameter.key;
    }
}

// Slider values to processing values ----------------------------------------------

namespace
{
    // The cases are filled by position, so the order of these members must match the order of the
    // values in each row. Moving a float member would still compile and compare the wrong numbers.
    struct MappingCase
    {
        const char* name;
        TessarynSettings settings;
        float scale;
        // Expected values.
        float tensorBlur, detailRadius, lightness, colourAxes;
        bool dark;
        float smooth, length, sharpRadius, sharpAmount, lightRadius, lightAmount;
        float resultSaturation, resultContrast, postRadius, postAmount;
        // False is expected for a slider at exactly 0, while 1e-6 still counts as on.
        bool runPostSharpen;
        float brushSaturation;
    };

    // Nine of the arguments are floats and convert silently into each other, so their order
    // matters at each call. Assigning by name keeps the rows independent of the member order in
    // TessarynSettings.
    TessarynSettings settingsOf(float preSharpen, int preSharpenSize, float colorizeEdges, float strokeLength,
                                float sharpen, float brightenLight, float smoothing, float postSharpen,
                                float saturation, float contrast, int strokeStyle)
    {
        TessarynSettings s;
        s.preSharpen = preSharpen;
        s.preSharpenSize = preSharpenSize;
        s.colorizeEdges = colorizeEdges;
        s.strokeLength = strokeLength;
        s.sharpen = sharpen;
        s.brightenLight = brightenLight;
        s.smoothing = smoothing;
        s.postSharpen = postSharpen;
        s.saturation = saturation;
        s.contrast = contrast;
        s.strokeStyle = strokeStyle;
        return s;
    }
}

TEST(TessarynProcessingValuesTest, MapsSettingsAndScaleToNamedValues)
{
    // The rows separate what scales from what does not. The sharpening radius is 1.5 times the
    // scale, giving 1.5, 3, 0.75 and 0.375, while the tensor blur is 30 times smoothing at any of
    // these scales. Stroke length uses both: a slider at 0.5 gives 13.125 at scale 1 and 3.28125
    // at scale 0.25. The detail radius per unit of scale is 7, 15 or 45 for sizes 0, 1 and 2.
    const MappingCase cases[] = {
        { "start values at scale 1", tessarynStartSettings(), 1.0f,
          /* tensorBlur */ 7.5f, /* detailRadius */ 7.0f, /* lightness */ 0.975f, /* colourAxes */ 1.25f,
          /* dark */ false, /* smooth */ 3.25f, /* length */ 13.125f, /* sharpRadius */ 1.5f,
          /* sharpAmount */ 1.326f, /* lightRadius */ 7.5f, /* lightAmount */ 0.1875f,
          /* resultSaturation */ 1.65f, /* resultContrast */ 0.25f, /* postRadius */ 1.5f, /* postAmount */ 0.25f,
          /* runPostSharpen */ true, /* brushSaturation */ 0.5f },
        { "\"13 Long Lines\" at scale 2", settingsOf(1, 0, 0, 1, 0.13f, 0.61f, 0, 0.41f, 1, 0.5f, 0), 2.0f,
          0.0f, 14.0f, 3.0f, 0.0f, false, 1.0f, 50.0f, 3.0f, 0.7296f, 15.0f, 0.915f, 3.0f, 0.5f, 3.0f, 0.41f, true,
          2.0f },
        { "\"Soft\" detail, dark strokes, no edge sharpening at scale 0.5",
          settingsOf(0, 1, 1, 0, 1, 1, 1, 0, 0, 0, 1), 0.5f,
          30.0f, 7.5f, 0.3f, 5.0f, true, 10.0f, 0.625f, 0.75f, 1.8f, 3.75f, 1.5f, 1.2f, 0.0f, 0.75f, 0.0f, false,
          0.0f },
        { "\"Glow\" detail at scale 0.25", settingsOf(0.5f, 2, 0, 0.5f, 0.25f, 0, 0.5f, 1e-6f, 0.5f, 1, 0), 0.25f,
          15.0f, 11.25f, 1.65f, 0.0f, false, 5.5f, 3.28125f, 0.375f, 1.092f, 1.875f, 0.0f, 2.1f, 1.0f,
          0.375f, 1e-6f, true, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto v = tessarynProcessingValues(c.settings, c.scale);
        EXPECT_FLOAT_EQ(v.fieldPreBlurRadius, 1.0f);
        EXPECT_FLOAT_EQ(v.fieldTensorBlur, c.tensorBlur);
        EXPECT_FLOAT_EQ(v.detailRadius, c.detailRadius);
        EXPECT_FLOAT_EQ(v.lightnessAmount, c.lightness);
        EXPECT_FLOAT_EQ(v.colourAxesAmount, c.colourAxes);
        EXPECT_EQ(v.darkStrokes, c.dark);
        EXPECT_FLOAT_EQ(v.strokePass.smoothLength, c.smooth);
        EXPECT_FLOAT_EQ(v.strokePass.motionLength, c.length);
        EXPECT_FLOAT_EQ(v.strokePass.sharpenRadius, c.sharpRadius);
        // The expected amounts are rounded decimals, so this check has a fixed tolerance instead
        // of the few float steps EXPECT_FLOAT_EQ allows.
        EXPECT_NEAR(v.strokePass.sharpenAmount, c.sharpAmount, 1e-5);
        EXPECT_FLOAT_EQ(v.strokePass.lightnessRadius, c.lightRadius);
        EXPECT_FLOAT_EQ(v.strokePass.lightnessAmount, c.lightAmount);
        EXPECT_FLOAT_EQ(v.strokePass.docScale, c.scale);
        EXPECT_FLOAT_EQ(v.resultSaturation, c.resultSaturation);
        EXPECT_FLOAT_EQ(v.resultContrast, c.resultContrast);
        EXPECT_FLOAT_EQ(v.postSharpenRadius, c.postRadius);
        EXPECT_FLOAT_EQ(v.postSharpenAmount, c.postAmount);
        EXPECT_EQ(v.runPostSharpen, c.runPostSharpen);
        EXPECT_FLOAT_EQ(v.brushSourceSaturation, c.brushSaturation);
        // The brush source shares the result's contrast but not its saturation: a slider at 0.25
        // gives 0.5 for the brush and 1.65 for the result.
        EXPECT_FLOAT_EQ(v.brushSourceContrast, c.resultContrast);
    }
}

TEST(TessarynProcessingValuesTest, TwelvePassAnglesFifteenDegreesApart)
{
    const auto v = tessarynProcessingValues(tessarynStartSettings(), 1.0f);
    // The angles run from -67.5 to 97.5 degrees. A thirteenth step would reach 112.5, which is the
    // same line as the first, so twelve passes cover the half turn evenly.
    for (int i = 0; i < TessarynProcessingValues::passCount; ++i)
        EXPECT_NEAR(v.passAngles[i] * 180.0 / 3.141592653589793, -67.5 + 15.0 * i, 1e-4) << "pass " << i + 1;

    // The sum in single precision, the rest in double precision, stored as a float.
    const float turn = 1.0f / 12.0f + 0.041666668f;
    // The turn is about 0.125, so the angle is 22.5 - 90 = -67.5 degrees. The comparison is exact,
    // so moving a step to another precision can fail here while the looser check above still
    // passes.
    EXPECT_EQ(v.passAngles[0], (float) ((double) turn * 3.141592653589793238 - 3.141592653589793238 / 2.0));
}
