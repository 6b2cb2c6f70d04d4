/*
 * Keeps linked programs in a list and counts the filters holding each one. find and insert each
 * add a hold that release takes back, and both stamp the entry from a counter that only rises, so
 * the stamps order entries by last use. Only insert trims a key's variants, so a release alone
 * deletes nothing.
 */
#include "gpu/ProgramCache.h"

ProgramCache::~ProgramCache()
{
    for (auto& entry : entries)
    {
        entry.program->abandonGLObjects();
        delete entry.program;
    }
}

ProgramCache& ProgramCache::getInstance()
{
    static ProgramCache instance;
    return instance;
}

GLProgram* ProgramCache::find(const juce::String& key, const juce::String& vertexText,
                              const juce::String& fragmentText, bool checkSource)
{
    Entry* best = nullptr;
    for (auto& entry : entries)
    {
        if (entry.key != key)
            continue;
        if (checkSource)
        {
            if (entry.fragmentText == fragmentText && entry.vertexText == vertexText)
            {
                // Both texts match exactly, so no other entry could serve better and the search
                // ends.
                best = &entry;
                break;
            }
        }
        else if (best == nullptr || entry.lastUse > best->lastUse)
        {
            // Without the source check the newest program of the key serves.
            best = &entry;
        }
    }

    if (best == nullptr)
        return nullptr;

    // Stamping here makes a lookup count as use, which protects the program from early deletion
    // and makes it the preferred one for lookups without the source check.
    best->lastUse = ++useClock;
    ++best->holders;
    best->program->use();
    return best->program;
}

bool ProgramCache::insert(const juce::String& key, GLProgram* program, const juce::String& vertexText,
                          const juce::String& fragmentText)
{
    // Refusing a program that is already listed keeps it to one entry, so release lowers one count
    // and no program is deleted twice.
    if (program == nullptr || ! program->initialized || contains(program))
        return false;

    Entry entry;
    entry.key = key;
    entry.program = program;
    entry.vertexText = vertexText;
    entry.fragmentText = fragmentText;
    entry.holders = 1;
    entry.lastUse = ++useClock;
    entries.push_back(entry);

    // The new entry already has a holder, so trimming can't delete the program just inserted.
    dropUnusedVariants(key);
    return true;
}

void ProgramCache::release(GLProgram* program)
{
    for (auto& entry : entries)
        if (entry.program == program && entry.holders > 0)
            --entry.holders;
}

bool ProgramCache::contains(const GLProgram* program) const
{
    for (const auto& entry : entries)
        if (entry.program == program)
            return true;
    return false;
}

int ProgramCache::getNumPrograms(const juce::String& key) const
{
    int count = 0;
    for (const auto& entry : entries)
        if (entry.key == key)
            ++count;
    return count;
}

juce::StringArray ProgramCache::getKeys() const
{
    juce::StringArray keys;
    for (const auto& entry : entries)
        keys.addIfNotAlreadyThere(entry.key);
    return keys;
}

void ProgramCache::dropUnusedVariants(const juce::String& key)
{
    while (getNumPrograms(key) > maxVariantsPerKey)
    {
        auto oldest = entries.end();
        // Held entries are passed over whatever their age. With unheld stamps 4 and 6 and a held
        // 2, the entry stamped 4 goes.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->key == key && it->holders == 0 && (oldest == entries.end() || it->lastUse < oldest->lastUse))
                oldest = it;

        // Every variant is in use: the bound waits until some are released.
        if (oldest == entries.end())
            return;

        delete oldest->program;
        entries.erase(oldest);
    }
}
