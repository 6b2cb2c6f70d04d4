/*
 * Checks the shader source constants and the text tools around them. The first four tests work on
 * strings alone: base64 decoding, descrambling, and the removal of precision words with the naming
 * rule it imposes. The last two hold a GpuTestSession, link every constant into a program and run
 * the colour helpers on real pixels. allTexts is the table the string tests walk, so a new
 * constant has to be added there and to the pairs that are linked.
 */
#include "GpuTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    // Built from numbers because a zero byte would end a string literal early: three zero bytes
    // written as a literal would give an empty string.
    std::string byteString(std::initializer_list<int> values)
    {
        std::string bytes;
        for (int v : values)
            bytes.push_back((char) v);
        return bytes;
    }

    // Written apart from the decoder: base64 of the key-XORed text.
    std::string scrambleForTest(const std::string& source, const std::string& key)
    {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string mixed(source);
        // XOR with the same key undoes itself, so the decoder only has to repeat this step. The
        // key is used cyclically and must not be empty, as the index is taken modulo its length.
        for (size_t i = 0; i < mixed.size(); ++i)
            mixed[i] = (char) (mixed[i] ^ key[i % key.size()]);

        std::string text;
        for (size_t i = 0; i < mixed.size(); i += 3)
        {
            // The last group may hold one or two bytes; the missing ones count as zero below, so
            // the group is 24 bits wide in each case.
            const size_t count = std::min<size_t>(3, mixed.size() - i);
            uint32_t group = 0;
            for (size_t k = 0; k < 3; ++k)
                group = (group << 8) | (k < count ? (uint8_t) mixed[i + k] : 0u);
            // A group of n bytes needs n + 1 characters. The single byte "M" is 0x4D, the group is
            // 0x4D0000, its top two sixes of bits are 19 and 16, and the result is "TQ" with two
            // "=" after it.
            for (size_t k = 0; k < count + 1; ++k)
                text.push_back(alphabet[(group >> (18 - 6 * k)) & 63]);
            text.append(3 - count, '=');
        }
        return text;
    }

    struct NamedText
    {
        const char* name;
        // Held by address because the table is filled during static initialisation, when a string
        // defined in another source file may not be constructed yet. Its address is valid by then,
        // its content might not be.
        const juce::String* text;
    };

    const NamedText allTexts[] = {
        { "swizzleHelpersText", &swizzleHelpersText },
        { "alphaHelpersText", &alphaHelpersText },
        { "colourSpaceHelpersText", &colourSpaceHelpersText },
        { "defaultVertexShaderText", &defaultVertexShaderText },
        { "twoInputVertexShaderText", &twoInputVertexShaderText },
        { "passthroughFragmentShaderText", &passthroughFragmentShaderText },
        { "nearbyTexelVertexShaderText", &nearbyTexelVertexShaderText },
        { "convolution3x3FragmentShaderText", &convolution3x3FragmentShaderText },
    };

    // Splits a source into its names. A digit only continues a word, so "vec4(0.0)" yields "vec4"
    // and no number. The blank added to the text ends a word that stands at the very end.
    std::vector<std::string> identifiersIn(const std::string& text)
    {
        std::vector<std::string> words;
        std::string current;
        for (char c : text + " ")
        {
            // The cast matters because isalpha is undefined for negative values, which a plain
            // char above 127 can be.
            const bool letter = std::isalpha((unsigned char) c) || c == '_';
            if (letter || (! current.empty() && std::isdigit((unsigned char) c)))
                current.push_back(c);
            else if (! current.empty())
                words.push_back(std::move(current)), current.clear();
        }
        return words;
    }

    // The helper texts define functions only, and a fragment shader does not link without a main.
    const char* const trivialMain = "void main() { gl_FragColor = vec4(0.0); }\n";
}

TEST(GpuShaderTexts, Base64DecodesGroupsAndStopsAtTheFirstForeignCharacter)
{
    struct Case { const char* text; std::string bytes; };
    // "TWE" carries 18 bits: 0x4D, 0x61 and two spare bits that are dropped, hence "Ma". A lone
    // "T" carries six bits, too few for a byte.
    const Case cases[] = {
        { "TWFu", "Man" },
        { "TWFuTWE", "ManMa" },        // last group of three: two bytes
        { "TWFuTWE=", "ManMa" },       // the same with padding
        { "TWFuTQ==", "ManM" },        // last group of two: one byte
        { "TWFuT", "Man" },            // one leftover character: nothing
        { "TWFu=TWFu", "Man" },        // stops at "="
        { "TWFu\nTWFu", "Man" },       // stops at a line break
        { "TWFu*TWFu", "Man" },        // stops at any other character
        { "", "" },
        { "////", byteString({ 0xff, 0xff, 0xff }) },
        { "AAAA", byteString({ 0, 0, 0 }) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Decode(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(GpuShaderTexts, DescramblingGivesBackEverySource)
{
    // Checked by itself because the round trip below uses one key on both sides and would pass
    // with a key of any length but zero.
    EXPECT_EQ(std::string(shaderTextKey).size(), 10u);

    for (const auto& named : allTexts)
    {
        const std::string source = named.text->toStdString();
        const juce::String scrambled(scrambleForTest(source, shaderTextKey));
        EXPECT_EQ(descrambleShaderText(shaderTextKey, scrambled), *named.text) << named.name;
    }

    // Twelve bytes encode to sixteen characters without padding, so it is the line break that ends
    // the decoding here, not a "=".
    const juce::String scrambled(scrambleForTest("gl_FragColor", shaderTextKey));
    EXPECT_EQ(descrambleShaderText(shaderTextKey, scrambled + "\n!!garbage"), "gl_FragColor")
        << "only the valid prefix counts";
    EXPECT_TRUE(descrambleShaderText(shaderTextKey, "*").isEmpty());
}

// Keeps the constants fit for removePrecisionWords, which also cuts inside names, as the next test
// shows. A name ending in such a word and followed by a blank would be joined to what comes after
// it.
TEST(GpuShaderTexts, NoIdentifierContainsAPrecisionWord)
{
    for (const auto& named : allTexts)
    {
        for (const std::string& identifier : identifiersIn(named.text->toStdString()))
        {
            if (identifier == "highp" || identifier == "mediump" || identifier == "lowp")
                continue;
            for (const char* precision : { "highp", "mediump", "lowp" })
                EXPECT_EQ(identifier.find(precision), std::string::npos) << named.name << ": " << identifier;
        }
    }
}

TEST(GpuShaderTexts, RemovingPrecisionWordsReachesInsideIdentifiers)
{
    // A whole precision statement goes but its line break stays, so the lines after it keep their
    // numbers.
    EXPECT_EQ(GLProgram::removePrecisionWords("precision highp float;\nprecision highp int;\nuniform mediump mat3 m;"),
              "\n\nuniform mat3 m;");
    // The second declaration shows the harm: "xmediump b" loses "mediump" and the blank, and two
    // words become the one name "xb".
    EXPECT_EQ(GLProgram::removePrecisionWords("lowp vec4 a; float xmediump b;"), "vec4 a; float xb;");
    EXPECT_EQ(GLProgram::removePrecisionWords("highp"), "highp") << "only the word with its blank goes";
}

TEST(GpuShaderTexts, EveryConstantCompilesAndLinks)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());

    struct Pair { const char* name; juce::String vertex; juce::String fragment; };
    // Copies are fine here, unlike in allTexts, because a test body runs after static
    // initialisation. The helpers share one program, so a name defined in two of them would also
    // fail.
    const Pair pairs[] = {
        { "default + passthrough", defaultVertexShaderText, passthroughFragmentShaderText },
        { "two-input vertex", twoInputVertexShaderText, passthroughFragmentShaderText },
        { "3 x 3 convolution", nearbyTexelVertexShaderText, convolution3x3FragmentShaderText },
        { "helpers", defaultVertexShaderText,
          swizzleHelpersText + alphaHelpersText + colourSpaceHelpersText + trivialMain },
    };
    for (const auto& pair : pairs)
    {
        // Lives for one round only, so each program is destroyed while the session still holds the
        // lock.
        GLProgram program(pair.vertex, pair.fragment);
        program.addAttribute("position");
        program.addAttribute("inputTextureCoordinate");
        EXPECT_TRUE(program.link()) << pair.name << "\n" << program.programLog();
    }
}

// The helpers convert both ways: hue, saturation and value or lightness of
// known colours, and a round trip over a colour ramp.
TEST(GpuShaderTexts, ColourSpaceHelpersConvertBothWays)
{
    GpuTestSession session;
    // One program serves four modes: 0 and 1 convert to HSV or HSL and back, 2 and 3 stop half-way
    // and show the converted values as a colour. swizzleIn and swizzleOut translate between the
    // raster's A, R, G, B bytes and the order the helpers work in.
    const juce::String roundTrip = swizzleHelpersText + colourSpaceHelpersText
                                   + "varying vec2 textureCoordinate;\n"
                                     "uniform sampler2D inputImageTexture;\n"
                                     "uniform int mode;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    vec4 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
                                     "    vec3 result = mode == 0 ? hsv2rgb(rgb2hsv(c.rgb))\n"
                                     "                : mode == 1 ? hsl2rgb(rgb2hsl(c.rgb))\n"
                                     "                : mode == 2 ? rgb2hsv(c.rgb) : rgb2hsl(c.rgb);\n"
                                     "    gl_FragColor = swizzleOut(vec4(result, c.a));\n"
                                     "}\n";
    NodePtr<GPUImageFilter> filter(new GPUImageFilter());
    ASSERT_TRUE(filter->initWithFragmentText(roundTrip));

    // Noise gives 1024 pixels with colours from the whole range, and random alpha that has to come
    // through unchanged.
    auto ramp = makeNoiseImage(64, 16, 3);
    for (int mode = 0; mode < 2; ++mode)
    {
        // The chain draws into the image it is given, so each mode starts from a fresh copy.
        auto image = copyOf(*ramp);
        filter->setInteger(mode, "mode");
        ASSERT_TRUE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), 2000));
        EXPECT_LE(maxByteDifference(*image, *ramp), 1) << "mode " << mode;
    }

    // A, R, G, B in; the hue, saturation and value or lightness come back as R, G, B.
    struct Known { uint32_t argb; int mode; int hue, saturation, third; };
    // Hue is a fraction of a turn scaled to 255: green at 120 degrees gives 85, blue at 240 gives
    // 170. Lightness one half is 127.5, which may round either way, so the comparison allows a
    // difference of 1.
    const Known known[] = {
        { 0xffff0000u, 2, 0, 255, 255 },   // red: hue 0, full saturation and value
        { 0xff00ff00u, 2, 85, 255, 255 },  // green: a third of a turn
        { 0xff0000ffu, 2, 170, 255, 255 }, // blue: two thirds
        { 0xff808080u, 2, 0, 0, 128 },     // grey: no saturation
        { 0xffff0000u, 3, 0, 255, 128 },   // red: lightness one half
        { 0xffffffffu, 3, 0, 0, 255 },     // white
    };
    for (const auto& k : known)
    {
        SxImageRgbaBytes pixel(1, 1);
        // The result is written back into the same raster, so this pointer serves both to fill the
        // pixel and to read the answer.
        uint8_t* p = pixel.getPixels();
        p[0] = (uint8_t) (k.argb >> 24);
        p[1] = (uint8_t) (k.argb >> 16);
        p[2] = (uint8_t) (k.argb >> 8);
        p[3] = (uint8_t) k.argb;
        filter->setInteger(k.mode, "mode");
        ASSERT_TRUE(runTiledFilterChain(pixel, TestFilterChain(filter.get(), filter.get(), 0.0f), 2000));
        EXPECT_NEAR(p[1], k.hue, 1) << std::hex << k.argb;
        EXPECT_NEAR(p[2], k.saturation, 1) << std::hex << k.argb;
        EXPECT_NEAR(p[3], k.third, 1) << std::hex << k.argb;
    }
}
