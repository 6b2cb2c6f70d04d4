/*
 * Turns scrambled shader texts back into source: descrambleShaderText decodes the base64 into
 * bytes, then XORs them with the repeating key.
 */
#include "gpu/ShaderTexts.h"

const char* const shaderTextKey = "Tq7#Kv2!mZ";

namespace
{
    const std::string base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    int base64Value(char c)
    {
        const auto position = base64Alphabet.find(c);
        return c != '\0' && position != std::string::npos ? (int) position : -1;
    }
}

std::string base64Decode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);

    int group[4] = {};
    int count = 0;
    for (char c : text)
    {
        const int value = base64Value(c);
        if (value < 0)
            break;
        group[count++] = value;
        if (count == 4)
        {
            // Four 6-bit values make three bytes: "TWFu" gives 19, 22, 5, 46, which pack into 77,
            // 97, 110, or "Man".
            bytes.push_back((char) ((group[0] << 2) | (group[1] >> 4)));
            bytes.push_back((char) (((group[1] & 15) << 4) | (group[2] >> 2)));
            bytes.push_back((char) (((group[2] & 3) << 6) | group[3]));
            count = 0;
        }
    }

    // With three characters left over, both checks add a byte. A single one holds just 6 bits, too
    // few for a byte, and is dropped.
    if (count >= 2)
        bytes.push_back((char) ((group[0] << 2) | (group[1] >> 4)));
    if (count == 3)
        bytes.push_back((char) (((group[1] & 15) << 4) | (group[2] >> 2)));
    return bytes;
}

juce::String descrambleShaderText(const juce::String& key, const juce::String& text)
{
    const std::string decoded = base64Decode(text.toStdString());
    const std::string keyText = key.toStdString();
    // An empty key returns the decoded text as it is; the modulo below would otherwise divide by
    // zero.
    if (keyText.empty())
        return juce::String::fromUTF8(decoded.data(), (int) decoded.size());

    std::string source(decoded.size(), '\0');
    for (size_t i = 0; i < decoded.size(); ++i)
        source[i] = (char) (decoded[i] ^ keyText[i % keyText.size()]);
    return juce::String::fromUTF8(source.data(), (int) source.size());
}
