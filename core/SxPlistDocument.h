#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A small reader and writer of property-list dictionaries kept as XML files:
// a "dict" element holding a "key" element followed by a typed value element
// ("string", "integer", "float", "bool") for every entry. Adding a key that
// exists adds a second entry; readers by key find the first.
class SxPlistDocument
{
public:
    SxPlistDocument();
    ~SxPlistDocument();

    SxPlistDocument(const SxPlistDocument&) = delete;
    SxPlistDocument& operator=(const SxPlistDocument&) = delete;

    bool isValid() const noexcept { return root != nullptr; }

    // Takes the document element when it is a "dict", else its first "dict"
    // child. False (and an empty "dict") when the text does not parse or
    // holds no dictionary.
    bool loadFromText(const juce::String& text);
    // Remembers the path; false and the current entries kept when the file is
    // missing, otherwise as loadFromText.
    bool loadFromFile(const juce::File& file);
    // UTF-8 with the property-list DOCTYPE, wrapped at 60 characters.
    bool saveToFile(const juce::File& file) const;

    juce::String getPath() const { return path; }
    const juce::XmlElement& getRoot() const noexcept { return *root; }

    void addString(const juce::String& key, const juce::String& text);
    void addInteger(const juce::String& key, int value);
    void addFloat(const juce::String& key, float value);
    void addBool(const juce::String& key, bool value);

    // Missing keys read as "", 0, 0.0 and false.
    juce::String getString(const juce::String& key) const;
    int getInteger(const juce::String& key) const;
    float getFloat(const juce::String& key) const;
    // "1" and "true" in any case are true; a "false" value lets the search go
    // on to a later entry of the same key.
    bool getBool(const juce::String& key) const;

    juce::String getStringAt(int index) const;
    int getIntegerAt(int index) const;
    float getFloatAt(int index) const;
    bool getBoolAt(int index) const;

private:
    void addEntry(const juce::String& key, const juce::String& type, const juce::String& text);
    const juce::XmlElement* findValueOf(const juce::String& key, int startChild = 0, int* foundAt = nullptr) const;
    const juce::XmlElement* valueAt(int index) const;

    std::unique_ptr<juce::XmlElement> root;
    juce::String path;
};
