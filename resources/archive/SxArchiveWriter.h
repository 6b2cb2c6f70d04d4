#pragma once

// Writes resource archives: a 32-bit offset of the index, the item bytes, then
// the index (its 32-bit length and a count-prefixed list of NUL-terminated key
// and value pairs). Item groups are described in plist XML; option groups keep
// their text. Standard library only, so that the build-time builder and the
// tests share it without linking the program.

#include "core/SxResourceArchiveMask.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct SxArchiveItemSource
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct SxArchiveGroupSource
{
    std::string name;
    std::vector<SxArchiveItemSource> items;
    // Used instead of items when set: the group's value is this text.
    bool isOptionGroup = false;
    std::string optionText;
};

class SxArchiveWriter
{
public:
    static std::string escapeXml(const std::string& text)
    {
        std::string out;
        for (char c : text)
        {
            switch (c)
            {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                default: out += c; break;
            }
        }
        return out;
    }

    static void appendInt(std::vector<uint8_t>& out, int32_t value)
    {
        const auto u = (uint32_t) value;
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back((uint8_t) (u >> shift));
    }

    static void appendText(std::vector<uint8_t>& out, const std::string& text)
    {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }

    // The whole archive in memory; version 0 stores the bytes as they are.
    static std::vector<uint8_t> build(const std::vector<SxArchiveGroupSource>& groups,
                                      int version = sxResourceArchiveVersion)
    {
        std::vector<uint8_t> file(4, 0);
        std::vector<std::pair<std::string, std::string>> pairs;
        pairs.emplace_back("binaryFileVersion", std::to_string(version));

        for (const auto& group : groups)
        {
            if (group.isOptionGroup)
            {
                pairs.emplace_back(group.name, group.optionText);
                continue;
            }

            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict>";
            auto addPair = [&xml](const std::string& key, const std::string& value) {
                xml += "<key>" + escapeXml(key) + "</key><string>" + escapeXml(value) + "</string>";
            };
            addPair("Count", std::to_string(group.items.size()));

            for (size_t i = 0; i < group.items.size(); ++i)
            {
                const auto& item = group.items[i];
                const auto index = std::to_string(i);
                addPair("Name" + index, item.name);
                addPair("Location" + index, std::to_string(file.size()));
                addPair("Size" + index, std::to_string(item.bytes.size()));

                for (uint8_t b : item.bytes)
                    file.push_back(version > 0 ? (uint8_t) (b ^ sxResourceArchiveMask) : b);
            }
            xml += "</dict></plist>";
            pairs.emplace_back(group.name, xml);
        }

        std::vector<uint8_t> index;
        appendInt(index, (int32_t) pairs.size());
        for (const auto& pair : pairs)
        {
            appendText(index, pair.first);
            appendText(index, pair.second);
        }

        const auto indexOffset = (uint32_t) file.size();
        for (int b = 0; b < 4; ++b)
            file[(size_t) b] = (uint8_t) (indexOffset >> (8 * b));
        appendInt(file, (int32_t) index.size());
        file.insert(file.end(), index.begin(), index.end());
        return file;
    }

    static bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize) bytes.size());
        out.close();
        return ! out.fail();
    }
};
