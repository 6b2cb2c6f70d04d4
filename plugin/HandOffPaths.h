#pragma once

#include <string>

// The hand-off file locations, rebuilt from the environment on every call.
struct HandOffPaths
{
    std::string image;      // ".KorvImg.dat": the input record, later the result record
    std::string flag;       // ".KorvFlag.dat": the input record is complete
    std::string data;       // ".KorvData.dat": the result record is complete
    std::string actionData; // ".KorvActionData.dat": the replayed settings text
    std::string lock;       // held by the run that owns the hand-off
    std::string application;

    // The profile folder is $HOME when it is an absolute path, else the
    // password database's home; the programs folder is $TESSARYN_PROGRAMS_FOLDER
    // when it is an absolute path, else the install prefix fixed at build time.
    static HandOffPaths fromEnvironment();

    // An empty profile folder leaves the four exchange paths empty.
    static HandOffPaths forFolders(const std::string& profileFolder, const std::string& programsFolder);

    bool hasProfileFolder() const { return ! image.empty(); }
};

namespace HandOffNames
{
    constexpr const char* productWord = "Tessaryn";
    constexpr const char* imageFile = ".KorvImg.dat";
    constexpr const char* flagFile = ".KorvFlag.dat";
    constexpr const char* dataFile = ".KorvData.dat";
    constexpr const char* actionDataFile = ".KorvActionData.dat";
    constexpr const char* lockFile = ".KorvHandOff.lock";
    constexpr const char* applicationArgument = "photoshop ";
    constexpr const char* publisherFolder = "Korvalin Software";
    constexpr const char* applicationFile = "Tessaryn Art";
    constexpr const char* programsFolderVariable = "TESSARYN_PROGRAMS_FOLDER";
}

// The finish clean-up: deletes ".KorvImg.dat", ".KorvFlag.dat" and
// ".KorvData.dat", ignoring any that are missing; ".KorvActionData.dat" stays.
void removeExchangeFiles(const HandOffPaths& paths);
