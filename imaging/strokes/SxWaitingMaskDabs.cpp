/*
 * Queues mask dabs and later replays them through the brush dab functions. Adding a dab also grows
 * the union of the touched rectangles; placing draws the queue in order, hands back that union and
 * empties both. placeDab uses no queue state, so a dab can also be drawn directly with it.
 */
#include "SxWaitingMaskDabs.h"

#include "SxBrush.h"
#include "SxBrushDabs.h"

#include <utility>

void SxWaitingMaskDabs::add(const SxPoint& centre, DabEffect effect, float amount, std::shared_ptr<SxBrush> brush,
                            const SxRect& touched)
{
    // Dropped here because placeInto dereferences the brush without a test.
    if (brush == nullptr)
        return;
    dabs.push_back({ centre, effect, amount, std::move(brush) });
    unionDirtyRect(touchedArea, touched);
}

SxRect SxWaitingMaskDabs::placeInto(SxImageAlphaByte& mask)
{
    for (auto& dab : dabs)
        placeDab(mask, dab.centre, dab.effect, dab.amount, *dab.brush);
    // Copied first, since clear resets the area.
    const SxRect touched = touchedArea;
    clear();
    return touched;
}

void SxWaitingMaskDabs::clear() noexcept
{
    dabs.clear();
    touchedArea = SxRect::emptyStart;
}

void SxWaitingMaskDabs::placeDab(SxImageAlphaByte& mask, const SxPoint& centre, DabEffect effect, float amount,
                                 SxBrush& brush) noexcept
{
    const SxPoint dab(centre.x, centre.y, 1.0f);
    if (effect == DabEffect::erase)
        eraseBrushDab(mask, nullptr, dab, brush, amount);
    else
        stampBrushDab(mask, nullptr, dab, (int) amount, brush, 1.0f);
}
