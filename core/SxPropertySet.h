#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// The program's one serialisation type: string keys with string values
// (case-sensitive keys, insertion order kept), plus two lists of images named
// by path and a list of named child sets.
//
// Images are shared, never copied: the set holds one reference to each entry
// and copies of the set take references of their own. Child sets live in
// memory only; nested data that must reach disk is stored as one-line plist
// text under a key (setPropertySetValue).
//
// Encodings: plist XML (toPlistXml / fromPlistXml, images folded into keys),
// the byte stream (writeToStream / readFromStream) and the binary file
// ("PROP" plain or "CPRP" zlib, saveBinaryFile / loadBinaryFile).
class SxPropertySet : public juce::PropertySet
{
public:
    SxPropertySet();
    SxPropertySet(const SxPropertySet& other);
    SxPropertySet& operator=(const SxPropertySet& other);
    ~SxPropertySet() override;

    // Typed setters; every value is stored as text -----------------------------
    void setString(juce::StringRef key, const juce::String& text);
    void setInt(juce::StringRef key, int value);
    // Six significant digits, as C's "%g" of the value widened to double.
    void setFloat(juce::StringRef key, float value);
    // "1" or "0".
    void setBool(juce::StringRef key, bool value);

    // A packed colour (alpha in bits 0-7, red 8-15, green 16-23, blue 24-31)
    // as the four integer keys key + ".r", ".g", ".b", ".a". Reading falls
    // back channel by channel to the default colour.
    void setColourValue(juce::StringRef key, uint32_t colour);
    uint32_t getColourValue(juce::StringRef key, uint32_t defaultColour) const;

    static juce::String formatFloat(double value);

    // A stored number read through SxUntrustedText's readers (a value past the
    // range saturates, a long exponent is bounded); the fallback when the key
    // is missing. Every number read from a file or the network goes through
    // these, never through the framework's getIntValue or getDoubleValue.
    int readInt(juce::StringRef key, int fallback) const;
    double readNumber(juce::StringRef key, double fallback) const;
    // The same for any framework property set (settings files among them),
    // which, as the framework's getters do, asks its fallback set for a key
    // it does not hold.
    static int readInt(const juce::PropertySet& set, juce::StringRef key, int fallback);
    static double readNumber(const juce::PropertySet& set, juce::StringRef key, double fallback);

    // Images kept by path ---------------------------------------------------
    // Adding a path that is already listed does nothing.
    void addImage(SxImageRgbaBytes* image, const juce::String& path);
    void addAlphaImage(SxImageAlphaByte* image, const juce::String& path);
    // Finds the entry by pointer, drops it and releases the set's reference.
    void removeImage(SxImageRgbaBytes* image);
    void removeAlphaImage(SxImageAlphaByte* image);
    // No reference is added; null when no entry has that path.
    SxImageRgbaBytes* getImageByPath(const juce::String& path) const;
    SxImageAlphaByte* getAlphaImageByPath(const juce::String& path) const;

    int getNumImages() const noexcept { return (int) images.size(); }
    SxImageRgbaBytes* getImage(int index) const noexcept;
    juce::String getImagePath(int index) const { return imagePaths[index]; }
    int getNumAlphaImages() const noexcept { return (int) alphaImages.size(); }
    SxImageAlphaByte* getAlphaImage(int index) const noexcept;
    juce::String getAlphaImagePath(int index) const { return alphaPaths[index]; }

    // Child sets (memory only) ----------------------------------------------
    // Keeps a copy; a name that exists already is left as it is.
    void addChild(const SxPropertySet& child, const juce::String& name);
    // A copy of the named child, or an empty set.
    SxPropertySet getChild(const juce::String& name) const;
    int getNumChildren() const noexcept { return (int) children.size(); }

    // Nested sets as one-line plist values ------------------------------------
    // Stores '<?xml version="1.0" encoding="UTF-8"?> <plist>...</plist>'.
    void setPropertySetValue(juce::StringRef key, const SxPropertySet& set);
    // Empty when the key is absent or its text does not parse.
    SxPropertySet getPropertySetValue(juce::StringRef key) const;

    // Plist XML -------------------------------------------------------------
    // The root is always "plist" (the argument is accepted for callers that
    // name their documents) with one "dict" of "key"/"string" pairs; images
    // are appended as "propertyImageCount", "propertyImage<i>_data",
    // "propertyPath<i>" and the alpha twins. The set itself is not changed.
    std::unique_ptr<juce::XmlElement> toPlistXml(const juce::String& rootName = "plist") const;
    // Replaces the pairs with those of the element's first child element and
    // adds the images found there; images that fail to decode are skipped.
    void fromPlistXml(const juce::XmlElement& element);

    // Parses XML text, refusing documents nested deeper than any plist we
    // write; null when the text does not parse.
    static std::unique_ptr<juce::XmlElement> parseXmlText(const juce::String& text);

    // Byte stream: LE 32-bit pair count, then NUL-terminated UTF-8 key and value
    // of each pair. Images and children are not written.
    bool writeToStream(juce::OutputStream& output) const;
    // Adds or replaces pairs; stops at the end of the input. Existing pairs
    // stay. A random-access source is left just after the pairs.
    void readFromStream(juce::InputStream& input);
    juce::MemoryBlock toMemoryBlock() const;

    // Binary file: tag "PROP" + the byte stream, or "CPRP" + the byte stream
    // as zlib. Written through a temporary file beside the target; false
    // (target untouched) when anything fails.
    bool saveBinaryFile(const juce::File& file, bool compressed) const;
    // Reads either tag (any other tag as the plain form from offset 4); an
    // empty set for a file that does not open.
    static SxPropertySet loadBinaryFile(const juce::File& file);

private:
    // The framework only hands out its pair list through a non-const accessor.
    const juce::StringPairArray& pairList() const noexcept
    {
        return const_cast<SxPropertySet*>(this)->getAllProperties();
    }

    void releaseAllImages() noexcept;
    void copyListsFrom(const SxPropertySet& other);
    void readImagesFromKeys();

    std::vector<SxImageRgbaBytes*> images;
    juce::StringArray imagePaths;
    std::vector<SxImageAlphaByte*> alphaImages;
    juce::StringArray alphaPaths;
    std::vector<std::unique_ptr<SxPropertySet>> children;
    juce::StringArray childNames;
};
