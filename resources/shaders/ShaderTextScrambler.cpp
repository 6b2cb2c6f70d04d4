// Build-time tool: writes the generated source of one scrambled shader text.
//
//   sx_shader_scrambler <key source> <output> <header> <constant> <glsl files...>
//
// The GLSL files are joined in the order given, each byte XORed with the
// program's shader-text key (the one `shaderTextKey = "..."` line of the key
// source) at its position modulo the key's length, and base64-encoded. The
// output defines `const juce::String <constant>` and includes <header>; it is
// rewritten only when its text changes, so its object is not rebuilt for nothing.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t piecesLength = 76; // no line break may fall inside the text: the decoder stops there

bool readFile(const std::string& path, std::string& contents)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    contents.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

// The key between the quotes of the single line that defines shaderTextKey;
// empty when there is no single such line or its text is not plain.
std::string readKey(const std::string& keySource)
{
    std::ifstream stream(keySource);
    std::string line, keyLine;
    int keyLines = 0;
    while (std::getline(stream, line))
    {
        const auto name = line.find("shaderTextKey");
        if (name == std::string::npos)
            continue;
        auto at = name + std::string("shaderTextKey").size();
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size() || line[at] != '=')
            continue;
        ++at;
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at < line.size() && line[at] == '"')
        {
            keyLine = line;
            ++keyLines;
        }
    }
    if (keyLines != 1)
        return {};
    const auto open = keyLine.find('"');
    const auto close = keyLine.find_first_of("\"\\", open + 1);
    if (close == std::string::npos || keyLine[close] != '"')
        return {};
    return keyLine.substr(open + 1, close - open - 1);
}

std::string scramble(const std::string& bytes, const std::string& key)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto byteAt = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]) ^ static_cast<unsigned char>(key[i % key.size()]));
    };
    std::string encoded;
    for (std::size_t index = 0; index < bytes.size(); index += 3)
    {
        const auto remaining = bytes.size() - index;
        const unsigned b0 = byteAt(index);
        const unsigned b1 = remaining > 1 ? byteAt(index + 1) : 0;
        const unsigned b2 = remaining > 2 ? byteAt(index + 2) : 0;
        encoded += alphabet[b0 >> 2];
        encoded += alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        encoded += remaining > 1 ? alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        encoded += remaining > 2 ? alphabet[b2 & 63] : '=';
    }
    return encoded;
}

std::string generatedSource(const std::string& header, const std::string& constant, const std::string& encoded)
{
    std::ostringstream text;
    text << "// Generated at build time from the readable shader sources; do not edit.\n"
         << "#include \"" << header << "\"\n\n"
         << "const juce::String " << constant << " {\n";
    for (std::size_t at = 0; at < encoded.size(); at += piecesLength)
        text << "    \"" << encoded.substr(at, piecesLength) << "\"\n";
    text << "};\n";
    return text.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::cerr << "usage: sx_shader_scrambler <key source> <output> <header> <constant> <glsl files...>\n";
        return 2;
    }
    const std::string keySource = argv[1], output = argv[2], header = argv[3], constant = argv[4];
    const auto key = readKey(keySource);
    if (key.empty())
    {
        std::cerr << "No single plain shaderTextKey definition in " << keySource << "\n";
        return 1;
    }
    std::string joined;
    for (int i = 5; i < argc; ++i)
    {
        std::string contents;
        if (!readFile(argv[i], contents))
        {
            std::cerr << "Cannot read " << argv[i] << "\n";
            return 1;
        }
        joined += contents;
    }
    const auto text = generatedSource(header, constant, scramble(joined, key));
    std::string existing;
    if (readFile(output, existing) && existing == text)
        return 0;
    const auto temporary = output + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << text;
        if (!stream.flush())
        {
            std::cerr << "Cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0)
    {
        std::cerr << "Cannot write " << output << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
