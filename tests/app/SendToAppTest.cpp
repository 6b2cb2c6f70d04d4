// Sending the image to the publisher's other programs from the product
// frame: the programs folder set to a scratch folder, a script as the
// program, the real full-size render and the PNG in <Pictures>/Korvalin.

#include "FrameLayoutTestSupport.h"

#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"
#include "online/SxProShareController.h"
#include "online/SxProShareSendToAppController.h"
#include "platform/KnownFolders.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TemporaryHome.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxAlertComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace
{
    class SendToAppTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The program is in place before a test starts the frame, because the frame searches
            // the folder as it starts. The programs folder is set for the whole process, so
            // TearDown has to put it back.
            programs = home.getHome().getChildFile("programs");
            ASSERT_TRUE(programs.getChildFile("Korvalin Software").createDirectory());
            records = home.getHome().getChildFile("records");
            ASSERT_TRUE(records.createDirectory());
            writeProgram("Other App");
            KnownFolders::setProgramsFolder(programs);
        }

        void TearDown() override
        {
            // The frame is null when a test was skipped before it started one. It is shut down and
            // destroyed before the programs folder is reset.
            if (frame != nullptr)
                frame->prepareForShutdown();
            frame.reset();
            KnownFolders::setProgramsFolder({});
        }

        // Records how many arguments it got and each of them, copies its first
        // one, and names its record once complete.
        void writeProgram(const juce::String& name)
        {
            const auto script = programs.getChildFile("Korvalin Software").getChildFile(name);
            // The quotes keep a folder name with spaces together, while $$ stays outside them so
            // that the shell replaces it with its process number. Two starts thus write two
            // separate records.
            const auto part = "'" + records.getFullPathName() + "'/start-$$";
            // The record grows under .part and is renamed as the last step, after the copy. A
            // .done file therefore means that both the arguments and the .png are complete. The
            // line ending is passed because JUCE would otherwise write a carriage return into the
            // #! line, and the system would not find the shell.
            ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$#\" > " + part + ".part\n"
                                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + part + ".part; done\n"
                                               "cp \"$1\" " + part + ".png\nmv " + part + ".part " + part + ".done\n",
                                               false, false, "\n"));
            // Without the execute bits the script could not be started as a program.
            ASSERT_EQ(::chmod(script.getFullPathName().toRawUTF8(), 0755), 0);
        }

        // One entry for each finished start: the argument count first, then the arguments, one to
        // a line. A start with one file gives two strings, "1" and the path.
        juce::Array<juce::StringArray> starts() const
        {
            juce::Array<juce::StringArray> result;
            for (const auto& file : records.findChildFiles(juce::File::findFiles, false, "*.done"))
                result.add(juce::StringArray::fromLines(file.loadFileAsString().trimEnd()));
            return result;
        }

        juce::Array<juce::File> copies() const { return records.findChildFiles(juce::File::findFiles, false, "*.png"); }

        juce::File korvalinPictures() const { return KnownFolders::pictures().getChildFile("Korvalin"); }

        // The frame with its interface and share controllers, a photo open when asked.
        void startFrame(bool withPhoto, const phototest::JpegOptions& photoOptions = {})
        {
            frame = std::make_unique<frametest::LayoutFrame>();
            frame->buildInterface();
            frame->postInitialise();
            // The share controllers are made by a delayed call, so the Send To controller can
            // still be null here. Sending makes sense only after that call has run and the search
            // for programs has ended.
            ASSERT_TRUE(testloop::runUntil([this] {
                auto* sendTo = frame->getShareMenu().getSendToAppController();
                return ! frame->getShareCalls().postInitialise.isPending() && sendTo != nullptr
                       && ! sendTo->isSearching();
            }));
            if (! withPhoto)
                return;
            const auto folder = home.getHome().getChildFile("in dir");
            ASSERT_TRUE(folder.createDirectory());
            // The space in the name carries over to the PNG. If the path were split there, the
            // script would count two arguments instead of one.
            photo = folder.getChildFile("my photo.jpg");
            ASSERT_TRUE(phototest::writeJpeg(photo, 320, 240, photoOptions));
            ASSERT_TRUE(frame->openImageFile(photo, false));
            ASSERT_TRUE(frame->waitForRender());
        }

        // Goes straight to the controller, past the menu, and returns when the send is over. What
        // it prints is added to output, so that a test can look for its messages.
        bool send(int id)
        {
            testing::internal::CaptureStdout();
            const bool started = frame->getShareMenu().getSendToAppController()->sendToApp(id);
            output += testing::internal::GetCapturedStdout();
            return started;
        }

        // A send renders the photo at full size before it writes or starts
        // anything: under the sanitizers on a loaded machine that alone can
        // take minutes. The bound only ends a send that never finishes.
        static constexpr int sendBoundMs = 240000;

        // The send chosen from the menu has run: it wrote its picture or said
        // why not.
        bool sendFinished() const
        {
            // Either one ends the wait. When the picture was written but the program could not be
            // started, both can be set.
            const auto* sendTo = frame->getShareMenu().getSendToAppController();
            return sendTo->getLastWrittenFile() != juce::File() || sendTo->getLastFailure().isNotEmpty();
        }

        // The overlay gone, nothing modal, and with a photo open the controls on.
        void expectFrameFreeAgain(bool photoOpen = true)
        {
            EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
            EXPECT_FALSE(frame->getShareMenu().getSendToAppController()->isCurrentlyModal(false));
            auto* saveButton = frame->button("savePhotoButton");
            ASSERT_NE(saveButton, nullptr);
            // The save button stands for the controls as a whole: on with a photo open, off
            // without one.
            EXPECT_EQ(saveButton->isEnabled(), photoOpen);
            auto* overlay = frame->getCanvas().getActivityIndicator();
            // The overlay may be gone or merely hidden; both count as free.
            EXPECT_TRUE(overlay == nullptr || ! overlay->isVisible());
            EXPECT_FALSE(frame->hasFullSizeResult());
        }

        // Declared first and so destroyed last, after the frame that works inside it.
        TemporaryHome home;
        juce::File programs, records, photo;
        std::unique_ptr<frametest::LayoutFrame> frame;
        std::string output;
    };

    juce::Rectangle<int> boundsOfPng(const juce::File& file)
    {
        // A missing or damaged file gives a null image with empty bounds, so the comparison with
        // the expected size fails without a crash.
        return juce::ImageFileFormat::loadFrom(file).getBounds();
    }

    // The stroke passes refused by the real unsharp mask: the full-size
    // render fails with the reason a real operation states.
    class RefusingOperation : public TessarynForwardingOperations
    {
    public:
        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes&, const SxImageRgbaBytes&,
                                const float*, int, const SxStrokePassSettings&) override
        {
            // Passes on a negative radius, which the real unsharp mask refuses. Its message names
            // these two numbers, radius -2 and amount 1, and the alert test expects them word for
            // word.
            return inner.applyUnsharpMask(result, -2.0f, 1.0f);
        }
    };
}

TEST_F(SendToAppTest, TheSaveMenuListsTheFoundProgramUnderSendTo)
{
    startFrame(false);
    frame->showSaveMenu(frame->button("savePhotoButton"));
    auto* dialog = frame->getShareMenu().getShareDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getHeadings().contains("Send To..."));
    // Programs are numbered from 100 in the order listed. With one program found, 100 exists and
    // 101 must not.
    ASSERT_NE(dialog->getItemButton(100), nullptr);
    EXPECT_EQ(dialog->getItems().getLast()->text, "Other App");
    EXPECT_EQ(dialog->getItems().getLast()->id, 100);
    EXPECT_EQ(dialog->getItemButton(101), nullptr);
    frame->closeShareDialog();
    // The closed menu's box goes on a later turn of the loop.
    testloop::runPostedMessages();
}

TEST_F(SendToAppTest, SendingTwiceWritesTwoFullSizePngsAndStartsTheProgramWithEach)
{
    if (! frametest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    // A 300 dpi photo.
    startFrame(true, { 0, 300, 300, 92, false });

    frame->shareItemChosen(100);
    // The first wait covers the render and the PNG. The second is needed because the program is a
    // process of its own and finishes its record some time after the send.
    ASSERT_TRUE(testloop::runUntil([this] { return sendFinished(); }, sendBoundMs));
    ASSERT_TRUE(testloop::runUntil([this] { return starts().size() == 1; }));
    ASSERT_TRUE(send(100));
    ASSERT_TRUE(testloop::runUntil([this] { return starts().size() == 2; }));

    const auto first = korvalinPictures().getChildFile("my photo.png");
    // The first file is still there, so the second send numbers its name instead of writing over
    // it.
    const auto second = korvalinPictures().getChildFile("my photo(1).png");
    EXPECT_EQ(boundsOfPng(first), juce::Rectangle<int>(320, 240));
    EXPECT_EQ(boundsOfPng(second), juce::Rectangle<int>(320, 240));

    juce::StringArray arguments;
    for (const auto& start : starts())
    {
        // Two lines: the count and the single argument.
        ASSERT_EQ(start.size(), 2) << start.joinIntoString("|");
        EXPECT_EQ(start[0], "1");
        arguments.add(start[1]);
    }
    // The records come back in whatever order the folder lists them, so both lists are sorted
    // before they are compared.
    arguments.sort(false);
    juce::StringArray expected;
    expected.add(first.getFullPathName());
    expected.add(second.getFullPathName());
    expected.sort(false);
    EXPECT_EQ(arguments, expected);
    // Each copy the program made at its start decodes whole.
    for (const auto& copy : copies())
        EXPECT_EQ(boundsOfPng(copy), juce::Rectangle<int>(320, 240)) << copy.getFileName();
    // Only the second send ran under the capture, so the text found here is from that one.
    EXPECT_NE(output.find("Yohoo!"), std::string::npos) << output;
    EXPECT_TRUE(frame->problems.isEmpty()) << frame->problems.joinIntoString("\n");
    EXPECT_TRUE(frame->getShareMenu().getSendToAppController()->getLastFailure().isEmpty());
    // Both carry the photo's resolution, as the save writes it.
    for (const auto& file : { first, second })
    {
        const auto chunks = phototest::readPngChunks(file);
        ASSERT_EQ(chunks.count("pHYs"), 1u) << file.getFileName();
        const auto& phys = chunks.at("pHYs");
        // 300 dpi / 0.0254 = 11811.02 pixels per metre, stored as 11811.
        EXPECT_EQ(phototest::bigEndian32(phys, 0), 11811u) << file.getFileName();
        EXPECT_EQ(phototest::bigEndian32(phys, 4), 11811u) << file.getFileName();
        EXPECT_EQ(static_cast<const uint8_t*>(phys.getData())[8], 1);
    }
    expectFrameFreeAgain();
}

// A send chosen from the menu that renders, writes or starts nothing says
// why in the frame's alert, once, and leaves the frame free.
TEST_F(SendToAppTest, AFailedSendFromTheMenuSaysWhyInTheAlert)
{
    if (! frametest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    startFrame(true);
    frame->showsAlerts = true;
    auto* effect = dynamic_cast<TessarynEffect*>(frame->effect());
    ASSERT_NE(effect, nullptr);
    // The effect holds a bare pointer to this object. The folder case points it back to the real
    // operations while the object still exists.
    RefusingOperation refusing;
    // Held by pointer because it is set inside one case's arrange step and has to outlive that
    // step, until the send has failed.
    std::unique_ptr<ScopedFileSizeLimit> limit;
    const auto pictures = korvalinPictures();
    const auto program = programs.getChildFile("Korvalin Software/Other App");

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        // The whole reason, or its start when the reason ends with the
        // system's word on a full disk.
        juce::String reason;
    };
    // The order matters. Each case first removes the obstacle of the one before it and then sets
    // its own, so the send gets one stage further each time: render, folder, file, program.
    const Case cases[] = {
        { "render", [&] { effect->renderOperations = &refusing; },
          "The image could not be rendered at full size: unsharp mask refused: radius -2, amount 1." },
        { "folder", [&] {
             // Rendering works again, and a plain file now stands where the folder has to be made.
             effect->renderOperations = &TessarynRenderOperations::real();
             ASSERT_TRUE(KnownFolders::pictures().createDirectory());
             ASSERT_TRUE(pictures.replaceWithText("in the way"));
         },
          "The folder \"" + pictures.getFullPathName() + "\" could not be made." },
        { "disk full", [&] {
             ASSERT_TRUE(pictures.deleteFile());
             ASSERT_TRUE(pictures.createDirectory());
             // The PNG needs more than 1024 bytes, so its write breaks off partway.
             limit = std::make_unique<ScopedFileSizeLimit>(1024);
         },
          "\"my photo.png\" could not be written" },
        { "program", [&] {
             // The reason expected here names "my photo.png" without a number. That holds only if
             // the failed write of the case before left no file under this name. The program is
             // not put back, so this case has to be the last.
             limit.reset();
             ASSERT_TRUE(program.deleteFile());
         },
          "\"Other App\" could not be started. The image is in \"" + pictures.getChildFile("my photo.png").getFullPathName()
              + "\"." },
    };
    for (const auto& c : cases)
    {
        frame->problems.clear();
        c.arrange();
        frame->shareItemChosen(100);
        ASSERT_TRUE(testloop::runUntil([this] { return ! frame->problems.isEmpty(); }, sendBoundMs)) << c.what;
        // Lifted as soon as the failure is known, so the limit does not touch other files written
        // while the alert is handled.
        limit.reset();
        testloop::runPostedMessages();
        const auto reason = frame->getShareMenu().getSendToAppController()->getLastFailure();
        if (juce::String(c.what) == "disk full")
        {
            EXPECT_TRUE(reason.startsWith(c.reason)) << reason;
            EXPECT_TRUE(reason.endsWith("(the disk may be full).")) << reason;
        }
        else
            EXPECT_EQ(reason, c.reason) << c.what;
        // Compares the whole list with a single entry, so a reason reported twice fails too.
        EXPECT_EQ(frame->problems, juce::StringArray("Send Failed: " + reason)) << c.what;

        auto* alert = dynamic_cast<SxAlertComponent*>(frame->findChildWithID("imageFileAlert"));
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_EQ(alert->getMessageArea()->text, reason) << c.what;
        // The alert moves into place first. The click waits until that animation is over.
        ASSERT_TRUE(testloop::runUntil([alert] { return ! alert->getAnimator().isAnimating(alert); }));
        alert->getOkButton()->triggerClick();
        // triggerClick only posts the click, so the loop has to run before the alert closes. It is
        // looked up by its ID again because the old pointer may no longer be valid.
        ASSERT_TRUE(testloop::runUntil([this] { return frame->findChildWithID("imageFileAlert") == nullptr; }))
            << c.what;
        EXPECT_TRUE(starts().isEmpty()) << c.what;
        expectFrameFreeAgain();
    }
}

TEST_F(SendToAppTest, AProgramGoneAfterTheSearchLeavesThePngAndSaysSo)
{
    if (! frametest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    startFrame(true);
    // The search has already ended, so the program keeps its id 100 although its file is gone.
    ASSERT_TRUE(programs.getChildFile("Korvalin Software/Other App").deleteFile());
    EXPECT_FALSE(send(100));
    // The picture is written before the program is started, so it stays even though the send as a
    // whole failed.
    EXPECT_TRUE(korvalinPictures().getChildFile("my photo.png").existsAsFile());
    EXPECT_NE(output.find("The process could not be started..."), std::string::npos) << output;
    EXPECT_TRUE(starts().isEmpty());
    expectFrameFreeAgain();
}

TEST_F(SendToAppTest, AFailedWriteLeavesNoFileAndStartsNothing)
{
    if (! frametest::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    startFrame(true);

    // "Korvalin" is a plain file.
    ASSERT_TRUE(KnownFolders::pictures().createDirectory());
    // A file of that name makes it impossible to create the folder. The send must fail and leave
    // the file's text as it was.
    ASSERT_TRUE(korvalinPictures().replaceWithText("in the way"));
    EXPECT_FALSE(send(100));
    EXPECT_EQ(korvalinPictures().loadFileAsString(), "in the way");
    expectFrameFreeAgain();

    // The disk is full.
    ASSERT_TRUE(korvalinPictures().deleteFile());
    ASSERT_TRUE(korvalinPictures().createDirectory());
    {
        // Ends with this block, so the checks that follow run without the limit.
        ScopedFileSizeLimit limit(1024);
        EXPECT_FALSE(send(100));
    }
    // Two looks at the folder: this one covers subfolders but skips hidden entries, the next one
    // covers files, hidden ones included, such as a temporary file left behind.
    EXPECT_EQ(korvalinPictures().getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
    EXPECT_TRUE(korvalinPictures().findChildFiles(juce::File::findFiles, false, "*").isEmpty());
    EXPECT_TRUE(starts().isEmpty());
    expectFrameFreeAgain();
}

TEST_F(SendToAppTest, IdsPastTheProgramsOrNoPhotoSendNothing)
{
    startFrame(false);
    // 100 is the id of the program that was found, but there is no photo to send. 101 and 150
    // belong to no program.
    for (int id : { 100, 101, 150 })
        EXPECT_FALSE(send(id)) << id;
    // Not even the folder for the pictures is made when there is nothing to send.
    EXPECT_FALSE(korvalinPictures().exists());
    EXPECT_TRUE(starts().isEmpty());
    expectFrameFreeAgain(false);
}
