#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

// The sticker and bubble art: embedded PNG images that the unit registers by
// name in the named image store before the application object exists, so that
// the image loaders find them. The bubble editor takes some of them by their
// table position.
namespace FunStuffArt
{
    enum Position
    {
        alignCenter = 0,
        alignLeft = 1,
        alignRight = 2,
        calendarButton = 8
    };

    constexpr int count = 19;

    // The name at a table position; empty outside the table.
    juce::String getName(int position);
}

// Appends the 19 images, in table order, to the named image store: names,
// byte sizes and data pointers only; nothing is decoded. Run once by the
// unit's static initialisation.
void registerFunStuffArt();

// The first of the unit's own entries with exactly that name: its bytes and
// their count, or false, null and 0.
bool lookupFunStuffArt(const juce::String& name, const void*& data, int& numBytes);

// The named entry decoded into a new raster the caller owns; null when no
// name matches or the entry is empty.
SxImageRgbaBytes* loadFunStuffArtImage(const juce::String& name);
SxImageAlphaByte* loadFunStuffArtMask(const juce::String& name);
