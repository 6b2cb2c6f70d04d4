#pragma once

// The program's own reader and writer of the exchange files, behind plain
// types: the program's headers and the library's cannot meet in one file
// (each side names its own image modes).

#include <cstdint>
#include <string>
#include <vector>

struct ProgramInputRecord
{
    bool read = false;        // the program's reader took the whole record
    bool fieldsInRange = false;
    bool layoutKnown = false; // the mode and planes are a combination it hands over
    std::string hostWord;
    int32_t actionLength = 0;
    int32_t width = 0, height = 0, planes = 0, imageMode = 0, rowBytes = 0, bytesPerPixel = 0;
    int32_t hasMask = 0, maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0, maskRowBytes = 0;
    std::vector<uint8_t> profile, imageRows, maskRows;
};

ProgramInputRecord readWithTheProgramsReader(const std::string& path);

// A result record and then the completion signal, as the program writes them.
bool writeWithTheProgramsWriter(const std::string& imagePath, const std::string& dataPath,
                                const std::string& applicationName, const std::string& settingsText,
                                const std::vector<uint8_t>& rows);
