// Build-time tool: writes the resource archive from a manifest.
//
//   sx_archive_builder <manifest> <source folder> <output file> [<generated folder>]
//
// Manifest lines (fields separated by '|', blanks around them trimmed; '#'
// starts a comment line):
//   item   | <group> | <item name> | <file, relative to the source folder, or
//                                     else to the generated folder>
//   option | <group> | <option text>
// Groups keep the order in which they first appear.

#include "resources/archive/SxArchiveWriter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace
{
std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, '|'))
        fields.push_back(trim(field));
    return fields;
}

SxArchiveGroupSource& groupNamed(std::vector<SxArchiveGroupSource>& groups, const std::string& name, bool option)
{
    for (auto& group : groups)
        if (group.name == name && group.isOptionGroup == option)
            return group;
    groups.push_back({});
    groups.back().name = name;
    groups.back().isOptionGroup = option;
    return groups.back();
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (! in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ! in.bad();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        std::cerr << "usage: sx_archive_builder <manifest> <source folder> <output file> [<generated folder>]\n";
        return 2;
    }

    std::ifstream manifest(argv[1]);
    if (! manifest)
    {
        std::cerr << "cannot read manifest " << argv[1] << "\n";
        return 1;
    }

    const std::string sourceFolder = argv[2];
    // Items drawn by the build (the canvas texture) come from here when the
    // source folder has no such file.
    const std::string generatedFolder = argc == 5 ? argv[4] : "";
    std::vector<SxArchiveGroupSource> groups;
    std::string line;
    int lineNumber = 0;

    while (std::getline(manifest, line))
    {
        ++lineNumber;
        const auto text = trim(line);
        if (text.empty() || text[0] == '#')
            continue;

        const auto fields = splitFields(text);
        if (fields.size() == 4 && fields[0] == "item")
        {
            SxArchiveItemSource item;
            item.name = fields[2];
            const auto path = sourceFolder + "/" + fields[3];
            const auto generatedPath = generatedFolder.empty() ? path : generatedFolder + "/" + fields[3];
            if (! readFileBytes(path, item.bytes) && ! readFileBytes(generatedPath, item.bytes))
            {
                std::cerr << argv[1] << ":" << lineNumber << ": cannot read " << path << "\n";
                return 1;
            }
            groupNamed(groups, fields[1], false).items.push_back(std::move(item));
        }
        else if (fields.size() == 3 && fields[0] == "option")
        {
            groupNamed(groups, fields[1], true).optionText = fields[2];
        }
        else
        {
            std::cerr << argv[1] << ":" << lineNumber << ": not an item or option line\n";
            return 1;
        }
    }

    const std::string output = argv[3];
    const std::string temporary = output + ".part";
    if (! SxArchiveWriter::writeFile(temporary, SxArchiveWriter::build(groups))
        || std::rename(temporary.c_str(), output.c_str()) != 0)
    {
        std::cerr << "cannot write " << output << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
