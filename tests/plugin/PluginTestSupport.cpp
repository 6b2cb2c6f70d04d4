/*
 * Gives the plugin tests a private HOME folder, scoped environment variables, whole-file reads and
 * writes, a builder for expected record bytes and shell helpers. The two environment classes save
 * the old value on construction and put it back on destruction, so nested scopes must end in
 * reverse order. The environment belongs to the whole process, so child processes started
 * meanwhile inherit the changed values.
 */
#include "PluginTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Copies the value, since a later setenv may invalidate getenv's pointer. An unset variable
    // gives nullopt, which differs from an empty one.
    std::optional<std::string> environmentValue(const char* name)
    {
        const char* value = std::getenv(name);
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }

    void restoreVariable(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }
}

TemporaryHome::TemporaryHome() : previousHome(environmentValue("HOME"))
{
    const char* base = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over for /tmp, so HOME is an absolute path.
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/plugin-home-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // string and is copied to folder afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder");
    folder = pattern;
    setenv("HOME", folder.c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    restoreVariable("HOME", previousHome);
    // FTW_DEPTH visits the contents before their folder, which must be empty to be removed.
    // FTW_PHYS keeps the walk from following symbolic links out of the folder.
    nftw(folder.c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> TemporaryHome::entries() const
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value)
    : variable(name), previous(environmentValue(name))
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { restoreVariable(variable, previous); }

std::optional<Bytes> readFileBytes(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    Bytes bytes;
    unsigned char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    std::fclose(file);
    return bytes;
}

bool writeFileBytes(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes first, so the file is closed even after a short write, and an error while flushing
    // counts as failure.
    return std::fclose(file) == 0 && written;
}

bool fileExists(const std::string& path)
{
    struct stat status {};
    // lstat looks at the link itself, so a dangling symbolic link still counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

RecordBytes& RecordBytes::int32(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    // Low byte first: 258 becomes 2, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8)
        content.push_back(uint8_t(bits >> shift));
    return *this;
}

RecordBytes& RecordBytes::raw(const Bytes& bytes)
{
    content.insert(content.end(), bytes.begin(), bytes.end());
    return *this;
}

RecordBytes& RecordBytes::raw(std::string_view text)
{
    content.insert(content.end(), text.begin(), text.end());
    return *this;
}

RecordBytes& RecordBytes::string(std::string_view text)
{
    // The count includes the NUL: "xyz" gives 4, 0, 0, 0, then the three letters and 0.
    int32(int32_t(text.size() + 1));
    raw(text);
    content.push_back(0);
    return *this;
}

RecordBytes& RecordBytes::block(const Bytes& bytes)
{
    int32(int32_t(bytes.size()));
    return raw(bytes);
}

std::string commandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // A quote inside the text closes the quoting, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
