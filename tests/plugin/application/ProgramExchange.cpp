/*
 * Runs the program's own record classes on given paths and copies the outcome into plain types
 * that a test built against the library's headers can use. Reading flattens a parsed input record
 * into a ProgramInputRecord. Writing goes the other way, producing the result record first and the
 * completion signal second. Failures come back as a false flag or return value.
 */
#include "ProgramExchange.h"

#include "app/HandOffRecords.h"

ProgramInputRecord readWithTheProgramsReader(const std::string& path)
{
    ProgramInputRecord out;
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the default record, whose read flag is false.
    if (file == nullptr)
        return out;
    HandOffInputRecord record;
    HandOffReader reader(file);
    out.read = record.read(reader);
    std::fclose(file);

    // The fields are copied even after a failed read, so callers must check the read flag before
    // relying on them.
    const HostFilterFields& fields = record.fields;
    const HostPixelLayout* layout = findHostPixelLayout(fields.imageMode, fields.planes());
    out.fieldsInRange = record.hasFieldsInRange();
    out.layoutKnown = layout != nullptr;
    out.hostWord = record.hostWord.toStdString();
    out.actionLength = record.actionLength;
    out.width = fields.width();
    out.height = fields.height();
    out.planes = fields.planes();
    out.imageMode = fields.imageMode;
    out.rowBytes = fields.rowBytes;
    out.bytesPerPixel = layout != nullptr ? layout->bytesPerPixel() : 0;
    out.hasMask = fields.hasMask;
    out.maskLeft = fields.maskLeft;
    out.maskTop = fields.maskTop;
    out.maskRight = fields.maskRight;
    out.maskBottom = fields.maskBottom;
    out.maskRowBytes = fields.maskRowBytes;
    out.profile = record.profile;
    out.imageRows = record.imageRows;
    out.maskRows = record.maskRows;
    return out;
}

bool writeWithTheProgramsWriter(const std::string& imagePath, const std::string& dataPath,
                                const std::string& applicationName, const std::string& settingsText,
                                const std::vector<uint8_t>& rows)
{
    HandOffResultRecord result;
    result.applicationName = juce::String::fromUTF8(applicationName.c_str());
    result.settingsText = juce::String::fromUTF8(settingsText.c_str());
    result.rows = rows;
    // The signal file is written only once the record is complete, so a failed record leaves no
    // new signal behind.
    if (! result.writeTo(juce::File(imagePath)))
        return false;
    FILE* signal = std::fopen(dataPath.c_str(), "wb");
    if (signal == nullptr)
        return false;
    const bool written = writeHandOffInt(signal, handOffCompletionValue);
    // The close comes first in the expression so that it happens even after a failed write, and
    // its own result counts because buffered bytes may only reach the file then.
    return std::fclose(signal) == 0 && written;
}
