/*
 * Holds the table of GPU operations against the library itself and then runs each row in several
 * ways. The symbols that nm lists tell which operations exist, so an operation added without a row
 * fails the first test. The other tests call every row on fresh sample rasters: with settings its
 * check refuses, with settings it takes, and in a process without EGL. Failed calls are judged by
 * comparing byte copies of the rasters taken before and after.
 */
#include "OpsTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/ops/GenerateRoughenImageThread.h"
#include "gpu/ops/GpuOperationTable.h"
#include "gpu/ops/GuidedSmoothingOps.h"
#include "gpu/ops/MaskTilePaste.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
    // What a sample call may change, to compare before and after.
    struct SampleOutputs
    {
        // Copies the bytes, so the snapshot stays as it was when the operation writes to the
        // sample. Of the region masks it keeps only whether any of the three exists, not what they
        // hold.
        explicit SampleOutputs(const GpuOperationSample& sample)
            : imageWidth(sample.image->width),
              imageHeight(sample.image->height),
              imageBytes(sample.image->pixels, sample.image->pixels + (size_t) imageWidth * imageHeight * 4),
              maskWidth(sample.mask->width),
              maskHeight(sample.mask->height),
              maskBytes(sample.mask->pixels, sample.mask->pixels + (size_t) maskWidth * maskHeight),
              regionMasksMade(sample.regionMasks[0] != nullptr || sample.regionMasks[1] != nullptr
                              || sample.regionMasks[2] != nullptr)
        {
        }

        bool operator==(const SampleOutputs& other) const
        {
            return imageWidth == other.imageWidth && imageHeight == other.imageHeight && imageBytes == other.imageBytes
                   && maskWidth == other.maskWidth && maskHeight == other.maskHeight && maskBytes == other.maskBytes
                   && regionMasksMade == other.regionMasksMade;
        }

        // The sizes must stay declared before the byte vectors. Members are initialised in
        // declaration order, and the vectors' initialisers use the sizes.
        int imageWidth, imageHeight;
        std::vector<uint8_t> imageBytes;
        int maskWidth, maskHeight;
        std::vector<uint8_t> maskBytes;
        bool regionMasksMade;
    };

    // The index tells overloads apart, since they share a name.
    juce::String traceOf(const GpuOperationRow& row, size_t index)
    {
        return juce::String(row.name) + " (row " + juce::String((int) index) + ")";
    }

    // The row's call on the sample fails and leaves every raster as it was.
    void expectFailureLeavingRasters(const GpuOperationRow& row, GpuOperationSample& sample, GpuSampleSettings settings)
    {
        const SampleOutputs before(sample);
        EXPECT_FALSE(row.call(sample, settings));
        EXPECT_TRUE(SampleOutputs(sample) == before);
    }

    // The name of a function the archive defines, without its parameters
    // and without the raster class's qualifier; empty for anything else.
    std::string exportedFunctionName(const juce::String& nmLine)
    {
        // In nm's output " T " marks a global function in the code section. A line ending in "T
        // applyEdgeFlowGpu(SxImageRgbaBytes&, ...)" yields "applyEdgeFlowGpu".
        const juce::String symbol = nmLine.fromFirstOccurrenceOf(" T ", false, false);
        if (symbol.isEmpty() || ! symbol.containsChar('('))
            return {};
        juce::String name = symbol.upToFirstOccurrenceOf("(", false, false);
        if (name.startsWith("SxImageAlphaByte::"))
            name = name.fromFirstOccurrenceOf("::", false, false);
        // What still holds a colon, space or bracket is a member of another class, something in a
        // namespace or a template, so it is dropped.
        if (name.containsAnyOf(": <>{}"))
            return {};
        return name.toStdString();
    }

    // Overloads appear once each, so a name can occur several times, and the table test counts on
    // that. If nm does not start, the list is empty.
    std::vector<std::string> functionsDefinedIn(const juce::String& archive)
    {
        juce::ChildProcess nm;
        std::vector<std::string> names;
        if (! nm.start(juce::StringArray { "nm", "-C", "--defined-only", archive }))
            return names;
        juce::StringArray lines;
        lines.addLines(nm.readAllProcessOutput());
        for (const auto& line : lines)
        {
            const std::string name = exportedFunctionName(line);
            if (! name.empty())
                names.push_back(name);
        }
        return names;
    }

    bool endsWithGpu(const std::string& name)
    {
        // The size is tested first because compare throws when its start lies beyond the string. A
        // bare "Gpu" does not count.
        return name.size() > 3 && name.compare(name.size() - 3, 3, "Gpu") == 0;
    }
}

TEST(GpuOperationTable, HasARowForEveryOperationTheLibraryExports)
{
    const std::vector<std::string> exported = functionsDefinedIn(SX_GPU_LIBRARY);
    ASSERT_FALSE(exported.empty()) << "nm read no functions from " << SX_GPU_LIBRARY;
    const std::set<std::string> exportedNames(exported.begin(), exported.end());

    std::map<std::string, int> exportedOperations, rows;
    for (const auto& name : exported)
        if (endsWithGpu(name))
            ++exportedOperations[name];
    for (const auto& row : gpuOperationTable())
    {
        // Rows may also name functions without the Gpu ending. For those only their presence in
        // the library is checked, not their number.
        EXPECT_EQ(exportedNames.count(row.name), 1u) << row.name << " is in the table but not in the library";
        if (endsWithGpu(row.name))
            ++rows[row.name];
    }
    // An overload or a mask form is a row of its own.
    for (const auto& [name, count] : exportedOperations)
        EXPECT_EQ(rows[name], count) << name << ": " << count << " exported, " << rows[name] << " in the table";
    // The loop above has added every exported name to rows, with 0 where a row was lacking. The
    // sizes can therefore differ only if the table has a Gpu name the library does not export.
    EXPECT_EQ(rows.size(), exportedOperations.size());
}

TEST(GpuOperationTable, RefusedSettingsFailWithEveryRasterAsItWas)
{
    GpuTestSession session;
    const auto& table = gpuOperationTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        if (row.refusal == nullptr)
            continue;
        SCOPED_TRACE(traceOf(row, i));
        GpuOperationSample sample;
        // The check answers with an empty string for settings it accepts and with a message for
        // those it refuses. That message is looked for in the log below, which ties the failure to
        // this check and not to some later GL error.
        EXPECT_EQ(row.refusal(sample, GpuSampleSettings::taken), juce::String());
        const juce::String refusal = row.refusal(sample, GpuSampleSettings::refused);
        EXPECT_TRUE(refusal.contains("refused")) << refusal;

        // The operation answers with its check's refusal, before any work.
        CapturingLogger log;
        expectFailureLeavingRasters(row, sample, GpuSampleSettings::refused);
        EXPECT_TRUE(log.lines.joinIntoString("\n").contains(refusal)) << log.lines.joinIntoString("\n");
    }
}

TEST(GpuOperationTable, TakenSettingsRunAndCompileNoShaderTwice)
{
    GpuTestSession session;
    const auto& table = gpuOperationTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE(traceOf(row, i));
        // Two samples, because the first call changes its rasters and the second must start from
        // the same input.
        GpuOperationSample first, second;
        const bool firstRan = row.call(first, GpuSampleSettings::taken);
        EXPECT_TRUE(firstRan) << "the taken settings failed";
        // After a failed first call its shaders may not all be compiled, so the count would say
        // nothing about the second call.
        if (! firstRan)
            continue;
        const int compiled = GLProgram::getCompiledProgramCount();
        EXPECT_TRUE(row.call(second, GpuSampleSettings::taken));
        EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled) << "the same call again compiled a shader";
    }
}

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
class GpuNoEglOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running at all.
        if (gpuTestMode() != "noegl")
            GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    }
};

TEST_F(GpuNoEglOperations, EveryOperationFailsAndLeavesItsRasters)
{
    GpuTestSession session;
    const auto& table = gpuOperationTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE(traceOf(table[i], i));
        GpuOperationSample sample;
        // Uses the settings that succeed with a GPU, so the failure comes from the lack of a
        // context and not from a refusal.
        expectFailureLeavingRasters(table[i], sample, GpuSampleSettings::taken);
    }
    EXPECT_FALSE(primeSharedGLContext());
    EXPECT_FALSE(isMaxTextureSizeAtLeast(1));
    // Each failed attempt must have given back its use of the context.
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->useCount, 0);

    // The CPU fill needs no GPU.
    SxImageAlphaByte noise(64, 48);
    EXPECT_TRUE(generateRoughenImage(noise, 30.0f, 1.0f, 5));
}
