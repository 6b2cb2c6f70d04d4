/*
 * Chooses one implementation of the operations for the whole process and supplies the parts that
 * can be built from the virtual operations themselves. The choice is made under a once flag and
 * kept in a pointer that real() reads afterwards. The shared versions buy their simplicity with
 * full-size copies, and each passes a failed step on to its caller at once.
 */
#include "TessarynRenderOperations.h"
#include "TessarynCpuOperations.h"
#include "TessarynGpuOperations.h"
#include "TessarynRenderRoad.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "core/SxUntrustedText.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tessaryn_operations_detail
{
    // Written only inside the call_once below and read only after it, so it needs no lock of its
    // own.
    TessarynRenderOperations* chosen = nullptr;
    std::once_flag chosenOnce;

    juce::String textOf(const char* value)
    {
        return value != nullptr ? SxUntrustedText::fromBytes(value, std::strlen(value)) : juce::String();
    }

    TessarynRenderOperations& operationsOf(TessarynRenderRoad road)
    {
        if (road == TessarynRenderRoad::cpu)
            return TessarynCpuOperations::instance();
        return TessarynMergedPassGpuOperations::instance();
    }
}

void TessarynRenderOperations::chooseRoadOnce(const char* settingsValue)
{
    using namespace tessaryn_operations_detail;
    // Threads that arrive during the choice wait for it to finish. The renderer is handed over as
    // a function because asking for it may need a GL context, which a forced road does without.
    std::call_once(chosenOnce, [settingsValue] {
        const char* environment = std::getenv(tessarynRoadEnvironmentVariable);
        const auto choice = chooseTessarynRenderRoad(textOf(environment), textOf(settingsValue),
                                                     [] { return sharedContextRenderer(); });
        for (const auto& line : choice.logLines)
            juce::Logger::writeToLog(line);
        chosen = &operationsOf(choice.road);
    });
}

TessarynRenderOperations& TessarynRenderOperations::real()
{
    // Does nothing when a choice was already made; otherwise it makes one, so the pointer is set
    // before it is read.
    chooseRoadOnce(nullptr);
    return *tessaryn_operations_detail::chosen;
}

bool TessarynRenderOperations::computeOrientationField(SxImageRgbaBytes& field, const SxImageRgbaBytes& source,
                                                       float preBlurRadius, float tensorBlur, bool fullSize)
{
    const bool sized = field.isValid() && field.width == source.width && field.height == source.height;
    // Blank is enough, as the copy below fills the pixels. A field that already has the size of
    // source is reused.
    if (! sized && ! field.resize(source.width, source.height, SxRgbaResample::blank))
        return false;
    field.copyPixelsFrom(source);
    return computeStructureTensorAngles(field, preBlurRadius, tensorBlur, fullSize);
}

bool TessarynRenderOperations::renderStrokePassesInPlace(SxImageRgbaBytes& image,
                                                         const SxImageRgbaBytes& orientationField,
                                                         const float* angles, int angleCount,
                                                         const SxStrokePassSettings& settings)
{
    // The passes must all read the unchanged picture while image is being overwritten. If the copy
    // fails, image has not been touched yet.
    const SxOwned<SxImageRgbaBytes> input(image.clone());
    if (input == nullptr || ! input->isValid())
        return false;
    return renderStrokePasses(image, *input, orientationField, angles, angleCount, settings);
}

bool renderStrokePassesOneByOne(TessarynRenderOperations& operations, SxImageRgbaBytes& result,
                                const SxImageRgbaBytes& source, const SxImageRgbaBytes& orientationField,
                                const float* angles, int angleCount, const SxStrokePassSettings& settings)
{
    // Made at the second pass and then reused, so a single angle needs no extra image. No angles
    // at all leave result untouched and answer true.
    SxOwned<SxImageRgbaBytes> pass;
    for (int i = 0; i < angleCount; ++i)
    {
        SxImageRgbaBytes* destination = &result;
        if (i > 0)
        {
            if (pass == nullptr)
            {
                pass.reset(new SxImageRgbaBytes(source.width, source.height));
                if (! pass->isValid())
                    return false;
            }
            destination = pass.get();
        }

        destination->copyPixelsFrom(source);
        if (! operations.renderStrokePass(*destination, source, orientationField, angles[i], settings))
            return false;

        // The first pass is already in result, so 12 angles take 12 passes and 11 blends.
        if (i > 0 && ! operations.blendLighten(result, *pass, 1.0f))
            return false;
    }
    return true;
}
