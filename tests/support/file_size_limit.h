// A limit on the size of the files that this process and the programs it starts may write, for
// tests of writes that fail part way (POSIX only). A write past it fails instead of ending the
// process with SIGXFSZ; the limit and the signal's handling go back when the object goes.
#pragma once

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &small) == 0;
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: the test cannot run.
    bool set() const { return applied; }

private:
    rlimit saved {};
    bool applied = false;
    void (*old_handler)(int) = SIG_DFL;
};
