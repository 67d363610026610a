#pragma once

#include "platform/FileHandle.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <zip.h>

// The archive file, opened once for a whole extraction: every handle on it reads
// the same file, whatever happens to the path meanwhile.
class ZipArchiveFile
{
public:
    // Opens a regular file without ever blocking (a FIFO or a device is refused).
    // On failure, *why is the reason, to follow "couldn’t be extracted because".
    static std::shared_ptr<ZipArchiveFile> open(const QString &path, QString *why);
    ZipArchiveFile(const ZipArchiveFile &) = delete;
    ZipArchiveFile &operator=(const ZipArchiveFile &) = delete;

    int fd() const { return m_file.fd(); }
    qint64 size() const { return m_size; }

private:
    ZipArchiveFile() = default;
    FileHandle m_file;
    qint64 m_size = 0;
};

// One libzip handle on the archive with its own read position and read-ahead, so
// each worker thread reads through its own (positioned reads, no shared offset).
// Bytes after the end record, and a comment shorter than its stated length, are
// accepted as every common reader does; the entries' own checks (checksums, sizes)
// are made as they are read.
class ZipSource
{
public:
    ~ZipSource();
    ZipSource(const ZipSource &) = delete;
    ZipSource &operator=(const ZipSource &) = delete;

    static std::unique_ptr<ZipSource> open(std::shared_ptr<ZipArchiveFile> file, QString *why);
    // The same for a handle that may turn out not to be needed: reading the central
    // directory takes time in proportion to the entries (libzip converts each date
    // under the C library's time-zone lock), so `giveUp` is asked before each read
    // while opening, and when it says true the open stops with null and *abandoned set.
    static std::unique_ptr<ZipSource> openUnlessGivenUp(std::shared_ptr<ZipArchiveFile> file,
                                                        const std::function<bool()> &giveUp, bool *abandoned,
                                                        QString *why);
    zip_t *zip() const { return m_zip; }

    // For tests: called on the opening thread before each read of an open that may
    // give up (before it asks), so a test can hold that open where it likes.
    static void holdOpensThatMayGiveUp(std::function<void()> gate);

private:
    ZipSource() = default;
    zip_t *m_zip = nullptr;
};

namespace ZipErrors {
// "“Album.zip” couldn’t be extracted because " + why + "."
QString extractionFailed(const QString &archiveName, const QString &why);
// The reason when the extraction's progress was cancelled.
QString cancelled();
// The reason for a libzip error while reading the entry `entry`.
QString entryDamaged(const QString &entry, zip_error_t *error);
} // namespace ZipErrors
