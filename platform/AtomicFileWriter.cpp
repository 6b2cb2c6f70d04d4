/*
 * Writes a file's new content to a temporary neighbour and renames it over the target once all of
 * it is on disk. The constructor makes the temporary and wraps its descriptor in a CheckedStream,
 * which keeps the first error it meets; the writer keeps its own first failure reason beside it.
 * commit looks at both, and either one stops the rename. Callers therefore need not check each
 * write, but without a successful commit the target stays as it was.
 */
#include "AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String describeErrno(int error) { return juce::String::fromUTF8(std::strerror(error)); }

    juce::String quoted(const juce::File& file) { return "\"" + file.getFileName() + "\""; }

    // Hidden, unique and beside the target. O_EXCL: never somebody else's file.
    int createTemporary(const juce::File& target, juce::File& temporary, int& error)
    {
        // For "a.png" the name is ".a.png.", random hex digits and ".part". Only a name already
        // taken is worth another try, up to 32 in all; an error such as a missing permission would
        // come back with any name.
        const auto folder = target.getParentDirectory();
        juce::Random random;
        for (int attempt = 0; attempt < 32; ++attempt)
        {
            const auto name = "." + target.getFileName() + "." + juce::String::toHexString(random.nextInt64()) + ".part";
            temporary = folder.getChildFile(name);
            const int fd = ::open(temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return fd;
            error = errno;
            if (error != EEXIST)
                break;
        }
        // Cleared so that removeTemporary cannot unlink a file this writer did not create, and so
        // that commit refuses.
        temporary = juce::File();
        return -1;
    }
}

// An output stream on a file descriptor that reports what the framework's
// file stream does not: a short write (a full disk or a file-size limit)
// counts as a failure, as does every error of write, lseek, fsync and close.
class AtomicFileWriter::CheckedStream : public juce::OutputStream
{
public:
    // At least one byte: every write that is not empty is then as large as the buffer and goes
    // straight to the descriptor.
    CheckedStream(int fileDescriptor, size_t bufferSize) : fd(fileDescriptor), buffer(juce::jmax((size_t) 1, bufferSize)) {}

    ~CheckedStream() override { closeQuietly(); }

    void flush() override { flushBuffer(); }

    bool setPosition(juce::int64 newPosition) override
    {
        // Buffered bytes belong at the old offset, so they must go out before the descriptor
        // moves.
        if (! flushBuffer())
            return false;
        if (::lseek(fd, (off_t) newPosition, SEEK_SET) < 0)
            return recordErrno("could not seek");
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write(const void* data, size_t numBytes) override
    {
        if (failed())
            return false;
        const auto* bytes = static_cast<const char*>(data);
        // With a 65536-byte buffer, a block of 65536 bytes or more skips the buffer, after older
        // bytes are flushed to keep the order. With 65000 bytes waiting, a block of 1000 does not
        // fit: the 65000 are flushed and the 1000 start the buffer anew.
        if (numBytes >= buffer.size())
        {
            if (! flushBuffer() || ! writeAll(bytes, numBytes))
                return false;
            position += (juce::int64) numBytes;
            return true;
        }
        if (used + numBytes > buffer.size() && ! flushBuffer())
            return false;
        std::memcpy(buffer.data() + used, bytes, numBytes);
        used += numBytes;
        position += (juce::int64) numBytes;
        return true;
    }

    // Everything written reaches the disk and the descriptor is closed.
    bool finish()
    {
        if (! flushBuffer())
            return false;
        if (::fsync(fd) != 0)
            return recordErrno("could not be written to the disk");
        const int result = ::close(fd);
        // Forgotten whatever close answered: closing the number again could hit a descriptor that
        // another thread has opened since.
        fd = -1;
        if (result != 0)
            return recordErrno("could not be closed");
        return true;
    }

    bool failed() const noexcept { return error.isNotEmpty(); }
    juce::String getError() const { return error; }

    void setError(const juce::String& reason)
    {
        // The first error is the cause; later ones are mostly its consequences.
        if (error.isEmpty())
            error = reason;
    }

    void closeQuietly()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

private:
    bool flushBuffer()
    {
        if (failed())
            return false;
        const bool ok = writeAll(buffer.data(), used);
        used = 0;
        return ok;
    }

    bool writeAll(const char* bytes, size_t numBytes)
    {
        // write may take only a part: when 60 of 100 bytes are taken, the next round offers the
        // other 40. A call interrupted by a signal is repeated and is no error.
        while (numBytes > 0)
        {
            const auto written = ::write(fd, bytes, numBytes);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return recordErrno("could not be written");
            if (written == 0)
                return recordErrno("could not be written");
            bytes += written;
            numBytes -= (size_t) written;
        }
        return true;
    }

    bool recordErrno(const char* what)
    {
        // Must directly follow the failed call, before anything else changes errno. Zero becomes
        // EIO, so that the text names an error.
        const int code = errno != 0 ? errno : EIO;
        setError(juce::String(what) + ": " + describeErrno(code));
        return false;
    }

    int fd;
    std::vector<char> buffer;
    size_t used = 0;
    juce::int64 position = 0;
    juce::String error;
};

AtomicFileWriter::AtomicFileWriter(const juce::File& targetFile, size_t bufferSize) : target(targetFile)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
    {
        noteFailure(quoted(target) + " is a folder, not a file.");
        return;
    }
    if (! target.getParentDirectory().isDirectory())
    {
        noteFailure("The folder \"" + target.getParentDirectory().getFullPathName() + "\" does not exist.");
        return;
    }

    int error = 0;
    const int fd = createTemporary(target, temporary, error);
    if (fd < 0)
    {
        noteFailure(quoted(target) + " could not be created: " + describeErrno(error) + ".");
        return;
    }

    struct stat existing {};
    // fchmod is not subject to the umask, so an existing target's mode is carried over exactly;
    // for a new target the stat fails and the created mode stays.
    if (::stat(target.getFullPathName().toRawUTF8(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);
    stream = std::make_unique<CheckedStream>(fd, bufferSize);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (! committed)
        removeTemporary();
}

bool AtomicFileWriter::openedOk() const noexcept { return stream != nullptr; }

bool AtomicFileWriter::hasFailed() const noexcept
{
    return failureReason.isNotEmpty() || (stream != nullptr && stream->failed());
}

juce::OutputStream& AtomicFileWriter::getStream()
{
    if (stream == nullptr)
    {
        // A stream that refuses everything keeps callers simple.
        stream = std::make_unique<CheckedStream>(-1, 1);
        stream->setError("no file");
    }
    return *stream;
}

// An empty reason stands for "the writer function answered false"; the text then comes from the
// stream's own error, if it has one.
void AtomicFileWriter::fail(const juce::String& reason) { noteFailure(reason.isNotEmpty() ? reason : describeStreamFailure()); }

juce::String AtomicFileWriter::describeStreamFailure() const
{
    // Gives, for example: "a.png" could not be written: No space left on device (the disk may be
    // full).
    if (stream != nullptr && stream->failed())
        return quoted(target) + " " + stream->getError() + " (the disk may be full).";
    return quoted(target) + " could not be written.";
}

void AtomicFileWriter::noteFailure(const juce::String& reason)
{
    if (failureReason.isEmpty())
        failureReason = reason;
}

void AtomicFileWriter::removeTemporary()
{
    if (stream != nullptr)
        stream->closeQuietly();
    // The descriptor is closed first; the name is empty when no temporary was made.
    if (temporary != juce::File())
        ::unlink(temporary.getFullPathName().toRawUTF8());
}

bool AtomicFileWriter::commit()
{
    if (committed)
        return true;
    // Also catches the refusing stream of getStream, which has no temporary behind it. The
    // constructor's reason was noted first and is the one kept.
    if (stream == nullptr || temporary == juce::File())
    {
        noteFailure(quoted(target) + " could not be written.");
        return false;
    }
    // The result can be ignored because a failing finish leaves its error in the stream, where the
    // next hasFailed finds it.
    if (! hasFailed())
        stream->finish();
    if (hasFailed())
    {
        noteFailure(describeStreamFailure());
        removeTemporary();
        return false;
    }
    if (::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        noteFailure(quoted(target) + " could not be replaced: " + describeErrno(errno) + ".");
        removeTemporary();
        return false;
    }
    // From here the destructor leaves the files alone, and a second commit simply answers true.
    committed = true;
    return true;
}

bool AtomicFileWriter::write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& writeContent,
                             juce::String* failureReason)
{
    AtomicFileWriter writer(target);
    // When opening failed, the function is not called at all, and commit reports the constructor's
    // reason.
    if (writer.openedOk() && ! writeContent(writer.getStream()))
        writer.fail({});
    const bool ok = writer.commit();
    if (! ok && failureReason != nullptr)
        *failureReason = writer.getFailureReason();
    return ok;
}

bool AtomicFileWriter::writeData(const juce::File& target, const void* data, size_t size, juce::String* failureReason)
{
    // Size 0 writes nothing and succeeds, which leaves an empty target; data may then be null.
    return write(
        target, [&](juce::OutputStream& out) { return size == 0 || out.write(data, size); }, failureReason);
}
