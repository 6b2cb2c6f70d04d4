/*
 * Tints an image toward a second image in a single draw. The settings check runs first, then the
 * size check against the texture limit, and only then is the filter built and run, with the whole
 * image as its one tile.
 */
#include "gpu/ops/HandTintOps.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageComposite.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"

#include <algorithm>
#include <cmath>

juce::String handTintRefusal(const SxImageRgbaBytes& source, GpuHandTintMode tintMode, float strength)
{
    // Strength only has to be finite; no range is enforced here. The mode is tested as well, so
    // the cast in the message can show an unsupported value.
    if (tintMode == GpuHandTintMode::byBrightness && std::isfinite(strength) && source.isValid())
        return {};
    return "hand tint refused: tint mode " + juce::String((int) tintMode) + ", strength " + juce::String(strength)
           + (source.isValid() ? "" : ", no source image");
}

bool compositeHandTintGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, GpuHandTintMode tintMode,
                          float strength)
{
    return runGpuImageOperation(
        image, handTintRefusal(source, tintMode, strength),
        [&]
        {
            const int limit = queryMaxTextureSize();
            // The longer edge serves as the tile side, so a 3000 x 2000 image gets side 3000 and
            // is covered by one tile. The source can therefore be attached once, uncut.
            const int side = std::max(image.width, image.height);
            if (side > limit || std::max(source.width, source.height) > limit)
            {
                logGpuFailure("hand tint: the image or its source exceeds the GL texture limit "
                              + juce::String(limit));
                return false;
            }
            OwnedGpuNode<GPUImageHandTintComposite> tint(new GPUImageHandTintComposite());
            tint->useProgramCache = true;
            if (! tint->initWithTintMode(tintMode))
                return false;
            tint->setSecondImage(const_cast<SxImageRgbaBytes*>(&source));
            tint->setStrength(strength);
            // The whole image is one tile.
            return runTiledChain(image, image, tint.get(), tint.get(), side, 0, nullptr);
        },
        GpuImageNeeds::pixels);
}
