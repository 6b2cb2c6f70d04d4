/*
 * Runs several channels inside one process to check who becomes first and who forwards its
 * arguments. Each test points XDG_RUNTIME_DIR at a folder of its own, where the lock file is
 * placed, so channels meet only when they share that folder. Messages reach a Received object
 * through the channel's handler, and raw socket clients send what a proper channel would not. The
 * remaining tests cover the message format, the resolving of relative paths and the choice of
 * runtime folder. The environment must be set before a channel or getRuntimeFolder is used.
 */
#include "platform/SingleInstanceChannel.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace
{
    class SingleInstanceChannelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            runtime = juce::File::createTempFile("runtime");
            ASSERT_TRUE(runtime.createDirectory());
            environment.set("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());
        }

        void TearDown() override { runtime.deleteRecursively(); }

        // Collects what the handler delivers. The test thread blocks while it waits for an answer,
        // so the handler has to run on another thread, and the list needs a lock.
        struct Received
        {
            std::mutex lock;
            juce::Array<juce::StringArray> messages;

            void add(const juce::StringArray& arguments)
            {
                std::lock_guard<std::mutex> guard(lock);
                messages.add(arguments);
            }
            int count()
            {
                std::lock_guard<std::mutex> guard(lock);
                return messages.size();
            }
        };

        void listenInto(SingleInstanceChannel& channel, Received& received)
        {
            // The handler keeps a reference, so the Received must outlive the channel. The tests
            // declare it first, which makes it the last of the two to be destroyed.
            channel.setHandler([&received](const juce::StringArray& arguments) { received.add(arguments); });
        }

        // Sends raw bytes to the channel's socket; true when an answer came.
        static bool sendRaw(const juce::File& socketFile, const void* data, size_t size)
        {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // The structure starts zeroed and the copy leaves out the last byte, so the path stays
            // terminated whatever its length.
            std::strncpy(address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof(address.sun_path) - 1);
            bool answered = false;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            {
                size_t sent = 0;
                while (sent < size)
                {
                    // The channel may hang up in the middle of a message. MSG_NOSIGNAL turns the
                    // resulting SIGPIPE, which would end the test program, into an error that
                    // leaves the loop. One call may also take only part of the data, hence the
                    // running offset.
                    const auto n = ::send(fd, static_cast<const char*>(data) + sent, size - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += (size_t) n;
                }
                ::shutdown(fd, SHUT_WR);
                char answer = 0;
                // Closing the sending side above tells the channel that the message is complete.
                // One byte received is an answer; 0 for a closed connection and -1 for an error
                // both count as none.
                answered = ::recv(fd, &answer, 1, 0) == 1;
            }
            ::close(fd);
            return answered;
        }

        ScopedEnvironment environment;
        juce::File runtime;
    };
}

TEST_F(SingleInstanceChannelTest, MessagesRoundTripAndMalformedOnesAreRefused)
{
    // A blank, an empty entry, an option and accented letters must come back unchanged and in
    // order.
    const juce::StringArray arguments { "/photos/a b.jpg", "", "-r", juce::CharPointer_UTF8("/\xc3\xa9t\xc3\xa9.png") };
    const auto message = SingleInstanceChannel::encodeMessage(arguments);
    juce::StringArray decoded;
    ASSERT_TRUE(SingleInstanceChannel::decodeMessage(message.getData(), message.getSize(), decoded));
    EXPECT_EQ(decoded, arguments);

    const auto bytes = static_cast<const char*>(message.getData());
    const std::string whole(bytes, message.getSize());
    std::string badMagic = whole;
    badMagic[0] = 'X';
    // The count sits in bytes 4 to 7, lowest byte first. Changing two of them turns 4 into
    // 0x7F0000FF, over two thousand million entries, which the decoder must refuse instead of
    // reserving room for them.
    std::string hugeCount = whole;
    hugeCount[4] = '\xff';
    hugeCount[7] = '\x7f';
    const auto shortMessage = SingleInstanceChannel::encodeMessage({ "ab" });
    std::string withNul(static_cast<const char*>(shortMessage.getData()), shortMessage.getSize());
    // Four bytes of magic, four of count and four of length put "ab" at 12 and 13, so this
    // replaces the "b" and leaves a NUL inside an argument.
    withNul[13] = '\0';

    // Covers no data, a bare magic, one byte missing and one too many, besides the altered
    // messages. The last entry has a correct header for one argument of 2 bytes, but FF FE is not
    // UTF-8; its length of 14 is given because the text contains NULs.
    const std::string cases[] = { "", "SXI1", whole.substr(0, whole.size() - 1), whole + "x", badMagic, hugeCount,
                                  withNul, std::string("SXI1\x01\x00\x00\x00\x02\x00\x00\x00\xff\xfe", 14) };
    for (const auto& bad : cases)
    {
        // The list starts filled, which shows that a refused message also clears the output and
        // leaves no stale arguments behind.
        juce::StringArray out { "left over" };
        EXPECT_FALSE(SingleInstanceChannel::decodeMessage(bad.data(), bad.size(), out)) << bad.size();
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST_F(SingleInstanceChannelTest, RelativePathsAreResolvedAgainstTheSendersFolder)
{
    const juce::File folder("/home/someone/photos");
    const auto result = SingleInstanceChannel::withAbsolutePaths(
        { "cat.jpg", "../dog.png", "/abs/x.jpg", "-r", "" }, folder);
    // Only relative file names change: "../dog.png" climbs from photos to someone. The absolute
    // path, the option and the empty entry pass through as they are.
    EXPECT_EQ(result, juce::StringArray({ "/home/someone/photos/cat.jpg", "/home/someone/dog.png", "/abs/x.jpg", "-r", "" }));
}

TEST_F(SingleInstanceChannelTest, SecondStartHandsItsArgumentsToTheFirst)
{
    Received received;
    SingleInstanceChannel first("Tessaryn Art");
    listenInto(first, received);
    ASSERT_EQ(first.becomeFirstOrForward({}), SingleInstanceChannel::Role::first);
    EXPECT_EQ(first.getLockFile().getParentDirectory(), runtime);
    EXPECT_TRUE(first.getSocketFile().exists());

    SingleInstanceChannel second("Tessaryn Art");
    // The same name and runtime folder lead this channel to the first one's socket, so it forwards
    // instead of taking the role.
    EXPECT_EQ(second.becomeFirstOrForward({ "/tmp/one.jpg" }), SingleInstanceChannel::Role::forwarded);
    EXPECT_FALSE(second.isFirst());
    // No waiting is needed: the forwarding call returns only after the handler has run. The first
    // channel's own empty start was not delivered, or the count would be 2.
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.messages[0], juce::StringArray({ "/tmp/one.jpg" }));
}

TEST_F(SingleInstanceChannelTest, MalformedOrOversizedMessagesAreDroppedWithoutAnAnswer)
{
    Received received;
    SingleInstanceChannel first("Tessaryn Art");
    listenInto(first, received);
    ASSERT_EQ(first.becomeFirstOrForward({}), SingleInstanceChannel::Role::first);

    EXPECT_FALSE(sendRaw(first.getSocketFile(), "garbage", 7));
    // The text alone is 10 bytes over the limit, before the header is counted.
    const std::string oversized(SingleInstanceChannel::maxMessageBytes + 10, 'a');
    auto big = SingleInstanceChannel::encodeMessage({ juce::String(oversized) });
    EXPECT_FALSE(sendRaw(first.getSocketFile(), big.getData(), big.getSize()));
    EXPECT_EQ(received.count(), 0);

    // The channel still serves well-formed messages afterwards.
    const auto good = SingleInstanceChannel::encodeMessage({ "/x.jpg" });
    // The same raw client is used as for the refused messages, so an answer here shows that their
    // silence was caused by their content.
    EXPECT_TRUE(sendRaw(first.getSocketFile(), good.getData(), good.getSize()));
    EXPECT_EQ(received.count(), 1);
}

TEST_F(SingleInstanceChannelTest, ASocketLeftByADeadFirstDoesNotStopTheNextStart)
{
    // A first that was killed leaves its socket but no lock holder.
    const auto leftOver = runtime.getChildFile("Tessaryn-Art.socket");
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, leftOver.getFullPathName().toRawUTF8(), sizeof(address.sun_path) - 1);
        // Binding creates the socket file, and closing the descriptor does not remove it. What is
        // left is a name that exists but that nobody listens on.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(leftOver.exists());

    SingleInstanceChannel next("Tessaryn Art");
    // The missing lock holder decides, not the socket file. The start takes the first role
    // although it brought an argument to forward.
    EXPECT_EQ(next.becomeFirstOrForward({ "/x.jpg" }, 1000), SingleInstanceChannel::Role::first);
}

TEST_F(SingleInstanceChannelTest, DifferentRuntimeFoldersNeverSeeEachOther)
{
    SingleInstanceChannel first("Tessaryn Art");
    ASSERT_EQ(first.becomeFirstOrForward({}), SingleInstanceChannel::Role::first);

    const auto otherRuntime = juce::File::createTempFile("other-runtime");
    ASSERT_TRUE(otherRuntime.createDirectory());
    environment.set("XDG_RUNTIME_DIR", otherRuntime.getFullPathName().toStdString());
    {
        // The inner scope destroys this channel before its folder is deleted. The first channel is
        // still alive, so only the different folder can explain the first role here.
        SingleInstanceChannel other("Tessaryn Art");
        EXPECT_EQ(other.becomeFirstOrForward({ "/x.jpg" }), SingleInstanceChannel::Role::first);
    }
    otherRuntime.deleteRecursively();
}

TEST_F(SingleInstanceChannelTest, ADeepRuntimeFolderStillWorks)
{
    auto deep = runtime;
    // Each round adds 26 characters, the slash included, until the path is longer than the 108
    // bytes a Unix socket address can hold.
    while (deep.getFullPathName().length() < 140)
        deep = deep.getChildFile("a-rather-long-folder-name");
    ASSERT_TRUE(deep.createDirectory());
    environment.set("XDG_RUNTIME_DIR", deep.getFullPathName().toStdString());

    Received received;
    SingleInstanceChannel first("Tessaryn Art");
    listenInto(first, received);
    ASSERT_EQ(first.becomeFirstOrForward({}), SingleInstanceChannel::Role::first);
    // The socket path must stay at 107 characters or fewer to leave room for its NUL, so it cannot
    // lie in the deep folder. The lock file has no such limit and stays there.
    EXPECT_LT(first.getSocketFile().getFullPathName().length(), 108);
    EXPECT_TRUE(first.getLockFile().isAChildOf(deep));

    // The second channel must work out the same shortened socket path on its own, or it could not
    // reach the first.
    SingleInstanceChannel second("Tessaryn Art");
    EXPECT_EQ(second.becomeFirstOrForward({ "/y.jpg" }), SingleInstanceChannel::Role::forwarded);
    EXPECT_EQ(received.count(), 1);
}

TEST_F(SingleInstanceChannelTest, ARuntimeFolderThatIsNotADirectoryFallsBackToOurOwn)
{
    // A relative value would name a different folder for each working directory, so it is not used
    // and a folder under /tmp is expected.
    environment.set("XDG_RUNTIME_DIR", "relative/path");
    const auto folder = SingleInstanceChannel::getRuntimeFolder();
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_NE(folder.getFullPathName(), "relative/path");
    EXPECT_TRUE(folder.getFullPathName().startsWith("/tmp/"));
}

TEST_F(SingleInstanceChannelTest, ARuntimeFolderNamedInBytesThatAreNotUtf8FallsBackToOurOwn)
{
    const auto latin1 = runtime.getFullPathName().toStdString() + "-caf\xe9";
    // The folder exists and is private, so nothing but the bytes of its name can cause the
    // fallback.
    ASSERT_EQ(::mkdir(latin1.c_str(), 0700), 0);
    environment.set("XDG_RUNTIME_DIR", latin1);
    const auto folder = SingleInstanceChannel::getRuntimeFolder();
    ::rmdir(latin1.c_str());
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_TRUE(folder.getFullPathName().startsWith("/tmp/sx-runtime-"));
}

// The framework takes the ".." of a path out together with the name before
// it, the root's too: "/../~" would be the home folder, a private folder of
// ours that the channel would take for the runtime folder.
TEST_F(SingleInstanceChannelTest, ARuntimeFolderClimbingAboveTheRootFallsBackToOurOwn)
{
    const auto home = runtime.getChildFile("home");
    ASSERT_TRUE(home.createDirectory());
    ASSERT_EQ(::chmod(home.getFullPathName().toRawUTF8(), 0700), 0);
    environment.set("HOME", home.getFullPathName().toStdString());
    // In "/../~" the climb starts at the root; in "/x/../../~" the first ".." uses up x and the
    // second goes above the root; "/./../~" hides the same climb behind a dot. The bare "~" is not
    // an absolute path at all.
    for (const char* value : { "/../~", "/x/../../~", "/./../~", "~" })
    {
        environment.set("XDG_RUNTIME_DIR", value);
        const auto folder = SingleInstanceChannel::getRuntimeFolder();
        EXPECT_TRUE(folder.getFullPathName().startsWith("/tmp/sx-runtime-")) << value << ": " << folder.getFullPathName();
        EXPECT_TRUE(folder.isDirectory()) << value;
    }
    // A ".." that stays below the root is the folder it names.
    environment.set("XDG_RUNTIME_DIR", (runtime.getFullPathName() + "/home/../home").toStdString());
    // Leaving home and entering it again gives the same folder, so a ".." alone is no reason to
    // refuse a value.
    EXPECT_EQ(SingleInstanceChannel::getRuntimeFolder(), home);
}
