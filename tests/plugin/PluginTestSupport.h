#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder set as HOME for one test; the old HOME comes back and the
// folder is removed afterwards.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::string& path() const { return folder; }
    std::string file(std::string_view name) const { return folder + "/" + std::string(name); }

    // The names in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string folder;
    std::optional<std::string> previousHome;
};

// Sets or unsets one environment variable for a scope.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string variable;
    std::optional<std::string> previous;
};

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const Bytes& bytes);
bool fileExists(const std::string& path);

// Exchange-file bytes built by hand: little-endian int32s, strings with their
// count and NUL, blocks with their size.
class RecordBytes
{
public:
    RecordBytes& int32(int32_t value);
    RecordBytes& raw(const Bytes& bytes);
    RecordBytes& raw(std::string_view text);
    RecordBytes& string(std::string_view text);
    RecordBytes& block(const Bytes& bytes);

    const Bytes& bytes() const { return content; }

private:
    Bytes content;
};

// Runs a command through the shell and returns what it printed; callers quote
// every path they pass with shellQuoted.
std::string commandOutput(const std::string& command);
std::string shellQuoted(const std::string& text);
