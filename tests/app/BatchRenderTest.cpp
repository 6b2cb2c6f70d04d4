#include "AppTestSupport.h"
#include "PhotoTestSupport.h"

#include "app/PhotoFileReader.h"
#include "platform/SingleInstanceChannel.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace phototest;

namespace
{
    // A failing batch: its input and output, under the test's root.
    struct BatchFailureCase
    {
        const char* input;
        const char* output;
    };

    // A start that must fail: its arguments after the program's path, with
    // "@" standing for the test's root.
    struct StartFailureCase
    {
        std::initializer_list<const char*> arguments;
        const char* reasonPart;
    };

    // Runs of the real program's "-r" batch without a display (a batch
    // opens no window), with a private home and runtime folder.
    class BatchRenderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            environment.unset("DISPLAY");
            root = juce::File::createTempFile("batch-run");
            ASSERT_TRUE(root.createDirectory());
            auto runtime = root.getChildFile("runtime");
            ASSERT_TRUE(runtime.createDirectory());
            ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
            environment.set("HOME", root.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", root.getChildFile("cfg").getFullPathName().toStdString());
            environment.set("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());
        }

        void TearDown() override { root.deleteRecursively(); }

        // The exit status; output holds what the program printed. A run
        // that does not end by itself is a failure and is ended here, so a
        // batch that waits forever cannot stop the suite. The bound only ends
        // such a run: a loaded machine took over two minutes for a good one.
        int runBatch(const juce::String& input, const juce::String& output)
        {
            return runProgram({ "-r", input + "," + output }, 240000);
        }

        int runProgram(const juce::StringArray& arguments, int timeoutMs)
        {
            juce::StringArray command { SX_PROGRAM_PATH };
            command.addArray(arguments);
            juce::ChildProcess process;
            EXPECT_TRUE(process.start(command));
            const bool ended = process.waitForProcessToFinish(timeoutMs);
            if (! ended)
                process.kill();
            lastOutput = process.readAllProcessOutput();
            EXPECT_TRUE(ended) << "the run did not end by itself: " << command.joinIntoString(" ");
            return ended ? (int) process.getExitCode() : -1;
        }

        // Each start ends by itself, soon, with a non-zero status and one
        // line naming the reason, and leaves no file behind.
        void checkStartFailures(std::initializer_list<StartFailureCase> cases)
        {
            for (const auto& c : cases)
            {
                juce::StringArray arguments;
                for (const auto* argument : c.arguments)
                    arguments.add(juce::String(argument).replace("@", root.getFullPathName()));
                const auto before = root.getNumberOfChildFiles(juce::File::findFilesAndDirectories);
                // Long enough for a loaded machine, far shorter than a render.
                EXPECT_NE(runProgram(arguments, 30000), 0) << arguments.joinIntoString(" ");
                const auto lines = juce::StringArray::fromLines(lastOutput.trim());
                EXPECT_EQ(lines.size(), 1) << lastOutput;
                EXPECT_TRUE(lastOutput.contains(c.reasonPart)) << lastOutput;
                EXPECT_EQ(root.getNumberOfChildFiles(juce::File::findFilesAndDirectories), before)
                    << arguments.joinIntoString(" ");
            }
        }

        // Paths are under the test's root; "outputs" is made empty first.
        void checkFailures(std::initializer_list<BatchFailureCase> cases)
        {
            auto outputs = root.getChildFile("outputs");
            ASSERT_TRUE(outputs.createDirectory());
            for (const auto& c : cases)
            {
                const auto output = root.getChildFile(c.output);
                EXPECT_NE(runBatch(root.getChildFile(c.input).getFullPathName(), output.getFullPathName()), 0)
                    << output.getFullPathName();
                EXPECT_EQ(failureLines().size(), 1) << lastOutput;
                EXPECT_FALSE(output.exists());
            }
            EXPECT_EQ(outputs.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
        }

        // A batch whose two streams are kept apart: the shell sends the
        // program's standard error into a file.
        int runBatchKeepingStreams(const juce::String& input, const juce::String& output, juce::String& standardOutput,
                                   juce::String& standardError)
        {
            const auto errors = root.getChildFile("stderr.txt");
            const int status = runProgramThroughShell({ "-r", input + "," + output }, errors);
            standardOutput = lastOutput;
            standardError = errors.loadFileAsString();
            return status;
        }

        int runProgramThroughShell(const juce::StringArray& arguments, const juce::File& errors)
        {
            juce::StringArray command { "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$SX_STDERR_FILE\"", SX_PROGRAM_PATH };
            command.addArray(arguments);
            environment.set("SX_STDERR_FILE", errors.getFullPathName().toStdString());
            juce::ChildProcess process;
            EXPECT_TRUE(process.start(command, juce::ChildProcess::wantStdOut));
            const bool ended = process.waitForProcessToFinish(240000);
            if (! ended)
                process.kill();
            lastOutput = process.readAllProcessOutput();
            EXPECT_TRUE(ended) << "the run did not end by itself";
            return ended ? (int) process.getExitCode() : -1;
        }

        juce::StringArray failureLines() const
        {
            juce::StringArray lines;
            for (const auto& line : juce::StringArray::fromLines(lastOutput))
                if (line.contains("batch render failed"))
                    lines.add(line);
            return lines;
        }

        AppTestEnvironment environment;
        juce::File root;
        juce::String lastOutput;
    };
}

namespace
{
    long findJpegMarker(const std::vector<uint8_t>& jpeg, uint8_t code)
    {
        for (size_t i = 0; i + 1 < jpeg.size(); ++i)
            if (jpeg[i] == 0xff && jpeg[i + 1] == code)
                return (long) i;
        return -1;
    }

    // A grey JPEG as a camera that later lost bytes might leave it: restart
    // markers every four MCUs, a JFIF header, an EXIF block of 140 bytes whose
    // IFD0 claims 32 entries (its Orientation 6 among the ones that fit), a
    // Photoshop block, 1214 bytes of junk before the first restart marker and
    // an interval cut short before the fourth. libjpeg decodes all of it.
    bool writeDamagedGreyJpeg(const juce::File& file, int width, int height)
    {
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&info);
        info.restart_interval = 4;
        jpeg_start_compress(&info, TRUE);

        auto exif = makeExifPayload(6, 0);
        exif[14] = 32; // IFD0's entry count, right after "Exif\0\0" and the TIFF header
        exif.resize(140, 0);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), (unsigned int) exif.size());
        std::vector<uint8_t> photoshop(56, 0);
        std::memcpy(photoshop.data(), "Photoshop 3.0", 14);
        jpeg_write_marker(&info, JPEG_APP0 + 13, photoshop.data(), (unsigned int) photoshop.size());

        std::vector<uint8_t> row((size_t) width);
        while (info.next_scanline < info.image_height)
        {
            for (int x = 0; x < width; ++x)
                row[(size_t) x] = (uint8_t) (x * 3 + (int) info.next_scanline * 7);
            JSAMPROW rows[1] = { row.data() };
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::vector<uint8_t> jpeg(buffer, buffer + size);
        std::free(buffer);

        const long fourth = findJpegMarker(jpeg, 0xd3);
        if (fourth < 40)
            return false;
        jpeg.erase(jpeg.begin() + fourth - 30, jpeg.begin() + fourth);
        const long first = findJpegMarker(jpeg, 0xd0);
        std::vector<uint8_t> junk(1214);
        for (size_t i = 0; i < junk.size(); ++i)
            junk[i] = (uint8_t) ((i * 37 + 11) % 254);
        jpeg.insert(jpeg.begin() + first, junk.begin(), junk.end());
        return file.replaceWithData(jpeg.data(), jpeg.size());
    }

    // Samples of `bits` bits, `samples` to a pixel, each row a ramp.
    bool writeWideSampleTiff(const juce::File& file, int width, int height, uint16_t bits, uint16_t samples,
                             uint16_t photometric, uint16_t sampleFormat = SAMPLEFORMAT_UINT)
    {
        TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
        if (tiff == nullptr)
            return false;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t) width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t) height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, sampleFormat);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        std::vector<uint8_t> row((size_t) TIFFScanlineSize64(tiff));
        bool ok = true;
        for (int y = 0; y < height && ok; ++y)
        {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = (uint8_t) (i * 29 + (size_t) y * 7);
            ok = TIFFWriteScanline(tiff, row.data(), (uint32_t) y, 0) == 1;
        }
        TIFFClose(tiff);
        return ok;
    }
}

// Photos that other decoders read whole are styled, at their size and not
// turned by a broken EXIF block; a valid file of a kind the program does not
// read says which kind in the failure line.
TEST_F(BatchRenderTest, PhotosOtherDecodersReadAreStyledAndUnreadKindsSaySo)
{
    struct Case { const char* name; std::function<bool(const juce::File&)> write; };
    const Case cases[] = {
        { "damaged.jpg", [](const juce::File& f) { return writeDamagedGreyJpeg(f, 160, 16); } },
        { "cmyk16.tif", [](const juce::File& f) { return writeWideSampleTiff(f, 160, 8, 16, 4, PHOTOMETRIC_SEPARATED); } },
        { "grey12.tif", [](const juce::File& f) { return writeWideSampleTiff(f, 160, 8, 12, 1, PHOTOMETRIC_MINISBLACK); } },
    };
    for (const auto& c : cases)
    {
        const auto input = root.getChildFile(c.name);
        ASSERT_TRUE(c.write(input)) << c.name;
        const auto output = root.getChildFile(juce::String(c.name) + ".png");
        EXPECT_EQ(runBatch(input.getFullPathName(), output.getFullPathName()), 0) << c.name << ": " << lastOutput;
        SxOpenedPhoto result;
        ASSERT_TRUE(readPhotoFile(output, result)) << c.name << ": " << lastOutput;
        EXPECT_EQ(result.image->width, 160) << c.name;
    }

    const auto floats = root.getChildFile("float.tif");
    ASSERT_TRUE(writeWideSampleTiff(floats, 160, 8, 32, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_IEEEFP));
    const auto output = root.getChildFile("float.png");
    EXPECT_NE(runBatch(floats.getFullPathName(), output.getFullPathName()), 0);
    ASSERT_EQ(failureLines().size(), 1) << lastOutput;
    EXPECT_TRUE(failureLines()[0].contains("TIFF images with 32-bit floating-point samples are not supported."))
        << lastOutput;
    EXPECT_FALSE(output.exists());
}

// Each run starts the whole program (seconds on a loaded machine), so the
// names already taken are made here rather than by earlier runs. The photos
// are wide strips: a batch also renders the working copy, whose longer side
// is enlarged to the preview box, and a strip's copy renders quickly.
TEST_F(BatchRenderTest, WritesTheStyledPhotoAtFullSizeUnderTheNextFreeName)
{
    auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 320, 16));
    auto output = root.getChildFile("out.png");
    const auto taken = { output, root.getChildFile("out (1).png") };
    for (const auto& file : taken)
        ASSERT_TRUE(file.replaceWithText("an earlier result"));

    EXPECT_EQ(runBatch(input.getFullPathName(), output.getFullPathName()), 0) << lastOutput;
    const auto written = root.getChildFile("out (2).png");
    ASSERT_TRUE(written.existsAsFile()) << lastOutput;
    for (const auto& file : taken)
        EXPECT_EQ(file.loadFileAsString(), juce::String("an earlier result")) << file.getFullPathName();

    SxOpenedPhoto source, result;
    ASSERT_TRUE(readPhotoFile(input, source));
    ASSERT_TRUE(readPhotoFile(written, result));
    EXPECT_EQ(result.image->width, 320);
    EXPECT_EQ(result.image->height, 16);
    EXPECT_FALSE(result.image->isEqualTo(*source.image)) << "the effect ran";
}

namespace
{
    // A photo of a few pixels as PIL writes it: an image of PIL's mode and
    // the size, with a different value in every pixel, saved with the
    // further arguments of `save` (Python text).
    struct TinyPhotoCase
    {
        const char* name;
        int width, height;
        const char* mode;
        const char* save;
    };

    bool writeTinyPhoto(const juce::File& file, const TinyPhotoCase& c)
    {
        const juce::String size = "(" + juce::String(c.width) + ", " + juce::String(c.height) + ")";
        const auto script = juce::String("from PIL import Image\n")
                            + "im = Image.new('" + c.mode + "', " + size + ")\n"
                            + "for i in range(" + juce::String(c.width * c.height) + "):\n"
                            + "    im.putpixel((i % " + juce::String(c.width) + ", i // " + juce::String(c.width)
                            + "), (60 + 37 * i) % 256 if im.mode in ('L', 'P') else ((60 + 37 * i) % 256, 120, 200))\n"
                            + "if im.mode == 'P':\n"
                            + "    im.putpalette([v for k in range(256) for v in (k, 255 - k, 90)])\n"
                            + "im.save('" + file.getFullPathName() + "'" + c.save + ")\n";
        juce::String output;
        return runPillow(script, output) == 0 && file.existsAsFile();
    }
}

// Photos of a few pixels, of every kind the readers take, render at their
// size: the effect's settings scale down to fractions of a pixel there and
// its orientation field is far larger than the photo.
TEST_F(BatchRenderTest, PhotosOfAFewPixelsRenderAtTheirSize)
{
    const TinyPhotoCase cases[] = {
        { "grey.png", 1, 1, "L", "" },
        { "palette-trns.png", 2, 1, "P", ", transparency=0" },
        { "grey-trns.png", 1, 2, "L", ", transparency=60" },
        { "rgb-trns.png", 1, 7, "RGB", ", transparency=(60, 120, 200)" },
        { "two-pages.tif", 3, 3, "RGB", ", save_all=True, append_images=[im.rotate(90)]" },
        { "rgb.png", 16, 16, "RGB", "" },
        { "strip.jpg", 17, 1500, "RGB", ", quality=90" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto input = root.getChildFile(c.name);
        ASSERT_TRUE(writeTinyPhoto(input, c));
        const auto output = root.getChildFile(juce::String("styled-") + c.name).withFileExtension("png");
        EXPECT_EQ(runBatch(input.getFullPathName(), output.getFullPathName()), 0) << lastOutput;
        EXPECT_TRUE(failureLines().isEmpty()) << lastOutput;

        SxOpenedPhoto result;
        ASSERT_TRUE(readPhotoFile(output, result)) << lastOutput;
        EXPECT_EQ(result.image->width, c.width);
        EXPECT_EQ(result.image->height, c.height);
    }
}

// What each stream carries (README): the process ids on standard output;
// on standard error the render road chosen, once, then the framework's
// timing lines: one for the effect's full-size render (the batch renders no
// preview after it) and one for the completed full-size render.
TEST_F(BatchRenderTest, ASuccessfulRunPrintsItsIdsOnStdoutAndOnlyTimingLinesOnStderr)
{
    auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 160, 8));
    juce::String standardOutput, standardError;
    ASSERT_EQ(runBatchKeepingStreams(input.getFullPathName(), root.getChildFile("out.png").getFullPathName(),
                                     standardOutput, standardError),
              0)
        << standardOutput << standardError;

    const auto outputLines = juce::StringArray::fromLines(standardOutput.trimEnd());
    ASSERT_EQ(outputLines.size(), 1) << standardOutput;
    const auto ids = outputLines[0];
    EXPECT_TRUE(ids.startsWith("PID: ") && ids.contains("; PPID: " + juce::String(::getpid()))) << ids;
    EXPECT_GT(ids.fromFirstOccurrenceOf("PID: ", false, false).getIntValue(), 0) << ids;

    auto errorLines = juce::StringArray::fromLines(standardError.trimEnd());
    ASSERT_FALSE(errorLines.isEmpty());
    EXPECT_TRUE(errorLines[0].startsWith("Render road: ")) << standardError;
    errorLines.remove(0);
    int effectRenders = 0, completedRenders = 0;
    for (const auto& line : errorLines)
    {
        const bool effectRender = line.startsWith("Total : ");
        const bool completed = line.startsWith("Render Complete Total : ");
        EXPECT_TRUE(effectRender || completed) << "not a timing line: " << line;
        const auto seconds = line.fromFirstOccurrenceOf("Total : ", false, false);
        EXPECT_TRUE(seconds.containsOnly("0123456789.") && seconds.getDoubleValue() >= 0.0) << line;
        effectRenders += effectRender ? 1 : 0;
        completedRenders += completed ? 1 : 0;
    }
    EXPECT_EQ(effectRenders, 1) << standardError;
    EXPECT_EQ(completedRenders, 1) << standardError;
}

TEST_F(BatchRenderTest, AJfifDensityOutsideTheExifBlockSurvivesTheBatch)
{
    auto input = root.getChildFile("outside.jpg");
    ASSERT_TRUE(writePillowJpegWithDensityOutsideExif(input, 160, 8));
    auto output = root.getChildFile("styled.jpg");
    EXPECT_EQ(runBatch(input.getFullPathName(), output.getFullPathName()), 0) << lastOutput;
    EXPECT_EQ(readPillowJpegResolution(output), "300 300 None");
}

TEST_F(BatchRenderTest, ATiffInputAndAnOutputWithoutExtensionGiveATiffUnderTheBareName)
{
    auto tiff = root.getChildFile("in.tif");
    ASSERT_TRUE(writeTiff(tiff, 200, 10));

    EXPECT_EQ(runBatch(tiff.getFullPathName(), root.getChildFile("bare").getFullPathName()), 0) << lastOutput;
    const auto written = root.getChildFile("bare.tif");
    ASSERT_TRUE(written.existsAsFile()) << lastOutput;
    EXPECT_FALSE(root.getChildFile("bare").exists());
    SxOpenedPhoto result;
    ASSERT_TRUE(readPhotoFile(written, result));
    EXPECT_EQ(result.image->width, 200);
    EXPECT_EQ(result.image->height, 10);
}

TEST_F(BatchRenderTest, APngInputIntoAFolderNamedLikeTheExtensionKeepsTheFolder)
{
    auto png = root.getChildFile("in.png");
    ASSERT_TRUE(writePngWithAlpha(png, 200, 10));

    auto folder = root.getChildFile("a.png");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("out.png").create());
    EXPECT_EQ(runBatch(png.getFullPathName(), folder.getChildFile("out.png").getFullPathName()), 0) << lastOutput;
    const auto written = folder.getChildFile("out (1).png");
    ASSERT_TRUE(written.existsAsFile()) << lastOutput;
    EXPECT_TRUE(folder.isDirectory());
    SxOpenedPhoto result;
    ASSERT_TRUE(readPhotoFile(written, result));
    EXPECT_EQ(result.image->width, 200);
    EXPECT_EQ(result.image->height, 10);
}

TEST_F(BatchRenderTest, ABatchRunsOnItsOwnWhileAnotherStartHoldsTheProgram)
{
    // This process takes the program's place, as a running window would.
    SingleInstanceChannel running("Tessaryn Art");
    std::atomic<int> handedOver { 0 };
    running.setHandler([&handedOver](const juce::StringArray&) { ++handedOver; });
    ASSERT_EQ(running.becomeFirstOrForward({}), SingleInstanceChannel::Role::first);

    auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 160, 8));
    auto output = root.getChildFile("alone.png");
    EXPECT_EQ(runBatch(input.getFullPathName(), output.getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(output.existsAsFile());
    EXPECT_EQ(handedOver.load(), 0);
}

// A failed run writes nothing, prints one line and exits non-zero: inputs
// that are no photo, and outputs that cannot be written.
TEST_F(BatchRenderTest, InputsThatAreNoPhotoWriteNothingPrintOneLineAndExitNonZero)
{
    ASSERT_TRUE(root.getChildFile("photos").createDirectory());
    ASSERT_TRUE(root.getChildFile("noise.jpg").replaceWithText("no photo in here"));
    checkFailures({ { "photos", "outputs/a.png" }, { "noise.jpg", "outputs/b.png" } });
}

// Requests that cannot succeed are refused before anything renders.
TEST_F(BatchRenderTest, RequestsThatCannotSucceedAreRefusedAtOnceWithOneLine)
{
    ASSERT_TRUE(writeJpeg(root.getChildFile("in.jpg"), 160, 8));
    auto locked = root.getChildFile("locked");
    ASSERT_TRUE(locked.createDirectory());
    ASSERT_TRUE(locked.setReadOnly(true));
    checkStartFailures({
        { { "-r", "@/missing.jpg,@/out.png" }, "does not exist" },
        { { "-r", "@/in.jpg" }, "needs an input and an output" },
        { { "-r" }, "needs an input and an output" },
        { { "-r", "@/in.jpg," }, "needs an input and an output" },
        { { "-r", "@/in.jpg,@/missing-folder/d.png" }, "does not exist" },
        { { "-r", "@/in.jpg,@/c.gif" }, "no known ending" },
        { { "-r", "@/in.jpg,@/c.txt" }, "no known ending" },
    });
    // A root may write anywhere: the folder's write access is the system's.
    if (! locked.hasWriteAccess())
        checkStartFailures({ { { "-r", "@/in.jpg,@/locked/e.png" }, "not writable" } });
    locked.setReadOnly(false);
}

TEST_F(BatchRenderTest, AWindowStartWithoutADisplaySaysSoAndEnds)
{
    checkStartFailures({ { {}, "no display" } });
}

namespace
{
    // An X server on display ":0" for the length of a test: the one already
    // there, or one started here and ended with the test.
    class DisplayZeroServer
    {
    public:
        DisplayZeroServer()
        {
            if (PrivateXServer::answers(":0"))
            {
                running = true;
                return;
            }
            if (! server.start(juce::StringArray { "Xvfb", ":0", "-nolisten", "tcp", "-screen", "0", "640x480x24" }))
                return;
            // The server's start-up, bounded so a server that cannot come up
            // skips the test instead of holding it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (! running && server.isRunning() && std::chrono::steady_clock::now() < deadline)
            {
                running = PrivateXServer::answers(":0");
                if (! running)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ~DisplayZeroServer()
        {
            if (server.isRunning())
                server.kill();
        }
        bool isRunning() const noexcept { return running; }

    private:
        juce::ChildProcess server;
        bool running = false;
    };
}

// The framework's window system falls back to display ":0" when DISPLAY is
// unset; a start without a display must not take a server that runs there
// (it had opened its window on it, and a batch ended with the server).
TEST_F(BatchRenderTest, WithoutDisplayAServerOnDisplayZeroIsNotTaken)
{
    DisplayZeroServer server;
    if (! server.isRunning())
        GTEST_SKIP() << "no X server could run on display :0";
    checkStartFailures({ { {}, "no display" } });

    const auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 160, 8));
    EXPECT_EQ(runBatch(input.getFullPathName(), root.getChildFile("out.png").getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(root.getChildFile("out.png").existsAsFile());
}

TEST_F(BatchRenderTest, AnOutputOfAnUnknownKindWritesNothingPrintsOneLineAndExitsNonZero)
{
    ASSERT_TRUE(writeJpeg(root.getChildFile("in.jpg"), 160, 8));
    checkFailures({ { "in.jpg", "outputs/c.gif" } });
}

TEST_F(BatchRenderTest, AnOutputInAMissingFolderWritesNothingPrintsOneLineAndExitsNonZero)
{
    ASSERT_TRUE(writeJpeg(root.getChildFile("in.jpg"), 160, 8));
    checkFailures({ { "in.jpg", "missing-folder/d.png" } });
}

namespace
{
    // What the dynamic loader wrote, one file a process (LD_DEBUG_OUTPUT
    // adds each process's id), for the files named <prefix>.*.
    juce::String loaderReports(const juce::File& folder, const juce::String& prefix)
    {
        juce::String reports;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, prefix + ".*"))
            reports << file.loadFileAsString();
        return reports;
    }
}

// A batch on the CPU road that the environment chose draws nothing with GL:
// no process of the run loads a GL driver (glvnd's vendor libraries are named
// libEGL_<vendor>), and with the style seed fixed it writes the picture of a
// run whose road was chosen by asking the driver for its renderer.
TEST_F(BatchRenderTest, OnTheCpuRoadChosenByTheEnvironmentNoProcessLoadsTheGlDriver)
{
    const auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 600, 400));
    environment.set("TESSARYN_STYLE_SEED", "104");
    environment.set("LD_DEBUG", "files");

    const auto asked = root.getChildFile("asked.jpg");
    environment.set("TESSARYN_RENDER_ROAD", "auto");
    environment.set("LD_DEBUG_OUTPUT", root.getChildFile("loader-asked").getFullPathName().toStdString());
    ASSERT_EQ(runBatch(input.getFullPathName(), asked.getFullPathName()), 0) << lastOutput;
    const bool askedChoseCpu = lastOutput.contains("Render road: CPU");
    // The driver that a run asking for the renderer loads: the reports can
    // show it.
    EXPECT_TRUE(loaderReports(root, "loader-asked").contains("libEGL_"));

    const auto forced = root.getChildFile("forced.jpg");
    environment.set("TESSARYN_RENDER_ROAD", "cpu");
    environment.set("LD_DEBUG_OUTPUT", root.getChildFile("loader-forced").getFullPathName().toStdString());
    ASSERT_EQ(runBatch(input.getFullPathName(), forced.getFullPathName()), 0) << lastOutput;
    const auto reports = loaderReports(root, "loader-forced");
    EXPECT_TRUE(reports.contains("libjpeg")) << "the loader's reports were not written";
    EXPECT_FALSE(reports.contains("libEGL_")) << "a process of the run loaded a GL driver";

    if (! askedChoseCpu)
        GTEST_SKIP() << "the renderer here picks the GPU road: no picture of the CPU road to compare";
    SxOpenedPhoto fromAsked, fromForced;
    ASSERT_TRUE(readPhotoFile(asked, fromAsked)) << fromAsked.failureReason;
    ASSERT_TRUE(readPhotoFile(forced, fromForced)) << fromForced.failureReason;
    EXPECT_TRUE(fromForced.image->isEqualTo(*fromAsked.image));
}

// A batch shows no news: it asks the publisher's server for nothing (the
// window's start fetches the news list), so its exit never waits for a
// download on a network that does not answer.
TEST_F(BatchRenderTest, ABatchAsksThePublishersServerForNothing)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    const auto input = root.getChildFile("in.jpg");
    ASSERT_TRUE(writeJpeg(input, 40, 30));
    // The first run writes the settings file; the server goes into it.
    ASSERT_EQ(runBatch(input.getFullPathName(), root.getChildFile("first.png").getFullPathName()), 0) << lastOutput;
    const auto settings = root.getChildFile("cfg").getChildFile("Tessaryn Art").getChildFile("Tessaryn Art.plist");
    const auto text = settings.loadFileAsString();
    ASSERT_TRUE(text.contains("</PROPERTIES>")) << text;
    ASSERT_TRUE(settings.replaceWithText(text.replace("</PROPERTIES>", "  <VALUE name=\"PublisherServer\" val=\""
                                                                           + server.getBaseAddress()
                                                                           + "\"/>\n</PROPERTIES>")));

    ASSERT_EQ(runBatch(input.getFullPathName(), root.getChildFile("second.png").getFullPathName()), 0) << lastOutput;
    EXPECT_TRUE(settings.loadFileAsString().contains(server.getBaseAddress())) << "the setting was not kept";
    EXPECT_EQ(server.getRequestCount(), 0u);
}
