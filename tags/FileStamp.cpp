#include "tags/FileStamp.h"

#include <sys/stat.h>

FileStamp FileStamp::of(const struct stat &status)
{
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), ns(status.st_mtim),
            ns(status.st_ctim)};
}

timespec FileStamp::modifiedTime() const
{
    // Floored, so that a time before 1970 comes back as the system gave it.
    qint64 seconds = modified / 1000000000;
    qint64 nanoseconds = modified % 1000000000;
    if (nanoseconds < 0) {
        nanoseconds += 1000000000;
        --seconds;
    }
    return {time_t(seconds), long(nanoseconds)};
}
