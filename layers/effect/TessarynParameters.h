#pragma once

// The effect's eleven parameters, declared once.
//
// Each parameter is a field of TessarynSettings plus one row of
// tessarynParameters, which says everything else about it: the stored key,
// the start value, the range, the random range (or that it is not drawn),
// where it is saved, and its panel control (name, caption, tooltip, the row it
// sits in). The start values, clamping, randomising, saving, loading, the
// panel and the build-time thumbnail generator all walk this table.
//
// Adding a parameter therefore takes two places:
//   1. its field in TessarynSettings and its row in tessarynParameters
//      (the static_assert below refuses a field without a row);
//   2. its use in tessarynProcessingValues (TessarynProcessingValues.h),
//      which turns the settings into what the render passes to the GPU.
//
// The table's order is the field order, which is also the order in which
// randomising draws. This header needs nothing but the standard library, so
// the resource generator, which is built without the framework, includes it.

#include <cmath>
#include <cstddef>
#include <cstring>

struct TessarynSettings
{
    float preSharpen = 0.0f;
    int preSharpenSize = 0;      // 0 "Sharp", 1 "Soft", 2 "Glow"
    float colorizeEdges = 0.0f;
    float strokeLength = 0.0f;
    float sharpen = 0.0f;
    float brightenLight = 0.0f;
    float smoothing = 0.0f;
    float postSharpen = 0.0f;
    float saturation = 0.0f;
    float contrast = 0.0f;
    int strokeStyle = 0;         // 0 light strokes, 1 dark strokes
};

enum class TessarynParameterKind
{
    unitFloat,     // 0..1, a slider
    segmentIndex,  // 0..segmentCount - 1, a segment row
};

// How a control sits on the "Adjust" page.
enum class TessarynPanelPlacement
{
    pairLeft,    // left half of a pair; the next control in panel order is the right half
    pairRight,
    fullRow,
    segmentRow,
};

struct TessarynParameter
{
    const char* key;   // stored key; also the field's name
    TessarynParameterKind kind;
    float TessarynSettings::*unitField;   // unitFloat only
    int TessarynSettings::*indexField;    // segmentIndex only
    float startValue;
    float minimum;
    float maximum;
    // Randomising writes r x randomFactor + randomOffset (r in [0, 1)),
    // truncated for an index.
    bool randomised;
    float randomOffset;
    float randomFactor;
    int savePosition;   // order of the keys in a saved set, from 0
    int panelPosition;  // order of the controls on the page, from 0
    TessarynPanelPlacement placement;
    const char* controlName;
    const char* caption;
    const char* darkCaption;   // the caption with dark strokes; null when it stays
    const char* tooltip;       // sliders; the default segment tooltip of a segment row
    int segmentCount;
    const char* segments[3];
    const char* segmentTooltips[3];
};

inline constexpr TessarynParameter tessarynParameters[] = {
    { "preSharpen", TessarynParameterKind::unitFloat, &TessarynSettings::preSharpen, nullptr,
      0.25f, 0.0f, 1.0f, true, 0.1f, 0.25f, 0, 0, TessarynPanelPlacement::pairLeft,
      "preSharpenSlider", "Detail", nullptr, "Increases the amount of intersecting lines", 0, {}, {} },
    { "preSharpenSize", TessarynParameterKind::segmentIndex, nullptr, &TessarynSettings::preSharpenSize,
      0.0f, 0.0f, 2.0f, true, 0.0f, 3.0f, 1, 2, TessarynPanelPlacement::segmentRow,
      "detailSizeSegment", "Detail Style", nullptr, "Choose the detail style", 3,
      { "Sharp", "Soft", "Glow" },
      { "Decreases the amount of glow color and light in the scene while retaining sharp areas.",
        "Creates a dreamy glow to color and light", "Exaggerates dreaminess to glow color and light" } },
    { "colorizeEdges", TessarynParameterKind::unitFloat, &TessarynSettings::colorizeEdges, nullptr,
      0.25f, 0.0f, 1.0f, true, 0.0f, 0.2f, 2, 1, TessarynPanelPlacement::pairRight,
      "colorizeSlider", "Colorize Detail", nullptr, "Adds color to the lines", 0, {}, {} },
    { "strokeLength", TessarynParameterKind::unitFloat, &TessarynSettings::strokeLength, nullptr,
      0.5f, 0.0f, 1.0f, true, 0.1f, 0.25f, 3, 3, TessarynPanelPlacement::fullRow,
      "strokeLengthSlider", "Taper Length", nullptr, "Creates an abstract style with longer intersecting lines.",
      0, {}, {} },
    { "sharpen", TessarynParameterKind::unitFloat, &TessarynSettings::sharpen, nullptr,
      0.25f, 0.0f, 1.0f, true, 0.1f, 0.35f, 4, 5, TessarynPanelPlacement::pairLeft,
      "lightenSlider", "Lighten", "Blacken", "Illuminates the whole scene", 0, {}, {} },
    { "brightenLight", TessarynParameterKind::unitFloat, &TessarynSettings::brightenLight, nullptr,
      0.125f, 0.0f, 1.0f, true, 0.1f, 0.45f, 5, 6, TessarynPanelPlacement::pairRight,
      "brightenLightSlider", "Brighten", "Darken", "Illuminates or darkens the outlines", 0, {}, {} },
    { "smoothing", TessarynParameterKind::unitFloat, &TessarynSettings::smoothing, nullptr,
      0.25f, 0.0f, 1.0f, true, 0.1f, 0.35f, 9, 10, TessarynPanelPlacement::fullRow,
      "smoothingSlider", "Smoothing", nullptr, "Softens and curves the lines", 0, {}, {} },
    { "postSharpen", TessarynParameterKind::unitFloat, &TessarynSettings::postSharpen, nullptr,
      0.25f, 0.0f, 1.0f, true, 0.3f, 0.35f, 6, 7, TessarynPanelPlacement::fullRow,
      "postSharpenSlider", "Edge Sharpen", nullptr, "Defines and emphasizes the lines", 0, {}, {} },
    { "saturation", TessarynParameterKind::unitFloat, &TessarynSettings::saturation, nullptr,
      0.25f, 0.0f, 1.0f, true, 0.2f, 0.35f, 7, 8, TessarynPanelPlacement::pairLeft,
      "saturationSlider", "Color Boost", nullptr, "Enhances the overall color", 0, {}, {} },
    { "contrast", TessarynParameterKind::unitFloat, &TessarynSettings::contrast, nullptr,
      0.25f, 0.0f, 1.0f, true, 0.1f, 0.35f, 8, 9, TessarynPanelPlacement::pairRight,
      "contrastSlider", "Contrast", nullptr, "Darkens the shaded areas and brightens the light ones.", 0, {}, {} },
    // The light or dark stroke style is the user's choice: never drawn.
    { "strokeStyle", TessarynParameterKind::segmentIndex, nullptr, &TessarynSettings::strokeStyle,
      0.0f, 0.0f, 1.0f, false, 0.0f, 0.0f, 10, 4, TessarynPanelPlacement::segmentRow,
      "strokeStyleSegment", "Taper Style", nullptr, "", 2, { "Light", "Dark" },
      { "Creates white highlights and outlines", "Creates black outlines" } },
};

inline constexpr int tessarynParameterCount = (int) (sizeof(tessarynParameters) / sizeof(tessarynParameters[0]));

// Every field is four bytes wide: a field without a row changes the size.
static_assert(sizeof(TessarynSettings) == (size_t) tessarynParameterCount * 4,
              "every field of TessarynSettings needs its row in tessarynParameters");

// The parameter's value as a float (an index converted).
inline float tessarynValueOf(const TessarynSettings& settings, const TessarynParameter& parameter) noexcept
{
    if (parameter.kind == TessarynParameterKind::unitFloat)
        return settings.*(parameter.unitField);
    return (float) (settings.*(parameter.indexField));
}

// Writes a float value; an index takes it truncated.
inline void tessarynSetValue(TessarynSettings& settings, const TessarynParameter& parameter, float value) noexcept
{
    if (parameter.kind == TessarynParameterKind::unitFloat)
        settings.*(parameter.unitField) = value;
    else
        settings.*(parameter.indexField) = (int) value;
}

// The row of a stored key; null for a key that is not a parameter.
inline const TessarynParameter* findTessarynParameter(const char* key) noexcept
{
    for (const auto& parameter : tessarynParameters)
        if (std::strcmp(parameter.key, key) == 0)
            return &parameter;
    return nullptr;
}

inline void applyTessarynStartValues(TessarynSettings& settings) noexcept
{
    for (const auto& parameter : tessarynParameters)
        tessarynSetValue(settings, parameter, parameter.startValue);
}

inline TessarynSettings tessarynStartSettings() noexcept
{
    TessarynSettings settings;
    applyTessarynStartValues(settings);
    return settings;
}

// Floats into their range (a value that is not finite takes the start
// value), indexes onto their segments.
inline void clampTessarynSettings(TessarynSettings& settings) noexcept
{
    for (const auto& parameter : tessarynParameters)
    {
        if (parameter.kind == TessarynParameterKind::unitFloat)
        {
            float& value = settings.*(parameter.unitField);
            if (! std::isfinite(value))
                value = parameter.startValue;
            else if (value < parameter.minimum)
                value = parameter.minimum;
            else if (value > parameter.maximum)
                value = parameter.maximum;
        }
        else
        {
            int& index = settings.*(parameter.indexField);
            if (index < (int) parameter.minimum)
                index = (int) parameter.minimum;
            else if (index > (int) parameter.maximum)
                index = (int) parameter.maximum;
        }
    }
}

// Draws every randomised parameter in field order; nextFloat answers the
// next value in [0, 1) of the caller's random source.
template <typename NextFloat>
void randomizeTessarynSettings(TessarynSettings& settings, NextFloat&& nextFloat)
{
    for (const auto& parameter : tessarynParameters)
        if (parameter.randomised)
            tessarynSetValue(settings, parameter, nextFloat() * parameter.randomFactor + parameter.randomOffset);
    // An index of exactly its segment count cannot come from [0, 1), but rounding must not make one.
    for (const auto& parameter : tessarynParameters)
        if (parameter.randomised && parameter.kind == TessarynParameterKind::segmentIndex)
        {
            int& index = settings.*(parameter.indexField);
            if (index > (int) parameter.maximum)
                index = (int) parameter.maximum;
            if (index < (int) parameter.minimum)
                index = (int) parameter.minimum;
        }
}
