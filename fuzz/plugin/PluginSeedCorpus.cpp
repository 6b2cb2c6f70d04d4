// Writes the seed corpus of the plug-in's host-side targets with the tests'
// own host (tests/plugin/TestHost): the host set-ups of the plug-in tests, and
// the filter records that host fills in for the tests' documents.
//
//   fuzz_plugin_seed_corpus <corpus folder>
//
// The files are committed under fuzz/corpus/<target>/. The result record's
// seeds (hand_off_result) come from the program's writer: fuzz_seed_corpus.

#include "FilterPhases.h"
#include "FilterRecordScript.h"
#include "RecordedAction.h"
#include "RecordedActionScript.h"
#include "TestHost.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    // Set by main before either group of seeds is written, as writeSeed builds its paths from it.
    std::filesystem::path corpusRoot;

    // Makes the target's folder when needed and replaces a seed of the same name, so the program
    // can be run again over an existing corpus.
    void writeSeed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const auto folder = corpusRoot / target;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    }

    // The writer puts the low byte first, so this key stands in a seed as the bytes 64 63 62 61.
    constexpr DescriptorKey otherKey = 0x61626364; // 'abcd'

    // Leaves the suite options and failAllocation at their defaults; the seeds for a faulty host
    // change a single field afterwards.
    RecordedActionScript completeHost(DescriptorEntries entries, int16_t playInfo = 0)
    {
        RecordedActionScript script;
        script.entries = std::move(entries);
        script.playInfo = playInfo;
        return script;
    }

    void recordedActionSeeds()
    {
        const DescriptorKey settings = RecordedAction::settingsKey;
        const auto seed = [](const char* name, const RecordedActionScript& script) {
            writeSeed("recorded_action", name, script.bytes());
        };
        // The settings come second, so a reader has to step over another entry to reach them. The
        // seed has 17 bytes of fixed fields, 7 for the first entry and 9 for the second, 33 in
        // all.
        seed("replay-after-other-key.bin", completeHost({ { otherKey, "q" }, { settings, "xyz" } }));
        seed("dialog-shown.bin", completeHost({ { settings, "xyz" } }, playInfoShowDialog));
        seed("no-settings-key.bin", completeHost({ { otherKey, "q" } }));
        seed("settings-lines.bin",
             completeHost({ { settings, "<plist>\n<dict><key>EffectName</key><string>Sketch</string></dict>\n</plist>" } }));
        // The length is given because a plain literal would end at the NUL: 5 + 1 + 6 = 12 bytes.
        seed("text-with-nul.bin", completeHost({ { settings, std::string("first\0second", 12) } }));
        // The same key twice, with 19 bytes of text and then 6.
        seed("two-settings-texts.bin", completeHost({ { settings, "a longer first text" }, { settings, "second" } }));

        RecordedActionScript noSuites = completeHost({ { settings, "xyz" } });
        noSuites.suites.offered = false;
        seed("no-suites.bin", noSuites);
        RecordedActionScript shortReadSuite = completeHost({ { settings, "xyz" } });
        shortReadSuite.suites.readCount = 17;
        seed("seventeen-read-procedures.bin", shortReadSuite);
        RecordedActionScript furtherMissing = completeHost({ { settings, "xyz" } });
        // 0 names a procedure here; the value for leaving none out is -1.
        furtherMissing.suites.missingWriteFurther = 0;
        seed("write-procedure-missing.bin", furtherMissing);
        RecordedActionScript noMemory = completeHost({ { settings, "xyz" } });
        noMemory.failAllocation = true;
        seed("allocations-fail.bin", noMemory);
    }

    // The record as the host leaves it once the plug-in asked for the whole image.
    void filterRecordSeed(const char* name, TestDocument document, std::optional<std::string> actionText = std::nullopt)
    {
        TestHost host(nullptr, std::move(document));
        FilterRecord& record = host.record();
        const HostRect16 wholeImage { 0, 0, record.imageSize.height, record.imageSize.width };
        // The request has to succeed before the record is copied, as it is what makes the host
        // fill in the fields. A refusal ends the program instead of leaving a seed of an
        // unanswered record.
        if (FilterPhases::requestWholeImage(record, wholeImage, 1.0) != 0)
        {
            std::fprintf(stderr, "the test host refused the request for %s\n", name);
            std::exit(1);
        }
        // The host is still alive here, which fromRecord needs to copy the profile through the
        // record's pointer. Image and mask bytes do not reach the seed, only their fields and
        // whether their pointers are null; serve makes up the contents.
        writeSeed("hand_off_input", name, FilterRecordScript::fromRecord(record, std::move(actionText)).bytes());
    }

    // The mask covers just the rectangle, one byte per pixel with no row padding: { 0, 1, 2, 4 }
    // has 2 rows of 3, so 6 bytes. The rectangle must not be inverted, as a negative side would
    // turn into a huge size.
    TestSelection selectionOf(HostRect16 rect, uint8_t value)
    {
        TestSelection selection;
        selection.filterRect = rect;
        selection.maskRowBytes = rect.right - rect.left;
        selection.mask.assign(size_t(selection.maskRowBytes) * size_t(rect.bottom - rect.top), value);
        return selection;
    }

    void filterRecordSeeds()
    {
        auto padded = TestDocument::counting(5, 2, hostImageModeRgb, 3);
        padded.rowPadding = 1;
        padded.selection = selectionOf({ 0, 1, 2, 4 }, 0x44);
        filterRecordSeed("rgb-padded-selection.bin", padded);

        auto everything = TestDocument::counting(8, 6, hostImageModeRgb, 3);
        // The document is given width first but the rectangle is top, left, bottom, right, so { 0,
        // 0, 6, 8 } covers the whole 8 by 6 image.
        everything.selection = selectionOf({ 0, 0, 6, 8 }, 255);
        // The text makes this seed a replay. Its newline matters to the hand_off_input target,
        // which expects a carriage return before it in the settings file: 16 bytes here, 17 there.
        filterRecordSeed("rgb-replay.bin", everything, "<plist/>\n<dict/>");

        filterRecordSeed("rgb16-four-planes.bin", TestDocument::counting(2, 1, hostImageModeRgb16, 4));

        auto profiled = TestDocument::counting(3, 2, hostImageModeGrey16, 1);
        profiled.profile = { 1, 2, 3, 4, 5, 6, 7 };
        filterRecordSeed("grey16-profile.bin", profiled);

        filterRecordSeed("grey.bin", TestDocument::counting(4, 3, hostImageModeGrey, 1));
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    corpusRoot = argv[1];
    recordedActionSeeds();
    filterRecordSeeds();
    return 0;
}
