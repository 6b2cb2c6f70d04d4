#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// The program's settings store: a framework PropertiesFile in every way
// callers see (values, change messages, the delayed save), but reading and
// writing its file itself. The framework's own save reports success on a full
// disk and can leave a cut file; this one replaces the file atomically
// (AtomicFileWriter) and answers false, old file untouched, when anything
// fails. The file forms are the framework's: XML ("PROPERTIES" with "VALUE"
// children), "PROP" with the byte stream, or "CPRP" with it compressed
// (read only, and inflated within SxInflationLimit).
//
// The base object is given no file and never saves, so a save reached
// through a juce::PropertiesFile pointer writes nothing; the store saves its
// changes itself after the delay, and when it is destroyed.
class SxSettingsFile : public juce::PropertiesFile
{
public:
    SxSettingsFile(const juce::File& file, const Options& options);
    ~SxSettingsFile() override;

    // True when the file was missing or read as one of the three forms. A
    // file of none of them (cut, damaged) reads as empty: the defaults.
    bool isValidFile() const noexcept { return loadedOk; }
    const juce::File& getFile() const noexcept { return file; }

    bool save();
    bool saveIfNeeded();
    bool reload();

    // Why the last save failed; empty after a successful one.
    juce::String getLastFailureReason() const { return lastFailureReason; }

private:
    class SaveTimer : public juce::Timer
    {
    public:
        explicit SaveTimer(SxSettingsFile& owner) : settings(owner) {}
        void timerCallback() override;

    private:
        SxSettingsFile& settings;
    };

    void propertyChanged() override;
    bool loadAsBinary(const juce::MemoryBlock& bytes);
    bool loadAsXml(const juce::MemoryBlock& bytes);
    bool writeXml(juce::OutputStream& output);
    bool writeBinary(juce::OutputStream& output);

    static Options withoutFrameworkSaving(Options options);

    juce::File file;
    bool storeAsXml;
    int millisecondsBeforeSaving;
    bool loadedOk = false;
    juce::String lastFailureReason;
    SaveTimer saveTimer { *this };
};
