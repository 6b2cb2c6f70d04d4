#pragma once

#include "SxGeometry.h"

#include <juce_core/juce_core.h>

#include <typeinfo>

// Minimum and maximum helpers. On equality, or when a comparison with a NaN
// is false, they answer the second argument.
int minInt(int a, int b) noexcept;
int maxInt(int a, int b) noexcept;
float minFloat(float a, float b) noexcept;
float maxFloat(float a, float b) noexcept;
double minDouble(double a, double b) noexcept;
double maxDouble(double a, double b) noexcept;

// The value with its sign bit cleared (NaNs included).
float absFloat(float value) noexcept;

// Logical processors as the framework reports them, asked once per process.
int getCachedCpuCount() noexcept;
// How many times getCachedCpuCount has asked the framework (0 or 1).
int getCpuCountQueryCount() noexcept;
// For tests only: makes getCachedCpuCount answer count (from 1 on) so that
// every thread split runs on one machine; 0 or less restores the real count.
void setCachedCpuCountOverride(int count) noexcept;

// Total physical memory in megabytes: the byte count shifted right by 20, plus 1.
int getInstalledRamMb() noexcept;

// Start-up enables only the upright display orientation.
constexpr bool buildAllowsAllOrientations() noexcept { return false; }

// Two process-wide stopwatches. logStopwatchN writes one line to the
// framework's logger: label + "Total : " + seconds since the start.
void startStopwatch1();
void startStopwatch2();
void logStopwatch1(const juce::String& label);
void logStopwatch2(const juce::String& label);

// Optional file log. openLogFile answers false when the file cannot be
// written. While open, logElapsed makes the file the framework's current
// logger and writes label + ":" + seconds since opening; closeLogFile writes a
// last such line and ends the log.
bool openLogFile(const juce::File& file);
void logElapsed(const juce::String& label);
void closeLogFile(const juce::String& label);

// Removes every "Class " (any case) from a run-time type name.
juce::String stripClassPrefix(const juce::String& typeName);

// The bare class name of a run-time type, as saved data stores it
// ("TessarynEffect"): demangled, "Class " removed.
juce::String getRuntimeClassName(const std::type_info& type);

template <typename T>
juce::String getRuntimeClassName(const T& object)
{
    return getRuntimeClassName(typeid(object));
}

// Shrinks an image-size rectangle (inclusive bounds) toward bounds, keeping
// its left, top and aspect: a wider-than-tall rectangle takes the bounds'
// height, a taller one the bounds' width. When that would enlarge either
// side the rectangle keeps its old size. Answers the changed rectangle.
SxRect& scaleRectDownToBounds(SxRect& rect, const SxRect& bounds) noexcept;
