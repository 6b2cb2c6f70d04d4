#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <vector>

class SxPropertySet;

// The host's filter fields as the plug-in writes them, in file order.
struct HostFilterFields
{
    int32_t hiPlane = 0;
    int32_t loPlane = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t imageMode = 0;
    int32_t rowBytes = 0;
    int32_t hasMask = 0;
    int32_t maskLeft = 0;
    int32_t maskTop = 0;
    int32_t maskRight = 0;
    int32_t maskBottom = 0;
    int32_t maskRowBytes = 0;

    int width() const noexcept { return right - left; }
    int height() const noexcept { return bottom - top; }
    int planes() const noexcept { return hiPlane - loPlane + 1; }
};

// The host's image modes.
enum class HostImageMode : int32_t
{
    grey8 = 1,
    rgb8 = 3,
    grey16 = 10,
    rgb16 = 11
};

// How one mode and plane count lays out a pixel; only these combinations are
// handed over.
struct HostPixelLayout
{
    HostImageMode mode;
    int planes;
    int bytesPerSample;

    int bytesPerPixel() const noexcept { return planes * bytesPerSample; }
    bool isGrey() const noexcept { return mode == HostImageMode::grey8 || mode == HostImageMode::grey16; }
    bool hasAlpha() const noexcept { return isGrey() ? planes == 2 : planes >= 4; }
    bool hasMaskPlane() const noexcept { return ! isGrey() && planes == 5; }
};

// Null for a combination the hand-off does not know.
const HostPixelLayout* findHostPixelLayout(int32_t mode, int planes) noexcept;

// A reader over an exchange file that never reads past its end: every count
// is checked against the bytes left.
class HandOffReader
{
public:
    explicit HandOffReader(FILE* file);

    int64_t bytesLeft() const noexcept { return remaining; }
    bool readInt(int32_t& value);
    bool readBytes(void* destination, size_t size);
    bool skip(int64_t size);

private:
    FILE* file;
    int64_t remaining = 0;
};

// A string field: a count that includes the NUL, then the bytes. False when
// the count is not positive, runs past the file or holds no NUL.
bool readHandOffString(HandOffReader& reader, juce::String& text);
bool writeHandOffString(FILE* file, const juce::String& text);
bool writeHandOffBlob(FILE* file, const void* data, size_t size);
bool writeHandOffInt(FILE* file, int32_t value);
bool readHostFields(HandOffReader& reader, HostFilterFields& fields);
// The settings as plist XML with its header, UTF-8, lines wrapped at 60, as
// one string field.
juce::String handOffSettingsText(const SxPropertySet& settings);
bool writeHandOffSettings(FILE* file, const SxPropertySet& settings);

// ".KorvImg.dat" as the plug-in writes it.
struct HandOffInputRecord
{
    juce::String hostWord;
    int32_t actionLength = 0;
    HostFilterFields fields;
    std::vector<uint8_t> profile;
    std::vector<uint8_t> imageRows;
    std::vector<uint8_t> maskRows;

    // The host word and the action count only.
    bool readHeader(HandOffReader& reader);
    // The whole record, with every size checked; false on anything that
    // cannot be a sound record.
    bool read(HandOffReader& reader);
    bool hasFieldsInRange() const noexcept;
};

// ".KorvImg.dat" as the program writes it back.
struct HandOffResultRecord
{
    juce::String applicationName;
    juce::String settingsText;
    std::vector<uint8_t> rows;

    // Every write checked, the flush and the close included.
    bool writeTo(const juce::File& file) const;
};

// The process ends of a hand-off the plug-in tells apart.
namespace HandOffExit
{
    // The exchange files are missing or unusable: no result.
    constexpr int noResult = 174;
    // The plug-in's Cancel ends the program with this.
    constexpr int cancelled = 175;
    // A replay whose result could not be handed back.
    constexpr int handBackFailed = 1;
}

// The completion signal's value in ".KorvData.dat".
constexpr int32_t handOffCompletionValue = 32;
