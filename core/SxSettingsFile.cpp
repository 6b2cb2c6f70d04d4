/*
 * Loads a settings file into the inherited property set and writes that set back whole. The
 * constructor calls reload, which tries the tagged binary forms first and then XML. Each later
 * change arrives in propertyChanged, which marks the set as unsaved and starts the timer or saves
 * at once. The timer and the destructor both go through saveIfNeeded, which calls save only while
 * that mark is set. Loading, saving and the check of the mark hold the property set's lock, which
 * the same thread may take again.
 */
#include "SxSettingsFile.h"

#include "SxInflationLimit.h"
#include "SxPropertyPairs.h"
#include "SxUntrustedText.h"
#include "platform/AtomicFileWriter.h"


namespace
{
    // The framework's tags and names, so that files stay interchangeable.
    const int plainTag = (int) juce::ByteOrder::makeInt('P', 'R', 'O', 'P');
    // makeInt puts the first letter in the lowest byte, which matches littleEndianInt on reading
    // and writeInt on writing, so the file begins with these letters in this order.
    const int compressedTag = (int) juce::ByteOrder::makeInt('C', 'P', 'R', 'P');
    const char* const fileTag = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const nameAttribute = "name";
    const char* const valueAttribute = "val";
    // Settings hold values three levels deep at most.
    constexpr int maxSettingsXmlNesting = 256;
}

// The delay is taken from the caller's options, because the copy handed to the base class has its
// delay overwritten.
SxSettingsFile::SxSettingsFile(const juce::File& settingsFile, const Options& options)
    : juce::PropertiesFile(juce::File(), withoutFrameworkSaving(options)),
      file(settingsFile),
      storeAsXml(options.storageFormat == juce::PropertiesFile::storeAsXML),
      millisecondsBeforeSaving(options.millisecondsBeforeSaving)
{
    reload();
}

SxSettingsFile::~SxSettingsFile()
{
    // save() stops the timer too, but saveIfNeeded skips save() when nothing is unsaved.
    saveTimer.stopTimer();
    saveIfNeeded();
    // Nothing is left for the framework's destructor to write.
    setNeedsToBeSaved(false);
}

juce::PropertiesFile::Options SxSettingsFile::withoutFrameworkSaving(Options options)
{
    // A negative delay keeps the base class from scheduling saves, and doNotSave makes its own
    // save refuse.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}

// Values from the file are set over those already held. Nothing is cleared, so a key the file
// lacks keeps its present value.
bool SxSettingsFile::reload()
{
    const juce::ScopedLock scoped(getLock());
    if (! file.existsAsFile())
    {
        loadedOk = true;
        return true;
    }
    juce::MemoryBlock bytes;
    loadedOk = file.loadFileAsData(bytes) && (loadAsBinary(bytes) || loadAsXml(bytes));
    return loadedOk;
}

bool SxSettingsFile::loadAsBinary(const juce::MemoryBlock& bytes)
{
    // The tag takes four bytes, so anything shorter cannot be read as one.
    if (bytes.getSize() < 4)
        return false;
    const int tag = (int) juce::ByteOrder::littleEndianInt(bytes.getData());
    juce::MemoryBlock inflated;
    const juce::MemoryBlock* pairs = &bytes;
    size_t start = 4;

    if (tag == compressedTag)
    {
        // The stream refers to the bytes without copying them, so they must outlive it.
        juce::MemoryInputStream compressed(bytes.begin() + 4, bytes.getSize() - 4, false);
        if (! SxInflationLimit::inflate(compressed, inflated))
            return false;
        pairs = &inflated;
        // The inflated data carries no tag of its own, while the plain form's pairs start after
        // the four tag bytes.
        start = 0;
    }
    else if (tag != plainTag)
    {
        return false;
    }

    // Writing to the underlying array bypasses propertyChanged, so loading neither marks the set
    // as unsaved nor starts the timer.
    auto& properties = getAllProperties();
    SxPropertyPairs::readComplete(pairs->begin() + start, pairs->getSize() - start,
                                  [&](const juce::String& key, const juce::String& value) { properties.set(key, value); });
    return true;
}

bool SxSettingsFile::loadAsXml(const juce::MemoryBlock& bytes)
{
    const auto text = SxUntrustedText::fromTextFileBytes(bytes.getData(), bytes.getSize());
    // The nesting check has to come before the parser sees the text.
    if (! SxUntrustedText::isSafeForXmlParser(text, maxSettingsXmlNesting))
        return false;
    auto document = juce::parseXMLIfTagMatches(text, fileTag);
    if (document == nullptr)
        return false;

    auto& properties = getAllProperties();
    for (auto* element : document->getChildWithTagNameIterator(valueTag))
    {
        const auto name = element->getStringAttribute(nameAttribute);
        if (name.isEmpty())
            continue;
        // A nested element becomes one line of XML text without a header, which writeXml can parse
        // and nest again.
        properties.set(name, element->getFirstChildElement() != nullptr
                                 ? element->getFirstChildElement()->toString(
                                       juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                 : element->getStringAttribute(valueAttribute));
    }
    return true;
}

bool SxSettingsFile::writeXml(juce::OutputStream& output)
{
    juce::XmlElement document(fileTag);
    const auto& properties = getAllProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* element = document.createNewChildElement(valueTag);
        element->setAttribute(nameAttribute, properties.getAllKeys()[i]);
        // A value that is XML itself is stored as an element, as the framework
        // does; one read from a file may be text its parser must not see, which
        // stays a value.
        const auto& value = properties.getAllValues()[i];
        // A value such as 12 does not parse as XML and goes into the attribute. A parsed child is
        // released because the parent element takes ownership of it.
        if (auto child = SxUntrustedText::isSafeForXmlParser(value, maxSettingsXmlNesting) ? juce::parseXML(value) : nullptr)
            element->addChildElement(child.release());
        else
            element->setAttribute(valueAttribute, value);
    }
    document.writeTo(output, {});
    return true;
}

// Uses the plain tag for both binary storage formats. The pair count follows, then each key with
// its value, and the loop ends at the first failed write.
bool SxSettingsFile::writeBinary(juce::OutputStream& output)
{
    const auto& properties = getAllProperties();
    bool ok = output.writeInt(plainTag) && output.writeInt(properties.size());
    for (int i = 0; ok && i < properties.size(); ++i)
        ok = output.writeString(properties.getAllKeys()[i]) && output.writeString(properties.getAllValues()[i]);
    return ok;
}

bool SxSettingsFile::save()
{
    const juce::ScopedLock scoped(getLock());
    // This save covers the pending one. After a failure the timer stays stopped until another
    // change starts it.
    saveTimer.stopTimer();

    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
    {
        lastFailureReason = "\"" + file.getFullPathName() + "\" cannot hold the settings.";
        return false;
    }

    const bool ok = AtomicFileWriter::write(
        file, [this](juce::OutputStream& output) { return storeAsXml ? writeXml(output) : writeBinary(output); },
        &lastFailureReason);
    if (ok)
    {
        lastFailureReason.clear();
        // The mark is cleared only on success, so after a failure the next saveIfNeeded tries
        // again.
        setNeedsToBeSaved(false);
    }
    return ok;
}

bool SxSettingsFile::saveIfNeeded()
{
    const juce::ScopedLock scoped(getLock());
    // Having nothing to save also counts as success.
    return ! needsToBeSaved() || save();
}

void SxSettingsFile::propertyChanged()
{
    sendChangeMessage();
    // The mark must be set before saveIfNeeded below, which would otherwise do nothing.
    setNeedsToBeSaved(true);
    if (millisecondsBeforeSaving > 0)
        saveTimer.startTimer(millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void SxSettingsFile::SaveTimer::timerCallback() { settings.saveIfNeeded(); }
