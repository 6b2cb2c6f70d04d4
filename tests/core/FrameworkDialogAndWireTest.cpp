/*
 * Runs three pieces of framework code in real conditions: a file chooser open as a modal window, a
 * text property row taking dropped files, and publisher requests sent over a loopback socket. The
 * chooser holds up its caller, so a timer started beforehand reads the listing and presses Cancel
 * while it is open. For a request, send starts a server with its own thread, points the URL at the
 * server's port, reads the reply and joins the thread before it takes the received head and body.
 * The tests then compare these line by line and byte by byte.
 */
#include "core/SxFileDialogFilters.h"
#include "core/SxPublisherRequest.h"
#include "core/SxTextPropertyComponent.h"
#include "tests/support/MessageLoopWait.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
    // Tells only that the variable is set, not that a display answers.
    bool haveDisplay()
    {
        return std::getenv("DISPLAY") != nullptr;
    }

    // Searches depth first: a child is tried before its own children, and these before the next
    // sibling. The parent itself is not tested, and null means no match at any depth.
    template <typename T>
    T* findDescendant(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<T*>(child))
                return found;
            if (auto* below = findDescendant<T>(*child))
                return below;
        }
        return nullptr;
    }

    juce::TextButton* findButton(juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            // A button with another text does not end the search; it goes on below that button and
            // then with its siblings.
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == text)
                return button;
            if (auto* below = findButton(*child, text))
                return below;
        }
        return nullptr;
    }

    // Once the chooser is on screen and has listed its folder, notes the files
    // it shows and presses Cancel.
    class ListThenCancel : public juce::Timer
    {
    public:
        // The timer has to run before the chooser opens, since the test gets no further turn until
        // the chooser has closed.
        ListThenCancel() { startTimer(50); }

        void timerCallback() override
        {
            if (++ticks > 200) // 10 s: give up rather than hang the suite
            {
                // Closing whatever is modal lets the waiting test go on; foundCancel is still
                // false then, so the test fails.
                if (auto* modal = juce::Component::getCurrentlyModalComponent())
                    modal->exitModalState(0);
                stopTimer();
                return;
            }
            // Null while no chooser is open yet or another component is modal; the next tick looks
            // again.
            auto* box = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
                return;
            auto* browser = findDescendant<juce::FileBrowserComponent>(*box);
            if (browser == nullptr || browser->getDisplayComponent() == nullptr)
                return;
            // With fewer than two files listed the wait goes on up to tick 100, about 5 s. After
            // that the list is taken as it is, so a missing file shows as a failed check and not
            // as a timeout.
            auto& list = browser->getDisplayComponent()->directoryContentsList;
            // The list fills on a thread of its own; the folder holds two files it should show.
            if (list.isStillLoading() || (list.getNumFiles() < 2 && ticks < 100))
                return;

            // The names are copied out before the box is closed, because the list belongs to the
            // browser inside it.
            for (int i = 0; i < list.getNumFiles(); ++i)
                shown.add(list.getFile(i).getFileName());
            auto* cancel = findButton(*box, "Cancel");
            const bool cancelled = cancel != nullptr;
            // Without a Cancel button the box is closed directly, so the test can go on and fail
            // on foundCancel.
            if (cancelled)
                cancel->triggerClick();
            else
                box->exitModalState(0);
            foundCancel = cancelled;
            stopTimer();
        }

        juce::StringArray shown;
        bool foundCancel = false;

    private:
        int ticks = 0;
    };
}

// The open chooser starts on "All": both cases of the photo types show, other
// files don't, and Cancel returns nothing.
TEST(FileDialogChooser, OpenChooserShowsThePhotosOfTheFirstFilterAndCancelGivesNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (run under Xvfb)";

    // Used only for its unique name: a folder is created at that path, not a file.
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    for (const char* name : { "SCAN.TIF", "a.jpg", "b.txt" })
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("x"));

    ListThenCancel chooser;
    const auto results = browseWithFixedFilters(false, "Open", folder, "*.jpg", false, false);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(chooser.foundCancel);

    // This file has to show although the pattern passed in is "*.jpg" and its own name is in
    // capitals.
    EXPECT_TRUE(chooser.shown.contains("SCAN.TIF")) << chooser.shown.joinIntoString(", ");
    EXPECT_TRUE(chooser.shown.contains("a.jpg")) << chooser.shown.joinIntoString(", ");
    EXPECT_FALSE(chooser.shown.contains("b.txt"));
    // The folder still holds the three files, so it is deleted together with its contents.
    folder.deleteRecursively();
}

namespace
{
    // Listens to the label and to the row at once but counts them apart, so the test can see that
    // one drop notifies each of them exactly once.
    struct ChangeCounter : public SxTextPropertyComponent::Listener, public juce::Label::Listener
    {
        void textPropertyComponentChanged(SxTextPropertyComponent*) override { ++propertyChanges; }
        void labelTextChanged(juce::Label* label) override
        {
            // The text is read during the callback, which shows that the label already holds the
            // new path when it notifies.
            ++labelChanges;
            labelTextSeen = label->getText();
        }

        int propertyChanges = 0;
        int labelChanges = 0;
        juce::String labelTextSeen;
    };

    // The drop folder is shared by the whole program, so the destructor puts the old one back even
    // when a failed ASSERT leaves the test early.
    class DropFolderScope
    {
    public:
        // The old folder is read in the initialiser, before the body replaces it.
        explicit DropFolderScope(const juce::File& folder) : previous(getTextPropertyDropFolder())
        {
            setTextPropertyDropFolder(folder);
        }
        ~DropFolderScope() { setTextPropertyDropFolder(previous); }

    private:
        juce::File previous;
    };
}

// A dropped file enters its path relative to the drop folder: the label
// notifies its listeners, the row takes the text and the editor opens.
TEST(TextPropertyDrop, DroppedPathIsEnteredRelativeToTheDropFolder)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (run under Xvfb)";

    EXPECT_NE(getTextPropertyDropFolder(), juce::File()); // the source root by default

    // The test creates neither this folder nor the files below it; it works with their paths
    // alone.
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("drop-root");
    const DropFolderScope scope(folder);

    juce::Value value(juce::var("old"));
    SxTextPropertyComponent row(value, "Texture", 200, false);
    row.setBounds(0, 0, 300, 25);
    ChangeCounter counter;
    row.addListener(&counter);
    row.getLabel().addListener(&counter);
    EXPECT_EQ(row.getLabel().getText(), "old");

    auto& label = row.getLabel();
    EXPECT_TRUE(label.isInterestedInFileDrag({ folder.getChildFile("sub/a.png").getFullPathName() }));
    // Of the two dropped files only the first is entered: "sub/a.png" without the folder in front,
    // and "other.png" nowhere.
    label.filesDropped({ folder.getChildFile("sub/a.png").getFullPathName(),
                         folder.getChildFile("other.png").getFullPathName() },
                       10, 10);

    EXPECT_EQ(label.getText(), "sub/a.png");
    EXPECT_EQ(counter.labelChanges, 1);
    EXPECT_EQ(counter.labelTextSeen, "sub/a.png");
    EXPECT_EQ(row.getText(), "sub/a.png");
    EXPECT_EQ(value.toString(), "sub/a.png");
    EXPECT_EQ(counter.propertyChanges, 1);
    EXPECT_TRUE(label.isBeingEdited());

    // Nothing dropped changes nothing.
    label.hideEditor(true);
    // An empty list has no first file to enter, so the text and the number of changes have to stay
    // as they were.
    label.filesDropped({}, 0, 0);
    EXPECT_EQ(row.getText(), "sub/a.png");
    EXPECT_EQ(counter.propertyChanges, 1);

    // A value set from outside shows in the label.
    value = "set elsewhere";
    // Value changes arrive as messages.
    EXPECT_TRUE(testloop::runUntil([&] { return label.getText() == "set elsewhere"; }));
    // The counter is declared after the row and so is destroyed first; it is taken off before the
    // row could be left with a pointer to it.
    row.getLabel().removeListener(&counter);
    row.removeListener(&counter);
}

namespace
{
    // A one-request HTTP server on 127.0.0.1 over a plain socket: it keeps the
    // request's bytes and answers 200. It gives up by itself after a few
    // seconds, so a failing client cannot hang the test.
    class LoopbackServer
    {
    public:
        LoopbackServer()
        {
            listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // Port 0 lets the system pick a free port, which getsockname reads back below. On a
            // failure port stays 0 and no thread starts, which is what send checks for.
            address.sin_port = 0;
            socklen_t length = sizeof(address);
            if (listener < 0 || ::bind(listener, (sockaddr*) &address, sizeof(address)) != 0
                || ::listen(listener, 1) != 0 || ::getsockname(listener, (sockaddr*) &address, &length) != 0)
                return;
            port = ntohs(address.sin_port);
            // The socket is already listening here, so a client may connect before the thread gets
            // to accept.
            worker = std::thread([this] { serveOne(); });
        }

        ~LoopbackServer()
        {
            // The thread polls the listener, so it has to end before the socket is closed. After
            // finish there is nothing left to join.
            if (worker.joinable())
                worker.join();
            if (listener >= 0)
                ::close(listener);
        }

        // Waits for the request to be complete; the raw head and body.
        void finish()
        {
            // The worker writes head and body, so they may be read only after this join.
            if (worker.joinable())
                worker.join();
        }

        int port = 0;
        std::string head;
        std::string body;

    private:
        static bool waitReadable(int fd, int timeoutMs)
        {
            pollfd p { fd, POLLIN, 0 };
            // A timeout gives 0 and an error -1, and both count as not readable. A closed
            // connection does count as readable; recv then returns 0.
            return ::poll(&p, 1, timeoutMs) > 0;
        }

        static size_t contentLength(const std::string& lowerHead)
        {
            // The line break in front ties the match to the start of a line. With the colon the
            // search text is 17 characters long, so at + 17 is where the number begins. Without
            // the header the length is 0, as for a GET.
            const auto at = lowerHead.find("\r\ncontent-length:");
            return at == std::string::npos ? 0 : (size_t) std::strtoul(lowerHead.c_str() + at + 17, nullptr, 10);
        }

        void serveOne()
        {
            if (! waitReadable(listener, 5000))
                return;
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;

            std::string received;
            char buffer[4096];
            size_t headEnd = std::string::npos;
            bool continueSent = false;
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (juce::Time::getMillisecondCounter() < deadline)
            {
                if (headEnd != std::string::npos)
                {
                    // Header names may come in either case, so the search runs on a lower-case
                    // copy and the stored head keeps its spelling.
                    const std::string lower = juce::String(received.substr(0, headEnd)).toLowerCase().toStdString();
                    // A client that sends this header may hold back the body until it gets the
                    // interim reply, so the reply goes out before more is read, and only once.
                    if (! continueSent && lower.find("\r\nexpect: 100-continue") != std::string::npos)
                    {
                        const char* reply = "HTTP/1.1 100 Continue\r\n\r\n";
                        continueSent = ::send(connection, reply, strlen(reply), MSG_NOSIGNAL) > 0;
                    }
                    // The 4 is the blank line's "\r\n\r\n": with headEnd at 100 and a length of 11
                    // the request is complete at 115 bytes.
                    if (received.size() >= headEnd + 4 + contentLength(lower))
                        break;
                }
                // The short wait brings the loop back to its deadline even when the client goes
                // quiet.
                if (! waitReadable(connection, 200))
                    continue;
                const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                received.append(buffer, (size_t) got);
                // Searches everything received so far, because the blank line may be split between
                // two reads.
                if (headEnd == std::string::npos)
                    headEnd = received.find("\r\n\r\n");
            }

            if (headEnd != std::string::npos)
            {
                // Keeps the line break of the last header and drops the blank line. The body is
                // not cut to the announced length, so surplus bytes that were received would show
                // in the comparison.
                head = received.substr(0, headEnd + 2);
                body = received.substr(headEnd + 4);
            }
            // MSG_NOSIGNAL makes a send to a client that has gone fail with an error instead of
            // ending the process with a signal.
            const char* reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            ::send(connection, reply, strlen(reply), MSG_NOSIGNAL);
            ::shutdown(connection, SHUT_WR);
            waitReadable(connection, 1000); // let the client read before the close
            ::close(connection);
        }

        int listener = -1;
        std::thread worker;
    };

    juce::StringArray headerLines(const std::string& head)
    {
        juce::StringArray lines;
        // Each of the two characters splits on its own, so every "\r\n" leaves an empty string,
        // removed next. The request line ends up at index 0.
        lines.addTokens(juce::String(head), "\r\n", {});
        lines.removeEmptyStrings();
        return lines;
    }

    int countLinesStarting(const juce::StringArray& lines, const juce::String& start)
    {
        int count = 0;
        for (const auto& line : lines)
            if (line.startsWithIgnoreCase(start))
                ++count;
        return count;
    }

    // Ignores case in the search but returns the line as it was sent, so the tests can check its
    // exact spelling. Without a match the result is empty.
    juce::String lineStarting(const juce::StringArray& lines, const juce::String& start)
    {
        for (const auto& line : lines)
            if (line.startsWithIgnoreCase(start))
                return line;
        return {};
    }

    struct Sent
    {
        juce::StringArray lines;
        std::string body;
        int status = 0;
        int port = 0;
    };

    Sent send(const juce::URL& relativeUrl, bool isPost, const juce::String& headers)
    {
        LoopbackServer server;
        Sent sent;
        sent.port = server.port;
        if (server.port == 0)
        {
            // ASSERT macros need a void function, so the failure is added by hand and an empty
            // result returned.
            ADD_FAILURE() << "no loopback port";
            return sent;
        }
        // Only the address is replaced; the parameters, the data and the files of the caller's URL
        // stay. The tests can therefore build theirs on a domain that is never contacted.
        const juce::URL url = relativeUrl.withNewDomainAndPath("http://127.0.0.1:" + juce::String(server.port) + "/upload");
        auto stream = openPublisherRequest(url, isPost, headers, 5000, &sent.status);
        if (stream != nullptr)
            stream->readEntireStreamAsString();
        // Has to come before head and body are read. If no client connected, it returns once the
        // server's wait of 5 s is over.
        server.finish();
        sent.lines = headerLines(server.head);
        sent.body = server.body;
        return sent;
    }

    void expectCommonLines(const Sent& sent, bool isPost)
    {
        EXPECT_EQ(sent.status, 200);
        // A failed ASSERT leaves only this helper, not the test that called it, so a test that
        // indexes the lines has to check them again.
        ASSERT_FALSE(sent.lines.isEmpty());
        EXPECT_TRUE(sent.lines[0].startsWith(isPost ? "POST /upload" : "GET /upload")) << sent.lines[0];
        EXPECT_EQ(countLinesStarting(sent.lines, "Host:"), 1);
        EXPECT_EQ(lineStarting(sent.lines, "Host:"), "Host: 127.0.0.1:" + juce::String(sent.port));
        for (const auto& line : sent.lines)
            EXPECT_FALSE(line.startsWith("Connection :")) << line;
        EXPECT_EQ(countLinesStarting(sent.lines, "Connection:"), isPost ? 1 : 0);
    }
}

// Without files: the caller's content type is kept (one line only), then the
// length of the body, which is the encoded parameters followed by the raw data.
TEST(PublisherRequestWire, PostWithoutFilesKeepsTheCallersContentType)
{
    const auto url = juce::URL("http://example.invalid/").withParameter("a", "1 2").withParameter("b", "x&y")
                         .withPOSTData("RAW");
    // The lower-case name tells the caller's own line from one added by the request code, which
    // the next test expects as "Content-Type".
    const auto sent = send(url, true, "content-type: text/plain");
    expectCommonLines(sent, true);

    EXPECT_EQ(countLinesStarting(sent.lines, "Content-Type:"), 1);
    EXPECT_EQ(lineStarting(sent.lines, "Content-Type:"), "content-type: text/plain");
    const int typeLine = sent.lines.indexOf(lineStarting(sent.lines, "Content-Type:"));
    const int lengthLine = sent.lines.indexOf(lineStarting(sent.lines, "Content-length:"));
    EXPECT_EQ(countLinesStarting(sent.lines, "Content-length:"), 1);
    EXPECT_GT(lengthLine, typeLine);
    EXPECT_EQ(sent.lines[lengthLine], "Content-length: " + juce::String((int) sent.body.size()));
    // The space becomes %20 and the ampersand inside the value %26. The raw data follows directly,
    // with no separator.
    EXPECT_EQ(sent.body, "a=1%202&b=x%26y" "RAW");
}

TEST(PublisherRequestWire, PostWithoutContentTypeIsAForm)
{
    // The data brings its own ampersand, since none is put between the parameters and the data.
    const auto url = juce::URL("http://example.invalid/").withParameter("name", "v").withPOSTData("&more");
    const auto sent = send(url, true, {});
    expectCommonLines(sent, true);
    EXPECT_EQ(countLinesStarting(sent.lines, "Content-Type:"), 1);
    EXPECT_EQ(lineStarting(sent.lines, "Content-Type:"), "Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(lineStarting(sent.lines, "Content-length:"), "Content-length: " + juce::String((int) sent.body.size()));
    EXPECT_EQ(sent.body, "name=v&more");
}

// With a file: a multipart form with a lower-case hexadecimal boundary, laid
// out part by part and ending "--\r\n".
TEST(PublisherRequestWire, PostWithAFileIsAMultipartForm)
{
    const juce::TemporaryFile upload(".png");
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\x01 binary", 17);
    ASSERT_TRUE(upload.getFile().replaceWithData(bytes.data(), bytes.size()));

    const auto url = juce::URL("http://example.invalid/").withParameter("name", "v")
                         .withFileToUpload("picture", upload.getFile(), "image/png");
    const auto sent = send(url, true, {});
    expectCommonLines(sent, true);

    const auto type = lineStarting(sent.lines, "Content-Type:");
    ASSERT_TRUE(type.startsWith("Content-Type: multipart/form-data; boundary=")) << type;
    // The boundary is not known in advance, so it is taken from the header and the expected body
    // is built around it.
    const auto boundary = type.fromFirstOccurrenceOf("boundary=", false, false);
    EXPECT_FALSE(boundary.isEmpty());
    EXPECT_TRUE(boundary.containsOnly("0123456789abcdef")) << boundary;
    EXPECT_EQ(countLinesStarting(sent.lines, "Content-Type:"), 1);

    const std::string b = boundary.toStdString();
    const std::string fileName = upload.getFile().getFileName().toStdString();
    // Parameters come before files, each part opens with "--" and the boundary, and the file is
    // sent under its bare name without its folder.
    const std::string expected = "--" + b + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nv\r\n--" + b
                                 + "\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"" + fileName
                                 + "\"\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n"
                                 + bytes + "\r\n--" + b + "--\r\n";
    EXPECT_EQ(sent.body, expected);
}

TEST(PublisherRequestWire, GetCarriesNoAddedLine)
{
    const auto url = juce::URL("http://example.invalid/").withParameter("q", "1");
    const auto sent = send(url, false, {});
    expectCommonLines(sent, false);
    ASSERT_FALSE(sent.lines.isEmpty());
    // The parameters travel in the request line; the space after the 1 shows that nothing else was
    // added to the query.
    EXPECT_TRUE(sent.lines[0].startsWith("GET /upload?q=1 ")) << sent.lines[0];
    EXPECT_EQ(countLinesStarting(sent.lines, "Content-Type:"), 0);
    EXPECT_EQ(countLinesStarting(sent.lines, "Content-length:"), 0);
    EXPECT_TRUE(sent.body.empty());
}
