/*
 * Wraps the image operations so that render tests can see which steps ran and with which
 * arguments, and can make one chosen step fail. The overrides for GPU steps go through record,
 * which logs the call and decides whether the forwarding base class runs it. The scene and
 * comparison helpers supply repeatable input and measure byte changes. The fixture pairs an effect
 * with a recorder and clears the brush masks that effects share.
 */
#include "TessarynEffectTestSupport.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The call is logged before the decision, so a step that is made to fail still appears in calls.
// The counter is compared before it goes up: with failAt at 1 the first call runs, the second
// answers false and the third runs again.
bool RecordingOperations::record(const std::string& name, std::vector<float> args, bool flag)
{
    Call call;
    call.name = name;
    call.args = std::move(args);
    call.flag = flag;
    calls.push_back(call);
    return gpuCalls++ != failAt;
}

bool RecordingOperations::computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius,
                                                          float tensorBlur, bool fullSize)
{
    if (! record("tensor", { preBlurRadius, tensorBlur }, fullSize))
        return false;
    // The real answer is kept first, so binding the context again changes what the caller finds
    // current but not the result.
    const bool ok = TessarynForwardingOperations::computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize);
    if (leaveContextBound)
        makeSharedGLContextCurrent();
    return ok;
}

bool RecordingOperations::applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL,
                                                     float amountA, float amountB)
{
    return record("labUnsharp", { radius, amountL, amountA, amountB })
           && TessarynForwardingOperations::applyUnsharpMaskChannel(image, radius, amountL, amountA, amountB);
}

bool RecordingOperations::renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                              const SxImageRgbaBytes& orientationField, float angle,
                                              const SxStrokePassSettings& settings)
{
    // The order is part of the record: smoothLength sits at index 0, the angle at 2 and docScale
    // at 7. When record answers false, && skips the real pass.
    return record("strokePass", { settings.smoothLength, settings.motionLength, angle, settings.sharpenRadius,
                                  settings.sharpenAmount, settings.lightnessRadius, settings.lightnessAmount,
                                  settings.docScale })
           && TessarynForwardingOperations::renderStrokePass(destination, source, orientationField, angle, settings);
}

bool RecordingOperations::blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return record("lighten", { strength }) && TessarynForwardingOperations::blendLighten(base, top, strength);
}

bool RecordingOperations::applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast,
                                                        float gamma, const float* lumaWeights)
{
    const bool go = record("colour", { saturation, contrast, gamma });
    // calls.back() is this call's entry because record has just added it. The four weights are
    // stored even when the step is made to fail.
    if (lumaWeights != nullptr)
        calls.back().weights.assign(lumaWeights, lumaWeights + 4);
    return go && TessarynForwardingOperations::applySaturateContrastGamma(image, saturation, contrast, gamma, lumaWeights);
}

bool RecordingOperations::applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount)
{
    return record("unsharp", { radius, amount }) && TessarynForwardingOperations::applyUnsharpMask(image, radius, amount);
}

void RecordingOperations::invertColours(SxImageRgbaBytes& image)
{
    // Not a GPU call: it cannot fail and is not counted.
    Call call;
    call.name = "invert";
    // calls can therefore grow ahead of gpuCalls, so failAt is not an index into calls once an
    // invert has been logged.
    calls.push_back(call);
    TessarynForwardingOperations::invertColours(image);
}

std::vector<std::string> RecordingOperations::names() const
{
    std::vector<std::string> out;
    for (const auto& call : calls)
        out.push_back(call.name);
    return out;
}

std::vector<RecordingOperations::Call> RecordingOperations::callsNamed(const std::string& name) const
{
    std::vector<Call> out;
    for (const auto& call : calls)
        if (call.name == name)
            out.push_back(call);
    return out;
}

TestRaster makeScene(int width, int height, uint32_t seed)
{
    TestRaster image(new SxImageRgbaBytes(width, height));
    // Unsigned arithmetic wraps, so a seed gives the same noise sequence on each run. One value is
    // drawn per pixel in row order; an extra draw or swapped loops would change the scene.
    uint32_t state = seed * 2654435761u + 1u;
    auto noise = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return (int) (state >> 24) - 128;
    };

    const float cx = width * 0.55f, cy = height * 0.6f, radius = std::min(width, height) * 0.25f;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            float r, g, b;
            // The wave keeps the horizon between 0.40 and 0.50 of the height, so neither gradient
            // below divides by zero.
            const float horizon = height * 0.45f + std::sin(x * 0.05f) * height * 0.05f;
            if (y < horizon)
            {
                const float t = y / horizon;
                r = 90 + 80 * t; g = 140 + 60 * t; b = 230 - 30 * t;
            }
            else
            {
                const float t = (y - horizon) / (height - horizon);
                r = 70 + 60 * t; g = 120 - 40 * t; b = 50 + 20 * t;
            }
            // A disc, a tilted bar and stripes give edges at many angles.
            const float dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < radius * radius)
            {
                r = 220; g = 90; b = 60;
            }
            // (0.8, 0.6) and (-0.6, 0.8) are perpendicular unit vectors, so u and v are pixel
            // distances along and across a bar tilted by about 37 degrees. The bar is tested after
            // the disc and wins where they overlap.
            const float u = (x - width * 0.2f) * 0.8f + (y - height * 0.3f) * 0.6f;
            const float v = -(x - width * 0.2f) * 0.6f + (y - height * 0.3f) * 0.8f;
            if (std::abs(u) < width * 0.15f && std::abs(v) < height * 0.05f)
            {
                r = 240; g = 230; b = 120;
            }
            const float texture = std::sin(x * 0.9f + y * 0.4f) * 10.0f;
            // The clamp keeps a channel from spilling into its neighbour's bits: the bar's red can
            // reach 240 + 10 + 7 = 257, which becomes 255.
            auto toByte = [](float value) { return (uint32_t) std::clamp((int) std::lround(value), 0, 255); };
            // Division turns the range -128 to 127 into -8 to 7.
            const int n = noise() / 16;
            image->setPixel(0xffu | toByte(r + texture + n) << 8 | toByte(g + texture + n) << 16
                                | toByte(b + texture + n) << 24,
                            x, y);
        }
    }
    return image;
}

TestRaster copyOf(const SxImageRgbaBytes& image)
{
    return TestRaster(image.clone());
}

int maxByteDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    // Two bytes differ by at most 255, so 256 cannot be mistaken for a pixel difference.
    if (a.width != b.width || a.height != b.height)
        return 256;
    int worst = 0;
    const size_t count = (size_t) a.width * (size_t) a.height * 4;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs((int) a.pixels[i] - (int) b.pixels[i]));
    return worst;
}

void TessarynRenderFixture::SetUp()
{
    // The masks are static and outlive each effect, so one left by an earlier test would otherwise
    // reach this one.
    TessarynEffect::brushMask.reset();
    TessarynEffect::previewBrushMask.reset();
    effect.setStartValues();
}

void TessarynRenderFixture::TearDown()
{
    TessarynEffect::brushMask.reset();
    TessarynEffect::previewBrushMask.reset();
}
