#pragma once

#include "core/SxPropertySet.h"

#include <juce_graphics/juce_graphics.h>

class SxImageRgbaBytes;

// Reading and writing the preset and project containers (see PresetFileV3.h
// for the "VER3" layout). Presets that start with neither tag are plain
// property-set XML; projects that start with neither are in the older project
// layout (see readProjectContainer).

// Writes set and a thumbnail made from stackImage (null is taken as an empty
// image) as a "VER3" file. The file is written beside the target and renamed
// over it only once it is complete, so a failure leaves any old file as it
// was. False when anything fails, or when the target is a folder.
bool writeContainerFile(const juce::File& file, const SxPropertySet& set, const SxImageRgbaBytes* stackImage);

// The opaque 400 x 400 thumbnail: the image scaled (box average) to cover the
// square, centred, the overflow cut off equally on both ends, over grey
// (127, 127, 127). A new raster with one reference for the caller; null only
// when memory ran out.
SxImageRgbaBytes* makeContainerThumbnail(const SxImageRgbaBytes* stackImage);

// Fills set from a "VER3", "VER2" or property-set XML container. A byte
// stream cut short yields the complete entries before the cut. True when set
// holds at least one entry afterwards.
bool readContainerSettings(juce::InputStream& input, SxPropertySet& set);
bool readContainerSettings(const void* data, size_t size, SxPropertySet& set);

// What a preset file gave.
enum class ContainerContents
{
    nothing,    // no entries and no text: nothing is to be applied
    settings,   // set holds at least one entry
    text        // not a container and not XML: text holds the file's text
};

// As above for a file; a file that is neither a container nor XML is loaded
// as text into text. A missing or empty file gives nothing.
ContainerContents readContainerSettings(const juce::File& file, SxPropertySet& set, juce::String& text);

// The JPEG thumbnail of a "VER3" file; a null image for any other file, a
// header pointing outside the file, or bytes that do not decode.
juce::Image readContainerThumbnail(const juce::File& file);

// The project rule: "VER3" and "VER2" read as settings only (photo stays
// null). Otherwise, from where the tag was read: an ignored 32-bit value, the
// property set's XML as a NUL-terminated UTF-8 string and the first-opened
// photo as a stream image block right behind it. False (and nothing more
// read) when the XML does not parse; photo, when read, has one reference for
// the caller.
bool readProjectContainer(juce::InputStream& input, SxPropertySet& set, SxImageRgbaBytes*& photo);
