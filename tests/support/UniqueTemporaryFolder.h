#pragma once

#include <juce_core/juce_core.h>

// Makes a new, empty folder under the temporary directory in one step (so two
// test processes started at the same moment never get the same one); an
// invalid File when it could not be made.
juce::File makeUniqueTemporaryFolder(const char* prefix);

// A folder of its own under the temporary directory, made atomically (so two
// test processes started at the same moment never share it) and removed with
// everything in it when the object goes. An invalid File when the folder could
// not be made.
class UniqueTemporaryFolder
{
public:
    explicit UniqueTemporaryFolder(const char* prefix = "sx-test-");
    ~UniqueTemporaryFolder();

    UniqueTemporaryFolder(const UniqueTemporaryFolder&) = delete;
    UniqueTemporaryFolder& operator=(const UniqueTemporaryFolder&) = delete;

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
};
