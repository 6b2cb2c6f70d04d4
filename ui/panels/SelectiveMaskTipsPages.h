#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <optional>

// The selective-mask wizard's tips pictures: three embedded JPEG pages that
// the unit's own table finds by exact name (case counts). A name that matches
// no page gives none.
namespace SelectiveMaskTipsPages
{
    constexpr int count = 3;
    // The page names in showing order ("SelectiveMask_WizardPage_01" first);
    // empty outside 0 .. count - 1.
    juce::String getShownPageName(int position);
}

// The page's bytes and their count, or false, null and 0.
bool getTipsPageResource(const juce::String& name, const void*& data, int& numBytes);
// The page for a file name: cut at its last ".", blanks and dots made "_",
// every character but letters, digits and "_" dropped; a copy of its bytes.
std::optional<juce::MemoryBlock> getTipsPageResourceForFile(const juce::String& fileName);
// The name getTipsPageResourceForFile looks for.
juce::String tipsPageNameForFile(const juce::String& fileName);

// The page decoded into a new raster the caller owns; null when no page
// matches or it does not decode. The mask holds (red + green + blue) / 3.
SxImageRgbaBytes* loadTipsPageImage(const juce::String& name);
SxImageAlphaByte* loadTipsPageMask(const juce::String& name);

// The same through the unit's own caches, which own what they return: the
// caller neither releases nor deletes it.
SxImageRgbaBytes* getCachedTipsPageImage(const juce::String& name);
SxImageAlphaByte* getCachedTipsPageMask(const juce::String& name);
