/*
 * Puts a counter in front of the effect's image operations: every override adds one to a shared
 * total, then hands its arguments unchanged to the base class and returns the base's result. A
 * benchmark reads the total before and after the timed work; 7 and then 7 means no counted
 * operation was called.
 */
#pragma once

// The product effect's real operations, each call counted, for
// benchmarks whose figures must show no GPU pass. Header only.

#include "core/SxImageRgbaBytes.h"
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"

#include <atomic>

namespace bench
{
    // An operation the base offers but this class does not override would run without showing in
    // the total.
    class CountingGpuOperations : public TessarynForwardingOperations
    {
    public:
        bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                          bool fullSize) override
        {
            // Counted before forwarding, so a call that returns false still counts. The qualified
            // base call avoids dispatching back into this override.
            ++calls;
            return TessarynForwardingOperations::computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize);
        }
        bool applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL, float amountA,
                                     float amountB) override
        {
            ++calls;
            return TessarynForwardingOperations::applyUnsharpMaskChannel(image, radius, amountL, amountA, amountB);
        }
        bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                              const SxImageRgbaBytes& orientationField, float angle,
                              const SxStrokePassSettings& settings) override
        {
            // A call carries one angle, so twelve angles sent through here add 12.
            ++calls;
            return TessarynForwardingOperations::renderStrokePass(destination, source, orientationField, angle,
                                                                  settings);
        }
        bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength) override
        {
            ++calls;
            return TessarynForwardingOperations::blendLighten(base, top, strength);
        }
        bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                        const float* lumaWeights) override
        {
            ++calls;
            return TessarynForwardingOperations::applySaturateContrastGamma(image, saturation, contrast, gamma, lumaWeights);
        }
        bool applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount) override
        {
            ++calls;
            return TessarynForwardingOperations::applyUnsharpMask(image, radius, amount);
        }

        // Atomic, so increments from several threads are not lost. Nothing here resets it.
        std::atomic<int> calls { 0 };
    };
}
