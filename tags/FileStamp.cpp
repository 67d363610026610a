#include "tags/FileStamp.h"

#include <sys/stat.h>

FileStamp FileStamp::of(const struct stat &status)
{
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), ns(status.st_mtim),
            ns(status.st_ctim)};
}
