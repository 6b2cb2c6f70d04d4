#pragma once

#include "core/SxPropertySet.h"

#include <cstddef>
#include <cstdint>

// The property set stored as a plist under key in parent, into nested. False,
// with nested untouched, when parent holds no key or its text is no plist.
bool readNestedPropertySet(SxPropertySet& nested, const SxPropertySet& parent, const juce::String& key);

// A packed colour (alpha in bits 0-7, red 8-15, green 16-23, blue 24-31)
// stored as four numbers under key + ".red", ".green", ".blue", ".alpha"
// (the byte values). Reading truncates each toward zero and keeps its low 8
// bits (256 reads 0, 255.9 reads 255); a missing or unreadable component
// reads 0.
void saveColourComponents(SxPropertySet& set, const juce::String& key, uint32_t colour);
uint32_t loadColourComponents(const SxPropertySet& set, const juce::String& key);

// A record stored in a property set, declared once as a table of fields:
// each row names the key, how the value is written and read back, and what a
// missing key reads as. Saving writes
// the rows in table order; loading reads every row, so a key the set lacks
// reads as its row's missing value (the field is always written).
//
//     constexpr SxStoredField<Paper> paperFields[] = {
//         storedInteger("kind", &Paper::kind),
//         storedNumber("depth", &Paper::depth, 0.5f),
//     };
//     saveStoredFields(set, paper, paperFields);
//     loadStoredFields(paper, set, paperFields);

enum class SxStoredType
{
    number,        // a float as setFloat writes it, read back as stored (not a number included)
    finiteNumber,  // a float written as 0 when not finite, read as 0 when missing or no float holds it
    integer,       // an int32_t
    flag,          // a bool written as 1 or 0; any integer other than 0 reads as true
    colour,        // a packed colour as the four components of saveColourComponents
};

template <typename Record>
struct SxStoredField
{
    const char* key;
    SxStoredType type;
    float Record::*number;     // number and finiteNumber
    int32_t Record::*integer;  // integer
    bool Record::*flag;        // flag
    uint32_t Record::*colour;  // colour
    double whenMissing;        // number and integer; the others read 0 (false)
};

template <typename Record>
constexpr SxStoredField<Record> storedNumber(const char* key, float Record::*field, float whenMissing = 0.0f)
{
    return { key, SxStoredType::number, field, nullptr, nullptr, nullptr, whenMissing };
}

template <typename Record>
constexpr SxStoredField<Record> storedFiniteNumber(const char* key, float Record::*field)
{
    return { key, SxStoredType::finiteNumber, field, nullptr, nullptr, nullptr, 0.0 };
}

template <typename Record>
constexpr SxStoredField<Record> storedInteger(const char* key, int32_t Record::*field, int32_t whenMissing = 0)
{
    return { key, SxStoredType::integer, nullptr, field, nullptr, nullptr, (double) whenMissing };
}

template <typename Record>
constexpr SxStoredField<Record> storedFlag(const char* key, bool Record::*field)
{
    return { key, SxStoredType::flag, nullptr, nullptr, field, nullptr, 0.0 };
}

template <typename Record>
constexpr SxStoredField<Record> storedColour(const char* key, uint32_t Record::*field)
{
    return { key, SxStoredType::colour, nullptr, nullptr, nullptr, field, 0.0 };
}

// One field's value as it is written and as it was read, independent of the
// record type; the template functions below go through these.
namespace sxStoredRecordDetail
{
    void saveNumber(SxPropertySet& set, const char* key, SxStoredType type, float value);
    float loadNumber(const SxPropertySet& set, const char* key, SxStoredType type, double whenMissing);
}

template <typename Record, std::size_t count>
void saveStoredFields(SxPropertySet& set, const Record& record, const SxStoredField<Record> (&fields)[count])
{
    for (const auto& f : fields)
        switch (f.type)
        {
            case SxStoredType::number:
            case SxStoredType::finiteNumber:
                sxStoredRecordDetail::saveNumber(set, f.key, f.type, record.*f.number);
                break;
            case SxStoredType::integer: set.setInt(f.key, (int) (record.*f.integer)); break;
            case SxStoredType::flag: set.setInt(f.key, record.*f.flag ? 1 : 0); break;
            case SxStoredType::colour: saveColourComponents(set, f.key, record.*f.colour); break;
        }
}

template <typename Record, std::size_t count>
void loadStoredFields(Record& record, const SxPropertySet& set, const SxStoredField<Record> (&fields)[count])
{
    for (const auto& f : fields)
        switch (f.type)
        {
            case SxStoredType::number:
            case SxStoredType::finiteNumber:
                record.*f.number = sxStoredRecordDetail::loadNumber(set, f.key, f.type, f.whenMissing);
                break;
            case SxStoredType::integer: record.*f.integer = (int32_t) set.readInt(f.key, (int) f.whenMissing); break;
            case SxStoredType::flag: record.*f.flag = set.readInt(f.key, 0) != 0; break;
            case SxStoredType::colour: record.*f.colour = loadColourComponents(set, f.key); break;
        }
}
