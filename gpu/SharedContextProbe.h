#pragma once

#include <juce_core/juce_core.h>

// What the shared context tells of the GL this process would get, read in a
// short-lived child process forked at the very start of main: a process that
// never draws with GL then never loads the GL driver, which on a software
// rasteriser keeps some 55 MB resident for the rest of the run, and the
// driver's set-up runs beside the framework's start instead of before it.
struct SharedContextFacts
{
    bool contextMade = false;
    juce::String renderer;  // GL_RENDERER
    int maxTextureSize = 0; // GL_MAX_TEXTURE_SIZE, before any test override
};

// Forks the child that makes the shared context and writes its facts down a
// pipe. Call only while the process has a single thread (the start of main);
// does nothing the second time, or when the child cannot be had.
void startSharedContextProbe();

// The child's facts: waited for (up to a limit) on the first call, then kept.
// False when no probe was started or the child gave no answer (it died, or
// hung and was stopped): the caller then makes the context itself.
bool sharedContextFacts(SharedContextFacts& facts);

// The facts as the child writes them, and read back; false for text that is
// not a whole answer.
juce::String describeSharedContextFacts(const SharedContextFacts& facts);
bool parseSharedContextFacts(const juce::String& text, SharedContextFacts& facts);
// The same for the bytes the child wrote, which need not be well-formed
// UTF-8.
bool parseSharedContextFacts(const void* bytes, size_t size, SharedContextFacts& facts);
