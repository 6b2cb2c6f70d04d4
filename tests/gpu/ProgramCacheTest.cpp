/*
 * Checks the program cache through the filters that use it: which key a filter gets, when a cached
 * program is reused, how many variants a key keeps and what a failed build leaves behind. Programs
 * are told apart by pointer, by the process-wide compile count or by the level a filter draws. The
 * cache is a singleton shared by all tests, so each makeFilter test uses its own key and counts
 * are compared with a baseline. The last test drives GLProgram directly, without the cache.
 */
#include "GpuTestSupport.h"

#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // A fragment text that writes level / 255 into every byte.
    juce::String constantText(int level)
    {
        // All four channels get the same value, so channel order does not matter: level 10 gives
        // 10 / 255, stored as byte 10. The ".0" is needed because GLSL ES does not convert an int
        // to a float by itself.
        return "precision highp float;\n"
               "varying vec2 textureCoordinate;\n"
               "uniform sampler2D inputImageTexture;\n"
               "void main()\n"
               "{\n"
               "    gl_FragColor = vec4(" + juce::String(level) + ".0 / 255.0);\n"
               "}\n";
    }

    NodePtr<GPUImageFilter> makeFilter(const juce::String& name, const juce::String& fragmentText,
                                       bool checkSource, bool expectOk = true)
    {
        NodePtr<GPUImageFilter> filter(new GPUImageFilter());
        // The flags and the name are set before the initialisation, which takes the program from
        // the cache or builds it.
        filter->useProgramCache = true;
        filter->checkCachedSource = checkSource;
        filter->name = name;
        EXPECT_EQ(filter->initWithFragmentText(fragmentText), expectOk);
        return filter;
    }

    // The byte every pixel of a small image gets from the filter; -1 on failure.
    int levelDrawnBy(GPUImageFilter& filter)
    {
        auto image = makeDistinctBytesImage(4, 3);
        if (! runTiledFilterChain(*image, TestFilterChain(&filter, &filter, 0.0f), 2000))
            return -1;
        // One byte stands for the image, since the shaders used here draw a constant. An image
        // left undrawn would give 200, the first alpha byte, which no test expects.
        return image->getRow(0)[0];
    }
}

// Adds nothing to its base; the test needs a class whose own name can serve as the cache key.
class CacheTestSamplingFilter : public GPUImageFilter
{
};

TEST(GpuProgramCache, UnnamedFiltersOfOneClassShareTheirProgram)
{
    GpuTestSession session;
    NodePtr<CacheTestSamplingFilter> first(new CacheTestSamplingFilter());
    NodePtr<CacheTestSamplingFilter> second(new CacheTestSamplingFilter());
    NodePtr<CacheTestSamplingFilter> renamed(new CacheTestSamplingFilter());
    // A name set before the initialisation is used in place of the class name, so the same text
    // gets a program of its own.
    renamed->name = "RenamedSamplingFilter";
    for (auto* filter : { first.get(), second.get(), renamed.get() })
    {
        filter->useProgramCache = true;
        ASSERT_TRUE(filter->initWithFragmentText(passthroughFragmentShaderText));
    }

    EXPECT_EQ(first->name, "CacheTestSamplingFilter") << "keyed by the bare class name";
    EXPECT_EQ(first->filterProgram, second->filterProgram);
    EXPECT_NE(renamed->filterProgram, first->filterProgram);
    EXPECT_TRUE(ProgramCache::getInstance().contains(first->filterProgram));
}

TEST(GpuProgramCache, SourceCheckDecidesWhetherAnotherTextIsBuilt)
{
    GpuTestSession session;
    // Kept alive to the end, so that its program stays held and the pointer comparisons below
    // cannot meet a reused address.
    auto original = makeFilter("CacheCheckKey", constantText(10), false);
    ASSERT_EQ(levelDrawnBy(*original), 10);

    // The key matches and the text is not looked at, so this filter draws 10 although its text
    // says 20.
    auto unchecked = makeFilter("CacheCheckKey", constantText(20), false);
    EXPECT_EQ(unchecked->filterProgram, original->filterProgram) << "no check: the cached program comes back";
    EXPECT_EQ(levelDrawnBy(*unchecked), 10);

    // With the check the differing text counts, and a second variant is built under the same key
    // beside the first.
    auto checked = makeFilter("CacheCheckKey", constantText(20), true);
    EXPECT_NE(checked->filterProgram, original->filterProgram);
    EXPECT_EQ(levelDrawnBy(*checked), 20);

    // Without the check the program built last serves.
    auto latest = makeFilter("CacheCheckKey", constantText(30), false);
    EXPECT_EQ(latest->filterProgram, checked->filterProgram);
}

TEST(GpuProgramCache, AlternatingTextsStayCompiled)
{
    GpuTestSession session;
    {
        // The block builds both variants and lets their filters go at once, so the rounds below
        // also show that programs stay cached while no filter holds them.
        auto a = makeFilter("CacheAlternateKey", constantText(1), true);
        auto b = makeFilter("CacheAlternateKey", constantText(2), true);
    }
    // Taken after both texts were built. If a key kept only one program, each round would compile
    // twice and the count would rise by six.
    const int compiled = GLProgram::getCompiledProgramCount();
    for (int round = 0; round < 3; ++round)
    {
        auto a = makeFilter("CacheAlternateKey", constantText(1), true);
        EXPECT_EQ(levelDrawnBy(*a), 1);
        auto b = makeFilter("CacheAlternateKey", constantText(2), true);
        EXPECT_EQ(levelDrawnBy(*b), 2);
    }
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled);
}

TEST(GpuProgramCache, VariantsPerKeyAreBoundedAndHeldOnesStay)
{
    GpuTestSession session;
    const juce::String key = "CacheBoundKey";
    auto held = makeFilter(key, constantText(0), true);

    // Each returned filter is destroyed at once, so only level 0 stays held. With a limit of 4,
    // levels 0 to 5 make six programs for four places; levels 1 and 2 go, and 0, 3, 4 and 5
    // remain.
    for (int level = 1; level <= ProgramCache::maxVariantsPerKey + 1; ++level)
        makeFilter(key, constantText(level), true);

    EXPECT_EQ(ProgramCache::getInstance().getNumPrograms(key), ProgramCache::maxVariantsPerKey);
    EXPECT_TRUE(ProgramCache::getInstance().contains(held->filterProgram)) << "a held program is never dropped";

    // Levels 1 and 2 were the least recently used free ones.
    int compiled = GLProgram::getCompiledProgramCount();
    // Asked for before level 1, because a hit drops nothing, while building level 1 again has to
    // push out another variant.
    auto newest = makeFilter(key, constantText(ProgramCache::maxVariantsPerKey + 1), true);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled);
    auto dropped = makeFilter(key, constantText(1), true);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled + 1);
    EXPECT_EQ(levelDrawnBy(*dropped), 1);
}

TEST(GpuProgramCache, ProgramThatFailsIsNotCachedAndDrawsNothing)
{
    GpuTestSession session;
    const juce::String key = "CacheFailKey";
    // The second text gets past the compiler because a varying is matched with the vertex shader
    // only at link time. Both stages of a build are covered this way.
    const juce::String badTexts[] = {
        "precision highp float;\nvoid main() { gl_FragColor = undefinedName; }\n",    // does not compile
        "precision highp float;\nvarying vec3 notWritten;\nvoid main() { gl_FragColor = vec4(notWritten, 1.0); }\n", // does not link
    };

    for (const auto& text : badTexts)
    {
        // Counted anew for each text, so a program left behind by either failure would show.
        const int programs = ProgramCache::getInstance().getNumPrograms(key);
        auto bad = makeFilter(key, text, true, false);
        EXPECT_EQ(bad->filterProgram, nullptr);
        EXPECT_EQ(ProgramCache::getInstance().getNumPrograms(key), programs);

        auto image = makeDistinctBytesImage(5, 4);
        auto original = copyOf(*image);
        EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(bad.get(), bad.get(), 0.0f), 2000));
        EXPECT_TRUE(sameBytes(*image, *original));
    }

    // A failure must not block its key: a valid text under the same name still builds and draws.
    auto good = makeFilter(key, constantText(77), true);
    EXPECT_EQ(levelDrawnBy(*good), 77);
}

TEST(GpuProgramCache, AttributesBindOnceAndUnknownNamesHaveNoIndex)
{
    GpuTestSession session;
    // The program is built directly rather than through a filter, so the context has to be made
    // current by hand first.
    ASSERT_TRUE(makeSharedGLContextCurrent());
    GLProgram program(defaultVertexShaderText, passthroughFragmentShaderText);
    program.addAttribute("position");
    program.addAttribute("inputTextureCoordinate");
    // A repeated name must not take a second index, or the names added after it would move on by
    // one.
    program.addAttribute("position");

    EXPECT_EQ(program.attributes.size(), 2);
    EXPECT_EQ(program.attributeIndex("position"), 0);
    EXPECT_EQ(program.attributeIndex("inputTextureCoordinate"), 1);
    EXPECT_EQ(program.attributeIndex("neverAdded"), -1);

    // Names have to be added before this call, since GL applies attribute bindings only when a
    // program is linked.
    ASSERT_TRUE(program.link());
    EXPECT_TRUE(program.initialized);
    EXPECT_EQ(program.vertexShader, 0u);
    EXPECT_EQ(program.fragmentShader, 0u);
    // Asks GL itself, so the indices kept by the class are shown to be the locations the linked
    // program really uses.
    EXPECT_EQ(glGetAttribLocation(program.program, "position"), 0);
    EXPECT_EQ(glGetAttribLocation(program.program, "inputTextureCoordinate"), 1);
    EXPECT_EQ(program.uniformIndex("noSuchUniform"), -1);
}
