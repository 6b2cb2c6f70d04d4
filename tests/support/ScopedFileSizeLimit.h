#pragma once

#include <sys/resource.h>

// Lowers the process's file-size limit while it lives, so that writes past the
// limit fail the way they do on a full disk (for every user, root included).
// SIGXFSZ is ignored meanwhile, so the failing write reports an error instead
// of ending the process.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();

    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*previousHandler)(int) = nullptr;
};
