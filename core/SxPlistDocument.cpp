/*
 * Holds one plist dict as an XML tree whose children alternate between a key and its value.
 * Loading replaces the tree, adding appends a pair at the end, and saving writes the tree out.
 * Lookups go either by key, through a search, or by position, counting pairs from 0. The getters
 * then convert the text of the value found, with empty text standing in for a missing one. The
 * tree exists from construction on, and a failed parse leaves an empty dict, so the other methods
 * use it without a null check.
 */
#include "SxPlistDocument.h"

#include "platform/AtomicFileWriter.h"

#include "SxPropertySet.h"
#include "SxUntrustedText.h"

#include <algorithm>
#include <vector>

namespace
{
    // Text between the tags, such as stray characters, would upset the pairing of keys and values,
    // so it is left out. The pointers belong to the dict's tree and end with it.
    std::vector<const juce::XmlElement*> entriesOf(const juce::XmlElement& dict)
    {
        std::vector<const juce::XmlElement*> result;
        for (auto* child : dict.getChildIterator())
            if (! child->isTextElement())
                result.push_back(child);
        return result;
    }

    juce::String textOf(const juce::XmlElement* element)
    {
        return element != nullptr ? element->getAllSubText() : juce::String();
    }

    bool isTrueText(const juce::String& text)
    {
        // The digit must match exactly while the word may be in either case; other text, including
        // empty text, counts as false.
        return text == "1" || text.equalsIgnoreCase("true");
    }

    std::unique_ptr<juce::XmlElement> emptyDict() { return std::make_unique<juce::XmlElement>("dict"); }

    const char* const plistDoctype =
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
}

SxPlistDocument::SxPlistDocument() : root(emptyDict()) {}

SxPlistDocument::~SxPlistDocument() = default;

bool SxPlistDocument::loadFromText(const juce::String& text)
{
    const auto document = SxPropertySet::parseXmlText(text);
    const juce::XmlElement* dict = nullptr;

    if (document != nullptr)
    {
        // The dict may be the outermost element, which is the form saveToFile writes, or a direct
        // child of it. One nested deeper is not found.
        if (document->getTagName().equalsIgnoreCase("dict"))
            dict = document.get();
        else
            for (auto* child : document->getChildIterator())
                if (child->getTagName().equalsIgnoreCase("dict"))
                {
                    dict = child;
                    break;
                }
    }

    // The dict is copied because the parsed document that owns it is freed on return.
    root = dict != nullptr ? std::make_unique<juce::XmlElement>(*dict) : emptyDict();
    return dict != nullptr;
}

bool SxPlistDocument::loadFromFile(const juce::File& file)
{
    // The path is recorded even when the file does not exist. In that case the present entries
    // stay, whereas text without a dict replaces them with an empty one.
    path = file.getFullPathName();
    if (! file.existsAsFile())
        return false;
    return loadFromText(SxUntrustedText::loadFile(file));
}

bool SxPlistDocument::saveToFile(const juce::File& file) const
{
    juce::XmlElement::TextFormat format;
    format.dtd = plistDoctype;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return AtomicFileWriter::write(file, [&](juce::OutputStream& output)
    {
        root->writeTo(output, format);
        return true;
    });
}

void SxPlistDocument::addEntry(const juce::String& key, const juce::String& type, const juce::String& text)
{
    // The key must come directly before its value, since lookups take the next element as the
    // value. Existing keys are not searched: adding a key twice leaves two pairs, and getString
    // then returns the first.
    root->createNewChildElement("key")->addTextElement(key);
    auto* value = root->createNewChildElement(type);
    if (text.isNotEmpty())
        value->addTextElement(text);
}

void SxPlistDocument::addString(const juce::String& key, const juce::String& text) { addEntry(key, "string", text); }

void SxPlistDocument::addInteger(const juce::String& key, int value) { addEntry(key, "integer", juce::String(value)); }

void SxPlistDocument::addFloat(const juce::String& key, float value)
{
    addEntry(key, "float", SxPropertySet::formatFloat((double) value));
}

void SxPlistDocument::addBool(const juce::String& key, bool value) { addEntry(key, "bool", value ? "1" : "0"); }

// Only "key" elements are matched, so a value that happens to equal a later
// key never stands in for it.
const juce::XmlElement* SxPlistDocument::findValueOf(const juce::String& key, int startChild, int* foundAt) const
{
    const auto entries = entriesOf(*root);
    // Requiring a following entry means that a key at the very end, with no value, is not found.
    // The scan moves by one entry rather than by a pair, so a missing value earlier on does not
    // put it out of step.
    for (size_t i = (size_t) std::max(0, startChild); i + 1 < entries.size(); ++i)
    {
        if (entries[i]->hasTagName("key") && entries[i]->getAllSubText() == key)
        {
            // This index counts entries, not pairs, so a caller resumes the search at the next
            // entry by adding 1.
            if (foundAt != nullptr)
                *foundAt = (int) i;
            return entries[i + 1];
        }
    }
    return nullptr;
}

juce::String SxPlistDocument::getString(const juce::String& key) const { return textOf(findValueOf(key)); }

int SxPlistDocument::getInteger(const juce::String& key) const { return SxUntrustedText::readInt(textOf(findValueOf(key))); }

float SxPlistDocument::getFloat(const juce::String& key) const { return (float) SxUntrustedText::readNumber(textOf(findValueOf(key))); }

bool SxPlistDocument::getBool(const juce::String& key) const
{
    // A value of "false" does not settle the answer; the search goes on to a later pair with the
    // same key. With "false" and then "1" the result is true, and with "false" alone it is false.
    int position = -1;
    for (auto* value = findValueOf(key, 0, &position); value != nullptr;
         value = findValueOf(key, position + 1, &position))
    {
        const auto text = value->getAllSubText();
        if (! text.equalsIgnoreCase("false"))
            return isTrueText(text);
    }
    return false;
}

const juce::XmlElement* SxPlistDocument::valueAt(int index) const
{
    const auto entries = entriesOf(*root);
    // The division drops an unpaired last entry: five entries make two pairs, so indexes 0 and 1
    // are valid, and index 1 reads entry 3.
    if (index < 0 || index >= (int) entries.size() / 2)
        return nullptr;
    return entries[(size_t) index * 2 + 1];
}

juce::String SxPlistDocument::getStringAt(int index) const { return textOf(valueAt(index)); }

int SxPlistDocument::getIntegerAt(int index) const { return SxUntrustedText::readInt(textOf(valueAt(index))); }

float SxPlistDocument::getFloatAt(int index) const { return (float) SxUntrustedText::readNumber(textOf(valueAt(index))); }

// Judges the one value at this position, without the search through repeated keys that getBool
// makes.
bool SxPlistDocument::getBoolAt(int index) const { return isTrueText(textOf(valueAt(index))); }
