#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Replaces a file so that it is never seen short: the new content goes to a
// hidden temporary file in the target's folder (same file system), every
// write is checked, the data is flushed and fsync'd, and only then is the
// temporary renamed over the target. On any failure the temporary file is
// removed and the target keeps its old bytes. The new file keeps an existing
// target's permission bits (otherwise 0666 less the umask).
//
//   AtomicFileWriter writer(target);
//   writer.getStream().write(...);          // or a writer that opens
//   if (! writer.commit())                  // getTemporaryFile() by path
//       show(writer.getFailureReason());
//
// Destroying an uncommitted writer removes its temporary file.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const juce::File& target, size_t bufferSize = 65536);
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary file could not be made (a missing folder, a
    // folder at the target's name, no permission).
    bool openedOk() const noexcept;

    // Buffered, every write checked; after the first failure every further
    // write answers false. Seeking is allowed (headers written last).
    juce::OutputStream& getStream();

    // For writers that open a path themselves (libtiff): they write here,
    // close, and the caller then commits.
    juce::File getTemporaryFile() const { return temporary; }

    // Marks the content as bad (a writer said so): commit then refuses.
    void fail(const juce::String& reason);

    // Flush, fsync, close, rename. True once the target holds the new bytes.
    bool commit();

    bool hasFailed() const noexcept;
    juce::String getFailureReason() const { return failureReason; }

    // The whole file from one writer function; false (with a reason when
    // asked) when the function answers false or any step fails.
    static bool write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& writeContent,
                      juce::String* failureReason = nullptr);
    static bool writeData(const juce::File& target, const void* data, size_t size,
                          juce::String* failureReason = nullptr);

private:
    class CheckedStream;

    void removeTemporary();
    void noteFailure(const juce::String& reason);
    juce::String describeStreamFailure() const;

    juce::File target, temporary;
    std::unique_ptr<CheckedStream> stream;
    juce::String failureReason;
    bool committed = false;
};
