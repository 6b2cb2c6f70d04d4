#include "imaging/raster/SxBandedImageOps.h"

#include "core/SxGaussianBlur.h"
#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace banded_image_ops_detail
{
    // Rows a band draws: enough to pay for a band's own raster, few enough
    // to share a photo's rows among the threads.
    constexpr int bandRows = 64;

    int bandCount(int height) { return (height + bandRows - 1) / bandRows; }

    void copyRows(SxImageRgbaBytes& to, int toRow, const SxImageRgbaBytes& from, int fromRow, int rows)
    {
        std::memcpy(to.getRow(toRow), from.getRow(fromRow), (size_t) rows * (size_t) from.width * 4);
    }
}

bool drawScaledInBands(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, SxRgbaResample mode)
{
    using namespace banded_image_ops_detail;
    if (! destination.isValid() || ! source.isValid())
        return false;
    const int width = destination.width, height = destination.height;
    const SxRect from = SxRect::forImage(source.width, source.height);
    forEachBand(bandCount(height), (double) width * bandRows * 40.0, [&](int begin, int end) {
        for (int band = begin; band < end; ++band)
        {
            const int top = band * bandRows, rows = std::min(bandRows, height - top);
            SxImageRgbaBytes part(width, rows, destination.getRow(top));
            // The destination's rectangle moved up by the band's top: each
            // row samples the source where the whole image's row does.
            const SxRect into { 0.0f, (float) -top, (float) (width - 1), (float) (height - 1 - top) };
            part.drawScaled(source, from, into, mode);
        }
    });
    return true;
}

bool gaussianBlurRgbaInBands(SxImageRgbaBytes& image, double radius, double amount)
{
    using namespace banded_image_ops_detail;
    if (! image.isValid() || ! std::isfinite(radius) || ! std::isfinite(amount))
        return false;
    const int width = image.width, height = image.height;
    const int reach = gaussianBlurReach(radius);
    SxImageRgbaBytes result(width, height);
    if (! result.isValid())
        return false;
    std::atomic<bool> blurred { true };
    forEachBand(bandCount(height), (double) width * bandRows * 60.0, [&](int begin, int end) {
        for (int band = begin; band < end; ++band)
        {
            const int top = band * bandRows, rows = std::min(bandRows, height - top);
            // A window edge inside the image lies the reach beyond the band's
            // rows, so only rows nobody keeps see its renormalised edge.
            const int readTop = std::max(top - reach, 0), readBottom = std::min(top + rows + reach, height);
            SxImageRgbaBytes window(width, readBottom - readTop);
            if (! window.isValid())
            {
                blurred = false;
                return;
            }
            copyRows(window, 0, image, readTop, window.height);
            if (! gaussianBlurRgba(window, window, radius, amount))
            {
                blurred = false;
                return;
            }
            copyRows(result, top, window, top - readTop, rows);
        }
    });
    if (! blurred)
        return false;
    image.copyPixelsFrom(result);
    return true;
}
