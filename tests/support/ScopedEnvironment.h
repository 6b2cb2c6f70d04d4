/*
 * Changes environment variables and undoes the changes on destruction, using a list of old values
 * that grows with each set or unset.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// Sets or removes environment variables for one test and puts the old values
// back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        // Undone newest first. If a variable was A and is set to B and then C, the list holds A,
        // B; restoring B and then A leaves the original value.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        {
            if (it->wasSet)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

    void set(const std::string& name, const std::string& value)
    {
        // Must come before setenv, which would otherwise replace the value to be saved.
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void unset(const std::string& name)
    {
        remember(name);
        ::unsetenv(name.c_str());
    }

private:
    struct Saved
    {
        std::string name;
        // Tells a variable that was set to an empty string from one that did not exist.
        bool wasSet = false;
        std::string value;
    };

    void remember(const std::string& name)
    {
        const char* old = std::getenv(name.c_str());
        saved.push_back({ name, old != nullptr, old != nullptr ? old : "" });
    }

    std::vector<Saved> saved;
};
