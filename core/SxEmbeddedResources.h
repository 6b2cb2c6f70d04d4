#pragma once

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

// Byte blocks built into the program: the interface art, the built-in presets
// with their thumbnails, and the application icon. The tables are generated
// at build time and constant; they may be read from any thread.
struct SxEmbeddedResourceEntry
{
    const char* name;
    int numBytes;
    const unsigned char* data;
};

// The interface art: PNG and JPEG images named without extension
// ("ui_arrow-right", "ImageListBorder"), drawn at twice the screen resolution.
extern const SxEmbeddedResourceEntry interfaceImageTable[];
extern const int interfaceImageTableSize;

// Two entries per built-in preset, in preset order: "<NN> <name>.jpg" (the
// 200 x 200 thumbnail) then "<NN> <name>.pre" (a "VER2" settings stream).
extern const SxEmbeddedResourceEntry productResourceTable[];
extern const int productResourceTableSize;

// Interface art by exact name (case counts); false, null and 0 when absent.
bool getEmbeddedResource(const juce::String& name, const void*& data, int& numBytes);

// The art for a file name: the text before the first ".", with blanks and
// dots made "_" and every character other than letters, digits and "_"
// dropped ("tool save-preset.png" looks for "tool_savepreset"). When such an
// entry with bytes exists, output becomes a copy of them; otherwise output is
// left as it was.
bool getEmbeddedResourceBlock(const juce::String& fileName, juce::MemoryBlock& output);
juce::String embeddedResourceNameForFile(const juce::String& fileName);

SxImageRgbaBytes* loadEmbeddedImage(const juce::String& name);
SxImageAlphaByte* loadEmbeddedAlphaImage(const juce::String& name);

// Decoded once and then kept by the process-wide caches, which own them: the
// caller neither releases nor deletes the result.
SxImageRgbaBytes* getCachedEmbeddedImage(const juce::String& name);
SxImageAlphaByte* getCachedEmbeddedAlphaImage(const juce::String& name);

// The same lookups over the preset table.
bool getProductResource(const juce::String& name, const void*& data, int& numBytes);
SxImageRgbaBytes* loadProductResourceImage(const juce::String& name);
SxImageAlphaByte* loadProductResourceAlphaImage(const juce::String& name);

// The named image store (exact name), then the generated resources, then the
// file whose full path is the name.
SxImageRgbaBytes* loadImageByName(const juce::String& name);
// The named image store, then the file whose full path is the name.
SxImageAlphaByte* loadAlphaImageByName(const juce::String& name);

// Generated resources by name: at present only "icon_png", the application
// icon (a 256 x 256 PNG). The name is matched by its 31-multiplier hash, as
// the table stores no names. Null and 0 for an unknown or null name.
const void* findGeneratedResource(const char* utf8Name, int& numBytes);

// The hash findGeneratedResource matches: h = h x 31 + byte over the name's
// bytes taken as signed chars, wrapping in 32 bits.
int32_t generatedResourceHash(const char* utf8Name) noexcept;
