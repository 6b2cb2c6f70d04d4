/*
 * Prints start-up marks when enabled; the environment is read on the first call only and the
 * answer kept.
 */
#include "StartupReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void reportStartupMark(const char* what)
{
    static const bool enabled = [] {
        const char* value = std::getenv("TESSARYN_STARTUP_REPORT");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    if (! enabled || what == nullptr)
        return;
    std::printf("startup: %s\n", what);
    std::fflush(stdout);
}
