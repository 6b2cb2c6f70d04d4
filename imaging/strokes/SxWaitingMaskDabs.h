#pragma once

#include "core/SxGeometry.h"

#include <memory>
#include <vector>

class SxBrush;
class SxImageAlphaByte;

// Mask dabs that could not be placed when they were made, because another
// thread held the mask (a render reading it): they wait here, in the order
// they were made, until the owner of the mask can place them. Each dab keeps
// the brush it was made with, so that a brush changed meanwhile does not
// change the dabs already made. Used on one thread (the one that paints).
class SxWaitingMaskDabs
{
public:
    // What a dab does to the mask: stamping raises it, erasing lowers it.
    enum class DabEffect
    {
        stamp,
        erase
    };

    // amount is the stamp's opacity (0..255) or the erasing strength (0..1);
    // touched is the rectangle the dab changes.
    void add(const SxPoint& centre, DabEffect effect, float amount, std::shared_ptr<SxBrush> brush,
             const SxRect& touched);

    bool isEmpty() const noexcept { return dabs.empty(); }
    size_t size() const noexcept { return dabs.size(); }

    // Places every waiting dab into the mask, oldest first, and forgets them.
    // Answers the rectangle they touched; SxRect::emptyStart when none waited.
    SxRect placeInto(SxImageAlphaByte& mask);

    // Forgets the waiting dabs (the mask they were made for has gone).
    void clear() noexcept;

    // Places one dab into the mask.
    static void placeDab(SxImageAlphaByte& mask, const SxPoint& centre, DabEffect effect, float amount,
                         SxBrush& brush) noexcept;

private:
    struct Dab
    {
        SxPoint centre;
        DabEffect effect = DabEffect::stamp;
        float amount = 0.0f;
        std::shared_ptr<SxBrush> brush;
    };

    std::vector<Dab> dabs;
    SxRect touchedArea = SxRect::emptyStart;
};
