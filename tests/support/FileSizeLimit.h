#pragma once
// A file size limit for the process while it lives: a write beyond it fails as on a full disk
// (the signal that would end the process is ignored meanwhile). Windows has no such limit: there
// it is never in force.

#ifdef _WIN32
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(unsigned long long) {}
    bool IsSet() const { return false; }
};
#else
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t ABytes)
    {
        FSet = getrlimit(RLIMIT_FSIZE, &FSaved) == 0;
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limited = FSaved;
        Limited.rlim_cur = ABytes;
        FSet = FSet && setrlimit(RLIMIT_FSIZE, &Limited) == 0;
    }
    ~TFileSizeLimit()
    {
        if (FSet)
            setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

    // Whether the limit is in force.
    bool IsSet() const { return FSet; }

private:
    rlimit FSaved{};
    bool FSet = false;
    void (*FOldHandler)(int) = SIG_DFL;
};
#endif
