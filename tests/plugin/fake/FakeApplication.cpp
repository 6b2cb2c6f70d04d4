// Stands in for the application at its path, for the tests and the watch
// benchmark. It records how it was started into $HOME/fake-record.txt, then
// behaves as $TESSARYN_FAKE_MODE says:
//   wait          until SIGTERM, then note it in $HOME/fake-signals.txt and
//                 exit 175
//   ignoreTerm    ignore SIGTERM and wait until killed
//   exit          exit 0 at once
//   result        read the input record (keeping a copy as fake-input.dat),
//                 write a result record with every image byte inverted and
//                 the settings $TESSARYN_FAKE_SETTINGS, then ".KorvData.dat",
//                 exit 0
//   noData        exit 0 without a result
//   truncated     a result record cut short, then ".KorvData.dat"
//   missingImage  delete ".KorvImg.dat", write ".KorvData.dat"
//   timedExit     wait $TESSARYN_FAKE_DELAY_MS, write the monotonic exit
//                 time in ns to $HOME/fake-exit-time, exit 0

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    std::string home() { return std::getenv("HOME") != nullptr ? std::getenv("HOME") : ""; }
    std::string inHome(const char* name) { return home() + "/" + name; }

    // Filled before the handler is installed, because building the path inside a signal handler
    // would allocate memory, which is not allowed there.
    char signalsPath[4096] {};

    // Uses only async-signal-safe calls. _exit ends the process without running exit handlers or
    // flushing stdio buffers, which could be in mid-use when the signal arrives.
    void onTerminate(int)
    {
        // Append mode keeps the notes of several fakes that share one home.
        const int file = open(signalsPath, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (file >= 0)
        {
            const char note[] = "sigterm\n";
            [[maybe_unused]] const ssize_t written = write(file, note, sizeof note - 1);
            close(file);
        }
        _exit(175);
    }

    // Passing a null new action makes sigaction a pure query. An ignored signal stays ignored
    // across exec while a handled one returns to the default, so at startup this shows what the
    // launching process left behind.
    std::string sigtermDisposition()
    {
        struct sigaction current {};
        sigaction(SIGTERM, nullptr, &current);
        if (current.sa_handler == SIG_IGN)
            return "ignored";
        return current.sa_handler == SIG_DFL ? "default" : "handled";
    }

    // Lists the descriptors open in this process, such as "0,1,2", so that a test can spot ones
    // leaked by the launcher.
    std::string openDescriptors()
    {
        std::string list;
        DIR* dir = opendir("/proc/self/fd");
        if (dir == nullptr)
            return "?";
        const int own = dirfd(dir);
        while (const dirent* entry = readdir(dir))
        {
            // The directory being read has a descriptor of its own, which would otherwise appear
            // in every list.
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            list += (list.empty() ? "" : ",") + std::string(entry->d_name);
        }
        closedir(dir);
        return list;
    }

    // Written once the mode's signal handling is in place, so that a test
    // reading the record knows a signal now meets that handling.
    void record(int argc, char** argv, const std::string& inheritedSigterm)
    {
        // Taken before the record file is opened, or that file's descriptor would be listed too.
        const std::string descriptors = openDescriptors();
        // Appending lets repeated starts build up in one file, each closed by its "end" line.
        FILE* file = std::fopen(inHome("fake-record.txt").c_str(), "a");
        if (file == nullptr)
            return;
        std::fprintf(file, "pid=%d\nargc=%d\n", int(getpid()), argc);
        for (int i = 1; i < argc; ++i)
            std::fprintf(file, "arg%d=[%s]\n", i, argv[i]);
        std::fprintf(file, "home=%s\nfds=%s\nsigterm=%s\nend\n", home().c_str(), descriptors.c_str(),
                     inheritedSigterm.c_str());
        std::fclose(file);
    }

    // Writes the lowest byte first, whatever the machine's own order: 32 becomes the bytes 32, 0,
    // 0, 0. The cast to unsigned keeps the shift well defined for negative values.
    void put32(std::vector<uint8_t>& out, int32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(uint32_t(value) >> shift));
    }

    // A cursor over the record with a sticky failure flag: a read past the end sets it, returns
    // zero or nothing and leaves the position alone. Callers can run through a whole record and
    // check once at the end.
    struct Reader
    {
        std::vector<uint8_t> bytes;
        size_t at = 0;
        bool failed = false;

        int32_t int32()
        {
            if (at + 4 > bytes.size())
            {
                failed = true;
                return 0;
            }
            const uint32_t value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
                                 | uint32_t(bytes[at + 3]) << 24;
            at += 4;
            return int32_t(value);
        }

        std::vector<uint8_t> take(int32_t count)
        {
            // The sign is tested before the cast, since -1 would become the largest size_t and the
            // sum could wrap: at position 4 it would give 3 and pass the bounds check.
            if (count < 0 || at + size_t(count) > bytes.size())
            {
                failed = true;
                return {};
            }
            std::vector<uint8_t> taken(bytes.begin() + long(at), bytes.begin() + long(at) + count);
            at += size_t(count);
            return taken;
        }
    };

    // A missing file gives no bytes, so the first integer read from it fails.
    std::vector<uint8_t> readAll(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb"))
        {
            uint8_t buffer[65536];
            size_t count = 0;
            while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + count);
            std::fclose(file);
        }
        return bytes;
    }

    bool writeAll(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::fopen(path.c_str(), "w+b");
        if (file == nullptr)
            return false;
        const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }

    // The image rows of the input record, or none when it cannot be read.
    std::vector<uint8_t> inputRows(bool& ok)
    {
        Reader reader { readAll(inHome(".KorvImg.dat")) };
        // The copy is made before parsing, so a test can inspect the input even when it turns out
        // to be unreadable here.
        writeAll(inHome("fake-input.dat"), reader.bytes);
        // Each block is a count followed by that many bytes; the inner call reads the count before
        // the outer one takes the bytes. After a failure the count is 0, so the remaining steps
        // pass harmlessly.
        reader.take(reader.int32());      // product word
        reader.take(reader.int32());      // action text, or the count 0
        // These integers are skipped unseen, 14 * 4 = 56 bytes, to reach the next counted block.
        for (int field = 0; field < 14; ++field)
            reader.int32();
        reader.take(reader.int32());      // profile
        std::vector<uint8_t> rows = reader.take(reader.int32());
        // Anything after the image rows is left unread and does not affect the outcome.
        ok = ! reader.failed;
        return rows;
    }

    void writeDataFile()
    {
        std::vector<uint8_t> mark;
        put32(mark, 32);
        writeAll(inHome(".KorvData.dat"), mark);
    }

    // Both texts are stored with a terminating zero that their count includes, so "Tessaryn Art"
    // with 12 characters is announced as 13. The rows follow under their plain byte count.
    std::vector<uint8_t> resultRecord(const std::vector<uint8_t>& rows)
    {
        const char* settings = std::getenv("TESSARYN_FAKE_SETTINGS");
        const std::string text = settings != nullptr ? settings : "<plist><dict/></plist>";
        const std::string name = "Tessaryn Art";
        std::vector<uint8_t> out;
        put32(out, int32_t(name.size() + 1));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        put32(out, int32_t(text.size() + 1));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        put32(out, int32_t(rows.size()));
        // Inversion makes the result easy to tell from the input and to predict: 10 becomes 245.
        for (const uint8_t byte : rows)
            out.push_back(uint8_t(255 - byte));
        return out;
    }

    // Returns the exit code: 3 for an unreadable input, 4 for a result that cannot be written, 0
    // otherwise. The data file comes last, so it never announces a record that failed to be
    // written.
    int writeResult(bool truncated)
    {
        bool ok = false;
        const std::vector<uint8_t> rows = inputRows(ok);
        if (! ok)
            return 3;
        std::vector<uint8_t> out = resultRecord(rows);
        // The cut falls after the counts are set, so 100 image bytes are still announced while
        // only 50 follow. At least one byte goes, even without image rows.
        if (truncated)
            out.resize(out.size() - std::max<size_t>(1, rows.size() / 2));
        if (! writeAll(inHome(".KorvImg.dat"), out))
            return 4;
        writeDataFile();
        return 0;
    }


    // pause returns after a handled signal, hence the loop.
    [[noreturn]] void waitForever()
    {
        for (;;)
            pause();
    }

    // This clock is shared by the processes of one machine and is not moved by changes of the
    // date, so a test can subtract this time from its own reading.
    int64_t monotonicNs()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
}

int main(int argc, char** argv)
{
    // Must be read before the mode installs its own handling, which would hide the inherited
    // state.
    const std::string inheritedSigterm = sigtermDisposition();
    const char* modeText = std::getenv("TESSARYN_FAKE_MODE");
    // Wait is the default. An unknown mode also ends in waiting, but with the inherited signal
    // handling.
    const std::string mode = modeText != nullptr ? modeText : "wait";
    if (mode == "ignoreTerm")
        std::signal(SIGTERM, SIG_IGN);
    else if (mode == "wait")
    {
        std::snprintf(signalsPath, sizeof signalsPath, "%s", inHome("fake-signals.txt").c_str());
        std::signal(SIGTERM, &onTerminate);
    }
    record(argc, argv, inheritedSigterm);

    if (mode == "exit" || mode == "noData")
        return 0;
    if (mode == "result")
        return writeResult(false);
    if (mode == "truncated")
        return writeResult(true);
    if (mode == "missingImage")
    {
        std::remove(inHome(".KorvImg.dat").c_str());
        writeDataFile();
        return 0;
    }
    if (mode == "timedExit")
    {
        const char* delay = std::getenv("TESSARYN_FAKE_DELAY_MS");
        // The delay is turned from milliseconds into microseconds; the default of 100 sleeps for
        // 100000.
        usleep(useconds_t(delay != nullptr ? std::atoi(delay) : 100) * 1000);
        if (FILE* file = std::fopen(inHome("fake-exit-time").c_str(), "w"))
        {
            // The time is read with the file already open, so that opening it does not fall
            // between the noted time and the exit.
            std::fprintf(file, "%lld\n", static_cast<long long>(monotonicNs()));
            std::fclose(file);
        }
        return 0;
    }
    waitForever();
}
