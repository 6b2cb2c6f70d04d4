/*
 * Checks the rules applied at the start of the application: the first window size, the host
 * recognised from the parent's path, and what a command line asks for. Most tests run a table of
 * inputs through plain functions. The two start handlers act on a frame that records what it was
 * told to open, and each case gets a new frame so that the records do not mix. Paths that must
 * exist are made in a temporary folder that goes with its object.
 */
#include "AppTestSupport.h"

#include "app/CommandLine.h"
#include "app/KorvMainWindow.h"

#include <gtest/gtest.h>

namespace
{
    using Areas = juce::Array<juce::Rectangle<int>>;
    using R = juce::Rectangle<int>;

    class TemporaryFolder
    {
    public:
        // createTempFile only picks an unused name; the folder itself is made by the second call.
        TemporaryFolder() : folder(juce::File::createTempFile("cmdline")) { folder.createDirectory(); }
        ~TemporaryFolder() { folder.deleteRecursively(); }

        juce::File file(const juce::String& relative, bool create = true) const
        {
            // The relative path may name subfolders, so the parent is made first. With create
            // false only the path is built and the disk stays as it is.
            auto f = folder.getChildFile(relative);
            if (create)
            {
                f.getParentDirectory().createDirectory();
                f.replaceWithText("x");
            }
            return f;
        }

        juce::File folder;
    };
}

TEST(MainWindowSize, FollowsTheDisplaysUserAreas)
{
    struct Case
    {
        Areas areas;
        int width, height;
    };
    // The rows fit this reckoning: three tenths of the displays' joint width, held between 1024
    // and 1920, and for the height 0.65 of that width before it was held, but at least 601. For
    // 7680 that is 2304, so 1920 wide and 1497 high; for two displays of 1920 it is 1152 by 748. A
    // single 1920 gives 576, so both minimums apply, as they do with no display at all.
    const Case cases[] = {
        { Areas { R(0, 0, 1920, 1080) }, 1024, 601 },
        { Areas { R(0, 0, 7680, 4320) }, 1920, 1497 },
        { Areas { R(0, 0, 1920, 1080), R(1920, 0, 1920, 1080) }, 1152, 748 },
        { Areas { R(0, 0, 1920, 1080), R(0, 0, 0, 0), R(100, 100, -5, 10) }, 1024, 601 },
        { Areas {}, 1024, 601 },
        { Areas { R(0, 0, 6000, 1000) }, 1800, 1170 },
    };
    for (const auto& c : cases)
    {
        const auto size = computeInitialContentSize(c.areas);
        EXPECT_EQ(size.x, c.width) << c.areas.size();
        EXPECT_EQ(size.y, c.height) << c.areas.size();
    }
}

TEST(HostDetection, ParentPathsGiveTheHostKind)
{
    struct Case
    {
        const char* path;
        int kind;
    };
    // Lightroom is found in any folder name and in capitals too. Photo counts only as the whole
    // file name, in this spelling and with or without its extension, so Photos.exe and photo give
    // 0. Affinity Photo is recognised by the folder, although the file is called run.
    const Case cases[] = {
        { "/x/Adobe Lightroom/lr", 4 }, { "/x/LIGHTROOM/app", 4 },     { "/x/Photoshop/ps", 2 },
        { "/x/PaintShop Pro/psp", 9 },  { "/x/Photo", 10 },            { "/x/Photo.exe", 10 },
        { "/x/Photos.exe", 0 },         { "/x/Affinity Photo 2/run", 10 }, { "/usr/bin/bash", 0 },
        { "C:\\Apps\\Photo.exe", 10 },  { "", 0 },                     { "/x/photo", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameHandOff::hostKindForHostText(c.path), c.kind) << c.path;

    // Both kinds of slash part the name from its folders, and the dot in a.b is not taken for an
    // extension.
    EXPECT_EQ(FrameHandOff::hostNameOfHostText("/a.b/c\\Photo.exe"), "Photo");
    EXPECT_EQ(FrameHandOff::hostNameOfHostText("/a.b/run"), "run");
}

TEST(HostDetection, ThePluginMarkerWinsOnlyWithItsTrailingBlank)
{
    EXPECT_EQ(FrameHandOff::detectHostKind({ "photoshop " }, "/usr/bin/bash"), 2);
    EXPECT_EQ(FrameHandOff::detectHostKind({ "photoshop " }, "/x/Adobe Lightroom/lr"), 2);
    EXPECT_EQ(FrameHandOff::detectHostKind({ "photoshop" }, "/usr/bin/bash"), 0);
    // The same path gave 2 above; without the blank the argument has no say and the path decides.
    EXPECT_EQ(FrameHandOff::detectHostKind({ "photoshop" }, "/x/Adobe Lightroom/lr"), 4);

    // An unreadable parent is no host, whatever the arguments say.
    EXPECT_EQ(FrameHandOff::detectHostKind({ "Photo.jpg" }, ""), 0);
    EXPECT_EQ(FrameHandOff::detectHostKind({ "/home/me/lightroom exports/a.jpg" }, ""), 0);
}

TEST(CommandLine, UnquotingFollowsTheQuoteMarks)
{
    EXPECT_EQ(unquoteCommandLinePath("\"/a b/c.jpg\""), "/a b/c.jpg");
    // With the C++ escapes read, the text is two quote marks, two backslashes, the path and a
    // closing quote mark. Only the path is left.
    EXPECT_EQ(unquoteCommandLinePath("\"\"\\\\/a.jpg\""), "/a.jpg");
    EXPECT_EQ(unquoteCommandLinePath("/a.jpg\""), "/a.jpg");
    EXPECT_EQ(unquoteCommandLinePath("/a.jpg"), "/a.jpg");
    EXPECT_EQ(unquoteCommandLinePath(""), "");
}

TEST(CommandLine, BatchRequestsKeepTheirPathsWhole)
{
    TemporaryFolder d;
    const auto input = d.file("in.jpg").getFullPathName();
    // These folder names hold the characters the parser looks for: x-ray contains -r, and a,b
    // contains the comma that parts input from output.
    const auto xrayInput = d.file("x-ray/in.jpg").getFullPathName();
    const auto commaInput = d.file("a,b/in.jpg").getFullPathName();

    struct Case
    {
        juce::String commandLine, input, output;
    };
    // In the second row the first comma parts the paths, and the one in out,v2.png stays in the
    // name. In the third the quote marks protect the comma of a,b. The last row shows that parsing
    // does not ask whether the input exists.
    const Case cases[] = {
        { "-r \"" + input + "," + d.folder.getFullPathName() + "/out.png\"", input, d.folder.getFullPathName() + "/out.png" },
        { "-r " + xrayInput + "," + d.folder.getFullPathName() + "/x-ray/out,v2.png", xrayInput,
          d.folder.getFullPathName() + "/x-ray/out,v2.png" },
        { "-r \"" + commaInput + "\",\"" + d.folder.getFullPathName() + "/o.png\"", commaInput,
          d.folder.getFullPathName() + "/o.png" },
        { "-r /missing/in.jpg,/o.png", "/missing/in.jpg", "/o.png" },
    };
    for (const auto& c : cases)
    {
        juce::String in, out;
        EXPECT_TRUE(parseBatchCommandLine(c.commandLine, in, out)) << c.commandLine;
        EXPECT_EQ(in, c.input) << c.commandLine;
        EXPECT_EQ(out, c.output) << c.commandLine;
    }

    // In turn: nothing at all, no paths, both paths empty, no output, an empty output, and an
    // option that is not at the start.
    for (const auto& bad : juce::StringArray { "", "-r", "-r ,", "-r " + input, "-r " + input + ",", "x -r a,b" })
    {
        juce::String in, out;
        EXPECT_FALSE(parseBatchCommandLine(bad, in, out)) << bad;
    }
}

TEST(CommandLine, FirstStartSetsTheBatchOrOpensTheFile)
{
    TemporaryFolder d;
    const auto input = d.file("x-ray/in.jpg").getFullPathName();
    const auto output = d.folder.getFullPathName() + "/x-ray/out,v2.png";

    {
        RecordingFrame frame;
        handleCommandLine(frame, "-r \"" + input + "," + output + "\"");
        EXPECT_TRUE(frame.getPhotoWorkflow().isBatchRequested());
        EXPECT_EQ(frame.getPhotoWorkflow().getBatchInputPath(), input);
        EXPECT_EQ(frame.getPhotoWorkflow().getBatchOutputPath(), output);
        EXPECT_TRUE(frame.openedImages.isEmpty());
    }
    {
        RecordingFrame frame;
        // This line parses, but its input does not exist, so no batch is set and nothing is opened
        // in its place.
        handleCommandLine(frame, "-r \"/missing/in.jpg," + output + "\"");
        EXPECT_FALSE(frame.getPhotoWorkflow().isBatchRequested());
        EXPECT_TRUE(frame.openedImages.isEmpty());
    }
    {
        const auto spaced = d.file("my photos/a b.jpg").getFullPathName();
        RecordingFrame frame;
        handleCommandLine(frame, "\"" + spaced + "\"");
        EXPECT_EQ(frame.openedImages, juce::StringArray({ spaced + " fresh" }));
    }
    {
        const auto project = d.file("p.kvh").getFullPathName();
        RecordingFrame frame;
        // On a first start a project goes the same way as an image. Only the handler for later
        // starts, tested below, sends it to the project side.
        handleCommandLine(frame, project);
        EXPECT_EQ(frame.openedImages, juce::StringArray({ project + " fresh" }));
        EXPECT_TRUE(frame.openedProjects.isEmpty());
    }
    // The last entry exists but is a folder, which is not opened either.
    for (const auto& nothing : juce::StringArray { "", "   ", "\"", "garbage that is not a file", "photoshop ",
                                                   d.folder.getFullPathName() })
    {
        RecordingFrame frame;
        handleCommandLine(frame, nothing);
        EXPECT_TRUE(frame.openedImages.isEmpty()) << nothing;
        EXPECT_FALSE(frame.getPhotoWorkflow().isBatchRequested()) << nothing;
    }
}

TEST(CommandLine, LaterStartsRouteProjectsImagesAndNothingElse)
{
    TemporaryFolder d;
    const auto image = d.file("a.jpg").getFullPathName();
    // The project extension is recognised in capitals as well.
    const auto upperProject = d.file("b.KVH").getFullPathName();
    const auto kvr = d.file("c.kvr").getFullPathName();

    struct Case
    {
        juce::String commandLine;
        juce::StringArray images, projects;
    };
    const Case cases[] = {
        { image, { image + " fresh" }, {} },
        { "\"" + image + "\"", { image + " fresh" }, {} },
        { upperProject, {}, { upperProject } },
        { kvr, {}, { kvr } },
        { d.folder.getFullPathName(), {}, {} },
        { d.folder.getFullPathName() + "/missing.jpg", {}, {} },
        { "", {}, {} },
    };
    for (const auto& c : cases)
    {
        RecordingFrame frame;
        handleOtherInstanceCommandLine(frame, c.commandLine);
        EXPECT_EQ(frame.openedImages, c.images) << c.commandLine;
        EXPECT_EQ(frame.openedProjects, c.projects) << c.commandLine;
    }
}

TEST(CommandLine, ArgumentsAreJoinedLikeTheFrameworkJoinsThem)
{
    // An argument with a blank is put in quote marks, so the joined line can be taken apart again;
    // one without is left bare, even with a comma in it.
    EXPECT_EQ(joinCommandLineArguments({ "/a b/c.jpg" }), "\"/a b/c.jpg\"");
    EXPECT_EQ(joinCommandLineArguments({ "-r", "/a.jpg,/b.png" }), "-r /a.jpg,/b.png");
    EXPECT_EQ(joinCommandLineArguments({}), "");
}
