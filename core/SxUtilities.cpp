/*
 * Process-wide helpers: min/max and sign-bit functions, a cached processor count, the memory size,
 * two stopwatches, an optional file log, readable type names and a rectangle shrink. The state
 * sits in the unnamed namespace: the processor counts are atomic, while the stopwatch starts and
 * the file log are plain variables that callers must not use from several threads at once. Logging
 * depends on order: openLogFile has to succeed before logElapsed and closeLogFile do anything, and
 * a stopwatch has to be started before its line means anything.
 */
#include "SxUtilities.h"

#include <cxxabi.h>
#include <sys/sysinfo.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    // -1 marks a count not asked for yet; for the override below, 0 marks no override.
    std::atomic<int> cachedCpuCount { -1 };
    std::atomic<int> cpuCountQueries { 0 };
    std::atomic<int> cpuCountOverride { 0 };

    // Milliseconds since 1970. A stopwatch left at 0 would report the time since then.
    juce::int64 stopwatch1Start = 0;
    juce::int64 stopwatch2Start = 0;

    std::unique_ptr<juce::FileLogger> fileLog;
    juce::int64 fileLogOpenedAt = 0;

    // 131072 bytes: on opening, FileLogger cuts a longer existing file down to its newest part of
    // about this size.
    constexpr juce::int64 fileLogTrimSize = 0x20000;

    double secondsSince(juce::int64 startMillis)
    {
        return (double) (juce::Time::currentTimeMillis() - startMillis) / 1000.0;
    }

    void logStopwatch(const juce::String& label, juce::int64 startMillis)
    {
        juce::Logger::writeToLog(label + "Total : " + juce::String(secondsSince(startMillis)));
    }

    // Ends the file log without leaving the framework pointing at a deleted logger.
    void destroyFileLog()
    {
        if (fileLog == nullptr)
            return;
        // Only our own logger is detached; one that other code has installed since stays current.
        if (juce::Logger::getCurrentLogger() == fileLog.get())
            juce::Logger::setCurrentLogger(nullptr);
        fileLog.reset();
    }

    void writeElapsedLine(const juce::String& label)
    {
        juce::Logger::writeToLog(label + ":" + juce::String(secondsSince(fileLogOpenedAt)));
    }
}

int minInt(int a, int b) noexcept { return a < b ? a : b; }
int maxInt(int a, int b) noexcept { return a > b ? a : b; }
// The order of arguments matters with a NaN: minFloat(NaN, 1) gives 1, but minFloat(1, NaN) gives
// NaN.
float minFloat(float a, float b) noexcept { return a < b ? a : b; }
float maxFloat(float a, float b) noexcept { return a > b ? a : b; }
double minDouble(double a, double b) noexcept { return a < b ? a : b; }
double maxDouble(double a, double b) noexcept { return a > b ? a : b; }

float absFloat(float value) noexcept
{
    // Copying the bytes reads the bits without breaking the aliasing rules. Clearing the top bit
    // turns -2.5f (0xC0200000) into 2.5f (0x40200000), and -0.0f into 0.0f.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= 0x7fffffffu;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

int getCachedCpuCount() noexcept
{
    // The override is read first and never stored in the cache, so lifting it brings back the real
    // count.
    if (const int forced = cpuCountOverride.load(); forced > 0)
        return forced;
    int count = cachedCpuCount.load();
    if (count == -1)
    {
        ++cpuCountQueries;
        count = juce::SystemStats::getNumCpus();
        cachedCpuCount.store(count);
    }
    return count;
}

int getCpuCountQueryCount() noexcept { return cpuCountQueries.load(); }

void setCachedCpuCountOverride(int count) noexcept { cpuCountOverride.store(count > 0 ? count : 0); }

int getInstalledRamMb() noexcept
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return juce::SystemStats::getMemorySizeInMegabytes();

    // totalram is counted in units of mem_unit bytes. Both are widened first so that the product
    // cannot overflow where long has 32 bits.
    const uint64_t totalBytes = (uint64_t) info.totalram * (uint64_t) info.mem_unit;
    // The 1 is added to exact multiples too: 4 GiB gives 4097. The fallback above goes without it.
    return (int) ((totalBytes >> 20) + 1);
}

void startStopwatch1() { stopwatch1Start = juce::Time::currentTimeMillis(); }
void startStopwatch2() { stopwatch2Start = juce::Time::currentTimeMillis(); }
void logStopwatch1(const juce::String& label) { logStopwatch(label, stopwatch1Start); }
void logStopwatch2(const juce::String& label) { logStopwatch(label, stopwatch2Start); }

bool openLogFile(const juce::File& file)
{
    // An earlier log ends here even when the new file is then refused.
    destroyFileLog();

    if (file == juce::File() || file.isDirectory())
        return false;
    if (! file.getParentDirectory().createDirectory())
        return false;

    fileLog = std::make_unique<juce::FileLogger>(file, juce::String(), fileLogTrimSize);
    // FileLogger reports no failure from its constructor, so the file itself is checked. Each
    // refusal drops the logger, which keeps a non-null fileLog meaning a usable log.
    if (! file.existsAsFile() && ! file.create())
    {
        fileLog.reset();
        return false;
    }
    if (! file.hasWriteAccess())
    {
        fileLog.reset();
        return false;
    }

    fileLogOpenedAt = juce::Time::currentTimeMillis();
    return true;
}

void logElapsed(const juce::String& label)
{
    if (fileLog == nullptr)
        return;
    juce::Logger::setCurrentLogger(fileLog.get());
    writeElapsedLine(label);
}

void closeLogFile(const juce::String& label)
{
    if (fileLog == nullptr)
        return;
    // The line goes wherever the framework logs now, as the others do.
    writeElapsedLine(label);
    destroyFileLog();
}

juce::String stripClassPrefix(const juce::String& typeName)
{
    return typeName.replace("class ", "", true);
}

juce::String getRuntimeClassName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);

    const juce::String name = (status == 0 && demangled != nullptr) ? juce::String::fromUTF8(demangled.get())
                                                                   : juce::String::fromUTF8(type.name());
    return stripClassPrefix(name);
}

SxRect& scaleRectDownToBounds(SxRect& rect, const SxRect& bounds) noexcept
{
    const int w = (int) (rect.right - rect.left + 1);
    const int h = (int) (rect.bottom - rect.top + 1);
    const int bw = (int) (bounds.right - bounds.left + 1);
    const int bh = (int) (bounds.bottom - bounds.top + 1);

    // An empty or inverted size has no aspect to keep, and empty bounds no size to take.
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0)
        return rect;
    if (w <= bw && h <= bh)
        return rect;

    // A 400 by 200 rectangle in 100 by 100 bounds has aspect 2 and becomes 200 by 100: it covers
    // the bounds and may stay larger on one side.
    const float aspect = (float) w / (float) h;
    long long newW, newH;
    if (aspect > 1.0f)
    {
        newH = bh;
        newW = (long long) ((float) bh * aspect);
    }
    else
    {
        newW = bw;
        newH = (long long) ((float) bw / aspect);
    }

    // A 400 by 50 rectangle in the same bounds would become 800 by 100, so it keeps 400 by 50.
    if (newW > w || newH > h)
    {
        newW = w;
        newH = h;
    }

    rect.right = (float) (rect.left + (float) newW - 1.0f);
    rect.bottom = (float) (rect.top + (float) newH - 1.0f);
    return rect;
}
