#pragma once

#include "gpu/GLProgram.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

// Linked programs kept across operations, so that filters made anew for every
// operation compile each program once. Filters reach it by key (their name).
//
// A key may hold several programs built from different texts (filters whose
// texts depend on their settings). A lookup that checks the source finds the
// program of exactly those texts; one that does not gets the program built
// last. At most maxVariantsPerKey programs stay per key: beyond that the least
// recently used one that no filter holds is deleted.
//
// The variants of a key are written for settings (a blur's length, the
// document's scale), so one render uses a few of them and the next render,
// with one setting moved, asks for new ones: an old variant is almost never
// asked for again, yet each linked program holds the GL driver's compiled
// code, a megabyte or more (more for long blurs at full size). The bound
// covers the texts one render of a preview and one of the full size use
// together, so neither part rebuilds what the other left, and no more.
//
// Used only on the thread that holds gpuRenderLock and the shared context.
class ProgramCache
{
public:
    static constexpr int maxVariantsPerKey = 4;

    ProgramCache() = default;
    // Frees the objects but not the GL programs: the context is gone by then.
    virtual ~ProgramCache();

    static ProgramCache& getInstance();

    // A cached program for the key (and, with checkSource, for exactly these
    // texts), now held by the caller; null when there is none.
    GLProgram* find(const juce::String& key, const juce::String& vertexText,
                    const juce::String& fragmentText, bool checkSource);

    // Lists a linked program under the key, held by the caller. Programs that
    // did not link are refused (false).
    bool insert(const juce::String& key, GLProgram* program, const juce::String& vertexText,
                const juce::String& fragmentText);

    // The caller no longer uses a program it found or inserted.
    void release(GLProgram* program);

    bool contains(const GLProgram* program) const;
    int getNumPrograms() const noexcept { return (int) entries.size(); }
    int getNumPrograms(const juce::String& key) const;
    // Every key with at least one program, each once, in the order first listed.
    juce::StringArray getKeys() const;

private:
    struct Entry
    {
        juce::String key;
        GLProgram* program = nullptr;
        juce::String vertexText;
        juce::String fragmentText;
        int holders = 0;
        uint64_t lastUse = 0;
    };

    void dropUnusedVariants(const juce::String& key);

    std::vector<Entry> entries;
    uint64_t useClock = 0;
};

// Gives a held program back to the cache when a std::unique_ptr lets go of it.
struct ProgramCacheRelease
{
    void operator()(GLProgram* program) const
    {
        if (program != nullptr)
            ProgramCache::getInstance().release(program);
    }
};

// A program found in or inserted into the cache, held until it goes.
using HeldProgram = std::unique_ptr<GLProgram, ProgramCacheRelease>;
