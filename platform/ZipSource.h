#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

// One libzip handle on an archive file, with its own file position, so each worker
// thread reads through its own. Every handle of one extraction must see the same
// file: a later open is checked against the first one's identity.
class ZipSource
{
public:
    ~ZipSource();
    ZipSource(const ZipSource &) = delete;
    ZipSource &operator=(const ZipSource &) = delete;

    // `sameAs`: the identity the file must still have (none for the first open).
    // On failure, *why is the reason, to follow "couldn’t be extracted because".
    static std::unique_ptr<ZipSource> open(const QByteArray &path, const struct stat *sameAs, bool checkConsistency,
                                           QString *why);

    zip_t *zip() const { return m_zip; }
    const struct stat &identity() const { return m_stat; }

private:
    ZipSource() = default;
    zip_t *m_zip = nullptr;
    struct stat m_stat {};
};

namespace ZipErrors {
// "“Album.zip” couldn’t be extracted because " + why + "."
QString extractionFailed(const QString &archiveName, const QString &why);
// The reason for a libzip error while reading the entry `entry`.
QString entryDamaged(const QString &entry, zip_error_t *error);
} // namespace ZipErrors
