#pragma once

// Fixtures of the product effect's render tests: a recording wrapper around
// the real operations of the road the process runs, photo-like test scenes
// and byte comparisons.

#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Runs the real operations and records each call: its name, its float
// arguments in order and its flag. A call can be made to fail instead.
class RecordingOperations : public TessarynForwardingOperations
{
public:
    using TessarynForwardingOperations::TessarynForwardingOperations;

    struct Call
    {
        std::string name;
        std::vector<float> args;
        bool flag = false;
        std::vector<float> weights;
    };

    bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                      bool fullSize) override;
    bool applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL, float amountA,
                                 float amountB) override;
    bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageRgbaBytes& orientationField, float angle,
                          const SxStrokePassSettings& settings) override;
    bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength) override;
    bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                    const float* lumaWeights) override;
    bool applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount) override;
    void invertColours(SxImageRgbaBytes& image) override;

    std::vector<std::string> names() const;
    std::vector<Call> callsNamed(const std::string& name) const;

    std::vector<Call> calls;
    // The GPU call (counted from 0 since the last reset) that answers false
    // without running; -1 for none.
    int failAt = -1;
    int gpuCalls = 0;
    void reset() { calls.clear(); gpuCalls = 0; }
    // Leaves the shared context current once more after the first call, as
    // a faulty GPU operation would.
    bool leaveContextBound = false;

private:
    // Records the call; false when it is the one meant to fail.
    bool record(const std::string& name, std::vector<float> args, bool flag = false);
};

struct RasterRelease
{
    void operator()(SxImageRgbaBytes* raster) const { raster->release(); }
};
using TestRaster = std::unique_ptr<SxImageRgbaBytes, RasterRelease>;

// Sky and ground gradients, shapes with edges at many angles, fine texture
// and seeded noise; opaque.
TestRaster makeScene(int width, int height, uint32_t seed);
TestRaster copyOf(const SxImageRgbaBytes& image);
// The largest difference of any byte (alpha included); 256 for other sizes.
int maxByteDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);

// One effect with the start values and no process-wide brush mask, which the
// fixture also leaves empty afterwards.
class TessarynRenderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TessarynEffect effect;
    RecordingOperations recorder;
};
