// The plug-in's input record as the program opens it from the host: the
// header alone, then the whole record, its rows turned into the raster and
// mask, the selection placed and the host's colour profile applied.
#include "fuzz/FuzzTarget.h"

#include "app/HandOffRecords.h"
#include "app/HostImageConversion.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"

#include <cstdio>

namespace
{
    bool readRecord(const juce::File& file, HandOffInputRecord& record, bool headerOnly)
    {
        FILE* stream = std::fopen(file.getFullPathName().toRawUTF8(), "rb");
        if (stream == nullptr)
            return false;
        HandOffReader reader(stream);
        const bool read = headerOnly ? record.readHeader(reader) : record.read(reader);
        std::fclose(stream);
        return read;
    }
}

SX_FUZZ_TARGET(hand_off_record)
{
    SxFuzz::initialiseOnce();
    const auto file = SxFuzz::writeScratchFile("input.KorvImg.dat", data, size);
    HandOffInputRecord header;
    readRecord(file, header, true);

    HandOffInputRecord record;
    if (! readRecord(file, record, false))
        return 0;
    SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(record.fields.width(), record.fields.height()));
    if (! mask->isValid())
        return 0;
    mask->clear();
    SxOwned<SxImageRgbaBytes> image(HostImageConversion::readHostRows(record.fields, record.imageRows.data(), *mask));
    if (image == nullptr)
        return 0;
    if (record.fields.hasMask == 1 && ! record.maskRows.empty())
        HostImageConversion::placeHostSelection(record.fields, record.maskRows, *mask);
    HostImageConversion::convertWithProfile(*image, record.profile, true);
    return 0;
}
