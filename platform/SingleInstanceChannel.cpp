/*
 * Lets the first start of a program take over the arguments of later ones. becomeFirstOrForward
 * tries for an flock on the lock file: the holder binds a Unix socket and serves it on its own
 * thread, while any other process connects, sends one encoded message and waits for a one-byte
 * answer. That byte goes out after the handler has returned, so the sender's wait includes the
 * handler's time. The handler runs on the listener thread and is read there without a lock, so
 * setHandler belongs before becomeFirstOrForward.
 */
#include "SingleInstanceChannel.h"

#include "OutsideText.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr char messageMagic[4] = { 'S', 'X', 'I', '1' };
    constexpr char answerByte = 'A';
    constexpr int peerReadTimeoutMs = 2000;

    void putUint32(juce::MemoryBlock& block, juce::uint32 value)
    {
        const juce::uint32 little = juce::ByteOrder::swapIfBigEndian(value);
        block.append(&little, sizeof(little));
    }

    bool readUint32(const juce::uint8* data, size_t size, size_t& offset, juce::uint32& value)
    {
        // Callers keep offset at or below size, so the subtraction cannot wrap.
        if (size - offset < 4)
            return false;
        value = juce::ByteOrder::littleEndianInt(data + offset);
        offset += 4;
        return true;
    }

    // A folder that is ours alone: a real folder (no link), owned by this user,
    // closed to everybody else.
    bool isPrivateFolder(const juce::File& folder)
    {
        struct stat info {};
        // lstat looks at the name itself, so a link to a private folder is refused. Mode 0700
        // passes; 0750 does not, since 0750 & 077 leaves 050.
        if (::lstat(folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;
        return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
    }

    bool isOwnFolder(const juce::File& folder)
    {
        struct stat info {};
        // Unlike isPrivateFolder, this follows links and accepts open permissions.
        if (::stat(folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;
        return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
    }

    juce::File ownFallbackFolder()
    {
        const juce::File folder("/tmp/sx-runtime-" + juce::String((int) ::getuid()));
        if (! folder.exists())
            ::mkdir(folder.getFullPathName().toRawUTF8(), 0700);
        // /tmp is open to all users, so the name may already be taken by a link or another user's
        // folder; this test decides, whatever mkdir did.
        return isPrivateFolder(folder) ? folder : juce::File();
    }

    bool fitsSocketAddress(const juce::File& file)
    {
        // Strictly less, which leaves a byte for the closing zero: with Linux's 108-byte sun_path
        // the longest path is 107 bytes.
        return (size_t) file.getFullPathName().getNumBytesAsUTF8() < sizeof(sockaddr_un::sun_path);
    }

    bool fillAddress(const juce::File& file, sockaddr_un& address)
    {
        if (! fitsSocketAddress(file))
            return false;
        std::memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, file.getFullPathName().toRawUTF8(), sizeof(address.sun_path) - 1);
        return true;
    }

    int remainingMs(juce::uint32 deadline)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // Never negative, since poll takes a negative timeout as no limit.
        return now >= deadline ? 0 : (int) (deadline - now);
    }

    bool waitFor(int fd, short events, int timeoutMs)
    {
        pollfd entry { fd, events, 0 };
        for (;;)
        {
            const int result = ::poll(&entry, 1, timeoutMs);
            if (result < 0 && errno == EINTR)
                continue;
            // A hang-up counts as ready, so that the caller's recv sees the end of the stream
            // without sitting out the timeout.
            return result > 0 && (entry.revents & (events | POLLHUP)) != 0;
        }
    }

    bool writeAll(int fd, const void* data, size_t size, juce::uint32 deadline)
    {
        auto* bytes = static_cast<const char*>(data);
        while (size > 0)
        {
            if (! waitFor(fd, POLLOUT, remainingMs(deadline)))
                return false;
            // With MSG_NOSIGNAL a peer that has closed gives an error; otherwise SIGPIPE would be
            // raised, which by default ends the process. A send may take only part of the bytes,
            // and the loop goes on with the rest.
            const auto written = ::send(fd, bytes, size, MSG_NOSIGNAL);
            if (written < 0)
            {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return false;
            }
            bytes += written;
            size -= (size_t) written;
        }
        return true;
    }
}

// Blanks and slashes become hyphens and other unlisted characters are dropped, so "My App (2)"
// gives "My-App-2" and the name cannot add folders to the path. Without a usable folder the files
// stay unset, and becomeFirstOrForward answers failed.
SingleInstanceChannel::SingleInstanceChannel(const juce::String& programName)
    : baseName(programName.replaceCharacters(" /\\", "---").retainCharacters(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."))
{
    if (baseName.isEmpty())
        baseName = "program";

    const auto folder = getRuntimeFolder();
    if (folder == juce::File())
        return;

    lockFile = folder.getChildFile(baseName + ".lock");
    socketFile = folder.getChildFile(baseName + ".socket");
    if (! fitsSocketAddress(socketFile))
    {
        // A deep runtime folder: the socket goes to our own folder under a
        // name that still tells runtime folders apart.
        const auto own = ownFallbackFolder();
        // The lock stays in the runtime folder; the hash of that folder's path goes into the
        // socket's name.
        const auto key = juce::String::toHexString(folder.getFullPathName().hashCode64());
        socketFile = own == juce::File() ? juce::File() : own.getChildFile(baseName + "-" + key + ".socket");
    }
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    if (listener.joinable())
    {
        const char wake = 1;
        // The thread sleeps in poll without a time limit, and this byte wakes it. A connection
        // being served is finished first, so the join can last as long as the handler.
        [[maybe_unused]] const auto ignored = ::write(wakePipe[1], &wake, 1);
        listener.join();
    }
    for (int fd : { wakePipe[0], wakePipe[1], listenFd })
        if (fd >= 0)
            ::close(fd);
    if (lockFd >= 0)
    {
        // Deleted while the lock is still held: once it is released, another process may have
        // bound a new socket under this name.
        socketFile.deleteFile();
        ::close(lockFd);
    }
}

juce::File SingleInstanceChannel::getRuntimeFolder()
{
    if (const auto path = OutsideText::environmentValue("XDG_RUNTIME_DIR"))
    {
        if (OutsideText::isRootedPath(*path) && isOwnFolder(juce::File(*path)))
            return juce::File(*path);
    }
    return ownFallbackFolder();
}

void SingleInstanceChannel::setHandler(std::function<void(const juce::StringArray&)> handler)
{
    onArguments = std::move(handler);
}

SingleInstanceChannel::Role SingleInstanceChannel::becomeFirstOrForward(const juce::StringArray& arguments,
                                                                        int timeoutMs)
{
    if (lockFile == juce::File() || socketFile == juce::File())
        return Role::failed;
    if (isFirst())
        return Role::first;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    for (;;)
    {
        if (tryLock())
            return startListening() ? Role::first : Role::failed;

        // The first may still be setting up its socket; try until it answers
        // or its lock comes free.
        if (sendTo(arguments, juce::jmax(1, remainingMs(deadline))))
            return Role::forwarded;

        if (remainingMs(deadline) == 0)
            return Role::failed;
        // connect fails at once while no socket is there, so the pause keeps the loop from
        // spinning.
        juce::Thread::sleep(20);
    }
}

bool SingleInstanceChannel::tryLock()
{
    // O_CLOEXEC keeps the lock out of started programs, which could otherwise hold it after this
    // process ends. The file itself stays behind; the lock is what counts, and the kernel drops it
    // even when its holder dies.
    const int fd = ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return false;
    }
    lockFd = fd;
    return true;
}

bool SingleInstanceChannel::startListening()
{
    sockaddr_un address {};
    if (! fillAddress(socketFile, address))
        return false;

    // Holding the lock, any socket left here belongs to a first that died.
    struct stat info {};
    if (::lstat(address.sun_path, &info) == 0)
    {
        if (! S_ISSOCK(info.st_mode))
            return false;
        ::unlink(address.sun_path);
    }

    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;

    // The mask closes the socket file to other users from the moment bind creates it. It belongs
    // to the whole process, so it is put back at once.
    const auto oldMask = ::umask(077);
    const bool bound = ::bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(oldMask);
    if (! bound || ::listen(listenFd, 8) != 0 || ::pipe2(wakePipe, O_CLOEXEC) != 0)
    {
        ::close(listenFd);
        listenFd = -1;
        return false;
    }

    listener = std::thread([this] { listenLoop(); });
    return true;
}

void SingleInstanceChannel::listenLoop()
{
    for (;;)
    {
        pollfd entries[2] = { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        const int result = ::poll(entries, 2, -1);
        if (result < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the socket, so that shutting down wins over waiting connections.
        if (entries[1].revents != 0)
            return;
        if ((entries[0].revents & POLLIN) == 0)
            continue;

        const int connection = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serveConnection(connection);
        ::close(connection);
    }
}

void SingleInstanceChannel::serveConnection(int connection)
{
    ucred peer {};
    socklen_t peerSize = sizeof(peer);
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::getuid())
        return;

    juce::MemoryBlock message;
    char buffer[4096];
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) peerReadTimeoutMs;
    for (;;)
    {
        if (! waitFor(connection, POLLIN, remainingMs(deadline)))
            return;
        const auto received = ::recv(connection, buffer, sizeof(buffer), 0);
        if (received < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        // The sender's shutdown marks the end of the message, which carries no total length.
        if (received == 0)
            break;
        if (message.getSize() + (size_t) received > (size_t) maxMessageBytes)
            return;
        message.append(buffer, (size_t) received);
    }

    juce::StringArray arguments;
    // Returning without the answer byte tells the sender that the message was not taken.
    if (! decodeMessage(message.getData(), message.getSize(), arguments))
        return;

    if (onArguments)
        onArguments(arguments);
    writeAll(connection, &answerByte, 1, juce::Time::getMillisecondCounter() + (juce::uint32) peerReadTimeoutMs);
}

bool SingleInstanceChannel::sendTo(const juce::StringArray& arguments, int timeoutMs)
{
    sockaddr_un address {};
    if (! fillAddress(socketFile, address))
        return false;

    const auto message = encodeMessage(arguments);
    if (message.getSize() > (size_t) maxMessageBytes)
        return false;

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    bool answered = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // Without the shutdown the receiver would wait for more until its 2000 ms ran out and then
    // drop the message.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
        && writeAll(fd, message.getData(), message.getSize(), deadline) && ::shutdown(fd, SHUT_WR) == 0)
    {
        char answer = 0;
        while (waitFor(fd, POLLIN, remainingMs(deadline)))
        {
            const auto received = ::recv(fd, &answer, 1, 0);
            if (received < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            answered = received == 1 && answer == answerByte;
            break;
        }
    }
    ::close(fd);
    return answered;
}

juce::MemoryBlock SingleInstanceChannel::encodeMessage(const juce::StringArray& arguments)
{
    // For "a" and "bc" the block holds 4 bytes of magic, the count 2 in 4 bytes, then 4 + 1 and 4
    // + 2 bytes: 19 in all.
    juce::MemoryBlock block;
    block.append(messageMagic, sizeof(messageMagic));
    putUint32(block, (juce::uint32) arguments.size());
    for (const auto& argument : arguments)
    {
        const auto bytes = argument.toRawUTF8();
        const auto length = argument.getNumBytesAsUTF8();
        putUint32(block, (juce::uint32) length);
        block.append(bytes, length);
    }
    return block;
}

bool SingleInstanceChannel::decodeMessage(const void* data, size_t size, juce::StringArray& arguments)
{
    arguments.clear();
    if (data == nullptr || size < sizeof(messageMagic) + 4 || size > (size_t) maxMessageBytes
        || std::memcmp(data, messageMagic, sizeof(messageMagic)) != 0)
        return false;

    auto* bytes = static_cast<const juce::uint8*>(data);
    size_t offset = sizeof(messageMagic);
    juce::uint32 count = 0;
    // Each argument takes at least its 4-byte length, so a count above size / 4 cannot be true; 19
    // bytes allow at most 4.
    if (! readUint32(bytes, size, offset, count) || count > (juce::uint32) (size / 4))
        return false;

    juce::StringArray decoded;
    for (juce::uint32 i = 0; i < count; ++i)
    {
        juce::uint32 length = 0;
        // The length is compared with what is left, not added to offset, so a huge value cannot
        // overflow.
        if (! readUint32(bytes, size, offset, length) || length > size - offset)
            return false;
        auto* text = reinterpret_cast<const char*>(bytes + offset);
        // A zero byte inside the text would end the string early.
        if (std::memchr(text, 0, length) != nullptr || ! juce::CharPointer_UTF8::isValidString(text, (int) length))
            return false;
        decoded.add(juce::String::fromUTF8(text, (int) length));
        offset += length;
    }
    // Left-over bytes make the message invalid. For the 19-byte message of "a" and "bc", offset
    // goes 4, 8, 12, 13, 17, 19.
    if (offset != size)
        return false;

    // Only a message decoded in full reaches the caller; after a failure the list stays empty from
    // the clear above.
    arguments = std::move(decoded);
    return true;
}

juce::StringArray SingleInstanceChannel::withAbsolutePaths(const juce::StringArray& arguments,
                                                           const juce::File& folder)
{
    juce::StringArray result;
    for (const auto& argument : arguments)
    {
        // A relative name would mean a different file in a process with another working folder, so
        // "a.png" with the folder /home/u becomes "/home/u/a.png". Options, empty arguments and
        // names starting with "~" pass unchanged.
        if (argument.isEmpty() || argument.startsWithChar('-') || juce::File::isAbsolutePath(argument)
            || argument.startsWithChar('~'))
            result.add(argument);
        else
            result.add(folder.getChildFile(argument).getFullPathName());
    }
    return result;
}
