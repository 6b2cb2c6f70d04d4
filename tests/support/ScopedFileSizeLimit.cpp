/*
 * Swaps the process's soft file-size limit and its SIGXFSZ handling on construction, and puts both
 * back on destruction.
 */
#include "ScopedFileSizeLimit.h"

#include <csignal>

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);

    rlimit lowered = saved;
    // Only the soft limit changes. An unprivileged process could not raise a lowered hard limit
    // again.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}
