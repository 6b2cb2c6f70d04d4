#include "ImageTestFixtures.h"

#include "core/SxInflationLimit.h"
#include "core/SxPixelLimit.h"
#include "core/SxPropertySet.h"
#include "core/SxSettingsFile.h"

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
    juce::PropertiesFile::Options optionsFor(juce::PropertiesFile::StorageFormat format)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        options.millisecondsBeforeSaving = 3000;
        return options;
    }

    void fillSample(juce::PropertySet& settings)
    {
        settings.setValue("backgroundColor.red", 12);
        settings.setValue("windowSavedState", "0 0 1280 800");
        settings.setValue("useImageLocation", true);
        settings.setValue("startupLayerSettings",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <dict><key>strength</key><string>0.5</string></dict>");
        settings.setValue("text with <markup> & \"quotes\"", juce::String::fromUTF8("caf\xc3\xa9"));
    }

    juce::MemoryBlock fileBlock(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    }

    // A zlib stream of a little-endian count and that many megabytes of
    // zeros, packed by the system's zlib: the framework's own copy is built
    // with the sanitizers in their builds, where packing 256 MB took minutes
    // on a loaded machine. Empty if zlib failed.
    juce::MemoryBlock packedCountAndZeros(int32_t count, int megabytes)
    {
        z_stream stream {};
        if (deflateInit(&stream, 9) != Z_OK)
            return {};
        juce::MemoryBlock packed;
        std::vector<unsigned char> chunk(1024 * 1024);
        const auto pack = [&](const void* data, size_t size, int flush) {
            stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
            stream.avail_in = (uInt) size;
            int result = Z_OK;
            do
            {
                stream.next_out = chunk.data();
                stream.avail_out = (uInt) chunk.size();
                result = deflate(&stream, flush);
                packed.append(chunk.data(), chunk.size() - stream.avail_out);
            } while (stream.avail_out == 0 && result != Z_STREAM_ERROR);
            return result != Z_STREAM_ERROR;
        };
        const auto countBytes = juce::ByteOrder::swapIfBigEndian((uint32_t) count);
        bool packedAll = pack(&countBytes, sizeof(countBytes), Z_NO_FLUSH);
        const std::vector<unsigned char> zeros(1024 * 1024, 0);
        for (int i = 0; i < megabytes && packedAll; ++i)
            packedAll = pack(zeros.data(), zeros.size(), Z_NO_FLUSH);
        packedAll = packedAll && pack(nullptr, 0, Z_FINISH);
        deflateEnd(&stream);
        return packedAll ? packed : juce::MemoryBlock();
    }

    // The high-water mark of resident memory, after resetting it.
    struct PeakResidentMemory
    {
        PeakResidentMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

        static juce::int64 currentPeakBytes()
        {
            std::ifstream status("/proc/self/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("VmHWM:", 0) == 0)
                    return juce::String(line.substr(6)).trim().getLargeIntValue() * 1024;
            return 0;
        }
    };

    class SxSettingsFileTest : public ::testing::TestWithParam<juce::PropertiesFile::StorageFormat>
    {
    protected:
        UniqueTemporaryFolder scratch { "sx-settings-" };
        juce::File file = scratch.getFolder().getChildFile("Tessaryn Art.plist");

        int filesInFolder() const
        {
            return scratch.getFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*");
        }
    };
}

TEST_P(SxSettingsFileTest, ReadsAndWritesTheFrameworksBytesExactly)
{
    {
        juce::PropertiesFile framework(file, optionsFor(GetParam()));
        fillSample(framework);
        ASSERT_TRUE(framework.save());
    }
    const auto frameworkBytes = fileBlock(file);

    {
        SxSettingsFile settings(file, optionsFor(GetParam()));
        EXPECT_TRUE(settings.isValidFile());
        EXPECT_EQ(settings.getIntValue("backgroundColor.red"), 12);
        EXPECT_EQ(settings.getValue("text with <markup> & \"quotes\""), juce::String::fromUTF8("caf\xc3\xa9"));
        EXPECT_TRUE(settings.getValue("startupLayerSettings").contains("<dict>"));
        file.deleteFile();
        ASSERT_TRUE(settings.save());
    }
    EXPECT_TRUE(fileBlock(file) == frameworkBytes);
}

TEST_P(SxSettingsFileTest, AFullDiskFailsTheSaveAndLeavesTheOldFile)
{
    {
        SxSettingsFile settings(file, optionsFor(GetParam()));
        fillSample(settings);
        ASSERT_TRUE(settings.save());
    }
    const auto before = fileBlock(file);

    {
        SxSettingsFile settings(file, optionsFor(GetParam()));
        settings.setValue("windowSavedState", juce::String::repeatedString("1280 800 ", 2000));
        {
            ScopedFileSizeLimit limit((rlim_t) before.getSize() + 10);
            EXPECT_FALSE(settings.save());
            // The save on destruction fails the same way while the disk is full.
            EXPECT_FALSE(settings.saveIfNeeded());
        }
        EXPECT_FALSE(settings.getLastFailureReason().isEmpty());
        EXPECT_TRUE(fileBlock(file) == before);
        EXPECT_EQ(filesInFolder(), 1);
        EXPECT_TRUE(settings.needsToBeSaved());
    }
    // Once there is room again the pending change is written on destruction.
    SxSettingsFile reread(file, optionsFor(GetParam()));
    EXPECT_TRUE(reread.getValue("windowSavedState").startsWith("1280 800 1280"));
}

TEST_P(SxSettingsFileTest, AFileCutAnywhereLoadsAsDefaultsOrWhatItHoldsAndTheNextSaveIsWhole)
{
    juce::StringPairArray written;
    {
        SxSettingsFile settings(file, optionsFor(GetParam()));
        fillSample(settings);
        for (int i = 0; i < 20; ++i)
            settings.setValue("key" + juce::String(i), juce::String::repeatedString("v", i * 7));
        ASSERT_TRUE(settings.save());
    }
    // What the whole file holds (an XML value is stored as an element, without its header).
    written = SxSettingsFile(file, optionsFor(GetParam())).getAllProperties();
    ASSERT_EQ(written.size(), 25);
    const auto whole = fileBlock(file);
    const size_t size = whole.getSize();
    const size_t cuts[] = { 0, 1, 3, 4, 5, 7, 8, 16, 40, size / 3, size / 2, size - 40, size - 2, size - 1 };

    for (const auto cut : cuts)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(size));
        ASSERT_TRUE(file.replaceWithData(whole.getData(), cut));
        {
            SxSettingsFile settings(file, optionsFor(GetParam()));
            const auto& loaded = settings.getAllProperties();
            for (int i = 0; i < loaded.size(); ++i)
            {
                const auto key = loaded.getAllKeys()[i];
                ASSERT_TRUE(written.containsKey(key)) << key;
                EXPECT_EQ(loaded.getAllValues()[i], written[key]) << key;
            }
            settings.setValue("afterTheCut", "yes");
            ASSERT_TRUE(settings.save());
        }
        SxSettingsFile reread(file, optionsFor(GetParam()));
        EXPECT_TRUE(reread.isValidFile());
        EXPECT_EQ(reread.getValue("afterTheCut"), "yes");
    }
}

// Values read from a file as text that the framework's parser must not read
// as XML when they are saved again: one nested far deeper than its recursion
// can go, one ending in an open hexadecimal reference (read past its end).
TEST(SxSettingsFileValues, ValuesTheXmlParserMustNotSeeAreSavedAgainAsText)
{
    UniqueTemporaryFolder scratch("sx-settings-");
    const auto file = scratch.getFolder().getChildFile("settings.plist");
    const auto deep = juce::String::repeatedString("<a>", 40000);
    const juce::String openReference = "<a>&#x4";
    {
        juce::XmlElement document("PROPERTIES");
        for (const auto& [name, value] : { std::make_pair("deep", deep), std::make_pair("open", openReference) })
        {
            auto* element = document.createNewChildElement("VALUE");
            element->setAttribute("name", name);
            element->setAttribute("val", value);
        }
        ASSERT_TRUE(document.writeTo(file, {}));
    }

    {
        SxSettingsFile settings(file, optionsFor(juce::PropertiesFile::storeAsXML));
        ASSERT_EQ(settings.getValue("deep"), deep);
        settings.setValue("shown", 1);
        ASSERT_TRUE(settings.save());
    }
    SxSettingsFile reread(file, optionsFor(juce::PropertiesFile::storeAsXML));
    EXPECT_EQ(reread.getValue("deep"), deep);
    EXPECT_EQ(reread.getValue("open"), openReference);
    EXPECT_EQ(reread.getIntValue("shown"), 1);
}

INSTANTIATE_TEST_SUITE_P(Forms, SxSettingsFileTest,
                         ::testing::Values(juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsBinary),
                         [](const auto& info) { return info.param == juce::PropertiesFile::storeAsXML ? "Xml" : "Binary"; });

TEST(SxSettingsFileChanges, ChangesAreSavedAfterTheDelayEvenThroughTheFrameworkType)
{
    UniqueTemporaryFolder scratch("sx-settings-");
    const auto file = scratch.getFolder().getChildFile("settings.plist");
    auto options = optionsFor(juce::PropertiesFile::storeAsXML);
    options.millisecondsBeforeSaving = 0;
    SxSettingsFile settings(file, options);
    juce::PropertiesFile& asFramework = settings;
    asFramework.setValue("shown", 1);
    // The framework's own save never writes: the store saved the change itself.
    EXPECT_FALSE(asFramework.save());
    EXPECT_FALSE(settings.needsToBeSaved());
    EXPECT_TRUE(file.loadFileAsString().contains("shown"));
}

// "CPRP" of a quarter megabyte that unpacks to 256 MB and claims 2^31 pairs.
TEST(SxSettingsFileInflation, ACompressedBombIsRefusedWithLittleMemory)
{
    const ScopedPixelLimit pixels(1000 * 1000);
    const auto bound = SxInflationLimit::getMaxInflatedBytes();
    ASSERT_LT(bound, 32LL * 1024 * 1024);

    UniqueTemporaryFolder scratch("sx-settings-");
    const auto bomb = scratch.getFolder().getChildFile("bomb.plist");
    {
        juce::FileOutputStream out(bomb);
        out.writeInt((int) juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));
        const auto packed = packedCountAndZeros(0x7fffffff, 256);
        ASSERT_FALSE(packed.isEmpty());
        out.write(packed.getData(), packed.getSize());
    }
    ASSERT_LT(bomb.getSize(), 400 * 1024);

    const PeakResidentMemory reset;
    const auto before = PeakResidentMemory::currentPeakBytes();
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        SxSettingsFile settings(bomb, options);
        EXPECT_FALSE(settings.isValidFile());
        EXPECT_EQ(settings.getAllProperties().size(), 0);
    }
    auto set = SxPropertySet::loadBinaryFile(bomb);
    EXPECT_EQ(set.getAllProperties().size(), 0);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps every freed block in quarantine (256 MB by default)
    // and shadows the heap, so resident memory says nothing about what the
    // reader asked for; how far it read says it instead (below).
    (void) before;
#else
    EXPECT_LT(PeakResidentMemory::currentPeakBytes() - before, 3 * bound);
#endif

    // The refusal comes once the bound is reached, not after unpacking the
    // whole bomb: zeros pack evenly, so the compressed bytes read follow the
    // bytes produced (the bound is about a twelfth of the 256 MB; the
    // decompressor reads ahead by its buffer).
    juce::FileInputStream in(bomb);
    ASSERT_TRUE(in.openedOk());
    in.setPosition(4);
    juce::MemoryBlock inflated;
    juce::String reason;
    EXPECT_FALSE(SxInflationLimit::inflate(in, inflated, &reason));
    EXPECT_EQ(inflated.getSize(), 0u);
    EXPECT_TRUE(reason.isNotEmpty());
    EXPECT_LT(in.getPosition(), bomb.getSize() / 3);
}
