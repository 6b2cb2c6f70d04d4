#include "gpu/SharedContextProbe.h"

#include <gtest/gtest.h>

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

// A process that started no probe (this test program) makes its context
// itself.
TEST(SharedContextProbe, WithoutAProbeThereAreNoFacts)
{
    SharedContextFacts facts;
    EXPECT_FALSE(sharedContextFacts(facts));
}
