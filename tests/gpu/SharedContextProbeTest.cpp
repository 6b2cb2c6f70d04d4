#include "gpu/SharedContextProbe.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

// The probe child's answer as the parent reads it back: every whole answer,
// and nothing else, is taken.
TEST(SharedContextProbe, AnswersAreReadBackAndAnythingElseRefused)
{
    SharedContextFacts made;
    made.contextMade = true;
    made.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    made.maxTextureSize = 16384;
    SharedContextFacts none;
    for (const SharedContextFacts& facts : { made, none })
    {
        SharedContextFacts read;
        ASSERT_TRUE(parseSharedContextFacts(describeSharedContextFacts(facts), read));
        EXPECT_EQ(read.contextMade, facts.contextMade);
        EXPECT_EQ(read.renderer, facts.renderer);
        EXPECT_EQ(read.maxTextureSize, facts.maxTextureSize);
    }

    // A renderer string with a line break in it cannot end the answer early.
    SharedContextFacts broken = made;
    broken.renderer = "two\nlines";
    SharedContextFacts read;
    ASSERT_TRUE(parseSharedContextFacts(describeSharedContextFacts(broken), read));
    EXPECT_EQ(read.renderer, "twolines");

    for (const char* text : { "", "context", "context\n16384\n", "context\n16384\nllvmpipe",
                              "context\n16384\nllvmpipe\nmore\n", "maybe\n16384\nllvmpipe\n",
                              "context\n\nllvmpipe\n", "context\n-1\nllvmpipe\n", "context\n9999999999\nx\n",
                              "context\n16e3\nllvmpipe\n" })
    {
        SharedContextFacts untouched;
        untouched.renderer = "kept";
        EXPECT_FALSE(parseSharedContextFacts(juce::String(text), untouched)) << text;
        EXPECT_EQ(untouched.renderer, "kept") << text;
    }
}

// The child's answer comes from another process: a renderer string that is
// not well-formed UTF-8 is read with each stray byte as U+FFFD, whether the
// answer arrives as bytes or as text already made of them.
TEST(SharedContextProbe, MalformedRenderersAreReadWithReplacementCharacters)
{
    const std::string answers[] = { "context\n16384\nllvmpipe\xe2\n", "context\n4096\n\xf0\x9f\x98\n",
                                    "context\n8192\nMesa \xc3\n" };
    const char* const renderers[] = { "llvmpipe\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
                                      "Mesa \xef\xbf\xbd" };
    for (size_t i = 0; i < std::size(answers); ++i)
    {
        // Exactly the answer's bytes, with nothing after them to stop a walk.
        const std::vector<char> bytes(answers[i].begin(), answers[i].end());
        SharedContextFacts fromBytes;
        ASSERT_TRUE(parseSharedContextFacts(bytes.data(), bytes.size(), fromBytes)) << i;
        EXPECT_EQ(fromBytes.renderer, juce::String::fromUTF8(renderers[i])) << i;

        SharedContextFacts fromText;
        ASSERT_TRUE(parseSharedContextFacts(juce::String::fromUTF8(answers[i].c_str()), fromText)) << i;
        EXPECT_EQ(fromText.renderer, fromBytes.renderer) << i;
        EXPECT_EQ(fromText.maxTextureSize, fromBytes.maxTextureSize) << i;
    }
}

// A process that started no probe (this test program) makes its context
// itself.
TEST(SharedContextProbe, WithoutAProbeThereAreNoFacts)
{
    SharedContextFacts facts;
    EXPECT_FALSE(sharedContextFacts(facts));
}
