/*
 * Renders a layer's output as two overlapping bands of rows on two worker threads. The calling
 * thread runs the base render and prepareBands, copies both bands out of the target, starts the
 * workers, waits for them and pastes the results back. Each worker gets its own copy to render
 * into and a view that aliases the target's rows, so the target must stay unchanged until both are
 * done.
 */
#include "SplitHalfRender.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    constexpr int workerWaitMs = 5000000;

    // A new image holding rows first .. first + count - 1 of the target.
    std::unique_ptr<SxImageRgbaBytes> copyOfRows(const SxImageRgbaBytes& target, int first, int count)
    {
        auto band = std::make_unique<SxImageRgbaBytes>(target.width, count);
        if (! band->isValid())
            return nullptr;
        // One block copy for all rows, which relies on them following each other without padding,
        // at four bytes a pixel.
        std::memcpy(band->getPixels(), target.getRow(first), (size_t) target.width * 4 * (size_t) count);
        return band;
    }

    std::unique_ptr<SxImageRgbaBytes> viewOfRows(const SxImageRgbaBytes& target, int first, int count)
    {
        return std::make_unique<SxImageRgbaBytes>(target.width, count, target.getRow(first));
    }

    // Rows of band from bandRow on, written at targetRow, as many as both hold.
    void pasteRows(SxImageRgbaBytes& target, const SxImageRgbaBytes& band, int bandRow, int targetRow)
    {
        if (band.width != target.width || ! band.isValid())
            return;
        const int rows = std::min(band.height - bandRow, target.height - targetRow);
        if (rows <= 0)
            return;
        std::memcpy(target.getRow(targetRow), band.getRow(bandRow), (size_t) target.width * 4 * (size_t) rows);
    }

    int overlapRows(float overlap, float scale, int half) noexcept
    {
        const float rows = overlap * scale;
        // Negated so that a NaN product also gives 0, since NaN > 0 is false.
        if (! (rows > 0.0f))
            return 0;
        // Compared as floats before the cast, because converting a float beyond the int range is
        // undefined. An overlap of 12.5 at scale 2 gives 25 rows, or 10 when half is 10.
        return rows >= (float) half ? half : std::min(half, (int) rows);
    }
}

void SplitHalfLayer::copyImageBelowIntoBandTarget(const LayerRenderContext& context)
{
    SxImageRgbaBytes* target = bandTarget();
    if (target != nullptr && context.imageBelow != nullptr)
        target->copyPixelsFrom(*context.imageBelow);
}

TopHalfThread::TopHalfThread(SplitHalfLayer* l, SxImageRgbaBytes* w, SxImageRgbaBytes* v, LayerRenderContext* c)
    : juce::Thread("DualCoreEffectTopThread"), layer(l), work(w), view(v), context(c)
{
}

void TopHalfThread::run()
{
    layer->renderTopBand(*context, work, view);
}

BottomHalfThread::BottomHalfThread(SplitHalfLayer* l, SxImageRgbaBytes* w, SxImageRgbaBytes* v,
                                   LayerRenderContext* c)
    : juce::Thread("DualCoreEffectBottomThread"), layer(l), work(w), view(v), context(c)
{
}

void BottomHalfThread::run()
{
    layer->renderBottomBand(*context, work, view);
}

bool renderInTwoHalves(SplitHalfLayer* layer, LayerRenderContext& context)
{
    if (layer == nullptr)
        return false;

    // The qualified call runs Layer's own render; a virtual call could land in an override that
    // calls this function again.
    layer->Layer::render(context);
    layer->prepareBands(context);

    // Fetched after the two calls above, since they prepare the output that the bands are cut
    // from.
    SxImageRgbaBytes* target = layer->bandTarget();
    if (target == nullptr || ! target->isValid())
        return false;

    const int height = target->height;
    if (height < 2)
    {
        // Too small to cut: one band over the whole image, on this thread.
        auto work = copyOfRows(*target, 0, height);
        if (work == nullptr)
            return false;
        auto view = viewOfRows(*target, 0, height);
        layer->renderTopBand(context, work.get(), view.get());
        pasteRows(*target, *work, 0, 0);
        return true;
    }

    // The overlap may not reach above row 0 or below the last row.
    const int half = height / 2;
    const int overlap = overlapRows(layer->bandOverlap(), context.scale, std::min(half, height - half));

    // For height 101 and an overlap of 8, half is 50: the top band is rows 0 to 57 (58 rows), the
    // bottom band rows 42 to 100 (59 rows).
    const int topRows = half + overlap;
    const int bottomFirst = half - overlap;
    const int bottomRows = height - bottomFirst;

    // Both copies are taken before either worker starts, so both bands begin from the same pixels.
    auto topWork = copyOfRows(*target, 0, topRows);
    auto bottomWork = copyOfRows(*target, bottomFirst, bottomRows);
    if (topWork == nullptr || bottomWork == nullptr)
        return false;
    auto topView = viewOfRows(*target, 0, topRows);
    auto bottomView = viewOfRows(*target, bottomFirst, bottomRows);

    {
        // The inner block ends the thread objects before the pasting, while the images they point
        // to live on.
        auto topThread = std::make_unique<TopHalfThread>(layer, topWork.get(), topView.get(), &context);
        auto bottomThread = std::make_unique<BottomHalfThread>(layer, bottomWork.get(), bottomView.get(), &context);
        topThread->startThread();
        bottomThread->startThread();
        topThread->waitForThreadToExit(workerWaitMs);
        bottomThread->waitForThreadToExit(workerWaitMs);
    }

    // The top band goes in whole, overlap included, and the bottom band then overwrites the rows
    // from half on, so the order matters. Band row 8 of the bottom is image row 42 + 8 = 50, and
    // 51 rows follow from there.
    pasteRows(*target, *topWork, 0, 0);
    pasteRows(*target, *bottomWork, overlap, half);
    return true;
}
